#!/usr/bin/env bash
# Cold start to the page's first command and idle memory of the launcher (see the .mts file).
set -euo pipefail
cd "$(dirname "$0")/.."
TOVREN_BUILD_DIR="$(realpath "${BUILD_DIR:-build}")" exec node --import tsx bench/desktop_startup.mts
