# Shared set-up for scripts/run, scripts/test and friends: the Debian packages each needs,
# installed when missing, and the builds.
# shellcheck shell=bash

VERANTO_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"

# What building the dev preset and running the app against the demo store needs.
VERANTO_RUN_PACKAGES=(
  cmake g++ make pkg-config
  libglib2.0-dev nlohmann-json3-dev
  libcpp-httplib-dev libssl-dev
  libgtest-dev libgmock-dev
  libgtk-4-dev libwebkitgtk-6.0-dev libsoup-3.0-dev librsvg2-common
  fonts-inter
  xvfb xauth iproute2
)
# The tests on top of that: synthetic input, a private session bus and the accessibility
# stack for the accessibility tests, the sanitizer and fuzzing compiler, the formatter and
# clang-tidy (scripts/lint), the benchmark library and the X libraries that record the
# window's frames (scripts/bench) and the packaging validators.
VERANTO_TEST_PACKAGES=(
  "${VERANTO_RUN_PACKAGES[@]}"
  xdotool
  dbus-daemon at-spi2-core python3-pyatspi gir1.2-atspi-2.0
  # Not needed by the tests, which bring their own display and bus: with it GIO launches a
  # session bus for any process that has a display but no bus, and the tests must not
  # depend on whether a machine has it, so CI runs them with it.
  dbus-x11
  clang libclang-rt-14-dev clang-format clang-tidy
  libbenchmark-dev libx11-dev libxext-dev libxdamage-dev
  appstream desktop-file-utils groff-base
)
# The Debian package: debhelper, lintian and hardening-check (devscripts).
VERANTO_PACKAGE_PACKAGES=(
  "${VERANTO_RUN_PACKAGES[@]}"
  debhelper dpkg-dev lintian devscripts
)

# veranto_missing_packages PKG...: those not installed.
veranto_missing_packages() {
  local missing=()
  local pkg
  for pkg in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$pkg")
    fi
  done
  echo "${missing[@]}"
}

# veranto_ensure_packages PKG...: installs those missing (as root), apt's progress shown.
veranto_ensure_packages() {
  local missing
  missing="$(veranto_missing_packages "$@")"
  [ -z "$missing" ] && return 0
  local line="apt-get install -y --no-install-recommends $missing"
  if [ "$(id -u)" -ne 0 ]; then
    echo "Missing Debian packages. Run as root:" >&2
    echo "  apt-get update && $line" >&2
    return 1
  fi
  echo "== installing the Debian packages this needs: $missing"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q
  # shellcheck disable=SC2086
  apt-get -o DPkg::Lock::Timeout=600 install -y -q --no-install-recommends $missing
}

# Parallel jobs: $VERANTO_JOBS, else one per processor.
veranto_jobs() {
  echo "${VERANTO_JOBS:-$(nproc 2>/dev/null || echo 2)}"
}

# veranto_build PRESET [--quiet] [CMAKE BUILD ARGS...]: configure (once) and build. With
# --quiet only a line per stage and CMake's percentage go to the console, the rest to
# build/PRESET.log (shown in full when the build fails).
veranto_build() {
  local preset="$1"
  shift
  local quiet=0
  if [ "${1:-}" = --quiet ]; then
    quiet=1
    shift
  fi
  if [ "$quiet" = 0 ]; then
    (cd "$VERANTO_ROOT" && cmake --preset "$preset" >/dev/null &&
      cmake --build --preset "$preset" -j "$(veranto_jobs)" "$@")
    return
  fi
  local log="$VERANTO_ROOT/build/$preset.log"
  mkdir -p "$VERANTO_ROOT/build"
  echo "== building the $preset preset (the compiler's output: $log)"
  (cd "$VERANTO_ROOT" && veranto_logged "$log" "the $preset build" sh -c \
    'cmake --preset "$1" && shift && cmake --build --preset "$@"' sh "$preset" "$preset" \
    -j "$(veranto_jobs)" "$@")
}

# veranto_logged LOG WHAT COMMAND...: runs COMMAND with its output in LOG and CMake's
# percentage on the console; on failure the log's end and where the rest is.
veranto_logged() {
  local log="$1" what="$2"
  shift 2
  local status
  {
    "$@" 2>&1
    echo "$?" >"$log.status"
  } | tee "$log" | veranto_build_progress
  status="$(cat "$log.status")"
  rm -f "$log.status"
  if [ "$status" != 0 ]; then
    tail -n 40 "$log" >&2
    echo "$what failed; its whole output is in $log" >&2
  fi
  return "$status"
}

# Reads a build's output and prints CMake's percentage on one line, updated in place on a
# terminal, a new line at each tenth otherwise.
veranto_build_progress() {
  local line percent shown=-1
  while IFS= read -r line; do
    [[ "$line" =~ ^\[\ *([0-9]+)%\] ]] || continue
    percent="${BASH_REMATCH[1]}"
    if [ -t 1 ]; then
      [ "$percent" = "$shown" ] || printf '\r   %3d%%' "$percent"
    elif [ $((percent / 10)) != $((shown < 0 ? -1 : shown / 10)) ]; then
      printf '   %3d%%\n' "$percent"
    fi
    shown="$percent"
  done
  if [ -t 1 ] && [ "$shown" -ge 0 ]; then printf '\r   done \n'; fi
  return 0
}

# veranto_use_build_tree BUILD: the app run from BUILD reads its data and modules there
# (the executable itself knows only the installed folders).
veranto_use_build_tree() {
  export VERANTO_DATA_DIR="$1/share/veranto"
  export VERANTO_MODULE_DIR="$1/lib/veranto"
}

# veranto_usage FILE [FIRST LAST]: a script's help, its header comment without the markers.
veranto_usage() {
  local file="$1" first="${2:-2}" last="${3:-}"
  if [ -z "$last" ]; then
    # Up to the first line that is not a comment.
    last="$(awk 'NR > 1 && !/^#/ { print NR - 1; exit }' "$file")"
  fi
  sed -n "${first},${last}p" "$file" | sed 's/^# \{0,1\}//'
}

# veranto_need_value OPTION "$#": an option that takes a value has one after it.
veranto_need_value() {
  if [ "$2" -lt 2 ]; then
    echo "${VERANTO_SCRIPT:-$(basename "$0")}: $1 needs a value (see --help)" >&2
    exit 2
  fi
}
