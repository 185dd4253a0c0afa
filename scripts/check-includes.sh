#!/usr/bin/env bash
# Checks the includes of the program folders, in the clone or in the top folder given:
#
#   bash scripts/check-includes.sh [top folder]
#
# 1. Direction: a folder includes only from folders before it in the subsystem order, apart
#    from the few arrows the layout itself makes (listed in docs/reference.md's "Layout"
#    section and below).
# 2. Loops: no unit includes, directly or through others in any folders, one that includes
#    it back. A unit is header and source together; the files of one name up to its first
#    "_" are one unit (zlmconf.h, zlmconf.cpp, zlmconf_lib.cpp), except in the folders
#    listed in "downhill", where every file name is a unit of its own, so that those files
#    include each other only the way their calls run.
# Prints each upward include and each loop (once, with the includes that close it) and fails
# when there is one.
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"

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

# Folders whose file names are units of their own.
downhill=(baron)

is_allowed() {
  local from=$1 to=$2 rule
  for rule in "${allowed[@]}"; do
    # shellcheck disable=SC2053 # the rule's sides are glob patterns
    [[ $from == ${rule%%|*} && $to == ${rule#*|} ]] && return 0
  done
  return 1
}

# "file included-file" for every include of a program folder's file into a program folder.
includes() {
  local files=()
  mapfile -d '' files < <(find "${order[@]}" \( -name '*.h' -o -name '*.cpp' -o -name '*.c' \) \
    -print0 2>/dev/null | sort -z)
  ((${#files[@]})) || return 0
  awk -v folders="${order[*]}" '
    BEGIN { n = split(folders, f, " "); for (i = 1; i <= n; i++) program[f[i]] = 1 }
    /^[[:space:]]*#[[:space:]]*include[[:space:]]*"/ {
      target = $0
      sub(/^[^"]*"/, "", target)
      sub(/".*/, "", target)
      split(target, part, "/")
      if (part[1] in program) print FILENAME, target
    }' "${files[@]}"
}

edges=$(includes)
bad=0

while read -r file target; do
  [[ -n $file ]] || continue
  dir=${file%%/*} folder=${target%%/*}
  ((rank[$folder] > rank[$dir])) || continue
  is_allowed "$file" "$target" && continue
  echo "upward include: $file -> $target"
  bad=1
done <<<"$edges"

# The units' strongly connected parts (Tarjan): for each part of more than one unit its
# shortest loop, named by the includes that make it, and the part's other units.
loops=$(awk -v downhill="${downhill[*]}" '
  function unit(file,    dir, name) {
    dir = file; sub(/\/.*/, "", dir)
    name = file; sub(/^[^\/]*\//, "", name); sub(/\.[^.]*$/, "", name)
    if (!(dir in fine)) sub(/_.*/, "", name)
    return dir "/" name
  }
  function node(u) {
    if (!(u in known)) { known[u] = 1; nodes[++count] = u }
  }
  function connect(v,    i, w) {
    index_[v] = low[v] = ++counter
    stack[++top] = v; onstack[v] = 1
    for (i = 1; i <= degree[v]; i++) {
      w = next_[v, i]
      if (!(w in index_)) {
        connect(w)
        if (low[w] < low[v]) low[v] = low[w]
      } else if (onstack[w] && index_[w] < low[v]) {
        low[v] = index_[w]
      }
    }
    if (low[v] == index_[v]) {
      parts++
      do {
        w = stack[top--]; onstack[w] = 0
        part[w] = parts
      } while (w != v)
    }
  }
  # The shortest way from s back to s inside its part (breadth first), as includes; steps
  # holds its length, through[] its units.
  function loop(s,    queue, head, tail, seen, from, v, w, i, text) {
    head = tail = 0
    queue[++tail] = s
    while (head < tail) {
      v = queue[++head]
      for (i = 1; i <= degree[v]; i++) {
        w = next_[v, i]
        if (part[w] != part[s]) continue
        if (w == s) {
          split("", through)
          text = witness[v, s]; steps = 1; through[v] = 1
          while (v != s) {
            text = witness[from[v], v] ", " text; steps++
            v = from[v]; through[v] = 1
          }
          return text
        }
        if (!(w in seen)) { seen[w] = 1; from[w] = v; queue[++tail] = w }
      }
    }
  }
  BEGIN { n = split(downhill, d, " "); for (i = 1; i <= n; i++) fine[d[i]] = 1 }
  NF == 2 {
    a = unit($1); b = unit($2)
    if (a == b || ((a, b) in witness)) next
    witness[a, b] = $1 " includes " $2
    node(a); node(b)
    next_[a, ++degree[a]] = b
  }
  END {
    for (i = 1; i <= count; i++) if (!(nodes[i] in index_)) connect(nodes[i])
    for (i = 1; i <= count; i++) {
      v = nodes[i]
      size[part[v]]++
    }
    for (i = 1; i <= count; i++) {
      v = nodes[i]
      if (size[part[v]] < 2 || (part[v] in done)) continue
      done[part[v]] = 1
      best = ""
      for (j = i; j <= count; j++) {
        if (part[nodes[j]] != part[v]) continue
        text = loop(nodes[j])
        if (best == "" || steps < beststeps) {
          best = text; beststeps = steps
          split("", bestthrough); for (u in through) bestthrough[u] = 1
        }
      }
      print "include loop: " best
      others = ""
      for (j = i; j <= count; j++)
        if (part[nodes[j]] == part[v] && !(nodes[j] in bestthrough)) others = others " " nodes[j]
      if (others != "") print "  the same tangle also holds:" others
    }
  }' <<<"$edges")
if [[ -n $loops ]]; then
  echo "$loops"
  bad=1
fi
exit $bad
