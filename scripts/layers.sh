#!/usr/bin/env bash
# Checks that the libraries form layers: the include graph between the folders of src/ and
# standin/ (an edge A -> B for every #include "B/..." in a file of A) has no circle. The
# pages of the user interface (src/ui/shell, src/ui/eq, ...) are nodes of their own, so a
# page may use another page's parts but no two pages use each other.
# Prints the edges and exits non-zero on a circle, or when the protocol layer uses a folder
# above it.
set -euo pipefail
cd "$(dirname "$0")/.."

node_of_include() {
  # "ui/eq/eqwin.h" -> ui/eq, "usb/hiddevice.h" -> usb
  sed -E 's/^#include "(ui\/[a-z]+)\/.*/\1/; s/^#include "([a-z]+)\/.*/\1/'
}

edges=$(
  for dir in src/*/ src/ui/*/ standin/; do
    from=${dir%/}
    from=${from#src/}
    [ "$from" = ui ] && continue
    grep -hoE '^#include "[a-z]+/([a-z]+/)?' "$dir"*.h "$dir"*.cpp 2>/dev/null | node_of_include | sort -u |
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

# The protocol layer (the amplifier's language) lies below the transport and the device
# layer: it may use only the core folder, never usb, device, model, widgets or ui.
above=$(grep -hoE '^#include "[a-z]+/' src/protocol/*.h src/protocol/*.cpp | sed -E 's/^#include "([a-z]+)\//\1/' |
  sort -u | grep -vxE 'protocol|core' || true)
if [ -n "$above" ]; then
  echo "layers: the protocol layer includes headers of a layer above it:" $above >&2
  exit 1
fi
echo "layers: the protocol layer uses only core"
