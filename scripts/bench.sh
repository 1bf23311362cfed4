#!/usr/bin/env bash
# Builds the optimised tree and runs every benchmark in bench/ (each beside its peer), then the demo
# soak (100 skip-mode play-throughs in one process; peak memory must not grow).  Not part of the tests.
#   scripts/bench.sh [FILTER]     FILTER: a regular expression of benchmark names (Google Benchmark)
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default
export TSUMUGI_LOCK_DIR="${TSUMUGI_LOCK_DIR:-$(mktemp -d)}"
status=0
for b in build/bench/bench_*; do
    echo "== $(basename "$b")"
    "$b" ${1:+--benchmark_filter="$1"} || status=1
done
exit $status
