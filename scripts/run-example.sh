#!/usr/bin/env bash
# The main job: builds baronlink, the stand-ins of the libraries it loads and the status-text
# table (no tests), and runs the link on the bundled example model (examples/model: control
# file template, scratch files, dictionary, the user's option file; examples/sysdir: the
# system directory) with the stand-in BARON last on PATH (a real BARON found on PATH runs
# instead). Then it shows what the run wrote, in build/example/: the log as it stands, the
# status file as the text the modelling system copies into its listing, BARON's input file
# "mybaron", the map "bavemap", BARON's tim and sum files, and the solution file with every
# number named (status pair with its texts, objective, time, iterations, bound; rows and
# columns by the names of the example's dictionary). Exit code: baronlink's.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh run
root=$(pwd)
build=$root/build
# A build folder configured before (a developer's, with the tests) is built as it stands;
# a new one is configured without the tests, which this run does not need.
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBL_TESTS=OFF
fi
cmake --build "$build" -j "$(nproc)" --target baronlink bl_standins statustexts
echo "== baronlink AUDIT"
"$build/baronlink" AUDIT

# The control file names absolute paths: written from the template for this clone. Log,
# status file, solution file and scratch files go to the run folder.
run=$build/example
rm -rf "$run"
mkdir -p "$run"
sed -e "s|@MODEL@|$root/examples/model|g" -e "s|@RUN@|$run|g" \
    -e "s|@SYSDIR@|$root/examples/sysdir|g" examples/model/baron.ctl.in > "$run/baron.ctl"
runpath="$PATH:$build/standins/bin"
baron=$(PATH=$runpath command -v baron || true)
case $baron in
  "") echo "== BARON: none on PATH (the run will report solver status 10)" ;;
  "$build/standins/bin/baron") echo "== BARON: $baron (the stand-in)" ;;
  *) echo "== BARON: $baron (found on PATH before the stand-in)" ;;
esac
echo "== PATH=\$PATH:build/standins/bin LD_LIBRARY_PATH=build/standins/lib build/baronlink build/example/baron.ctl"
rc=0
PATH="$runpath" LD_LIBRARY_PATH="$build/standins/lib${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}" \
  "$build/baronlink" "$run/baron.ctl" || rc=$?
if [ "$rc" -eq 0 ]; then
  echo "exit code 0: the link ran to its end; BARON's outcome is the status pair of the solution file below"
else
  echo "exit code $rc: the link stopped before its end (its message is above)"
fi

echo "== log ($run/baron.log)"
cat "$run/baron.log"

echo "== status file ($run/baron.sta), as the modelling system's listing shows it"
# A control line is the edit symbol ("=" until a code 9 line sets another), a code and its
# text: 0 the audit line, C a line for the listing, 1 and 2 copy the following plain lines
# into the listing or not, 9 a new edit symbol. Plain lines that are not copied are the
# link's notes (BARON's codes as read from the tim file).
awk -v notesfile="$run/.notes" '
  BEGIN { sym = "=" }
  substr($0, 1, 1) == sym && length($0) >= 2 {
    code = substr($0, 2, 1); text = substr($0, 3)
    if (code == "0") { print "  [audit line] " text; next }
    if (code == "C") { print "  " text; next }
    if (code == "1") { copy = 1; next }
    if (code == "2") { copy = 0; next }
    if (code == "9") { sym = substr(text, 1, 1); next }
  }
  copy { print "  " $0; next }
  { print "  " $0 > notesfile }
' "$run/baron.sta"
if [ -s "$run/.notes" ]; then
  echo "-- the link's notes in the status file (not copied into the listing)"
  cat "$run/.notes"
fi
rm -f "$run/.notes"

# Scratch files: directory and extension from the control file ("<run>/<name>.scr").
show_scratch() {
  local name=$1 what=$2
  echo "== $name ($run/$name.scr): $what"
  if [ -f "$run/$name.scr" ]; then cat "$run/$name.scr"; else echo "  (not written)"; fi
}
show_scratch mybaron "BARON's input file"
show_scratch bavemap "BARON's order of variables and equations for the bridge"
show_scratch tim "BARON's codes (named in the status file's notes above)"
show_scratch sum "BARON's summary"
if [ -f "$run/res.scr" ]; then
  echo "== res ($run/res.scr): BARON's solutions, $(wc -l < "$run/res.scr") lines; the solution file below holds what the link read from it"
else
  echo "== res ($run/res.scr): not written"
fi

echo "== solution file ($run/baron.sol)"
# Text layout: head items "index value" up to index 0; when the model status reports a
# solution, one record per row and then per column ("level marginal basis status"); tail
# items up to index 0. Status texts come from the program's own table (statustexts), the
# names of rows and columns from the example's dictionary.
"$build/examples/statustexts" > "$run/.statustexts"
awk -v texts="$run/.statustexts" -v names="examples/model/model.dct" '
  BEGIN {
    while ((getline line < texts) > 0) {
      split(line, w, " "); t = substr(line, length(w[1]) + length(w[2]) + 3)
      if (w[1] == "solver") solve[w[2]] = t; else model[w[2]] = t
    }
    while ((getline line < names) > 0) {
      split(line, w, " ")
      if (w[1] == "row") rowname[++rows] = w[2]
      if (w[1] == "col") colname[++cols] = w[2]
    }
    head["1"] = "solver status"; head["2"] = "model status"
    head["3"] = "head item 3 (unused)"; head["4"] = "solve time, seconds"
    head["5"] = "objective value"; head["6"] = "head item 6 (unused)"
    tail["1"] = "iterations"; tail["5"] = "best possible objective (bound)"
    special["1E300"] = "undefined"; special["2E300"] = "NA (not available)"
    special["3E300"] = "+Inf"; special["4E300"] = "-Inf"; special["5E300"] = "Eps"
    section = "head"
  }
  function show(v) { return (v in special) ? special[v] : v }
  function item(names, k, v) {
    return sprintf("  %-34s %s", (k in names) ? names[k] : "item " k, show(v))
  }
  section == "head" && $1 == "0" { section = "records"; next }
  section == "head" && $1 == "9" { flag = $2; next }
  section == "head" {
    text = ($1 == "1") ? solve[$2] : ($1 == "2") ? model[$2] : ""
    print item(head, $1, $2) (text != "" ? "   (" text ")" : ""); next
  }
  section == "records" && NF >= 4 {
    if (++n == 1) {
      print "  objective rows carry marginals     " (flag == 1 ? "yes" : "no") " (head item 9)"
      print "  basis: 0 at lower bound, 1 at upper bound, 2 basic, 3 between bounds, not basic"
      print "  status: 0 normal, 1 not optimal, 2 infeasible, 3 unbounded"
    }
    kind = n <= rows ? "row" : "column"
    name = n <= rows ? rowname[n] : colname[n - rows]
    if (name == "") name = kind " " (n <= rows ? n : n - rows)
    printf "  %-6s %-4s level %-18s marginal %-18s basis %s  status %s\n", kind, name, show($1), show($2), $3, $4
    next
  }
  section == "records" { section = "tail"; if (n == 0) print "  no row or column records: the model status reports no solution" }
  section == "tail" && $1 == "0" { section = "done"; next }
  section == "tail" { print item(tail, $1, $2) }
' "$run/baron.sol"
rm -f "$run/.statustexts"
if [ "$baron" = "$build/standins/bin/baron" ]; then
  echo "The stand-in BARON samples points and proves nothing: examples/model/README.md gives the model's optimum."
fi
exit "$rc"
