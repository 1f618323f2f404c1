# The screenshot tour: first launch of a fresh profile against the demo store, driven by
# the app's automation script (src/main/desktop/automation.h) under a private Xvfb, one PNG per
# step with a caption file (same name, .txt) beside it. Sourced by scripts/run, which has
# set $app, $build and VERANTO_STORE_EXE.
#
#   part 1, online:  splash, consent (both rows ticked), permissions (the first prompt;
#                    prompts answered allow, allow, don't allow; "Not now"), the store home
#                    with the update alert over it (the tour's reply offers a newer
#                    optional build), "Later", a product page, a back swipe, the whole
#                    window with the header bar's menu open, the About window
#   part 2, offline: a profile that finished the onboarding but never reached the store, in
#                    a network namespace without a default route (root only): the offline
#                    screen, then the route arrives and the store opens by itself
# shellcheck shell=bash

# The update reply of the tour: one build newer than the bundle's, optional.
veranto_tour_reply() {
  local code
  code="$(veranto_bundle_value "$build/bundle.json" CFBundleVersion)"
  cat <<EOF
{"success": true, "update_available": true, "latest_version_code": $((${code:-45} + 1)),
 "latest_version_name": "2.1", "notes": "A faster checkout and a brighter bag.",
 "url": "https://veranto.example/download", "mandatory": false}
EOF
}

# veranto_tour_run PROFILE SCRIPT NETNS: runs the app on the script; a line
# "automation: online" from it brings the network back (NETNS only).
veranto_tour_run() {
  local profile="$1" script="$2" ns="$3"
  local env_args prefix=() status=0 line
  mapfile -t env_args < <(veranto_profile_env "$profile")
  [ -z "$ns" ] || prefix=(ip netns exec "$ns")
  while IFS= read -r line; do
    case "$line" in
      "automation: online")
        veranto_netns_go_online "$ns" "$tour_index"
        kill -USR1 "$VERANTO_STORE_PID" 2>/dev/null || true
        ;;
      automation:*) echo "  ${line#automation: }" ;;
    esac
  done < <("${prefix[@]}" env "${env_args[@]}" "$app" --bundle "$profile/bundle.json" \
    --automation "$script" 2>"$profile/app.log" || echo "automation: exit $?")
  if grep -q "^automation: \|^veranto: " "$profile/app.log"; then
    grep "^automation: \|^veranto: " "$profile/app.log" >&2
    status=1
  fi
  return $status
}

