# Pieces of a run of the app against the demo store, shared by scripts/run, the tour and
# scripts/bench: a profile, the store, a bundle pointing at it, and a network namespace for
# offline runs. Source after setup.sh.
# shellcheck shell=bash

# veranto_profile_init DIR: the app's XDG folders for one run.
veranto_profile_init() {
  mkdir -p "$1/config" "$1/data" "$1/cache" "$1/state"
}

# veranto_profile_env DIR: prints the environment assignments that point the app at DIR
# (for `env`): the defaults store is then DIR/config/veranto/defaults.json.
veranto_profile_env() {
  printf '%s\n' "XDG_CONFIG_HOME=$1/config" "XDG_DATA_HOME=$1/data" "XDG_CACHE_HOME=$1/cache" \
    "XDG_STATE_HOME=$1/state"
}

# veranto_profile_preset DIR KEY...: a defaults store with these Boolean flags set, as a
# returning user's would be (consent_given, permissions_done, store_loaded, ...).
veranto_profile_preset() {
  local dir="$1"
  shift
  mkdir -p "$dir/config/veranto"
  local body="" key
  for key in "$@"; do body+="${body:+,}\"$key\":true"; done
  printf '{%s}\n' "$body" >"$dir/config/veranto/defaults.json"
}

# Values of the bundle the build generated (CFBundleVersion, ...), for a run's own bundle.
veranto_bundle_value() {
  local file="$1" key="$2"
  sed -n "s/.*\"$key\"[[:space:]]*:[[:space:]]*\"\\([^\"]*\\)\".*/\\1/p" "$file" | head -n 1
}

# veranto_write_bundle OUT BUILD_BUNDLE PORT: the build's version and build code, with the
# store at http://127.0.0.1:PORT (a loopback host may name a port and plain http).
veranto_write_bundle() {
  local out="$1" from="$2" port="$3"
  local version build
  version="$(veranto_bundle_value "$from" CFBundleShortVersionString)"
  build="$(veranto_bundle_value "$from" CFBundleVersion)"
  cat >"$out" <<EOF
{
  "CFBundleShortVersionString": "${version:-2.0}",
  "CFBundleVersion": "${build:-45}",
  "StoreHost": "127.0.0.1",
  "StorePort": $port,
  "StoreScheme": "http"
}
EOF
}

# veranto_store_start LOGFILE [NETNS] [STORE OPTIONS...]: starts the demo store in the
# background (inside NETNS when not empty), its request log going to the console (unless
# VERANTO_STORE_QUIET=1) and to LOGFILE. Sets VERANTO_STORE_PID and VERANTO_STORE_PORT.
veranto_store_start() {
  local log="$1" netns="$2"
  shift 2
  local exe="$VERANTO_STORE_EXE"
  local fifo
  fifo="$(mktemp -u "${TMPDIR:-/tmp}/veranto-store.XXXXXX")"
  mkfifo "$fifo"
  local prefix=()
  [ -n "$netns" ] && prefix=(ip netns exec "$netns")
  "${prefix[@]}" "$exe" --log "$log" "$@" >"$fifo" &
  VERANTO_STORE_PID=$!
  local line=""
  exec {VERANTO_STORE_FD}<"$fifo"
  rm -f "$fifo"
  if ! read -r -t 10 line <&"$VERANTO_STORE_FD"; then
    echo "the demo store did not start" >&2
    return 1
  fi
  VERANTO_STORE_PORT="${line##*:}"
  if [ "${VERANTO_STORE_QUIET:-0}" = 1 ]; then
    cat <&"$VERANTO_STORE_FD" >/dev/null &
  else
    echo "$line"
    sed -u 's/^/store: /' <&"$VERANTO_STORE_FD" &
  fi
  VERANTO_STORE_READER=$!
  exec {VERANTO_STORE_FD}<&-
}

veranto_store_stop() {
  if [ -n "${VERANTO_STORE_PID:-}" ]; then
    kill -TERM "$VERANTO_STORE_PID" 2>/dev/null || true
    wait "$VERANTO_STORE_PID" 2>/dev/null || true
    VERANTO_STORE_PID=""
  fi
  if [ -n "${VERANTO_STORE_READER:-}" ]; then
    wait "$VERANTO_STORE_READER" 2>/dev/null || true
    VERANTO_STORE_READER=""
  fi
}

# Offline runs: a network namespace with loopback only (no default route), so the app
# finds no connection while it can still reach the demo store on 127.0.0.1 inside it.
veranto_netns_available() {
  [ "$(id -u)" -eq 0 ] && command -v ip >/dev/null 2>&1 && ip netns list >/dev/null 2>&1
}

# veranto_netns_create NAME
veranto_netns_create() {
  ip netns add "$1"
  ip -n "$1" link set lo up
}

# veranto_netns_go_online NAME INDEX: a veth pair from the host into the namespace and a
# default route over it; the app's path monitor then sees Ethernet with a route.
veranto_netns_go_online() {
  local ns="$1" index="$2"
  local host="vrh$index" inside="vrn$index" net="10.213.$((index % 250)).0"
  ip link add "$host" type veth peer name "$inside" netns "$ns"
  ip addr add "${net%.0}.1/30" dev "$host"
  ip link set "$host" up
  ip -n "$ns" addr add "${net%.0}.2/30" dev "$inside"
  ip -n "$ns" link set "$inside" up
  ip -n "$ns" route add default via "${net%.0}.1"
}

# veranto_netns_go_offline NAME INDEX: the route and the pair go again.
veranto_netns_go_offline() {
  ip link del "vrh$2" 2>/dev/null || true
}

# veranto_netns_delete NAME INDEX
veranto_netns_delete() {
  veranto_netns_go_offline "$1" "$2"
  ip netns del "$1" 2>/dev/null || true
}

# True when this machine has a default route (IPv4 or IPv6): the app's network monitor
# calls the device online only then.
veranto_have_default_route() {
  [ -n "$(ip route show default 2>/dev/null)" ] || [ -n "$(ip -6 route show default 2>/dev/null)" ]
}

# True when the app can open a window here.
veranto_have_display() {
  [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]
}
