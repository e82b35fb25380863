#!/usr/bin/env bash
# Checks a built tavo .deb: every file is in it, the desktop entry and the AppStream data
# validate, the icons are PNGs of their sizes, and lintian finds no error.
# Usage: check-package.sh <tavo_*.deb>
set -euo pipefail
deb=$1
app_id=example.norvik_audio.tavo
fail=0

listing=$(dpkg-deb -c "$deb" | awk '{print $NF}' | sed 's|^\./|/|')
for f in /usr/bin/tavo \
         /usr/bin/tavoctl \
         /usr/share/man/man1/tavoctl.1.gz \
         /usr/share/bash-completion/completions/tavoctl \
         /usr/share/zsh/vendor-completions/_tavoctl \
         /usr/share/fish/vendor_completions.d/tavoctl.fish \
         /usr/share/applications/$app_id.desktop \
         /usr/share/metainfo/$app_id.metainfo.xml \
         /usr/share/icons/hicolor/scalable/apps/tavo.svg \
         /usr/share/icons/hicolor/48x48/apps/tavo.png \
         /usr/share/icons/hicolor/128x128/apps/tavo.png \
         /usr/share/icons/hicolor/256x256/apps/tavo.png \
         /usr/share/man/man1/tavo.1.gz \
         /usr/share/doc/tavo/copyright \
         /usr/share/doc/tavo/changelog.gz \
         /usr/share/doc/tavo/guide.md \
         /lib/udev/rules.d/70-tavo.rules; do
  if grep -qxF "$f" <<<"$listing"; then
    echo "package has $f"
  else
    echo "FAIL: $f is not in the package" >&2
    fail=1
  fi
done

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
dpkg-deb -x "$deb" "$scratch"
dpkg-deb -e "$deb" "$scratch/DEBIAN"

desktop-file-validate "$scratch/usr/share/applications/$app_id.desktop" || { echo "FAIL: desktop-file-validate" >&2; fail=1; }
appstreamcli validate --no-net "$scratch/usr/share/metainfo/$app_id.metainfo.xml" || { echo "FAIL: appstreamcli validate" >&2; fail=1; }
for s in 48 128 256; do
  png="$scratch/usr/share/icons/hicolor/${s}x${s}/apps/tavo.png"
  file -b "$png" | grep -q "^PNG image data, $s x $s," || { echo "FAIL: $png is not a $s px PNG" >&2; fail=1; }
done
grep -q 'udevadm trigger --subsystem-match=hidraw' "$scratch/DEBIAN/postinst" || { echo "FAIL: postinst does not trigger hidraw" >&2; fail=1; }
dpkg-deb -f "$deb" Depends | grep -q libhidapi-hidraw0 || { echo "FAIL: no shared-library dependencies" >&2; fail=1; }
# The X11 platform plugin (in libqt6gui6 on Debian 12) is loaded at run time: named explicitly.
dpkg-deb -f "$deb" Depends | grep -q 'libqt6gui6 (>= 6.4)' || { echo "FAIL: no explicit dependency on the Qt platform plugin" >&2; fail=1; }
# The rule grants the hidraw nodes of vendor 2018 and nothing else.
rule="$scratch/lib/udev/rules.d/70-tavo.rules"
if [ "$(grep -v '^#' "$rule" | grep -c .)" -ne 1 ] || ! grep -q '^SUBSYSTEM=="hidraw", ATTRS{idVendor}=="2018", TAG+="uaccess"$' "$rule"; then
  echo "FAIL: the udev rule grants more than the amplifier's hidraw nodes" >&2
  fail=1
fi
# The manual page: every exit status, where to report bugs, see also.
man_src=$(zcat "$scratch/usr/share/man/man1/tavo.1.gz")
for section in "EXIT STATUS" "BUGS" "SEE ALSO"; do
  grep -q "^\.SH $section" <<<"$man_src" || { echo "FAIL: the manual page has no $section" >&2; fail=1; }
done

# Errors fail the check; warnings and notes are printed for the reader.
lint_rc=0
lint_out=$(lintian --fail-on error --tag-display-limit 0 "$deb" 2>&1) || lint_rc=$?
grep -v "running with root privileges" <<<"$lint_out" || true
[ $lint_rc -eq 0 ] || { echo "FAIL: lintian reports errors" >&2; fail=1; }

[ $fail -eq 0 ] && echo "package checks passed: $deb"
exit $fail
