#!/usr/bin/env bash
# Start-up and memory of the launcher against a bare Qt WebEngine window (see the .mts file).
# ROUNDS, IDLE_MS, QUIET_MS and HIDDEN_MS shorten it; `make test` runs it once that way.
set -euo pipefail
cd "$(dirname "$0")/.."
TOVREN_BUILD_DIR="$(realpath "${BUILD_DIR:-build}")" exec node --import tsx bench/desktop_startup.mts
