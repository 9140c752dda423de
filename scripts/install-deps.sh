#!/usr/bin/env bash
# Installs the Debian packages Bumper Rally builds and runs on. Does nothing when all are present;
# runs apt-get update only when something is missing.
set -euo pipefail

PACKAGES=(
  # toolchain
  g++ cmake ninja-build ccache pkg-config
  # the test tree: clang with its sanitizer runtimes and symbolizer, and a faster linker
  clang libclang-rt-14-dev llvm lld
  # engine layers
  libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev libsdl2-gfx-dev fonts-dejavu-core
  libbox2d-dev libsodium-dev
  # networking and wire formats
  libenet-dev libmsgpack-cxx-dev libcpp-httplib-dev libssl-dev nlohmann-json3-dev
  # Boost.Beast and Asio (header-only) for the backend's HTTP front end
  libboost-dev
  # servers, flags, storage
  libcli11-dev libsqlite3-dev libpq-dev
  # a throwaway PostgreSQL server for the PostgreSQL store tests
  postgresql
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
)

missing=()
for package in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
