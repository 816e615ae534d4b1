#!/bin/sh
# Installs what is needed, builds, and starts the program on the demo project.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=${CORVANE_BUILD_DIR:-$top/build}
"$top/scripts/install-deps.sh"
"$top/scripts/build.sh"
if [ ! -x "$build/bin/corvane" ]; then
  echo "run.sh: the build finished; the desktop program is not part of this build yet."
  exit 0
fi
# The project-model component is found through its class registration.
[ -x "$build/bin/corvregsvr" ] && [ -f "$build/lib/libcorvn17.so" ] && "$build/bin/corvregsvr" "$build/lib/libcorvn17.so"
exec "$build/bin/corvane" "$build/demo/demo.vnx"
