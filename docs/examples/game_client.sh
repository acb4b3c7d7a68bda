#!/bin/sh
# A game's client of the launcher's game server: one call per route, with curl, printing each
# reply as "<METHOD> <path> -> <status> <body>". Run it from a game the launcher started (it
# reads the port and the game key the launcher gave), or by hand against a running launcher.
#
#   TOVREN_LAUNCHER_PORT=27088 TOVREN_LAUNCHER_GAME_KEY=<key> sh docs/examples/game_client.sh
set -eu

port="${TOVREN_LAUNCHER_PORT:-27088}"
key="${TOVREN_LAUNCHER_GAME_KEY:-}"

# One request per connection, its body framed by Content-Length (curl's --data-binary does
# that). "Expect:" stops curl from waiting for a "100 Continue" the server never sends.
call() {
  method=$1 path=$2 given=$# data=${3-}
  set -- --silent --show-error --noproxy '*' --max-time 20 -X "$method" -H 'Expect:' --write-out '\n%{http_code}'
  if [ "$given" -ge 3 ]; then set -- "$@" --data-binary "$data" -H 'Content-Type: application/json'; fi
  if [ -n "$key" ]; then set -- "$@" -H "Authorization: Bearer $key"; fi
  reply=$(curl "$@" "http://127.0.0.1:$port$path")
  status=$(printf '%s\n' "$reply" | tail -n 1)
  body=$(printf '%s\n' "$reply" | sed '$d')
  printf '%s %s -> %s %s\n' "$method" "$path" "$status" "$body"
}

call GET /api/profile
call GET /api/identity
call GET /api/pending-join
call POST /api/session '{"appId":"vantrel","sessionId":"match-7","maxPlayers":4,"currentPlayers":2,"status":"in_lobby"}'
call POST /api/match-beacon '{"appId":"vantrel","sessionId":"match-7","currentPlayers":2,"maxPlayers":4,"mode":"duo","region":"eu","message":"Two seats left"}'
call GET /api/match-beacon
call POST /api/match-joined '{"sessionId":"match-7","beaconId":"beacon-1"}'
call POST /api/feedback '{"category":"bug","title":"Stuck at the gate","content":"The north gate does not open.","metadata":{"level":3}}'
call POST /api/match-beacon/cancel
call DELETE /api/match-beacon
call DELETE /api/session
call OPTIONS /api/session
