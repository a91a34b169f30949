#!/usr/bin/env bash
# Runs each libFuzzer harness for a bounded time on a copy of its seeds.
# Fails on any crash, timeout, leak or out-of-memory; the input that caused
# it is kept under fuzz-out/.
#   fuzz/run.sh BUILD_DIR [SECONDS_EACH]
set -euo pipefail
cd "$(dirname "$0")/.."
build=$1
seconds=${2:-60}
mkdir -p fuzz-out
for source in fuzz/*_fuzz.cpp; do
  harness=$(basename "$source" _fuzz.cpp)
  corpus=$(mktemp -d)
  cp fuzz/seeds/"$harness"/* "$corpus"/
  echo "== fuzzing $harness for ${seconds}s"
  log=fuzz-out/$harness.log
  status=0
  "$build/${harness}_fuzz" -max_total_time="$seconds" -timeout=5 -rss_limit_mb=2048 \
    -max_len=16384 -dict=fuzz/vostel.dict -print_final_stats=1 \
    -artifact_prefix="fuzz-out/$harness-" "$corpus" >"$log" 2>&1 || status=$?
  grep -E '^(stat::number_of_executed_units|stat::new_units_added|stat::peak_rss_mb|SUMMARY)' "$log" || true
  echo "corpus size: $(ls "$corpus" | wc -l) inputs"
  rm -rf "$corpus"
  if [ "$status" -ne 0 ]; then
    echo "fuzzing $harness failed (status $status); see fuzz-out/"
    exit 1
  fi
done
