#!/bin/bash
# Runs Ordivo on the demo data folder with the head-office simulator beside it: the demo's
# ordivo.ini is pointed at the simulator, so "Aggiorna" works out of the box. The simulator
# stops when Ordivo ends.
#   tools/head-office/run-demo.sh BUILD_DIR DEMO_DIR
set -u
BUILD=$(cd "$1" && pwd)
DEMO=$2
HERE=$(cd "$(dirname "$0")" && pwd)

NUOVA=0
[ -f "$DEMO/Ordini.mdb" ] || NUOVA=1
"$BUILD/bin/ordivo" --data-dir "$DEMO" --prepare-only || exit 1
# A new demo folder gets the demo agent and a season of orders, so that the archive and the
# statistics have something to show.
if [ "$NUOVA" = 1 ]; then
    "$BUILD/bin/ordivo-demo" --out "$DEMO/Anagrafica.mdb" --ordini "$DEMO/Ordini.mdb" || exit 1
fi

SERVER="$BUILD/head-office"
mkdir -p "$SERVER"
LOG="$SERVER/simulator.log"
# Every enterprise of the demo master data is kept ready, so any choice of the agent finds its data;
# every package received is kept, and any that writes over another is said in the log.
DITTE=$(/usr/bin/python3 -c 'import sqlite3,sys; print(" ".join("--ditta=" + r[0] for r in sqlite3.connect(sys.argv[1]).execute("SELECT Ditta FROM ditte")))' \
        "$BUILD/share/ordivo/Anagrafica.mdb")
# shellcheck disable=SC2086
/usr/bin/python3 "$HERE/head-office.py" --root "$SERVER" --master "$BUILD/share/ordivo/Anagrafica.mdb" \
    --cab-tool "$BUILD/bin/ordivo-cab" $DITTE --ready --many-agents --ini "$DEMO/ordivo.ini" --watch-pid $$ >"$LOG" 2>&1 &
SIM=$!
trap 'kill "$SIM" 2>/dev/null; wait "$SIM" 2>/dev/null' EXIT
for _ in $(seq 1 300); do
    grep -q '^ftp ' "$LOG" && break
    kill -0 "$SIM" 2>/dev/null || { echo "head-office simulator did not start, see $LOG" >&2; break; }
    sleep 0.1
done
echo "head-office simulator: $(grep '^ftp ' "$LOG"), log in $LOG"
"$BUILD/bin/ordivo" --data-dir "$DEMO"
