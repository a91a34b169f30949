#!/usr/bin/env bash
# Checks that each ELF program given carries the hardening of a Release build:
# a position-independent executable, full RELRO (a GNU_RELRO segment and every
# symbol bound at load), the stack protector and fortified C library calls.
#   tools/check_hardening.sh PROGRAM...
set -euo pipefail
status=0
for program in "$@"; do
  fail() {
    echo "$program: $1" >&2
    status=1
  }
  header=$(readelf -hW "$program")
  segments=$(readelf -lW "$program")
  dynamic=$(readelf -dW "$program")
  symbols=$(readelf --dyn-syms -W "$program" | awk '{print $8}')
  grep -Eq 'Type: +DYN ' <<<"$header" || fail "not a position-independent executable"
  grep -q 'GNU_RELRO' <<<"$segments" || fail "no GNU_RELRO segment"
  grep -Eq '\(FLAGS_1\).* NOW' <<<"$dynamic" || fail "symbols are not all bound at load (no -z now)"
  grep -q '^__stack_chk_fail@' <<<"$symbols" || fail "no stack protector (__stack_chk_fail)"
  grep -v '^__stack_chk_fail@' <<<"$symbols" | grep -Eq '^__[a-z0-9_]+_chk@' ||
    fail "no fortified C library call (__*_chk)"
done
exit "$status"
