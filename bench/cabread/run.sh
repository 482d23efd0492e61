#!/usr/bin/env bash
# Extraction speed of cabread against cabextract on a 100 MiB MSZIP cabinet made by gcab (target:
# median time at most 0.55 of cabextract's, runs interleaved so both see the same load), peak
# memory against a cabinet a tenth the size (it must not grow with the size), the hostile file
# table, and LZX and Quantum against cabextract on the shared test cabinets (no writer here
# makes those methods; the files are small, so these two lines also weigh file handling).
# Exits 1 when a target is missed.
# usage: bench/cabread/run.sh <release build dir>   (RUNS=n to change the run count)
set -euo pipefail
build=$(cd "${1:?build dir}" && pwd)
driver="$build/bin/cabread_bench_extract"
[ -x "$driver" ] || { echo "missing $driver (build target cabread_bench_extract)"; exit 1; }
runs=${RUNS:-5}
work=$(mktemp -d /tmp/cabread-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT

# Deterministic input: 60 MiB of order-like text and 40 MiB of database-like pages.
/usr/bin/python3 - "$work/in" <<'PY'
import os, random, struct, sys
root = sys.argv[1]
os.makedirs(root + "/db", exist_ok=True)
rnd = random.Random(20240601)
words = ["ordine", "cliente", "articolo", "colore", "taglia", "prezzo", "consegna",
         "listino", "agente", "stagione", "Da Inviare", "Inviato", "Sospeso"]
for n in range(6):
    with open(f"{root}/orders{n}.txt", "w") as f:
        size = 0
        while size < 10 << 20:
            line = "%06d;%s;%s;%d;%.2f;%s\n" % (rnd.randrange(10**6), rnd.choice(words), rnd.choice(words),
                                               rnd.randrange(1, 40), rnd.random() * 300, rnd.choice(words))
            f.write(line)
            size += len(line)
for n in range(4):
    with open(f"{root}/db/table{n}.mdb", "wb") as f:
        for page in range(2560):  # 4 KiB pages, 10 MiB per file
            rows = bytearray()
            while len(rows) < 4096 - 64:
                rows += struct.pack("<IHHd", rnd.randrange(1 << 20), rnd.randrange(500), rnd.randrange(20),
                                    rnd.random() * 1000) + rnd.choice(words).encode().ljust(16, b"\0")
            f.write(struct.pack("<II", page, 0x4D44) + bytes(56) + bytes(rows[:4096 - 64]))
PY
(cd "$work/in" && gcab -c -z "$work/big.cab" orders*.txt db/*.mdb)
(cd "$work/in" && gcab -c -z "$work/small.cab" orders0.txt)
status=0
echo "cabinet: $(du -h "$work/big.cab" | cut -f1) compressed, $(du -sh "$work/in" | cut -f1) of files"

now() { date +%s.%N; }
ours=() theirs=()
for ((i = 0; i < runs; i++)); do
  rm -rf "$work/o1" "$work/o2"
  t0=$(now); "$driver" "$work/big.cab" "$work/o1" >/dev/null; t1=$(now)
  cabextract -q -d "$work/o2" "$work/big.cab"; t2=$(now)
  ours+=("$(awk -v a="$t0" -v b="$t1" 'BEGIN {printf "%.3f", b - a}')")
  theirs+=("$(awk -v a="$t1" -v b="$t2" 'BEGIN {printf "%.3f", b - a}')")
done
cmp -s "$work/o1/db/table3.mdb" "$work/in/db/table3.mdb" || { echo "extracted bytes differ  ** failed"; exit 1; }
median() { printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2}'; }
m1=$(median "${ours[@]}") m2=$(median "${theirs[@]}")
echo "cabread median:    ${m1} s"
echo "cabextract median: ${m2} s"
ratio=$(awk -v a="$m1" -v b="$m2" 'BEGIN {printf "%.3f", a / b}')
mark=""; awk -v r="$ratio" 'BEGIN {exit !(r <= 0.55)}' || { mark="  ** over target"; status=1; }
echo "ratio cabread/cabextract: $ratio (target <= 0.55)$mark"
rm -rf "$work/o1"
big=$("$driver" --rss "$work/big.cab" "$work/o1" | awk '{print $2}')
rm -rf "$work/o1"
small=$("$driver" --rss "$work/small.cab" "$work/o1" | awk '{print $2}')
mark=""; [ "$big" -le $((small + 1024)) ] || { mark="  ** over target (memory grows with the cabinet)"; status=1; }
echo "cabread peak memory (KiB): $big on 100 MiB, $small on 10 MiB (target: at most 1024 more)$mark"

# A hostile file table: 400 files listed from the last offset to the first over 1,000 MSZIP
# blocks, against the same cabinet listed in order. Each folder is decoded once either way.
hostile="$(cd "$(dirname "$0")/../.." && pwd)/tests/cabread/fixtures/descending-offsets-mszip.cab"
/usr/bin/python3 - "$hostile" "$work/ascending.cab" <<'PY'
import struct, sys
data = bytearray(open(sys.argv[1], "rb").read())
files_at, count = struct.unpack_from("<I", data, 16)[0], struct.unpack_from("<H", data, 28)[0]
entries, at = [], files_at
for _ in range(count):
    end = data.index(0, at + 16) + 1
    entries.append(bytes(data[at:end]))
    at = end
data[files_at:at] = b"".join(reversed(entries))
open(sys.argv[2], "wb").write(data)
PY
time_of() {
  local best=1e9 t0 t1
  for ((i = 0; i < runs; i++)); do
    rm -rf "$work/o3"
    t0=$(now); "$driver" "$1" "$work/o3" >/dev/null; t1=$(now)
    best=$(awk -v a="$t0" -v b="$t1" -v m="$best" 'BEGIN {t = b - a; printf "%.4f", t < m ? t : m}')
  done
  echo "$best"
}
d=$(time_of "$hostile") a=$(time_of "$work/ascending.cab")
echo "cabread descending-offset cabinet: ${d} s"
echo "cabread same cabinet in order: ${a} s"
hostile=$(awk -v a="$d" -v b="$a" 'BEGIN {printf "%.2f", a / b}')
mark=""; awk -v r="$hostile" 'BEGIN {exit !(r <= 2)}' || { mark="  ** over target"; status=1; }
echo "cabread descending/ascending time ratio: $hostile (target <= 2)$mark"

# LZX and Quantum: many copies of one test cabinet each (cabextract reads a cabinet named twice
# only once, so every copy has its own name), timed in one process as for MSZIP.
testdata="$(cd "$(dirname "$0")/../.." && pwd)/../shared/testdata/cab/files"
method_ratio() { # name cabinet copies
  local name=$1 cab="$testdata/$2" copies=$3 o=() t=() t0 t1 t2
  [ -f "$cab" ] || { echo "missing $cab  ** failed"; status=1; return; }
  rm -rf "$work/m" && mkdir -p "$work/m"
  for ((k = 0; k < copies; k++)); do cp "$cab" "$work/m/$k.cab"; done
  for ((i = 0; i < runs; i++)); do
    rm -rf "$work/o1" "$work/o2"
    t0=$(now); "$driver" "$work"/m/*.cab "$work/o1" >/dev/null; t1=$(now)
    cabextract -q -d "$work/o2" "$work"/m/*.cab; t2=$(now)
    o+=("$(awk -v a="$t0" -v b="$t1" 'BEGIN {printf "%.4f", b - a}')")
    t+=("$(awk -v a="$t1" -v b="$t2" 'BEGIN {printf "%.4f", b - a}')")
  done
  diff -r "$work/o1" "$work/o2" >/dev/null || { echo "$name: extracted bytes differ  ** failed"; status=1; }
  local a b
  a=$(median "${o[@]}") b=$(median "${t[@]}")
  echo "$name ratio cabread/cabextract: $(awk -v a="$a" -v b="$b" 'BEGIN {printf "%.3f", a / b}') ($a s against $b s, $copies cabinets of $2)"
}
method_ratio lzx la_test_read_format_cab_lzx_e8.cab 1000
method_ratio quantum cve-2010-2801-qtm-flush.cab 200
exit $status
