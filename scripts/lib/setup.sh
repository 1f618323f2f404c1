# Shared set-up for scripts/run, scripts/test and friends: the Debian packages the
# project needs, installed when missing.
# shellcheck shell=bash

VERANTO_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"

VERANTO_PACKAGES=(
  cmake g++ make pkg-config
  libglib2.0-dev nlohmann-json3-dev
  libcurl4-openssl-dev libcpp-httplib-dev libssl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libgtk-4-dev libwebkitgtk-6.0-dev
  xvfb xauth xdotool iproute2
  fonts-inter
  dbus-daemon at-spi2-core python3-pyatspi gir1.2-atspi-2.0
  # Not needed by the tests, which bring their own display and bus: with it GIO launches a
  # session bus for any process that has a display but no bus, and the tests must not
  # depend on whether a machine has it, so CI runs them with it.
  dbus-x11
  clang libclang-rt-14-dev clang-format
  dpkg-dev file appstream desktop-file-utils
)

veranto_missing_packages() {
  local missing=()
  local pkg
  for pkg in "${VERANTO_PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$pkg")
    fi
  done
  echo "${missing[@]}"
}

veranto_ensure_packages() {
  local missing
  missing="$(veranto_missing_packages)"
  [ -z "$missing" ] && return 0
  local line="apt-get install -y --no-install-recommends $missing"
  if [ "$(id -u)" -ne 0 ]; then
    echo "Missing Debian packages. Run as root:" >&2
    echo "  apt-get update && $line" >&2
    return 1
  fi
  echo "Installing: $missing"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q >/dev/null
  # shellcheck disable=SC2086
  apt-get install -y -q --no-install-recommends $missing >/dev/null
}

veranto_jobs() {
  nproc 2>/dev/null || echo 2
}

# veranto_build PRESET: configure (once) and build.
veranto_build() {
  local preset="$1"
  (cd "$VERANTO_ROOT" && cmake --preset "$preset" >/dev/null && \
    cmake --build --preset "$preset" -j "$(veranto_jobs)")
}
