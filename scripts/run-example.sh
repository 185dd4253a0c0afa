#!/usr/bin/env bash
# The main job: builds baronlink, the stand-ins that the example loads (target
# bl_standins_example) and the outcome printer (no tests), and runs the link on the bundled
# example model (examples/model: control file template, scratch files, dictionary, the
# user's option file; examples/sysdir: the system directory) with the stand-in BARON last on
# PATH (a real BARON found on PATH runs instead). Then it shows what the run wrote, in
# build/example/: the log as it stands, BARON's input file "mybaron", the map "bavemap",
# BARON's tim and sum files, and, through build/tools/outcome, the run's summary (status
# pair with its texts beside BARON's own codes, objective, bound and gap, iterations, time),
# this run's status file as the text the modelling system copies into its listing and the
# rows and columns by the names of the example's dictionary; last the objective beside the
# model's optimum and the gap between them. Each run first removes the files of the run
# before it from build/example/ (baron.ctl, .log, .sta, .sol and the *.scr scratch files);
# other files there stay. Exit code: baronlink's.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh run
root=$(pwd)
build=$root/build
# A build folder configured before (a developer's, with the tests) is built as it stands;
# a new one is configured without the tests, which this run does not need.
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBL_TESTS=OFF
fi
cmake --build "$build" -j "$(nproc)" --target baronlink bl_standins_example outcome statustexts
echo "== baronlink AUDIT"
"$build/baronlink" AUDIT

# The control file names absolute paths: written from the template for this clone. Log,
# status file, solution file and scratch files go to the run folder.
# Only the files of the run are removed first (log and status file would be appended to);
# other files in the run folder stay.
run=$build/example
mkdir -p "$run"
rm -f "$run"/baron.ctl "$run"/baron.log "$run"/baron.sta "$run"/baron.sol "$run"/*.scr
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

show_scratch() {
  local name=$1 what=$2
  echo "== $name ($run/$name.scr): $what"
  if [ -f "$run/$name.scr" ]; then cat "$run/$name.scr"; else echo "  (not written)"; fi
}
show_scratch mybaron "BARON's input file"
show_scratch bavemap "BARON's order of variables and equations for the bridge"
show_scratch tim "BARON's codes (named in the status file's notes below)"
show_scratch sum "BARON's summary"
if [ -f "$run/res.scr" ]; then
  echo "== res ($run/res.scr): BARON's solutions, $(wc -l < "$run/res.scr") lines; the solution file below holds what the link read from it"
else
  echo "== res ($run/res.scr): not written"
fi

# The summary, the status file as the listing's text and the records with every number
# named (build/tools/outcome, which the README names for runs by hand); the dictionary
# library gives the names.
outcome=$(LD_LIBRARY_PATH="$build/standins/lib${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}" \
  "$build/tools/outcome" "$run")
printf '%s\n' "$outcome"
# The objective beside the model's optimum, which examples/model/README.md derives.
optimum=0.5
objective=$(printf '%s\n' "$outcome" | awk '$1 == "objective" && $2 == "value" { print $3 }')
awk -v found="$objective" -v best="$optimum" 'BEGIN {
  if (found !~ /^-?[0-9.]+(E[-+]?[0-9]+)?$/) {
    printf "== objective \"%s\": no number to set beside the optimum %s\n", found, best
    exit
  }
  printf "== objective %s, the example'"'"'s optimum %s (examples/model/README.md): gap %.6g, %.2f %% of the optimum\n",
    found, best, found - best, 100 * (found - best) / best
}'
if [ "$baron" = "$build/standins/bin/baron" ]; then
  echo "The stand-in BARON samples points and proves nothing: the gap is its sample's, BARON would report the optimum."
fi
exit "$rc"
