#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the whole test suite headless:
# the unit, integration and widget tests (offscreen), the end-to-end test under Xvfb,
# and a bounded libFuzzer run of every fuzz target under AddressSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
export QT_QPA_PLATFORM=offscreen

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j2
ctest --test-dir build --output-on-failure -j2 2>&1 | tee build/ctest.log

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

# The suite's closing line: the test counts of the ctest run above.
summary=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests failed out of [0-9]+' build/ctest.log | tail -n 1)
failed=$(sed -E 's/.* ([0-9]+) tests failed out of ([0-9]+).*/\1/' <<<"$summary")
total=$(sed -E 's/.* ([0-9]+) tests failed out of ([0-9]+).*/\2/' <<<"$summary")
echo
echo "tests: $((total - failed)) passed, $failed failed"
