#!/usr/bin/env bash
# Builds the libFuzzer targets (the `asan` preset: clang, AddressSanitizer and UndefinedBehaviorSanitizer,
# the same build the tests run in) and runs each for SECONDS (default 30) on a small seed corpus that
# tsumugi-tool makes in build-asan/corpus/<target>.  Findings (crashing inputs) go to
# build-asan/findings/<target>/; the run stops at the first target that finds one and exits non-zero.
#
#   scripts/fuzz.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-30}"
if ! [[ "$seconds" =~ ^[0-9]+$ ]] || [ "$seconds" -lt 1 ]; then
    echo "usage: scripts/fuzz.sh [SECONDS]" >&2
    exit 2
fi

echo "=== fuzz: configure and build"
cmake --preset asan >/dev/null
cmake --build --preset asan --target tsumugi-tool fuzz_targets -- -j"$(nproc)"

build=build-asan
tool="$build/tools/tsumugi-tool"
corpus="$build/corpus"
work="$build/seed-sources"
export ASAN_OPTIONS="detect_leaks=0"
rm -rf "$work"
mkdir -p "$work"

# Seeds: a few small files of every format, made by the tool itself.
seed() {  # seed TARGET FILE [NAME]: copies FILE into the target's corpus
    mkdir -p "$corpus/$1"
    cp "$2" "$corpus/$1/${3:-$(basename "$2")}"
}
prefixed() {  # prefixed TARGET BYTE FILE: the archive fuzzer's input is a kind byte, then the file
    mkdir -p "$corpus/$1"
    { printf "\\x$2"; cat "$3"; } >"$corpus/$1/kind$2-$(basename "$3")"
}
run_tool() { "$tool" "$@" >/dev/null; }

run_tool mksample --alpha --seed 1 24 32 "$work/a.png"
run_tool mksample --alpha --seed 2 24 32 "$work/b.png"
run_tool mksample --seed 3 16 12 "$work/bg.png"
run_tool mksample 3 2 "$work/tiny.png"
for method in lzss rle stored; do
    run_tool mkpic --method "$method" --offset 5 6 "$work/a.png" "$work/a-$method.iaf"
    run_tool pack --method "$method" "$work/bg.png" "$work/bg-$method.pak"
done
run_tool mkpic --opaque "$work/bg.png" "$work/bg.iaf"
run_tool mkpic --grey "$work/tiny.png" "$work/grey.iaf"
run_tool mkpic "$work/tiny.png" "$work/tiny.bmp"
run_tool mkpic --opaque "$work/tiny.png" "$work/opaque.bmp"
run_tool mkpic --grey "$work/tiny.png" "$work/grey.bmp"
run_tool mkpic "$work/tiny.png" "$work/tiny.dds"
run_tool mkpic "$work/a.png" "$work/a.dds"
printf 'mask M a.png 10 20\npicture A a.png\npicture B b.png method=rle\n' >"$work/st.txt"
printf 'picture BG bg.png 0 0 opaque\npicture A a-rle.iaf\n' >"$work/evb.txt"
printf 'AB A B\nABC A B B A\n' >"$work/evinfo.txt"
run_tool mkarchive st "$work/ST.CGF" "$work/st.txt"
run_tool mkarchive evb "$work/EVB.CGF" "$work/evb.txt"
run_tool mkevinfo "$work/evinfo.txt" "$work/EVINFO.BIN"
run_tool mktone tpf "$work/TCP.TPF" NIGHT=scale:50,60,100 EVE=identity A=scale:100,90,80
run_tool mktone amp "$work/EVE.AMP" scale:100,80,60

for f in "$work"/bg-*.pak; do seed FuzzPackedBlock "$f"; done
seed FuzzGameDefinition demo/definition.txt
for f in "$work"/*.iaf; do seed FuzzIafRecord "$f"; done
for f in "$work"/*.bmp; do seed FuzzBmpImage "$f"; done
for f in "$work"/*.png; do seed FuzzPng "$f"; done
for f in "$work"/*.dds; do seed FuzzDdsImage "$f"; done
seed FuzzToneTable "$work/TCP.TPF"
seed FuzzToneTable "$work/EVE.AMP"
prefixed FuzzPictureArchives 00 "$work/ST.CGF"
prefixed FuzzPictureArchives 01 "$work/ST.CGF"
prefixed FuzzPictureArchives 02 "$work/EVB.CGF"
prefixed FuzzPictureArchives 03 "$work/EVINFO.BIN"

run_tool asm tests/unit/tools/AllOpcodes.tsa "$work/all.bin"
seed FuzzScenarioRoundTrip "$work/all.bin"
run_tool mkogg --seconds 0.05 "$work/a.ogg"
run_tool mkogg --seconds 0.05 --channels 2 --hz 660 "$work/b.ogg"
run_tool mkvoice "$work/CH01.SUD" "$work/a.ogg" "$work/b.ogg"
run_tool mkvoicelist "$work/VOICE.LST" 'VOICE\CH01.SUD' 'VOICE\CH02.SUD'
run_tool mkprobe --format 22050,16,1 "$work"
seed FuzzVoiceFiles "$work/CH01.SUD"
seed FuzzVoiceFiles "$work/VOICE.LST"
for f in "$work"/VOICES/*.wav; do seed FuzzVoiceFiles "$f"; done
run_tool mkphrase --notes "C5:0.05 E5:0.05" "$work/phrase.wav"
run_tool mkphrase --channels 2 --notes "C5:0.05 E5:0.05" "$work/phrase.ogg"
seed FuzzWaveSound "$work/phrase.wav"
seed FuzzWaveSound "$work/phrase.ogg"
run_tool mkmovie --size 32 24 --fps 25 --sound "$work/phrase.ogg" "$work/tiny.mpg" "$work/a.png:0.2" "$work/bg.png:0.2"
seed FuzzMovieFile "$work/tiny.mpg"
for f in "$work"/VOICES/*.wav; do seed FuzzWaveSound "$f"; done
printf 'MUS\\DM001.ogg' >"$work/music-name.txt"
seed FuzzLoopPartName "$work/music-name.txt"
printf 'TSDM\001\002\003\004\005\006\007\010' >"$work/SaveData.QSV"
seed FuzzSaveFiles "$work/SaveData.QSV"
head -c 400 /dev/zero | tr '\0' '\1' >"$work/f_data.flg"
seed FuzzSaveFiles "$work/f_data.flg"

status=0
for target in "$build"/tests/fuzz/Fuzz*; do
    [ -x "$target" ] || continue
    name="$(basename "$target")"
    mkdir -p "$corpus/$name" "$build/findings/$name"
    echo "=== fuzz: $name for ${seconds}s"
    if ! "$target" -max_total_time="$seconds" -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$build/findings/$name/" "$corpus/$name" 2>"$build/findings/$name.log"; then
        echo "=== fuzz: $name found a problem; see $build/findings/$name.log and $build/findings/$name/" >&2
        tail -n 40 "$build/findings/$name.log" >&2
        status=1
        break
    fi
    grep -E "^stat::number_of_executed_units|^stat::peak_rss_mb" "$build/findings/$name.log" | tr '\n' ' '
    echo
done
exit "$status"
