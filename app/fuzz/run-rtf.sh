#!/usr/bin/env bash
# Fuzzes the RTF reader under ASan+UBSan: bash app/fuzz/run-rtf.sh [seconds]
# Builds into build/fuzz, keeps its corpus in build/fuzz/corpus-rtf (seeded with the delivered and
# shared rich-text files and the kept crash fixtures) and crash files in build/fuzz/crashes-rtf.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
secs=${1:-600}
out="$root/build/fuzz"
mkdir -p "$out/corpus-rtf" "$out/crashes-rtf"
clang++-14 -std=c++20 -g -O1 -fno-omit-frame-pointer -fPIC \
  -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -I"$root/app" $(pkg-config --cflags Qt6Gui) \
  "$here/fuzz_rtf.cpp" "$root/app/print/LettoreRtf.cpp" \
  $(pkg-config --libs Qt6Gui) -o "$out/fuzz_rtf"
cp -n "$root/assets/"*.rtf "$root/../shared/testdata/rtf/"*.rtf "$out/corpus-rtf/" 2>/dev/null || true
cp -n "$root/tests/app/fixtures/rtf-crash/"* "$out/corpus-rtf/" 2>/dev/null || true
cd "$out"
export QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0
exec ./fuzz_rtf -jobs=1 -workers=1 -max_total_time="$secs" -max_len=16384 -timeout=10 \
  -rss_limit_mb=2048 -dict="$here/rtf.dict" -artifact_prefix="$out/crashes-rtf/" "$out/corpus-rtf"
