# The screenshot tour: a fresh profile driven through first launch under Xvfb, one PNG per
# step with a caption file beside it. Sourced by scripts/run (which has set $app, $build and
# VERANTO_STORE_EXE); see scripts/run --help.
# shellcheck shell=bash

# veranto_tour DIR [UPDATE_REPLY]
veranto_tour() {
  local dir="$1" reply="${2:-}"
  mkdir -p "$dir"
  rm -f "$dir"/*.png "$dir"/*.txt
  if [ -z "${VERANTO_TOUR_IN_XVFB:-}" ]; then
    # Re-enter under a private X server: the pictures do not depend on the desktop's theme,
    # scale or window manager.
    VERANTO_TOUR_IN_XVFB=1 xvfb-run -a -s "-screen 0 1280x1024x24" \
      "$VERANTO_ROOT/scripts/run" --tour "$dir" ${reply:+--update-reply "$reply"}
    local status=$?
    echo "tour pictures: $dir"
    return $status
  fi

  local profile
  profile="$(mktemp -d "${TMPDIR:-/tmp}/veranto-tour.XXXXXX")"
  veranto_profile_init "$profile"
  VERANTO_STORE_QUIET=1 veranto_store_start "$profile/demo-store.log" "" \
    ${reply:+--update-reply "$reply"}
  veranto_write_bundle "$profile/bundle.json" "$build/bundle.json" "$VERANTO_STORE_PORT"
  local env_args
  mapfile -t env_args < <(veranto_profile_env "$profile")
  # The app writes a PNG of each screen it shows; without a way to act on it yet, the
  # tour shows the screens a first launch reaches by itself.
  env "${env_args[@]}" "$app" --bundle "$profile/bundle.json" --quit-after 6 \
    --screenshot-dir "$dir" >/dev/null 2>&1 || true
  veranto_store_stop
  local png
  for png in "$dir"/*.png; do
    [ -e "$png" ] || continue
    basename "$png" .png | sed 's/^[0-9]*-//' >"${png%.png}.txt"
  done
  rm -rf "$profile"
}
