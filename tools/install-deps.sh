#!/usr/bin/env bash
# Installs with apt whatever the build needs and is missing.
#   tools/install-deps.sh          what building and running KvelLbl needs
#   tools/install-deps.sh --tests  that, plus PostgreSQL and the programs the tests check results with
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config gettext
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-multimedia-dev qt6-serialport-dev
  libqt6sql6-sqlite libqt6sql6-psql libgl-dev
  libsqlite3-dev libicu-dev libcups2-dev libpq-dev
  fonts-liberation2 xdg-utils qt6-translations-l10n
  gstreamer1.0-plugins-good
)
if [[ "${1:-}" == "--tests" ]]; then
  packages+=(
    postgresql
    sqlite3
    python3
    python3-xlrd
    python3-dbfread
    zint
    libzint-dev
    time
    zxing-cpp-tools
    libzxing-dev
    poppler-utils
    cups-daemon
    zbar-tools
    fonts-liberation2
    unrtf
    librsvg2-bin
    libxml2-utils
    libjpeg-turbo-progs
    imagemagick
    python3-pil
    lld
  )
fi

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "installed" ]] || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing: ${missing[*]}"
as_root=()
[[ $(id -u) -eq 0 ]] || as_root=(sudo)
"${as_root[@]}" apt-get update -q
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
