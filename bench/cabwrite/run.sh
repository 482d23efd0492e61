#!/usr/bin/env bash
# Packs 100 MiB with our cabinet writer and with gcab -c -z; checks our cabinets with cabextract;
# prints time and size ratios (exit status 1 when one misses its target).
# Usage: run.sh <release build dir>
set -euo pipefail
build=$(cd "${1:?usage: run.sh <builddir>}" && pwd)
command -v gcab >/dev/null || { echo "gcab is missing (Debian package gcab)"; exit 1; }
command -v cabextract >/dev/null || { echo "cabextract is missing (Debian package cabextract)"; exit 1; }
exec "$build/bin/cabwrite_bench" --mib 100 --runs 3
