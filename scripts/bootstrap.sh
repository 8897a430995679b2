#!/usr/bin/env bash
# Installs what the build, the tests and the screenshots need on Debian.
# Idempotent: does nothing (and prints nothing) when everything is present.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config clang-format
  g++-mingw-w64-i686 binutils-mingw-w64-i686
  googletest libgtest-dev libgmock-dev
  libcli11-dev nlohmann-json3-dev
  libglib2.0-dev shared-mime-info
  wine wine64 wine32:i386
  xvfb xauth xdotool imagemagick x11-utils
  fonts-liberation fonts-dejavu-core fonts-wqy-zenhei python3 time
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  $sudo dpkg --add-architecture i386
fi
echo "bootstrap: installing ${missing[*]}" >&2
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
