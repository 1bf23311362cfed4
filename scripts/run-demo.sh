#!/usr/bin/env bash
# Installs what is missing, builds the engine and the bundled demo game, and plays it in a window.
# Extra arguments go to tsumugi (for example --fullscreen, or --headless to run without a display).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default --target tsumugi tsumugi_demo -- -j"$(nproc)"
game="build/demo/game"
if [[ " $* " != *" --headless "* ]] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "run-demo: no display is available (neither DISPLAY nor WAYLAND_DISPLAY is set)." >&2
    echo "run-demo: play it without a window instead:  build/src/tsumugi --headless --trace trace.jsonl $game" >&2
    exit 1
fi
exec build/src/tsumugi "$@" "$game"
