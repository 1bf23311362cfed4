#!/bin/sh
# ThreadSanitizer run of the sound mixer pulled by the SDL back-end's audio thread (SDL's "dummy" audio
# driver, so no sound card is needed) while the main thread drives it: builds unit_sound with
# -fsanitize=thread in build-tsan/ (clang) and runs the MixerThread cases.  Not part of the test command.
# Usage: scripts/tsan.sh [extra gtest filter, default MixerThread.*]
set -eu
cd "$(dirname "$0")/.."
./scripts/setup.sh
build=build-tsan
filter="${1:-MixerThread.*}"
cmake -S . -B "$build" -G Ninja \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_C_FLAGS="-fsanitize=thread" -DCMAKE_CXX_FLAGS="-fsanitize=thread" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread" \
    -DTSUMUGI_BENCH=OFF -DTSUMUGI_DEMO=OFF
cmake --build "$build" --target unit_sound -- -j2
SDL_AUDIODRIVER=dummy TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
    "$build/tests/unit_sound" --gtest_filter="$filter"
echo "tsan: clean"
