#!/usr/bin/env bash
# Checks that each ELF program given carries the hardening of a Release build:
# a position-independent executable, full RELRO (a GNU_RELRO segment and every
# symbol bound at load), the stack protector and fortified C library calls.
#   tools/check_hardening.sh [--build DIR] PROGRAM...
# A program shows fortification by a fortified call it imports (__*_chk). One
# whose every fortifiable call has a size the compiler knows imports none; with
# --build, the build directory of CMake that made it may show it instead: the
# compile flags of the program and of the library hold -D_FORTIFY_SOURCE=2.
set -euo pipefail
build=
if [ "${1:-}" = --build ]; then
  build=$2
  shift 2
fi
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
  if ! grep -v '^__stack_chk_fail@' <<<"$symbols" | grep -Eq '^__[a-z0-9_]+_chk@'; then
    name=$(basename "$program")
    if [ -z "$build" ]; then
      fail "no fortified C library call (__*_chk)"
    else
      for target in "$name" vostel_core; do
        grep -q -- '-D_FORTIFY_SOURCE=2' "$build/CMakeFiles/$target.dir/flags.make" 2>/dev/null ||
          fail "no fortified C library call (__*_chk), and $target is not built with -D_FORTIFY_SOURCE=2"
      done
    fi
  fi
done
exit "$status"
