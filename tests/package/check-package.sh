#!/usr/bin/env bash
# Checks ordivo_<version>_<arch>.deb as an agent's laptop gets it: lintian finds no error, the menu
# entry and the AppStream data are valid, and the programs unpacked into a scratch root run with
# their own libraries and assets (no LD_LIBRARY_PATH, no build tree), writing nothing under usr/.
#   check-package.sh SOURCE_DIR VERSION
set -uo pipefail
src=$1
version=$2
deb=$src/ordivo_${version}_$(dpkg --print-architecture).deb
if [ ! -f "$deb" ]; then
    echo "SKIP: $deb is not built; 'make package' builds it ('make test' does so first)"
    exit 77
fi
fail() { echo "FAIL: $*"; exit 1; }
need() { command -v "$1" >/dev/null || { echo "SKIP: $1 is missing (tools/install-deps.sh installs it)"; exit 77; }; }
need dpkg-deb
need pdftotext

echo "== $deb"
if command -v lintian >/dev/null; then
    lintian --fail-on error --display-info "$deb" || fail "lintian reports errors"
else
    echo "lintian is missing: the package was not linted"
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
root=$scratch/root
dpkg-deb -x "$deb" "$root" || fail "dpkg-deb cannot unpack the package"
bin=$root/usr/bin
unset LD_LIBRARY_PATH ORDIVO_ASSETS ORDIVO_HOME
export HOME=$scratch/home XDG_DATA_HOME=$scratch/home/.local/share

if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$root/usr/share/applications/it.ordivo.Ordivo.desktop" || fail "the menu entry is not valid"
fi
if command -v appstreamcli >/dev/null; then
    appstreamcli validate --no-net "$root/usr/share/metainfo/it.ordivo.Ordivo.metainfo.xml" || fail "the AppStream data are not valid"
fi
[ -f "$root/usr/share/icons/hicolor/scalable/apps/it.ordivo.Ordivo.svg" ] || fail "no icon"
[ -f "$root/usr/share/man/man1/ordivo.1.gz" ] || fail "no manual page"

# The programs load the project's libraries from the package, not from anywhere else.
libs=$(ldd "$bin/ordivo")
! grep 'not found' <<<"$libs" || fail "unresolved libraries"
grep -q "libveneer.so => $root/usr/" <<<"$libs" || fail "libveneer.so is not taken from the package"

for prog in ordivo ordivo-cab ordivo-demo ordivo-mdb2sqlite; do
    [ "$("$bin/$prog" --version)" = "$prog $version" ] || fail "$prog --version does not print '$prog $version'"
    grep -q -- '--version' <<<"$("$bin/$prog" --help)" || fail "$prog --help does not list its options"
done
grep -q -- '--prepare-only' <<<"$("$bin/ordivo" --help)" || fail "ordivo --help does not list --prepare-only"

before=$(cd "$root" && find . -printf '%p %s %T@\n' | sort)

data=$scratch/agente
"$bin/ordivo" --data-dir "$data" --prepare-only || fail "--prepare-only on a new folder"
for f in Ordini.mdb Anagrafica.mdb ditta.rtf condizioni.rtf VazUzorov.cab; do
    [ -s "$data/$f" ] || fail "--prepare-only did not fill $f from the installed assets"
done
"$bin/ordivo-demo" --out "$data/Anagrafica.mdb" --ordini "$data/Ordini.mdb" --orders 3 || fail "ordivo-demo"
order=$(/usr/bin/python3 -c 'import sqlite3,sys; print(sqlite3.connect(sys.argv[1]).execute("SELECT MIN(NETT_RIFORDINE) FROM ORDNETT").fetchone()[0])' "$data/Ordini.mdb")
[ -n "$order" ] && [ "$order" != None ] || fail "the demo wrote no order"
"$bin/ordivo" --data-dir "$data" --pdf "$order" "$scratch/ordine.pdf" || fail "--pdf $order"
grep -q "$order" <<<"$(pdftotext "$scratch/ordine.pdf" -)" || fail "the PDF does not show order $order"

after=$(cd "$root" && find . -printf '%p %s %T@\n' | sort)
[ "$before" = "$after" ] || fail "the programs wrote under the installed tree: $(diff <(echo "$before") <(echo "$after") | head -5)"
echo "package ok: $deb"
