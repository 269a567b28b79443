#!/usr/bin/env bash
# Installs every Debian package that the build, the tests and the program need.
# Does nothing when all of them are present; fails loudly when one cannot be had.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config lld
  qt6-base-dev qt6-base-dev-tools qt6-multimedia-dev
  qt6-tools-dev qt6-documentation-tools libqt6sql6-sqlite
  firebird-dev libfbclient2 firebird3.0-server-core firebird3.0-utils firebird3.0-server
  zlib1g-dev libjpeg62-turbo-dev libpcre2-dev libssl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libicu-dev
  mdbtools mdbtools-dev
  xvfb xauth fonts-dejavu-core fonts-wqy-microhei
  poppler-utils
  libhunspell-dev hunspell-en-us
  libxcb1-dev
  iso-codes python3
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q '^install ok installed$'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing missing packages: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then SUDO="sudo"; else
    echo "error: packages are missing and this user cannot install them: ${missing[*]}" >&2
    exit 1
  fi
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update
if ! $SUDO apt-get install -y --no-install-recommends "${missing[@]}"; then
  echo "error: could not install: ${missing[*]}" >&2
  exit 1
fi
for p in "${missing[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q '^install ok installed$'; then
    echo "error: package $p is still not installed" >&2
    exit 1
  fi
done
