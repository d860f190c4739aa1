#!/usr/bin/env bash
# Builds the fuzz targets of fuzz/ with clang, AddressSanitizer and UndefinedBehaviorSanitizer in
# their own build folder (build-fuzz/, or $KERBO_FUZZ_BUILD_DIR), then runs each for SECONDS
# (default 60) from its seed corpus, one input at most 1 s. Prints per target the number of runs
# and any crash or hang file. Targets may be named after the seconds to run only those.
# KERBO_FUZZ_RUNS also ends each target after that many inputs (the long runs use 10000000 with
# 1800 seconds: whichever comes first).
#   scripts/fuzz.sh [SECONDS] [TARGET...]
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-60}"
shift || true
"$here/scripts/install-deps.sh" --fuzz
build="${KERBO_FUZZ_BUILD_DIR:-$here/build-fuzz}"
mkdir -p "$build"
# Several runs may start at once on the same folder (one per target): one builds, the others wait.
(
  flock 9
  if [ ! -f "$build/build.ninja" ]; then
    CC=clang CXX=clang++ cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKERBO_FUZZ=ON
  fi
  cmake --build "$build" --target kerbo_fuzz
) 9>"$build/.build-lock"

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for src in "$here"/fuzz/fuzz_*.cpp; do
    name="$(basename "$src" .cpp)"
    targets+=("${name#fuzz_}")
  done
fi

export QT_QPA_PLATFORM=offscreen
# The targets that store sheets sync their tables: on a memory file system a busy disk cannot
# pass for a hang.
[ -d /dev/shm ] && [ -w /dev/shm ] && export TMPDIR="${TMPDIR:-/dev/shm}"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
status=0
printf '%-14s %12s %8s  %s\n' target runs seconds findings
for t in "${targets[@]}"; do
  corpus="$build/corpus/$t"
  findings="$build/findings/$t"
  mkdir -p "$corpus" "$findings"
  # The seeds are copied in: what the run learns stays in the build folder, not in the sources.
  [ -d "$here/fuzz/corpus/$t" ] && cp -n "$here/fuzz/corpus/$t"/* "$corpus"/ 2>/dev/null || true
  log="$build/findings/$t.log"
  start=$(date +%s)
  "$build/fuzz/fuzz_$t" "$corpus" -max_total_time="$seconds" ${KERBO_FUZZ_RUNS:+-runs="$KERBO_FUZZ_RUNS"} \
    -timeout=1 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$findings/" >"$log" 2>&1 || status=1
  took=$(( $(date +%s) - start ))
  runs="$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo '?')"
  found="$(ls "$findings" 2>/dev/null | tr '\n' ' ')"
  printf '%-14s %12s %8s  %s\n' "$t" "$runs" "$took" "${found:-none}"
done
exit $status
