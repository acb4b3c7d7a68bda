#!/usr/bin/env bash
# tools/ensure-node with a fake `node` of a given version first on PATH and a fake `npm` that
# serves a small Node binary package (its bin/node prints the pinned version) and logs its calls.
set -euo pipefail
tool=$(cd "$(dirname "$0")/../.." && pwd)/tools/ensure-node
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# The package the fake registry serves, and a pin that accepts it.
mkdir -p "$work/pkg/package/bin"
printf '#!/bin/sh\necho v99.1.0\n' >"$work/pkg/package/bin/node"
chmod +x "$work/pkg/package/bin/node"
tar -czf "$work/good.tgz" -C "$work/pkg" package
printf 'tampered' | cat "$work/good.tgz" - >"$work/tampered.tgz"
# The programs the tool and the fakes use, without the machine's own node.
mkdir -p "$work/sys"
for program in bash sh env cat cp dirname rm mv mkdir mktemp tail uname openssl base64 tar gzip; do
  ln -s "$(command -v "$program")" "$work/sys/$program"
done
integrity() { echo "sha512-$(openssl dgst -sha512 -binary "$1" | base64 -w 0)"; }
good=$(integrity "$work/good.tgz")
case "$(uname -m)" in x86_64) arch=x64 ;; aarch64) arch=arm64 ;; esac
printf 'NODE_VERSION=99.1.0\nNODE_INTEGRITY_%s=%s\n' "$arch" "$good" >"$work/pin"

# fake_tools <folder> <node version or "none"> <integrity the registry reports> <tarball served>
fake_tools() {
  local bin=$1/bin
  mkdir -p "$bin"
  if [ "$2" != none ]; then printf '#!/bin/sh\necho %s\n' "$2" >"$bin/node"; fi
  cat >"$bin/npm" <<NPM
#!/bin/sh
echo "\$*" >>"$1/npm.log"
case "\$1" in
  view) [ "\$2" = "node-linux-$arch@99.1.0" ] && [ "\$3" = dist.integrity ] && echo '$3' ;;
  pack) [ "\$2" = "node-linux-$arch@99.1.0" ] && cp '$4' "node-linux-$arch-99.1.0.tgz" && echo "node-linux-$arch-99.1.0.tgz" ;;
esac
NPM
  chmod +x "$bin"/*
}

# name | system node | registry integrity | tarball | expected: "system", "fetched" or "refused"
cases=(
  "Debian 12's Node|v18.19.0|$good|$work/good.tgz|fetched"
  "Node 20 before 20.19|v20.18.1|$good|$work/good.tgz|fetched"
  "Node 21|v21.7.3|$good|$work/good.tgz|fetched"
  "Node 22 before 22.13|v22.12.0|$good|$work/good.tgz|fetched"
  "no node at all|none|$good|$work/good.tgz|fetched"
  "Node 20.19|v20.19.0|$good|$work/good.tgz|system"
  "Node 22.13|v22.13.0|$good|$work/good.tgz|system"
  "Node 24|v24.1.0|$good|$work/good.tgz|system"
  "a registry that reports another integrity|v18.19.0|sha512-b3RoZXI=|$work/good.tgz|refused"
  "a tarball that does not match the pin|v18.19.0|$good|$work/tampered.tgz|refused"
)

n=0
for entry in "${cases[@]}"; do
  IFS='|' read -r name system registry tarball expected <<<"$entry"
  n=$((n + 1))
  dir=$work/case$n
  fake_tools "$dir" "$system" "$registry" "$tarball"
  status=0
  out=$(PATH="$dir/bin:$work/sys" TOVREN_NODE_DIR="$dir/tools/node" TOVREN_NODE_PIN_FILE="$work/pin" \
    "$tool" 2>"$dir/stderr") || status=$?
  problem=""
  case $expected in
    system)
      [ "$status" -eq 0 ] && [ "$out" = "$dir/bin" ] || problem="expected the system's node, got status $status, '$out'"
      [ ! -e "$dir/tools" ] || problem="$problem; something was installed"
      [ ! -e "$dir/npm.log" ] || problem="$problem; npm was asked: $(cat "$dir/npm.log")" ;;
    fetched)
      if [ "$status" -ne 0 ] || [ "$out" != "$dir/tools/node/bin" ]; then
        problem="expected the fetched node, got status $status, '$out'"
      elif [ "$(PATH=/usr/bin:/bin "$out/node" --version)" != v99.1.0 ]; then
        problem="the installed node is not the package's"
      else
        # A second run uses what is there and asks the registry nothing.
        before=$(wc -l <"$dir/npm.log")
        again=$(PATH="$dir/bin:$work/sys" TOVREN_NODE_DIR="$dir/tools/node" TOVREN_NODE_PIN_FILE="$work/pin" "$tool" 2>/dev/null)
        [ "$again" = "$out" ] && [ "$(wc -l <"$dir/npm.log")" -eq "$before" ] || problem="the second run did not reuse the installed node"
      fi ;;
    refused)
      [ "$status" -ne 0 ] || problem="expected a refusal, got status 0"
      grep -q "integrity" "$dir/stderr" || problem="$problem; the error does not name the integrity: $(cat "$dir/stderr")"
      [ -z "$(ls -A "$dir/tools" 2>/dev/null)" ] || problem="$problem; left behind: $(ls -A "$dir/tools")" ;;
  esac
  if [ -n "$problem" ]; then
    echo "FAIL $name: $problem"
    sed 's/^/    /' "$dir/stderr"
    failures=$((failures + 1))
  else
    echo "ok   $name"
  fi
done

# A node of an earlier pin is dropped; the system's new enough node takes over.
dir=$work/stale
fake_tools "$dir" v22.13.0 "$good" "$work/good.tgz"
mkdir -p "$dir/tools/node/bin"
echo "node-linux-$arch@98.0.0 sha512-old" >"$dir/tools/node/.pinned"
out=$(PATH="$dir/bin:$work/sys" TOVREN_NODE_DIR="$dir/tools/node" TOVREN_NODE_PIN_FILE="$work/pin" "$tool" 2>/dev/null)
if [ "$out" = "$dir/bin" ] && [ ! -e "$dir/tools/node" ]; then
  echo "ok   a node of an earlier pin is removed"
else
  echo "FAIL a node of an earlier pin is removed: got '$out'"
  failures=$((failures + 1))
fi

[ "$failures" -eq 0 ]
