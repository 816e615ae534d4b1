#!/bin/bash
# Installs what is needed, builds everything and runs every test against real servers; any
# arguments go to ctest (scripts/test.sh -R Lookup runs only the tests whose names match).
set -u
top=$(cd "$(dirname "$0")/.." && pwd)
build=${CORVANE_BUILD_DIR:-$top/build}
"$top/scripts/install-deps.sh" || exit 1
"$top/scripts/build.sh" || exit 1

state=$build/test-servers
trap '"$top/scripts/test-servers.sh" stop "$state"; [ -z "${XDG_RUNTIME_DIR:-}" ] || case $XDG_RUNTIME_DIR in /tmp/corvane-run.*) rm -rf "$XDG_RUNTIME_DIR";; esac' EXIT
"$top/scripts/test-servers.sh" start "$state" || echo "test.sh: some test servers did not start"
# shellcheck disable=SC1091
. "$state/env.sh"
# Every test process makes its own registry folder; anything else that reads the user's
# configuration, data, cache or runtime folder (template cache, generation scripts, trash,
# message sockets) sees a scratch folder, never the user's own.
unset CORVANE_REGISTRY_DIR
export XDG_CONFIG_HOME=$build/test-home/config
export XDG_DATA_HOME=$build/test-home/data
export XDG_CACHE_HOME=$build/test-home/cache
rm -rf "$build/test-home"; mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME"
# Socket paths must stay short, so the runtime folder is a fresh one under /tmp.
XDG_RUNTIME_DIR=$(mktemp -d /tmp/corvane-run.XXXXXX) || exit 1
export XDG_RUNTIME_DIR
export QT_QPA_PLATFORM=offscreen
# The generated sites' NuGet packages: fetched once into the build tree and kept for later runs.
export NUGET_PACKAGES=${NUGET_PACKAGES:-$build/nuget-cache}
export DOTNET_CLI_TELEMETRY_OPTOUT=1 DOTNET_NOLOGO=1
cd "$build" && ctest --output-on-failure --no-tests=error -j "${CORVANE_JOBS:-$(nproc)}" --timeout 900 "$@"
