#!/bin/sh
# Checks the layering of the tree: the program and the libraries include only the component's
# api/, a panel never includes another panel, and nothing under program/ but shell/ includes
# the main window. Prints each offending include and exits non-zero on any.
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top" || exit 2
git ls-files -z 'program/*' 'automation/*' 'libs/*' | grep -z -E '\.(cpp|h|inc)$' |
  xargs -0 grep -n -H '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' |
  awk -F: '
    {
      file = $1; line = $2; inc = $0; sub(/^[^:]*:[^:]*:/, "", inc)
      if (!match(inc, /"[^"]*"/)) next
      path = substr(inc, RSTART + 1, RLENGTH - 2)
      why = ""
      if (path ~ /^projectmodel\/(core|com|wrappers)\//) why = "the component'"'"'s internals"
      else if (file ~ /^program\/panels\//) {
        split(file, f, "/"); own = "program/panels/" f[3] "/"
        if (path ~ /^program\/(panels|editors|shell)\// && index(path, own) != 1) why = "another panel"
      } else if (file ~ /^program\/(core|dialogs)\//) {
        if (path ~ /^program\/(panels|editors|shell)\//) why = "a layer above"
      } else if (file ~ /^program\/editors\//) {
        if (path ~ /^program\/(panels|shell)\//) why = "a panel or the shell"
      } else if (file ~ /^(libs|automation)\//) {
        if (path ~ /^program\//) why = "the program"
      }
      if (why != "") { print file ":" line ": " path ": " why; bad = 1 }
    }
    END { if (!bad) print "layers: every include goes down"; exit bad }'
