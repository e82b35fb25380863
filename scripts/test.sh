#!/usr/bin/env bash
# The test run, headless.
#
#   bash scripts/test.sh          the quick check: installs what is missing, builds the tool
#                                 and the tests in build/ (no benchmarks) and runs the whole
#                                 ctest suite: unit, integration and widget tests (offscreen)
#                                 and the end-to-end runs of the real program under Xvfb.
#   bash scripts/test.sh --full   what CI runs: the above with the benchmarks built, then the
#                                 Debian package and its checks, the whole suite again under
#                                 AddressSanitizer and UndefinedBehaviorSanitizer, the build
#                                 without libudev and its suite (once the build offers it),
#                                 and a bounded libFuzzer run of every fuzz target.
#
# Every stage runs even when an earlier one failed, unless it needs what failed (no tests
# without their build). The run ends with the stages that passed and failed, the name of each
# failed test, and the closing line "tests: N passed, M failed", every ctest run counted; the
# exit status is 0 only when everything passed.
set -uo pipefail
cd "$(dirname "$0")/.."

full=0
case "${1:-}" in
  "") ;;
  --full) full=1 ;;
  -h | --help) sed -n '2,17p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
  *) echo "usage: $0 [--full]" >&2; exit 2 ;;
esac

export QT_QPA_PLATFORM=offscreen
start=$SECONDS
passed=0
failed=0
failed_names=()
stages_passed=()
stages_failed=()
stages_skipped=()

# stage <name> <command...>: runs one stage and records its outcome.
stage() {
  local name=$1
  shift
  local t0=$SECONDS
  echo
  echo "== $name"
  if "$@"; then
    stages_passed+=("$name")
    echo "== $name: passed ($((SECONDS - t0)) s)"
    return 0
  fi
  stages_failed+=("$name")
  echo "== $name: FAILED ($((SECONDS - t0)) s)"
  return 1
}

skip() {
  stages_skipped+=("$1")
  echo
  echo "== $1: skipped ($2)"
}

# run_ctest <build dir> [jobs]: the whole suite of one build tree; its counts join the closing
# line. Most tests wait on timers and the stand-in more than they compute: the quick check
# runs four at a time on two cores.
run_ctest() {
  local dir=$1 jobs=${2:-2} rc=0 summary f t name
  ctest --test-dir "$dir" --output-on-failure -j"$jobs" 2>&1 | tee "$dir/ctest.log" || rc=1
  summary=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests failed out of [0-9]+' "$dir/ctest.log" | tail -n 1)
  if [ -z "$summary" ]; then
    echo "$dir: ctest gave no summary" >&2
    return 1
  fi
  f=$(sed -E 's/.* ([0-9]+) tests failed out of ([0-9]+).*/\1/' <<<"$summary")
  t=$(sed -E 's/.* ([0-9]+) tests failed out of ([0-9]+).*/\2/' <<<"$summary")
  passed=$((passed + t - f))
  failed=$((failed + f))
  # The names of the failed tests, for the closing lines (the log's own list scrolls away).
  while read -r name; do
    failed_names+=("$dir: $name")
  done < <(sed -n '/^The following tests FAILED:/,/^Errors while running CTest/p' "$dir/ctest.log" |
    sed -nE 's/^[[:space:]]+[0-9]+ - (.*)$/\1/p')
  return $rc
}

# build_tree <dir> <cmake options...>: configures and builds one tree (through ccache when it
# is installed, so that a second run or a second tree rebuilds only what changed). Test trees
# carry line tables only (-g1): failures and sanitizer reports still name file and line, and
# the first build takes a quarter less time.
build_tree() {
  local dir=$1
  shift
  local launcher=()
  command -v ccache >/dev/null && launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" \
    "${launcher[@]}" "$@" && cmake --build "$dir" -j2
}

