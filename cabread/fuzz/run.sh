#!/usr/bin/env bash
# Fuzzes the cabinet reader under ASan+UBSan: bash cabread/fuzz/run.sh [seconds]
# Builds into build/fuzz, keeps its corpus in build/fuzz/corpus-cabread (seeded with the
# shared test cabinets and the committed fixtures) and crash files in build/fuzz/crashes-cabread.
# Every new crash, timeout or memory blow-up is copied into tests/cabread/fixtures, which the
# reader's tests replay: commit it with the fix.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
secs=${1:-600}
out="$root/build/fuzz"
fixtures="$root/tests/cabread/fixtures"
mkdir -p "$out/corpus-cabread" "$out/crashes-cabread" "$fixtures"
clang++-14 -std=c++20 -g -O1 -fno-omit-frame-pointer \
  -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -I"$root/cabread/include" "$here/fuzz_extract.cpp" "$root"/cabread/src/*.cpp \
  -o "$out/fuzz_cabread"
cp -n "$root/../shared/testdata/cab/files/"* "$out/corpus-cabread/" 2>/dev/null || true
cp -n "$fixtures/"*.cab "$out/corpus-cabread/" 2>/dev/null || true
cd "$out"
status=0
./fuzz_cabread -jobs=1 -workers=1 -max_total_time="$secs" -max_len=131072 -timeout=10 \
  -rss_limit_mb=2048 -artifact_prefix="$out/crashes-cabread/" "$out/corpus-cabread" || status=$?
added=0
for f in "$out/crashes-cabread/"*; do
  [ -f "$f" ] || continue
  name="fuzz-$(basename "$f").cab"
  if [ ! -e "$fixtures/$name" ]; then
    cp "$f" "$fixtures/$name"
    echo "new fixture: tests/cabread/fixtures/$name"
    added=$((added + 1))
  fi
done
[ "$added" -eq 0 ] || echo "$added new fixture(s): fix the reader, then commit them"
exit "$status"
