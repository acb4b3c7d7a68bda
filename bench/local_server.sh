#!/usr/bin/env bash
# Load on the loopback game server, with nginx (one worker process) serving a JSON file of the
# same size as the reference. Every request comes on its own connection (Connection: close),
# the way games call the server.
#   throughput: wrk, 2 threads, 64 connections, median of three alternating rounds
#   latency:    p99 at a fixed 1,000 requests/s with h2load. Its --rps paces requests on a kept
#               connection only, so the rate is set as new connections instead: 10 every 10 ms,
#               one request each (-r 10 --rate-period 10ms).
# BUILD_DIR (default build), BENCH_SECONDS (default 10) and BENCH_PORT (default 27288; nginx
# takes the next one) can be set.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${BUILD_DIR:-build}
seconds=${BENCH_SECONDS:-10}
ours_port=${BENCH_PORT:-27288}
nginx_port=$((ours_port + 1))
server=$build_dir/bench-support/local_server_standalone
path=/api/profile

for tool in wrk h2load nginx curl; do
  command -v "$tool" >/dev/null || { echo "local_server.sh: $tool is missing (tools/bench-packages.txt)" >&2; exit 1; }
done
[ -x "$server" ] || { echo "local_server.sh: $server is not built" >&2; exit 1; }

work=$(mktemp -d)
server_pid=""
nginx_pid=""
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null
  [ -n "$nginx_pid" ] && kill "$nginx_pid" 2>/dev/null && wait "$nginx_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

wait_for() {
  for _ in $(seq 1 100); do
    curl -sf "http://127.0.0.1:$1$path" -o /dev/null && return 0
    sleep 0.05
  done
  echo "local_server.sh: nothing answers on 127.0.0.1:$1" >&2
  exit 1
}

"$server" "$ours_port" >/dev/null &
server_pid=$!
wait_for "$ours_port"

# nginx serves the server's own reply body; its workers may run as another user, so the
# folder must be readable by all.
chmod 755 "$work"
mkdir -p "$work/html/api"
curl -sf "http://127.0.0.1:$ours_port$path" -o "$work/html/api/profile"
chmod -R a+rX "$work/html"
cat >"$work/nginx.conf" <<EOF
worker_processes 1;
daemon off;
pid $work/nginx.pid;
error_log $work/error.log;
events { worker_connections 4096; }
http {
  access_log off;
  client_body_temp_path $work/body;
  proxy_temp_path $work/proxy;
  fastcgi_temp_path $work/fastcgi;
  uwsgi_temp_path $work/uwsgi;
  scgi_temp_path $work/scgi;
  server {
    listen 127.0.0.1:$nginx_port;
    root $work/html;
    location / { default_type application/json; }
  }
}
EOF
nginx -c "$work/nginx.conf" -p "$work" 2>/dev/null &
nginx_pid=$!
wait_for "$nginx_port"
echo "body: $(wc -c <"$work/html/api/profile") bytes from both"

requests_per_second() {
  wrk -t2 -c64 -d"${seconds}s" -H "Connection: close" "http://127.0.0.1:$1$path" | awk '/^Requests\/sec:/ {print $2}'
}
median() { printf '%s\n' "$@" | sort -g | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }

ours=()
reference=()
for _ in 1 2 3; do
  ours+=("$(requests_per_second "$ours_port")")
  reference+=("$(requests_per_second "$nginx_port")")
done
ours_rps=$(median "${ours[@]}")
nginx_rps=$(median "${reference[@]}")
echo "throughput (requests/s, one per connection): local server $ours_rps, nginx $nginx_rps" \
  "(rounds: ${ours[*]} / ${reference[*]})"
awk -v a="$ours_rps" -v b="$nginx_rps" 'BEGIN {printf "ratio local server / nginx: %.2f\n", a / b}'

p99_at_fixed_rate() {
  local count=$((1000 * seconds))
  rm -f "$work/h2load.log"
  h2load --h1 -r 10 --rate-period 10ms -c "$count" -n "$count" --log-file="$work/h2load.log" \
    "http://127.0.0.1:$1$path" >/dev/null
  # The log's third column is each request's time in microseconds.
  sort -t$'\t' -k3 -n "$work/h2load.log" | awk -F'\t' '{v[NR]=$3} END {printf "%.3f ms (p50 %.3f ms, %d requests)\n", v[int(NR*0.99)]/1000, v[int(NR*0.5)]/1000, NR}'
}
echo "p99 latency at 1,000 requests/s: local server $(p99_at_fixed_rate "$ours_port")"
echo "p99 latency at 1,000 requests/s: nginx        $(p99_at_fixed_rate "$nginx_port")"
