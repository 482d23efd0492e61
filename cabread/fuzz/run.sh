#!/usr/bin/env bash
# Fuzzes the cabinet reader under ASan+UBSan: bash cabread/fuzz/run.sh [seconds]
# Builds into build/fuzz, keeps its corpus in build/fuzz/corpus-cabread (seeded with the
# shared test cabinets) and crash files in build/fuzz/crashes-cabread.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
secs=${1:-600}
out="$root/build/fuzz"
mkdir -p "$out/corpus-cabread" "$out/crashes-cabread"
clang++-14 -std=c++20 -g -O1 -fno-omit-frame-pointer \
  -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -I"$root/cabread/include" "$here/fuzz_extract.cpp" "$root"/cabread/src/*.cpp \
  -o "$out/fuzz_cabread"
cp -n "$root/../shared/testdata/cab/files/"* "$out/corpus-cabread/" 2>/dev/null || true
cp -n "$root/tests/cabread/fixtures/"*.cab "$out/corpus-cabread/" 2>/dev/null || true
cd "$out"
exec ./fuzz_cabread -jobs=1 -workers=1 -max_total_time="$secs" -max_len=65536 -timeout=10 \
  -rss_limit_mb=2048 -artifact_prefix="$out/crashes-cabread/" "$out/corpus-cabread"
