#!/usr/bin/env bash
# The folders of src/ in their allowed order, bottom to top. A file may include
# headers of its own folder and of the folders on lower levels; folders on one
# level (separated by "|") know nothing of each other. Fails on any include
# that goes up or sideways, and on a folder that the order does not name.
set -euo pipefail
cd "$(dirname "$0")/.."

levels=(rt base template "setup|fastecho|maximus" writer learn "driver|explain|init")

declare -A level_of
for i in "${!levels[@]}"; do
  IFS='|' read -r -a names <<<"${levels[$i]}"
  for name in "${names[@]}"; do level_of[$name]=$i; done
done

status=0
for dir in src/*/; do
  folder=$(basename "$dir")
  if [ -z "${level_of[$folder]+x}" ]; then
    echo "src/$folder/ is not in the order of folders (tools/check_layers.sh)"
    status=1
  fi
done

while IFS= read -r hit; do
  file=${hit%%:*}
  target=$(sed -E 's/.*#include "([^/"]+)\/.*/\1/' <<<"$hit")
  folder=$(cut -d/ -f2 <<<"$file")
  [ "$target" = "$folder" ] && continue
  [ -z "${level_of[$folder]+x}" ] && continue
  if [ -z "${level_of[$target]+x}" ]; then
    echo "$file includes from $target/, which is not in the order of folders"
    status=1
  elif [ "${level_of[$target]}" -ge "${level_of[$folder]}" ]; then
    echo "$file: $folder/ may not include from $target/ (not below it)"
    status=1
  fi
done < <(grep -rHE '^#include "[^/"]+/' src)

[ "$status" -eq 0 ] && echo "layers: every include goes down"
exit "$status"
