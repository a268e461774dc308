#!/usr/bin/env bash
# Installs the Debian packages Tonevault builds, runs and tests with; does nothing when all
# of them are there already. Run as root on Debian 12.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev lld ccache
  libgtk-3-dev librtmidi-dev libasound2-dev libjack-jackd2-dev jackd2
  libcurl4-openssl-dev libssl-dev zlib1g-dev
  xvfb xauth libxtst-dev fonts-liberation2 fonts-dejavu-core
  openbox xdotool strace
  desktop-file-utils shared-mime-info libxml2-utils libglib2.0-bin
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  python3-pyftpdlib
  python3-openssl
  midicsv python3-mido
  # The published MIDNAM documents that the tests check the program's own against.
  ardour-data
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "Missing packages: ${missing[*]}. Run this as root, or install them with apt-get." >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
