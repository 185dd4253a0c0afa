#!/usr/bin/env bash
# Runs scripts/check-includes.sh on small planted trees and compares its exit code and
# output with the expected ones.
#
#   bash tests/scripts/check-includes_test.sh <path of check-includes.sh>
set -uo pipefail
script=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0

# check <why> <expected exit code> <expected output>, with the tree on standard input: one
# "file included-file" line per include (a file without includes: the file alone).
check() {
  local why=$1 want_rc=$2 want_out=$3 tree="$work/tree" file target out rc
  rm -rf "$tree"
  while read -r file target; do
    mkdir -p "$tree/$(dirname "$file")"
    touch "$tree/$file"
    [[ -z $target ]] || echo "#include \"$target\"" >>"$tree/$file"
  done
  out=$(bash "$script" "$tree")
  rc=$?
  if [[ $rc != "$want_rc" || $out != "$want_out" ]]; then
    printf 'FAILED: %s\n  exit code %s, expected %s\n  output:\n%s\n  expected:\n%s\n' \
      "$why" "$rc" "$want_rc" "$out" "$want_out"
    failed=1
  fi
}

check "downhill includes pass" 0 "" <<'EOF'
frame/base.h
frame/base.cpp frame/base.h
instance/model.cpp frame/base.h
baron/writer.cpp instance/model.h
emp/record.cpp baron/writer.h
EOF

check "the layout's own upward arrows pass" 0 "" <<'EOF'
frame/main.cpp baron/anything.h
frame/stream.cpp bindings/xcompress.h
funclib/eval.cpp instance/ctvnl.h
baron/writer.cpp emp/empdata.h
EOF

check "an upward include off the list fails" 1 "upward include: instance/model.cpp -> baron/writer.h" <<'EOF'
instance/model.cpp baron/writer.h
EOF

check "an allowed folder pair allows only its files" 1 "upward include: baron/writer.cpp -> emp/reader.h" <<'EOF'
baron/writer.cpp emp/reader.h
EOF

check "a loop through an allowed arrow is named once" 1 \
  "include loop: baron/names.cpp includes emp/empdata.h, emp/empdata.cpp includes baron/names.h" <<'EOF'
baron/names.cpp emp/empdata.h
emp/empdata.cpp baron/names.h
EOF

check "a loop between two units of another folder" 1 \
  "include loop: instance/alpha.cpp includes instance/beta.h, instance/beta.cpp includes instance/alpha.h" <<'EOF'
instance/alpha.cpp instance/beta.h
instance/beta.cpp instance/alpha.h
EOF

check "a loop of headers alone" 1 \
  "include loop: frame/left.h includes frame/right.h, frame/right.h includes frame/left.h" <<'EOF'
frame/left.h frame/right.h
frame/right.h frame/left.h
EOF

check "the parts of one unit outside baron may include each other" 0 "" <<'EOF'
instance/table.h instance/table_lib.h
instance/table_lib.cpp instance/table.h
EOF

check "inside baron each file name is a unit" 1 \
  "include loop: baron/unit_one.cpp includes baron/unit_two.h, baron/unit_two.cpp includes baron/unit_one.h" <<'EOF'
baron/unit_one.cpp baron/unit_two.h
baron/unit_two.cpp baron/unit_one.h
EOF

check "a tangle: its shortest loop, then its other units" 1 \
  "include loop: baron/second.cpp includes baron/third.h, baron/third.cpp includes baron/second.h
  the same tangle also holds: baron/first" <<'EOF'
baron/first.cpp baron/second.h
baron/second.cpp baron/third.h
baron/third.cpp baron/first.h
baron/third.cpp baron/second.h
EOF

check "two loops, each named once" 1 \
  "include loop: emp/head.cpp includes emp/tail.h, emp/tail.cpp includes emp/head.h
include loop: frame/left.h includes frame/right.h, frame/right.h includes frame/left.h" <<'EOF'
emp/head.cpp emp/tail.h
emp/tail.cpp emp/head.h
frame/left.h frame/right.h
frame/right.h frame/left.h
EOF

check "upward includes and loops are both reported" 1 \
  "upward include: bindings/lib.cpp -> instance/model.h
include loop: bindings/lib.cpp includes instance/model.h, instance/model.cpp includes bindings/lib.h" <<'EOF'
bindings/lib.cpp instance/model.h
instance/model.cpp bindings/lib.h
EOF

exit $failed