# veranto_tour DIR [UPDATE_REPLY]
veranto_tour() {
  local dir="$1" reply="${2:-}"
  mkdir -p "$dir"
  rm -f "$dir"/[0-9][0-9]-*.png "$dir"/[0-9][0-9]-*.txt
  if [ -z "${VERANTO_TOUR_IN_XVFB:-}" ]; then
    # A private X server: the pictures depend on neither the desktop's theme nor its scale.
    local status=0
    VERANTO_TOUR_IN_XVFB=1 xvfb-run -a -s "-screen 0 1280x1024x24" \
      "$VERANTO_ROOT/scripts/run" --tour "$dir" ${reply:+--update-reply "$reply"} || status=$?
    echo "tour pictures: $dir ($(ls "$dir"/*.png 2>/dev/null | wc -l) PNGs with captions)"
    return $status
  fi

  local work status=0
  work="$(mktemp -d "${TMPDIR:-/tmp}/veranto-tour.XXXXXX")"
  tour_index=$(($$ % 10000))
  tour_ns=""
  tour_work="$work"
  trap 'veranto_store_stop; [ -z "$tour_ns" ] || veranto_netns_delete "$tour_ns" "$tour_index"; rm -rf "$tour_work"' EXIT
  if [ -z "$reply" ]; then
    reply="$work/update-reply.json"
    veranto_tour_reply >"$reply"
  fi

  local online=1
  if ! veranto_have_default_route; then
    online=0
    echo "== this machine has no default route, so the app sees no network: after the"
    echo "   onboarding it shows its offline screen, not the store, and part 1 ends there."
    echo "   That screen is what scripts/run --offline shows on purpose (as root)."
  fi
  if [ "$online" = 1 ]; then echo "== tour, part 1: first launch online"; else echo "== tour, part 1: first launch"; fi
  local profile="$work/online"
  veranto_profile_init "$profile"
  VERANTO_STORE_QUIET=1 veranto_store_start "$profile/demo-store.log" "" --update-reply "$reply"
  veranto_write_bundle "$profile/bundle.json" "$build/bundle.json" "$VERANTO_STORE_PORT"
  cat >"$work/online.txt" <<EOF
timeout 30
wait-root SplashViewController
screenshot $dir/01-splash.png The launch screen: the maker's logo and credit, for 2.5 s.
wait-root ConsentViewController
screenshot $dir/02-consent.png First launch: the consent screen; Continue waits for both rows.
scroll-to-end
tap I have read and accept the Terms of Service
tap I have read and accept the Privacy Policy
screenshot $dir/03-consent-accepted.png Both rows ticked: Continue is enabled.
tap Continue
wait-root PermissionsViewController
screenshot $dir/04-permissions.png The permissions onboarding: location, camera, notifications.
tap Allow and continue
screenshot-prompt $dir/05-prompt-location.png The system-style prompt for the first permission, location.
answer-prompt allow
answer-prompt allow
answer-prompt deny
wait-text 2 of 3 permissions granted
sleep 0.4
screenshot $dir/06-permissions-answered.png The prompts answered allow, allow, don't allow: two of three granted.
tap Not now
EOF
  if [ "$online" = 0 ]; then
    cat >>"$work/online.txt" <<EOF
wait-root OfflineViewController
sleep 0.5
screenshot $dir/07-offline-no-route.png No default route on this machine: the offline screen instead of the store.
quit
EOF
  else
    cat >>"$work/online.txt" <<EOF
wait-root StoreViewController
wait-alert Update available
wait-web-drawn
sleep 0.5
screenshot $dir/07-store-update-alert.png The store home, with the update alert over it (a newer optional build).
alert-button Later
wait-no-alert
web-wait document.readyState === 'complete' && location.pathname === '/'
wait-web-drawn
sleep 0.5
screenshot $dir/08-store-home.png "Later": the storefront's home page.
web-run document.getElementById('product-link-1').click()
web-wait document.readyState === 'complete' && location.pathname === '/product/1'
wait-web-drawn
sleep 0.5
screenshot $dir/09-product.png A product page.
swipe-back
web-wait document.readyState === 'complete' && location.pathname === '/'
wait-web-drawn
sleep 0.5
screenshot $dir/10-back-swipe.png A swipe from the left edge: back on the home page.
open-menu
sleep 0.5
screenshot-window $dir/13-window-menu.png The whole window: the header bar with the title and its primary menu (Reload, Zoom, Settings, About veranto, Quit).
close-menu
action about
sleep 0.5
screenshot-prompt $dir/14-about.png About veranto: the version and build from the bundle, the maker's credit, the terms and privacy links.
quit
EOF
  fi
  veranto_tour_run "$profile" "$work/online.txt" "" || status=1
  veranto_store_stop

  if veranto_netns_available; then
    echo "== tour, part 2: no connection, then the network returns"
    profile="$work/offline"
    veranto_profile_init "$profile"
    veranto_profile_preset "$profile" consent_given permissions_done
    tour_ns="veranto-tour-$tour_index"
    veranto_netns_create "$tour_ns"
    VERANTO_STORE_QUIET=1 veranto_store_start "$profile/demo-store.log" "$tour_ns" --refuse
    veranto_write_bundle "$profile/bundle.json" "$build/bundle.json" "$VERANTO_STORE_PORT"
    cat >"$work/offline.txt" <<EOF
timeout 30
wait-root OfflineViewController
sleep 0.5
screenshot $dir/11-offline.png No default route: the offline screen, with the connection and device facts.
say online
wait-root StoreViewController
web-wait document.readyState === 'complete' && location.pathname === '/'
wait-web-drawn
sleep 0.5
screenshot $dir/12-back-online.png The network returned: the store opened by itself.
quit
EOF
    veranto_tour_run "$profile" "$work/offline.txt" "$tour_ns" || status=1
    veranto_store_stop
    veranto_netns_delete "$tour_ns" "$tour_index"
    tour_ns=""
  else
    echo "== tour, part 2 left out: the offline screen needs a network namespace (run as root)"
  fi
  echo "pictures in $dir"
  return $status
}
