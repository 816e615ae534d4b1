#!/bin/sh
# Checks the layering of the tree: the program and the libraries include only the component's
# api/, a panel never includes another panel, and nothing under program/ but shell/ includes
# the main window. Prints each offending include and exits non-zero on any.
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top" || exit 2
bad=0
for f in $(git ls-files 'program/*' 'automation/*' 'libs/*' | grep -E '\.(cpp|h|inc)$'); do
  grep -n '#include "projectmodel/\(core\|com\|wrappers\)/' "$f" | while read -r l; do echo "$f:$l: the component's internals"; done
  case $f in
    program/panels/*)
      own=$(echo "$f" | cut -d/ -f1-3)
      grep -n '#include "program/\(panels\|editors\|shell\)/' "$f" | grep -v "\"$own/" |
        while read -r l; do echo "$f:$l: another panel"; done ;;
    program/core/*|program/dialogs/*)
      grep -n '#include "program/\(panels\|editors\|shell\)/' "$f" | while read -r l; do echo "$f:$l: a layer above"; done ;;
    program/editors/*)
      grep -n '#include "program/\(panels\|shell\)/' "$f" | while read -r l; do echo "$f:$l: a panel or the shell"; done ;;
    libs/*|automation/*)
      grep -n '#include "program/' "$f" | while read -r l; do echo "$f:$l: the program"; done ;;
  esac
done > /tmp/corvane-layers.$$
[ -s /tmp/corvane-layers.$$ ] && { cat /tmp/corvane-layers.$$; bad=1; }
rm -f /tmp/corvane-layers.$$
[ $bad = 0 ] && echo "layers: every include goes down"
exit $bad