# The Debian package, from the plain build, and its checks (files, desktop entry, AppStream
# data, icons, lintian errors).
package_checks() {
  rm -f build/tavo_*.deb
  (cd build && cpack -G DEB) || return 1
  bash packaging/linux/check-package.sh build/tavo_*.deb
}

fuzz_all() {
  local f name corpus rc=0 seeds
  shopt -s nullglob
  for f in build-fuzz/fuzz/fuzz_*; do
    [ -f "$f" ] && [ -x "$f" ] || continue
    name=$(basename "$f")
    corpus="build-fuzz/corpus-$name"
    mkdir -p "$corpus"
    seeds=()
    [ -d "fuzz/seeds/$name" ] && seeds=("fuzz/seeds/$name")
    echo "== $name (60 s)"
    "$f" -max_total_time=60 -timeout=10 -rss_limit_mb=4096 -print_final_stats=1 "$corpus" "${seeds[@]}" || rc=1
  done
  return $rc
}

if [ $full -eq 1 ]; then
  stage "install packages" bash scripts/deps.sh full
  bench=ON
else
  stage "install packages" bash scripts/deps.sh test
  bench=OFF
fi

if stage "build" build_tree build -DTAVO_BUILD_TESTS=ON -DTAVO_BUILD_BENCH=$bench; then
  stage "tests" run_ctest build $((full == 1 ? 2 : 4))
  [ $full -eq 1 ] && stage "package checks" package_checks
else
  skip "tests" "the build failed"
  [ $full -eq 1 ] && skip "package checks" "the build failed"
fi

if [ $full -eq 1 ]; then
  # The whole suite once more under AddressSanitizer and UndefinedBehaviorSanitizer, in a
  # build folder of its own (no benchmarks: their timings mean nothing there). The options
  # hold for the build too: it lists each test executable's tests by running it.
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=1:suppressions=$PWD/tests/sanitizer/asan.supp
  export LSAN_OPTIONS=suppressions=$PWD/tests/sanitizer/lsan.supp:print_suppressions=0
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  if stage "sanitizer build" build_tree build-asan -DTAVO_SANITIZE=ON -DTAVO_BUILD_BENCH=OFF; then
    stage "sanitizer tests" run_ctest build-asan
  else
    skip "sanitizer tests" "the sanitizer build failed"
  fi
  unset ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS

  # The tool without libudev (hot-plug notices then come from polling), where the build
  # offers that choice. This tree compiles every source on its own (the others are unity
  # builds), so a file that builds only beside its neighbours is caught too.
  if grep -q TAVO_WITH_UDEV CMakeLists.txt; then
    if stage "build without libudev" build_tree build-noudev -DTAVO_WITH_UDEV=OFF -DTAVO_BUILD_BENCH=OFF -DTAVO_UNITY_BUILD=OFF; then
      stage "tests without libudev" run_ctest build-noudev
    else
      skip "tests without libudev" "the build without libudev failed"
    fi
  fi

  # Fuzz targets: clang, AddressSanitizer and UndefinedBehaviorSanitizer, a bounded run each.
  if stage "fuzz build" env CC=clang CXX=clang++ bash -c \
      'cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVO_FUZZ=ON >/dev/null && cmake --build build-fuzz -j2'; then
    stage "fuzzing" fuzz_all
  else
    skip "fuzzing" "the fuzz build failed"
  fi
fi

join() { local IFS=,; echo "${*:-none}" | sed 's/,/, /g'; }
echo
echo "stages passed: $(join "${stages_passed[@]}")"
echo "stages failed: $(join "${stages_failed[@]}")"
[ ${#stages_skipped[@]} -gt 0 ] && echo "stages skipped: $(join "${stages_skipped[@]}")"
echo "time: $(((SECONDS - start) / 60)) min $(((SECONDS - start) % 60)) s"
for name in "${failed_names[@]}"; do echo "failed test: $name"; done
echo "tests: $passed passed, $failed failed"
[ ${#stages_failed[@]} -eq 0 ] && [ ${#stages_skipped[@]} -eq 0 ]
