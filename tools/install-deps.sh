#!/usr/bin/env bash
# Installs the Debian packages the build, the program and the tests need, only when missing.
set -euo pipefail
packages=(
  cmake g++ make pkg-config ninja-build
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-charts-dev libqt6opengl6-dev libgl1-mesa-dev
  libsqlite3-dev libcurl4-openssl-dev zlib1g-dev mdbtools mdbtools-dev
  libgtest-dev libbenchmark-dev
  fonts-dejavu-core
  fonts-liberation2
  libreoffice-writer-nogui
  qt6-translations-l10n
  cabextract gcab vsftpd python3-pyftpdlib poppler-utils xvfb
  clang-14 libclang-rt-14-dev curl faketime
  dpkg-dev lintian desktop-file-utils appstream
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
