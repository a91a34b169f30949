#!/usr/bin/env bash
# Builds vostel in Release, generates each benchmark workload, and prints a
# table: workload, areas, order lines, median time of vostel, median time of
# the I/O floor (reading both inputs and writing the control file with cat),
# their ratio, and vostel's peak memory.
#   bench/run.sh [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-10}
if ! command -v hyperfine >/dev/null 2>&1; then
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get install -y -qq hyperfine >/dev/null
fi
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DVOSTEL_TESTS=OFF >/dev/null
cmake --build build-bench -j"$(nproc)" --target vostel bench_generate >/dev/null
bin=$(pwd)/build-bench/vostel
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

median() { python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["results"][0]["median"]*1000)' "$1"; }

printf '| workload | areas | order lines | vostel (ms) | I/O floor (ms) | ratio | peak memory (MiB) |\n'
printf '|---|---|---|---|---|---|---|\n'
for w in typical large stacked stars exceptions; do
  d=$work/$w
  mkdir -p "$d"
  read -r areas lines < <(build-bench/bench_generate "$w" "$d")
  cd "$d"
  "$bin" fastecho.cfg out.ctl >/dev/null
  hyperfine -N --warmup 2 --runs "$runs" --export-json v.json "$bin fastecho.cfg out.ctl" >/dev/null
  hyperfine --warmup 2 --runs "$runs" --export-json f.json \
    'cat fastecho.cfg vostel.cfg > /dev/null && cat out.ctl > floor.ctl' >/dev/null
  peak=$(/usr/bin/time -f %M "$bin" fastecho.cfg out.ctl 2>&1 >/dev/null | tail -n 1)
  v=$(median v.json)
  f=$(median f.json)
  cd - >/dev/null
  python3 -c 'import sys; w,a,l,v,f,p=sys.argv[1:]; v=float(v); f=float(f)
print(f"| {w} | {a} | {l} | {v:.1f} | {f:.1f} | {v/f:.1f} | {int(p)/1024:.1f} |")' \
    "$w" "$areas" "$lines" "$v" "$f" "$peak"
done
