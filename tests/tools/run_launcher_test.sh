#!/usr/bin/env bash
# tools/run-launcher (`make run`) against fake build folders: a build configured with a web API
# address starts the launcher alone, in the caller's own environment; an unconfigured one goes
# to the demo, which refuses clearly when its parts are missing, a launcher already runs (its
# instance lock found by the launcher's own rule, with or without XDG_RUNTIME_DIR, through the
# built tovren-demo-instance) or a demo runs from the same folder, and then touches nothing.
# (The demo itself is driven end to end by tests/e2e/launcher_demo.e2e.ts.)
set -euo pipefail
tool=$(cd "$(dirname "$0")/../.." && pwd)/tools/run-launcher
built=${TOVREN_BUILD_DIR:-$(dirname "$tool")/../build}
work=$(mktemp -d)
# An identifier of this run alone: without XDG_RUNTIME_DIR its instance folder lies in /tmp.
identifier=com.example.runtest-$$
fallback_folder=/tmp/$identifier-$(id -u)
holder=''
trap '[ -z "$holder" ] || kill "$holder" 2>/dev/null; rm -rf "$work" "$fallback_folder"' EXIT
failures=0
[ -x "$built/demo/tovren-demo-instance" ] || { echo "FAIL no built $built/demo/tovren-demo-instance (make build)"; exit 1; }

# fake_build <folder> <web API base>: a launcher that records how it was started and exits 7.
fake_build() {
  mkdir -p "$1"
  printf 'TOVREN_API_BASE_URL:STRING=%s\nTOVREN_APP_IDENTIFIER:STRING=%s\n' "$2" "$identifier" >"$1/CMakeCache.txt"
  cat >"$1/tovren-launcher" <<EOF
#!/bin/sh
echo "config=\$XDG_CONFIG_HOME data=\$XDG_DATA_HOME bus=\$DBUS_SESSION_BUS_ADDRESS args=\$*" >'$1/started'
exit 7
EOF
  chmod +x "$1/tovren-launcher"
}

check() {
  if [ -n "$2" ]; then
    echo "FAIL $1: $2"
    failures=$((failures + 1))
  else
    echo "ok   $1"
  fi
}

export XDG_CONFIG_HOME=$work/user-config XDG_DATA_HOME=$work/user-data XDG_RUNTIME_DIR=$work/runtime
export DBUS_SESSION_BUS_ADDRESS=unix:path=$work/user-bus
mkdir -p "$XDG_RUNTIME_DIR"

# name | web API base the build was configured with
configured=(
  "an https deployment|https://api.studio.example/api"
  "a loopback web API|http://127.0.0.1:8787/api"
  "a host that only ends like the reserved name|https://api.notinvalid/api"
)
n=0
for entry in "${configured[@]}"; do
  IFS='|' read -r name base <<<"$entry"
  n=$((n + 1))
  build=$work/configured$n
  fake_build "$build" "$base"
  status=0
  TOVREN_DEMO_DIR=$build/demo "$tool" "$build" >"$build/out" 2>&1 || status=$?
  expected="config=$XDG_CONFIG_HOME data=$XDG_DATA_HOME bus=$DBUS_SESSION_BUS_ADDRESS args="
  problem=""
  [ "$status" -eq 7 ] || problem="exit status $status, not the launcher's 7"
  [ "$(cat "$build/started" 2>/dev/null)" = "$expected" ] || problem="$problem; started as '$(cat "$build/started" 2>/dev/null)'"
  [ ! -e "$build/demo" ] || problem="$problem; a demo folder was made"
  check "$name starts the launcher alone" "$problem"
done

# Holds an exclusive lock on <file> in the background, as a running launcher or demo does.
hold_lock() {
  mkdir -p "$(dirname "$1")"
  (exec 9>"$1" && flock 9 && exec sleep 600) &
  holder=$!
  until ! flock -n "$1" true; do sleep 0.05; done
}

# name | web API base | what the build lacks | XDG_RUNTIME_DIR set or unset | lock held | expected message
demo_cases=(
  "an unconfigured build without the demo game package|https://api.tovren.invalid/api|zip|set|none|demo/demo-game.zip is missing (make build)"
  "an unconfigured build in capitals|HTTPS://API.TOVREN.INVALID/api|zip|set|none|demo/demo-game.zip is missing (make build)"
  "an unconfigured build without the notification server|https://api.tovren.invalid/api|notifier|set|none|tests/fake-desktop-bus is missing (make build)"
  "a demo while a launcher of the session runs|https://api.tovren.invalid/api|nothing|set|instance|a launcher is already running in this session"
  "a demo while a launcher runs where XDG_RUNTIME_DIR is unset|https://api.tovren.invalid/api|nothing|unset|instance|a launcher is already running in this session (its instance folder is $fallback_folder)"
  "a second demo from the folder of a running one|https://api.tovren.invalid/api|nothing|unset|demo|a demo is already running from"
)
for entry in "${demo_cases[@]}"; do
  IFS='|' read -r name base lacks runtime held message <<<"$entry"
  n=$((n + 1))
  build=$work/demo$n
  fake_build "$build" "$base"
  mkdir -p "$build/demo/DemoGame" "$build/tests"
  [ "$lacks" = zip ] || : >"$build/demo/demo-game.zip"
  [ "$lacks" = notifier ] || : >"$build/tests/fake-desktop-bus"
  : >"$build/demo/DemoGame/tovren-demo-game"
  # A profile helper that says when it was asked to point a profile anywhere.
  printf '#!/bin/sh\necho "$*" >>"%s"\n' "$build/profile-calls" >"$build/demo/tovren-demo-profile"
  chmod +x "$build/demo/tovren-demo-profile"
  cp "$built/demo/tovren-demo-instance" "$build/demo/"
  env=()
  if [ "$runtime" = set ]; then folder=$XDG_RUNTIME_DIR/$identifier; else folder=$fallback_folder; env=(-u XDG_RUNTIME_DIR); fi
  case $held in
    instance) hold_lock "$folder/instance.lock" ;;
    demo) hold_lock "$build/demo-home/demo.lock" ;;
  esac
  before=$(ls -A "$build/demo-home" 2>/dev/null || true)
  status=0
  out=$(env "${env[@]}" TOVREN_DEMO_DIR="$build/demo-home" TOVREN_DEMO_PORT=1 "$tool" "$build" 2>&1) || status=$?
  problem=""
  [ "$status" -eq 1 ] || problem="exit status $status"
  [[ $out == *"$message"* ]] || problem="$problem; said: $out"
  [ ! -e "$build/started" ] || problem="$problem; the launcher was started"
  [ ! -e "$build/profile-calls" ] || problem="$problem; the profile was pointed at: $(cat "$build/profile-calls")"
  [ "$(ls -A "$build/demo-home" 2>/dev/null || true)" = "$before" ] || problem="$problem; the demo folder changed: $(ls -A "$build/demo-home")"
  check "$name is refused" "$problem"
  if [ -n "$holder" ]; then
    kill "$holder"
    wait "$holder" 2>/dev/null || true
    holder=''
  fi
done

status=0
out=$("$tool" "$work/no-such-build" 2>&1) || status=$?
problem=""
[ "$status" -eq 1 ] && [[ $out == *"no build folder"* ]] || problem="exit status $status, said: $out"
check "a missing build folder is refused" "$problem"

[ "$failures" -eq 0 ]
