#!/usr/bin/env bash
# Checks the include directions of the program folders: a folder includes only from
# folders before it in the subsystem order, apart from the few arrows the layout itself
# makes (listed in the README's layout section and below). Inside the folders listed in
# "downhill" the units' includes follow their calls: no unit includes, directly or through
# others, one that includes it back (a unit is a file name without its extension, header
# and source together). Prints each upward include and each loop and fails when there is
# one.
set -euo pipefail
cd "$(dirname "$0")/.."

order=(frame bindings funclib instance baron bridge emp)
declare -A rank
for i in "${!order[@]}"; do rank[${order[$i]}]=$i; done

# "including file pattern|included file pattern": the allowed upward arrows.
allowed=(
  "frame/main.cpp|baron/*"
  "frame/main.cpp|instance/*"
  "frame/*|bindings/xcompress.h"
  "frame/*|instance/zlmspecs.h"
  "funclib/*|instance/ctvnl.h"
  "funclib/*|instance/zlmspecs.h"
  "baron/*|emp/empdata.h"
)

is_allowed() {
  local from=$1 to=$2 rule
  for rule in "${allowed[@]}"; do
    # shellcheck disable=SC2053 # the rule's sides are glob patterns
    [[ $from == ${rule%%|*} && $to == ${rule#*|} ]] && return 0
  done
  return 1
}

# Folders whose units include each other only downhill.
downhill=(baron)

bad=0
for dir in "${order[@]}"; do
  while IFS= read -r -d '' file; do
    while IFS= read -r target; do
      folder=${target%%/*}
      [[ -n ${rank[$folder]:-} ]] || continue
      ((rank[$folder] > rank[$dir])) || continue
      is_allowed "$file" "$target" && continue
      echo "upward include: $file -> $target"
      bad=1
    done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
  done < <(find "$dir" \( -name '*.h' -o -name '*.cpp' -o -name '*.c' \) -print0 | sort -z)
done

# "unit included-unit" for every include between two files of the folder.
includes_within() {
  local dir=$1 file unit target
  while IFS= read -r -d '' file; do
    unit=${file##*/}
    while IFS= read -r target; do
      [[ $target == "$dir"/* ]] || continue
      target=${target##*/}
      echo "${unit%.*} ${target%.*}"
    done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
  done < <(find "$dir" \( -name '*.h' -o -name '*.cpp' -o -name '*.c' \) -print0 | sort -z)
}

# tsort orders the units by their includes and names the units of every loop it meets.
for dir in "${downhill[@]}"; do
  if ! loops=$(includes_within "$dir" | tsort 2>&1 >/dev/null); then
    # One line per loop that tsort reports: its units, joined.
    awk -v dir="$dir" '/input contains a loop/ { if (units != "") print units; units = "" ; next }
      { sub(/^tsort: /, ""); units = units == "" ? "include loop in " dir "/: " $0 : units " - " $0 }
      END { if (units != "") print units }' <<<"$loops"
    bad=1
  fi
done
exit $bad
