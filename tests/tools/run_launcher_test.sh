#!/usr/bin/env bash
# tools/run-launcher (`make run`) against fake build folders: a build configured with a web API
# address starts the launcher alone, in the caller's own environment; an unconfigured one goes
# to the demo, which refuses clearly when its parts are missing or a launcher already runs.
# (The demo itself is driven end to end by tests/e2e/launcher_demo.e2e.ts.)
set -euo pipefail
tool=$(cd "$(dirname "$0")/../.." && pwd)/tools/run-launcher
work=$(mktemp -d)
holder=''
trap '[ -z "$holder" ] || kill "$holder" 2>/dev/null; rm -rf "$work"' EXIT
failures=0

# fake_build <folder> <web API base>: a launcher that records how it was started and exits 7.
fake_build() {
  mkdir -p "$1"
  printf 'TOVREN_API_BASE_URL:STRING=%s\nTOVREN_APP_IDENTIFIER:STRING=com.example.runtest\n' "$2" >"$1/CMakeCache.txt"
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

# name | web API base | what the build lacks | expected message
demo_cases=(
  "an unconfigured build without the demo game package|https://api.tovren.invalid/api|zip|demo/demo-game.zip is missing (make build)"
  "an unconfigured build in capitals|HTTPS://API.TOVREN.INVALID/api|zip|demo/demo-game.zip is missing (make build)"
  "a demo while a launcher of the session runs|https://api.tovren.invalid/api|nothing|a launcher is already running in this session; quit it first"
)
for entry in "${demo_cases[@]}"; do
  IFS='|' read -r name base lacks message <<<"$entry"
  n=$((n + 1))
  build=$work/demo$n
  fake_build "$build" "$base"
  mkdir -p "$build/demo"
  if [ "$lacks" != zip ]; then
    : >"$build/demo/demo-game.zip"
    printf '#!/bin/sh\nexit 0\n' >"$build/demo/tovren-demo-profile"
    chmod +x "$build/demo/tovren-demo-profile"
    mkdir -p "$XDG_RUNTIME_DIR/com.example.runtest"
    (exec 9>"$XDG_RUNTIME_DIR/com.example.runtest/instance.lock" && flock 9 && exec sleep 600) &
    holder=$!
    until ! flock -n "$XDG_RUNTIME_DIR/com.example.runtest/instance.lock" true; do sleep 0.05; done
  fi
  status=0
  out=$(TOVREN_DEMO_DIR=$build/demo-home "$tool" "$build" 2>&1) || status=$?
  problem=""
  [ "$status" -eq 1 ] || problem="exit status $status"
  [[ $out == *"$message"* ]] || problem="$problem; said: $out"
  [ ! -e "$build/started" ] || problem="$problem; the launcher was started"
  [ ! -e "$build/demo-home" ] || problem="$problem; a demo folder was made"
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
