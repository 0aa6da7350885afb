#!/usr/bin/env bash
# Installs every Debian package Ordune needs to build, run and test. Asks dpkg first and installs
# only what is missing, so with everything there it needs neither root nor the network; otherwise
# it works as root, or through sudo for another user.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config lld
  qt6-base-dev qt6-svg-dev qt6-multimedia-dev qt6-image-formats-plugins
  libtesseract-dev tesseract-ocr-eng tesseract-ocr
  fonts-dejavu-core fonts-liberation fonts-urw-base35
  libheif-dev
  zlib1g-dev
  libavformat-dev libavcodec-dev libswresample-dev libavutil-dev
  libqrcodegencpp-dev zbar-tools librsvg2-bin
  libssl-dev
  pulseaudio pulseaudio-utils
  libimage-exiftool-perl
  imagemagick
  python3
  sox ffmpeg
  python3-sexpdata
  clang libclang-rt-14-dev clang-format clang-tidy
  qt6-qpa-plugins xvfb xauth dbus at-spi2-core python3-pyatspi openbox qt6ct
)

# One question to dpkg for all of them: the names of those installed.
installed=" $(dpkg-query -W -f='${db:Status-Abbrev} ${Package}\n' "${packages[@]}" 2>/dev/null \
  | awk '$1 ~ /^ii/ { printf "%s ", $2 }' || true) "
missing=()
for package in "${packages[@]}"; do
  if [[ "$installed" != *" $package "* ]]; then
    missing+=("$package")
  fi
done
if [ "${#missing[@]}" -eq 0 ]; then
  echo "install-deps: all packages are installed."
  exit 0
fi
echo "install-deps: installing ${missing[*]}"

if [ "$(id -u)" -eq 0 ]; then
  as_root=()
elif command -v sudo >/dev/null 2>&1; then
  as_root=(sudo)
else
  echo "install-deps: run this as root or install sudo to install ${missing[*]}." >&2
  exit 1
fi

export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get -o DPkg::Lock::Timeout=600 update -qq
"${as_root[@]}" apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
echo "install-deps: all packages are installed."
