#!/usr/bin/env bash
# vostel-init --from on large control files: builds vostel and vostel-init in
# Release, generates each workload named (large, dotted and typical when none
# is), writes its control file with vostel, and adds "blocks100k": the large
# control file with 34,465 blocks more, of areas the FastEcho file lacks, so
# that it holds 100,000 blocks. For each it learns a setup (the fastest of
# RUNS runs, /usr/bin/time -v) and prints: workload, control-file lines and
# blocks, wall time, processor time (user + system), peak memory, peak
# memory per control-file line, the lines on standard error, and its last
# line.
# The build goes to build-bench, or to the folder VOSTEL_BENCH_BUILD names.
#   bench/learn.sh [RUNS] [WORKLOAD...]
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-3}
shift || true
build=${VOSTEL_BENCH_BUILD:-build-bench}
case $build in /*) ;; *) build=$(pwd)/$build ;; esac
workloads=("$@")
[ "${#workloads[@]}" -gt 0 ] || workloads=(typical large dotted blocks100k)
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DVOSTEL_TESTS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target vostel vostel-init bench_generate >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo '| workload | lines | blocks | wall (s) | processor (s) | peak (MiB) | bytes per line | stderr lines | last line |'
echo '|---|---|---|---|---|---|---|---|---|'
for w in "${workloads[@]}"; do
  d=$work/$w
  mkdir -p "$d"
  base=$w
  [ "$w" = blocks100k ] && base=large
  "$build"/bench_generate "$base" "$d" >/dev/null
  cd "$d"
  "$build"/vostel -cvostel.cfg fastecho.cfg msgarea.ctl >/dev/null
  if [ "$w" = blocks100k ]; then
    for ((i = 0; i < 34465; ++i)); do
      printf 'MsgArea X%d\r\n    Tag     GONE.%d\r\n    Path    C:\\GONE\\%d\r\nEnd MsgArea\r\n\r\n' "$i" "$i" "$i"
    done >>msgarea.ctl
  fi
  lines=$(wc -l <msgarea.ctl)
  blocks=$(grep -c '^MsgArea ' msgarea.ctl)
  best=""
  for ((r = 0; r < runs; ++r)); do
    /usr/bin/time -v "$build"/vostel-init --force --from msgarea.ctl -o learned.cfg fastecho.cfg \
      2>err.txt >/dev/null || true
    wall=$(grep 'Elapsed (wall clock)' err.txt | sed 's/.*: //' | awk -F: '{print ($1 * 60) + $2}')
    user=$(grep 'User time' err.txt | sed 's/.*: //')
    sys=$(grep 'System time' err.txt | sed 's/.*: //')
    peak=$(grep 'Maximum resident' err.txt | sed 's/.*: //')
    if [ -z "$best" ] || awk "BEGIN{exit !($wall < $best)}"; then
      best=$wall
      row=$(awk -v w="$wall" -v u="$user" -v s="$sys" -v p="$peak" -v l="$lines" \
        'BEGIN{printf "%.2f | %.2f | %.0f | %.0f", w, u + s, p / 1024, p * 1024 / l}')
      out=$(grep -v -E '^\s+[A-Z(].*: |^\s+Command being timed|^Command exited with' err.txt)
    fi
  done
  count=$(printf '%s\n' "$out" | wc -l)
  last=$(printf '%s\n' "$out" | tail -n 1 | tr -d '\r' | cut -c1-100)
  echo "| $w | $lines | $blocks | $row | $count | $last |"
  cd - >/dev/null
done
