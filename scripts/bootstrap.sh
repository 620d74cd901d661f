#!/usr/bin/env bash
# Installs every Debian package the project needs to build, test and run, and any further
# packages named on its command line (scripts/bootstrap-web.sh names the web build's).
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config g++ clang libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libbullet-dev
  libsdl2-dev libsdl2-mixer-dev libsdl2-ttf-dev libgles-dev libegl-dev
  libglm-dev libstb-dev
  nlohmann-json3-dev libsqlite3-dev libcurl4-openssl-dev libcpp-httplib-dev
  libssl-dev uuid-dev
  libspdlog-dev libfmt-dev libtweeny-dev libcli11-dev
  fonts-dejavu-core sox xvfb xauth librsvg2-bin python3 gnuplot-nox
  "$@"
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "bootstrap: missing packages; run: sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -q
apt-get install -y -q --no-install-recommends "${missing[@]}"
