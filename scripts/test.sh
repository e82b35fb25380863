#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the whole test suite headless:
# the unit, integration and widget tests (offscreen), the end-to-end test under Xvfb, the
# Debian package and its checks, the whole suite again under AddressSanitizer and
# UndefinedBehaviorSanitizer and once more in a build without libudev, and a bounded
# libFuzzer run of every fuzz target.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
export QT_QPA_PLATFORM=offscreen

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j2
ctest_rc=0
ctest --test-dir build --output-on-failure -j2 2>&1 | tee build/ctest.log || ctest_rc=1

# The Debian package, from the build above, and its checks (files, desktop entry, AppStream
# data, icons, lintian errors).
rm -f build/tavo_*.deb
(cd build && cpack -G DEB)
bash packaging/linux/check-package.sh build/tavo_*.deb

# The whole suite once more under AddressSanitizer and UndefinedBehaviorSanitizer, in a
# build folder of its own (no benchmarks: their timings mean nothing there).
# The options hold for the build too: it lists each test executable's tests by running it.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=1:suppressions=$PWD/tests/sanitizer/asan.supp
export LSAN_OPTIONS=suppressions=$PWD/tests/sanitizer/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVO_SANITIZE=ON -DTAVO_BUILD_BENCH=OFF
cmake --build build-asan -j2
ctest --test-dir build-asan --output-on-failure -j2 2>&1 | tee build-asan/ctest.log || ctest_rc=1
unset ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS

# The whole suite once more in a build without libudev: amplifiers are then found only by
# enumeration, as on systems without hidraw notices, so that path is exercised too.
cmake -S . -B build-noudev -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVO_WITH_UDEV=OFF -DTAVO_BUILD_BENCH=OFF
cmake --build build-noudev -j2
ctest --test-dir build-noudev --output-on-failure -j2 2>&1 | tee build-noudev/ctest.log || ctest_rc=1

# Fuzz targets: clang, AddressSanitizer and UndefinedBehaviorSanitizer, a bounded run each.
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVO_FUZZ=ON >/dev/null
cmake --build build-fuzz -j2
shopt -s nullglob
for f in build-fuzz/fuzz/fuzz_*; do
  [ -f "$f" ] && [ -x "$f" ] || continue
  name=$(basename "$f")
  corpus="build-fuzz/corpus-$name"
  mkdir -p "$corpus"
  seeds=()
  [ -d "fuzz/seeds/$name" ] && seeds=("fuzz/seeds/$name")
  echo "== $name (60 s)"
  "$f" -max_total_time=60 -timeout=10 -rss_limit_mb=4096 -print_final_stats=1 "$corpus" "${seeds[@]}"
done

# The suite's closing line: the test counts of the three ctest runs above (the plain build,
# the sanitizer build and the build without libudev), added up: each test counts once per run.
passed=0
failed=0
for log in build/ctest.log build-asan/ctest.log build-noudev/ctest.log; do
  summary=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests failed out of [0-9]+' "$log" | tail -n 1)
  if [ -z "$summary" ]; then
    echo "$log: ctest gave no summary" >&2
    ctest_rc=1
    continue
  fi
  f=$(sed -E 's/.* ([0-9]+) tests failed out of ([0-9]+).*/\1/' <<<"$summary")
  t=$(sed -E 's/.* ([0-9]+) tests failed out of ([0-9]+).*/\2/' <<<"$summary")
  passed=$((passed + t - f))
  failed=$((failed + f))
done
echo
echo "tests: $passed passed, $failed failed"
exit $ctest_rc
