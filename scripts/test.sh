#!/bin/bash
# Installs what is needed, builds everything and runs every test against real servers.
set -u
top=$(cd "$(dirname "$0")/.." && pwd)
build=${CORVANE_BUILD_DIR:-$top/build}
"$top/scripts/install-deps.sh" || exit 1
"$top/scripts/build.sh" || exit 1

state=$build/test-servers
trap '"$top/scripts/test-servers.sh" stop "$state"' EXIT
"$top/scripts/test-servers.sh" start "$state" || echo "test.sh: some test servers did not start"
# shellcheck disable=SC1091
. "$state/env.sh"
# Each test process gets its own registry folder; nothing touches the user's own settings.
export CORVANE_REGISTRY_DIR=$build/test-registry
rm -rf "$CORVANE_REGISTRY_DIR"; mkdir -p "$CORVANE_REGISTRY_DIR"
export QT_QPA_PLATFORM=offscreen
cd "$build" && ctest --output-on-failure -j "${CORVANE_JOBS:-$(nproc)}" --timeout 900
