#!/usr/bin/env bash
# Builds vostel in Release, generates each benchmark workload (or those
# named), and prints two tables. The first, on every processor the run may
# use: workload, areas, order lines, median time of vostel, its processor
# time (user + system of all its threads, mean of the runs), median time of
# the I/O floor (reading both inputs and writing the control file with cat),
# the ratio of the two medians, and vostel's peak memory. The second, the
# same runs on one processor (taskset): median time, processor time, floor
# and ratio.
# The build goes to build-bench, or to the folder VOSTEL_BENCH_BUILD names.
#   bench/run.sh [RUNS] [WORKLOAD...]
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-10}
shift || true
warmup=$((runs > 2 ? 2 : 0))
build=${VOSTEL_BENCH_BUILD:-build-bench}
case $build in /*) ;; *) build=$(pwd)/$build ;; esac
workloads=("$@")
[ "${#workloads[@]}" -gt 0 ] ||
  workloads=(typical large stacked stars exceptions sysops manystars manystars100k dotted)
missing=()
command -v hyperfine >/dev/null 2>&1 || missing+=(hyperfine)
command -v taskset >/dev/null 2>&1 || missing+=(util-linux)
if [ "${#missing[@]}" -gt 0 ]; then
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get install -y -qq "${missing[@]}" >/dev/null
fi
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DVOSTEL_TESTS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target vostel bench_generate >/dev/null
bin=$build/vostel
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The one processor: the second of those the run may use, or the only one.
# hyperfine itself runs there, so that no wrapper is timed with vostel.
one=$(python3 -c 'import os; c=sorted(os.sched_getaffinity(0)); print(c[min(1, len(c) - 1)])')

# Milliseconds from hyperfine's JSON: the median wall time, and the mean
# processor time.
median() { python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["results"][0]["median"]*1000)' "$1"; }
processor() {
  python3 -c 'import json,sys; r=json.load(open(sys.argv[1]))["results"][0]; print((r["user"]+r["system"])*1000)' "$1"
}
floor_cmd='cat fastecho.cfg vostel.cfg > /dev/null && cat out.ctl > floor.ctl'

all='| workload | areas | order lines | vostel (ms) | processor time (ms) | I/O floor (ms) | ratio | peak memory (MiB) |\n|---|---|---|---|---|---|---|---|\n'
single='| workload | vostel (ms) | processor time (ms) | I/O floor (ms) | ratio |\n|---|---|---|---|---|\n'
for w in "${workloads[@]}"; do
  d=$work/$w
  mkdir -p "$d"
  read -r areas lines < <("$build"/bench_generate "$w" "$d")
  cd "$d"
  "$bin" fastecho.cfg out.ctl >/dev/null
  hyperfine -N --warmup "$warmup" --runs "$runs" --export-json v.json "$bin fastecho.cfg out.ctl" >/dev/null
  hyperfine --warmup "$warmup" --runs "$runs" --export-json f.json "$floor_cmd" >/dev/null
  taskset -c "$one" hyperfine -N --warmup "$warmup" --runs "$runs" --export-json v1.json \
    "$bin fastecho.cfg out.ctl" >/dev/null
  taskset -c "$one" hyperfine --warmup "$warmup" --runs "$runs" --export-json f1.json "$floor_cmd" >/dev/null
  peak=$(/usr/bin/time -f %M "$bin" fastecho.cfg out.ctl 2>&1 >/dev/null | tail -n 1)
  row=$(python3 -c 'import sys; w,a,l,v,p,f,m=sys.argv[1:]; v=float(v); f=float(f)
print(f"| {w} | {a} | {l} | {v:.1f} | {float(p):.1f} | {f:.1f} | {v/f:.1f} | {int(m)/1024:.1f} |")' \
    "$w" "$areas" "$lines" "$(median v.json)" "$(processor v.json)" "$(median f.json)" "$peak")
  all+="$row\n"
  row=$(python3 -c 'import sys; w,v,p,f=sys.argv[1:]; v=float(v); f=float(f)
print(f"| {w} | {v:.1f} | {float(p):.1f} | {f:.1f} | {v/f:.1f} |")' \
    "$w" "$(median v1.json)" "$(processor v1.json)" "$(median f1.json)")
  single+="$row\n"
  cd - >/dev/null
done
printf 'On every processor:\n\n%b\nOn one processor (taskset -c %s):\n\n%b' "$all" "$one" "$single"
