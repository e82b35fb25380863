#!/usr/bin/env bash
# Checks a built tavo .deb: every file is in it, the desktop entry and the AppStream data
# validate, the icons are PNGs of their sizes, and lintian finds no error and no warning.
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
# The X11 platform plugin (in libqt6gui6 on Debian 12) is loaded at run time: the package
# must depend on libqt6gui6, once.
qtgui=$(dpkg-deb -f "$deb" Depends | tr ',' '\n' | grep -c '^ *libqt6gui6 ' || true)
[ "$qtgui" -eq 1 ] || { echo "FAIL: Depends names libqt6gui6 $qtgui times, not once" >&2; fail=1; }
# The rule grants the hidraw nodes of vendor 2018 and nothing else: to the user at the seat,
# and to the group plugdev for users without one.
rule="$scratch/lib/udev/rules.d/70-tavo.rules"
if [ "$(grep -v '^#' "$rule" | grep -c .)" -ne 2 ] \
   || ! grep -q '^SUBSYSTEM=="hidraw", ATTRS{idVendor}=="2018", TAG+="uaccess"$' "$rule" \
   || ! grep -q '^SUBSYSTEM=="hidraw", ATTRS{idVendor}=="2018", MODE="0660", GROUP="plugdev"$' "$rule"; then
  echo "FAIL: the udev rule grants more or other than the amplifier's hidraw nodes" >&2
  fail=1
fi
# The manual page: every exit status, where to report bugs, see also.
man_src=$(zcat "$scratch/usr/share/man/man1/tavo.1.gz")
for section in "EXIT STATUS" "BUGS" "SEE ALSO"; do
  grep -q "^\.SH $section" <<<"$man_src" || { echo "FAIL: the manual page has no $section" >&2; fail=1; }
done

# Errors and warnings fail the check; notes (the hardening ones among them) are printed for
# the reader.
lint_rc=0
lint_out=$(lintian --fail-on error,warning --display-info --tag-display-limit 0 "$deb" 2>&1) || lint_rc=$?
grep -v "running with root privileges" <<<"$lint_out" || true
[ $lint_rc -eq 0 ] || { echo "FAIL: lintian reports errors or warnings" >&2; fail=1; }
# The programs are built with Debian's hardening flags (relro and bindnow among them): lintian
# reports their absence as notes only.
if grep -qE "hardening-no-(bindnow|relro)" <<<"$lint_out"; then
  echo "FAIL: the programs lack hardening (built with TAVO_HARDENING off?)" >&2
  fail=1
fi

[ $fail -eq 0 ] && echo "package checks passed: $deb"
exit $fail
