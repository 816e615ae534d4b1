#!/bin/sh
# Checks the layering of the tree: each folder includes only its own headers and those of the
# layers below it (the README's layout table, bottom first), the program and the libraries
# include only the component's api/, a panel never includes another panel, and nothing under
# program/ but shell/ includes the main window. Prints each offending include and exits
# non-zero on any. With folders given, checks the files under them instead of the tree's
# (a copy of the tree, for instance).
top=$(cd "$(dirname "$0")/.." && pwd)
cd "${CORVANE_LAYERS_ROOT:-$top}" || exit 2
{
  if [ -n "${CORVANE_LAYERS_ROOT:-}" ]; then
    find program automation libs projectmodel -type f -print0 2>/dev/null
  else
    git ls-files -z 'program/*' 'automation/*' 'libs/*' 'projectmodel/*'
  fi
} | grep -z -E '\.(cpp|h|inc)$' |
  xargs -0 grep -n -H '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' |
  awk -F: '
    # The layers from the bottom up; a file may include its own layer and those below.
    function layer(p) {
      if (p ~ /^libs\/platform\//) return 1
      if (p ~ /^libs\/ui\//) return 2
      if (p ~ /^libs\/datamodule\//) return 3
      if (p ~ /^libs\/schemaengine\//) return 4
      if (p ~ /^libs\/sqlparser\//) return 5
      if (p ~ /^libs\/canvas\//) return 6
      if (p ~ /^libs\/descriptors\//) return 7
      if (p ~ /^projectmodel\/api\//) return 8
      if (p ~ /^projectmodel\/(core|wrappers)\//) return 9
      if (p ~ /^projectmodel\/com\//) return 10
      if (p ~ /^program\/core\//) return 11
      if (p ~ /^program\/dialogs\//) return 12
      if (p ~ /^program\/panels\//) return 13
      if (p ~ /^program\/editors\//) return 14
      if (p ~ /^program\/shell\//) return 15
      if (p ~ /^automation\//) return 16
      return 0
    }
    {
      file = $1; line = $2; inc = $0; sub(/^[^:]*:[^:]*:/, "", inc)
      if (!match(inc, /"[^"]*"/)) next
      path = substr(inc, RSTART + 1, RLENGTH - 2)
      why = ""
      if (path ~ /^projectmodel\/(core|com|wrappers)\// && file !~ /^projectmodel\/(core|com)\//) why = "the component'"'"'s internals"
      else if (file ~ /^projectmodel\/core\// && path ~ /^projectmodel\/(com|wrappers)\//) why = "a layer above"
      else if (file ~ /^projectmodel\// && path ~ /^(program|automation)\//) why = "a layer above"
      else if (file ~ /^program\/panels\//) {
        split(file, f, "/"); own = "program/panels/" f[3] "/"
        if (path ~ /^program\/(panels|editors|shell)\// && index(path, own) != 1) why = "another panel"
      } else if (file ~ /^program\/editors\//) {
        if (path ~ /^program\/(panels|shell)\//) why = "a panel or the shell"
      } else if (file ~ /^(libs|automation)\//) {
        if (path ~ /^program\//) why = "the program"
      }
      if (why == "" && layer(path) > layer(file) && layer(file) > 0) why = "a layer above"
      if (why != "") { print file ":" line ": " path ": " why; bad = 1 }
    }
    END { if (!bad) print "layers: every include goes down"; exit bad }'
