#!/bin/sh
# The layer check on planted files in a tree of their own: each upward include is reported
# with its file and the check fails; includes that go down pass.
check=${1:?the layer check}
root=$(mktemp -d) || exit 2
trap 'rm -rf "$root"' EXIT
status=0

plant() {  # plant FILE INCLUDE
  mkdir -p "$root/$(dirname "$1")"
  printf '#pragma once\n#include "%s"\n' "$2" > "$root/$1"
}

# Each case on its own tree: the planted file, and the check must fail naming it.
for case in \
    "libs/platform/text/planted.h libs/ui/tmadeonuse.h" \
    "libs/platform/registry/planted.cpp projectmodel/api/tzkclient.h" \
    "program/core/planted.h program/dialogs/tfrmsetting.h" \
    "projectmodel/core/planted.cpp program/core/tappstate.h" \
    "projectmodel/api/planted.h projectmodel/core/tmodel.h" \
    "projectmodel/core/planted.h projectmodel/com/tzkserver.h" \
    "libs/datamodule/planted.h libs/schemaengine/tschemaengine.h"; do
  set -- $case
  rm -rf "${root:?}"/*
  plant "$1" "$2"
  out=$(CORVANE_LAYERS_ROOT=$root sh "$check")
  if [ $? -eq 0 ] || ! printf '%s\n' "$out" | grep -q "^$1:2: $2: "; then
    echo "not refused: $1 including $2: $out"
    status=1
  fi
done

# Includes that go down, and a folder's own headers.
rm -rf "${root:?}"/*
plant program/dialogs/fine.h program/core/tappstate.h
plant program/core/fine.h projectmodel/api/tzkclient.h
plant projectmodel/com/fine.h projectmodel/core/tmodel.h
plant libs/ui/fine.h libs/platform/text/textroutines.h
plant libs/platform/text/fine.h libs/platform/text/textroutines.h
out=$(CORVANE_LAYERS_ROOT=$root sh "$check") || { echo "refused includes that go down: $out"; status=1; }
exit $status
