#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test twice: in the optimised build and in the
# AddressSanitizer + UndefinedBehaviorSanitizer build; then runs each fuzz target for a short while
# (TSUMUGI_FUZZ_SECONDS, default 10).  Exits non-zero when anything fails.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
jobs="$(nproc)"

for preset in default asan; do
    echo "=== ${preset}: configure and build"
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" -- -j"$jobs"
    echo "=== ${preset}: test"
    ctest --preset "$preset" -j"$jobs" --timeout 600
done
echo "=== fuzz targets, ${TSUMUGI_FUZZ_SECONDS:-10} s each"
./scripts/fuzz.sh "${TSUMUGI_FUZZ_SECONDS:-10}"
echo "=== all tests passed"
