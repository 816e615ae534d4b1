#!/bin/sh
# Installs every Debian package listed in scripts/packages.txt and the generator's node
# modules. Safe to run again: packages already present are left as they are.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
top=$(dirname "$here")
pkgs=$(sed -e 's/#.*//' "$here/packages.txt" | tr -s ' \t\n' ' ')

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"

missing=""
for p in $pkgs; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
updated=""
if [ -n "$missing" ]; then
  echo "install-deps: installing:$missing"
  $sudo apt-get update -qq
  updated=1
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends $missing
fi
# Debian's nodejs comes without npm (a Node.js build of its own, as on these machines, brings it).
if ! command -v npm >/dev/null 2>&1; then
  echo "install-deps: installing: npm"
  [ -n "$updated" ] || $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends npm
fi

# dotnet is provided by the machine image; say so clearly when it is not there.
command -v dotnet >/dev/null 2>&1 || echo "install-deps: warning: dotnet SDK not on PATH; generated sites cannot be built"

if [ -f "$top/basefolder/node/package-lock.json" ]; then
  # npm ci again whenever the lock file changed since the last install (npm keeps its copy).
  nm=$top/basefolder/node/node_modules
  if [ ! -d "$nm/css-flip" ] || [ ! -d "$nm/uglifycss" ] || [ ! -e "$nm/corvane/corvane.js" ] \
     || [ ! -d "$nm/eta" ] || [ "$top/basefolder/node/package-lock.json" -nt "$nm/.package-lock.json" ]; then
    (cd "$top/basefolder/node" && npm ci --no-audit --no-fund --silent)
  fi
fi
# What the site tests drive headless Chromium with: a package of its own, never in the base folder.
browser=$top/tests/fixtures/site/browser
if [ -f "$browser/package-lock.json" ] && { [ ! -d "$browser/node_modules/puppeteer-core" ] \
     || [ "$browser/package-lock.json" -nt "$browser/node_modules/.package-lock.json" ]; }; then
  (cd "$browser" && npm ci --no-audit --no-fund --silent)
fi
echo "install-deps: done"
