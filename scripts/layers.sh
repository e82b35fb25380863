#!/usr/bin/env bash
# Checks that the libraries form layers: the include graph between the folders of src/ and
# standin/ (an edge A -> B for every #include "B/..." in a file of A) has no circle.
# Prints the edges and exits non-zero on a circle.
set -euo pipefail
cd "$(dirname "$0")/.."

edges=$(
  for dir in src/*/ standin/; do
    from=$(basename "$dir")
    grep -rhoE '^#include "[a-z]+/' "$dir" 2>/dev/null | sed -E 's/#include "([a-z]+)\//\1/' | sort -u |
      while read -r to; do
        [ "$to" != "$from" ] && echo "$from $to"
      done
  done | sort -u
)
echo "$edges"
if ! out=$(tsort <<<"$edges" 2>&1 >/dev/null) || [ -n "$out" ]; then
  echo "layers: the include graph has a circle:" >&2
  echo "$out" >&2
  exit 1
fi
echo "layers: no circle"
