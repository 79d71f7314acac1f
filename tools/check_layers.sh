#!/usr/bin/env bash
# Fails when a file includes a layer above its own or a program beside its own.
# The layers, bottom to top: platform/ (its dos/ and console/ apart from each
# other), conkit/, common/, then the programs tracker/, remover/ and
# consolidator/, which include nothing of each other. tests/, bench/ and
# tools/ stand above them all.
set -uo pipefail
cd "$(dirname "$0")/.."

# folder, then the include prefixes a file in it must not name
rules=(
  "platform/dos:platform/console/ conkit/ common/ tracker/ remover/ consolidator/"
  "platform/console:platform/dos/ conkit/ common/ tracker/ remover/ consolidator/"
  "platform:conkit/ common/ tracker/ remover/ consolidator/"
  "conkit:common/ tracker/ remover/ consolidator/"
  "common:tracker/ remover/ consolidator/"
  "tracker:remover/ consolidator/"
  "remover:tracker/ consolidator/"
  "consolidator:tracker/ remover/"
)

found=0
for rule in "${rules[@]}"; do
  folder=${rule%%:*}
  for prefix in ${rule#*:}; do
    # Only the folder's own files: platform/'s rule reads platform/*.cpp, not dos/.
    while IFS= read -r hit; do
      echo "layering: $hit"
      found=1
    done < <(grep -Hn "^[[:space:]]*#[[:space:]]*include[[:space:]]*\"$prefix" "$folder"/*.h "$folder"/*.cpp 2>/dev/null)
  done
done

if [ "$found" -ne 0 ]; then
  echo "layering: an include above its layer or between the programs (see tools/check_layers.sh)"
  exit 1
fi
echo "layering: every include stays within its layer or below"
