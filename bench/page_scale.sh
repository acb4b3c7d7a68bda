#!/usr/bin/env bash
# Long lists at scale: the page's views in Chromium against big worlds (see the .mts file).
# SHORT=1 takes every figure once with fewer keystrokes; `make test` runs it that way.
set -euo pipefail
cd "$(dirname "$0")/.."
exec node --import tsx bench/page_scale.mts
