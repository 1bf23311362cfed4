#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test once in the clang AddressSanitizer +
# UndefinedBehaviorSanitizer build (the `asan` preset, which also links the libFuzzer targets) and runs
# each fuzz target for a short while (TSUMUGI_FUZZ_SECONDS, default 5); then compiles the optimised
# build (the `release` preset: the default build's engine, tools, demo and benchmarks without the tests,
# which have just run, and without debug information).  Compiled objects are kept by ccache outside the
# checkout, so a second run, even from another clone, is quick.
# Exits non-zero when anything fails.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
jobs="$(nproc)"
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1 CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-time_macros}"

echo "=== asan: configure and build (at ${SECONDS} s)"
cmake --preset asan >/dev/null
cmake --build --preset asan -- -j"$jobs"
echo "=== asan: test (at ${SECONDS} s)"
rm -rf build-asan/test-results
ctest --preset asan -j"$jobs"
echo "=== fuzz targets, ${TSUMUGI_FUZZ_SECONDS:-5} s each (at ${SECONDS} s)"
./scripts/fuzz.sh "${TSUMUGI_FUZZ_SECONDS:-5}"

echo "=== release: configure and build the optimised engine, tools, demo and benchmarks (at ${SECONDS} s)"
cmake --preset release >/dev/null
cmake --build --preset release -- -j"$jobs"

ccache --show-stats 2>/dev/null | grep -iE "^ *(hits|misses)" || true
echo "=== all tests passed (at ${SECONDS} s)"
# One closing line: the test cases that ran (each shard writes a gtest XML report).
python3 - build-asan/test-results <<'PY'
import glob, sys, xml.etree.ElementTree as ET
passed = failed = skipped = 0
for folder in sys.argv[1:]:
    for report in glob.glob(folder + "/*.xml"):
        root = ET.parse(report).getroot()
        for case in root.iter("testcase"):
            if case.find("failure") is not None:
                failed += 1
            elif case.get("result") == "skipped" or case.find("skipped") is not None:
                skipped += 1
            else:
                passed += 1
print(f"tests: {passed} passed, {failed} failed, {skipped} skipped")
PY
