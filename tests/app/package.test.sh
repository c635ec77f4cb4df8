#!/usr/bin/env bash
# The Debian package, unpacked into a read-only root, runs as an installed program: the CLI
# finds its themes and HTTPPrint.idx, the program opens a file given on its command line,
# nothing is written under the root, and the desktop entry and MIME types are valid.
set -u
command -v dpkg-deb >/dev/null || { echo "dpkg-deb missing: skipped"; exit 77; }
build=${HARBIX_BUILD_DIR:?}
src=${HARBIX_SOURCE_DIR:?}
tmp=$(mktemp -d)
pid=""
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  [ -n "${KEEP:-}" ] && { echo "kept $tmp"; return; }; chmod -R u+w "$tmp" 2>/dev/null; rm -rf "$tmp"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }

(cd "$tmp" && cpack -G DEB -B "$tmp/pkg" --config "$build/CPackConfig.cmake" >"$tmp/cpack.log" 2>&1) \
  || { cat "$tmp/cpack.log"; fail "cpack"; }
deb=$(ls "$tmp"/pkg/harbix_*_*.deb 2>/dev/null | head -1)
[ -n "$deb" ] || fail "no harbix_<version>_<arch>.deb in $(ls "$tmp/pkg")"
[[ $(basename "$deb") =~ ^harbix_9\.4_[a-z0-9]+\.deb$ ]] || fail "package name $(basename "$deb")"
depends=$(dpkg-deb -f "$deb" Depends)
for d in libqt6core6 libqt6widgets6 qt6-translations-l10n; do
  grep -q "$d" <<<"$depends" || fail "Depends lacks $d: $depends"
done

root="$tmp/root"
dpkg-deb -x "$deb" "$root" || fail "dpkg-deb -x"
for f in usr/bin/harbix usr/bin/harbix-cli usr/bin/harbix-cli-link usr/bin/harbix-cli-print usr/share/harbix/Language.ini "usr/share/harbix/Theme 1" \
         usr/share/harbix/MPFS/HTTPPrint.idx usr/share/harbix/cloud usr/share/applications/harbix.desktop \
         usr/share/icons/hicolor/scalable/apps/harbix.svg usr/share/mime/packages/harbix.xml; do
  [ -e "$root/$f" ] || fail "missing $f"
done
[ ! -e "$root/usr/bin/harbix-gateway-sim" ] || fail "the simulator is in the package"
# Every start of the CLI pays for each library it links: Qt Gui only where it prints, Qt
# Network and the credential store only where it talks to a gateway.
if command -v readelf >/dev/null; then
  needed=$(readelf -d "$root/usr/bin/harbix-cli" | grep NEEDED)
  grep -q 'libQt6Core' <<<"$needed" || fail "readelf shows no libraries of harbix-cli: $needed"
  ! grep -qE 'libQt6Gui|libQt6Network|keychain' <<<"$needed" || fail "harbix-cli links more than Qt Core: $needed"
  readelf -d "$root/usr/bin/harbix-cli-print" | grep NEEDED | grep -q 'libQt6Gui' || fail "harbix-cli-print without Qt Gui"
  readelf -d "$root/usr/bin/harbix-cli-link" | grep NEEDED | grep -q 'libQt6Network' || fail "harbix-cli-link without Qt Network"
fi

desktop-file-validate "$root/usr/share/applications/harbix.desktop" || fail "desktop entry"
grep -q '^MimeType=.*application/x-harbix-configuration' "$root/usr/share/applications/harbix.desktop" \
  || fail "desktop entry names no configuration type"
mime="$root/usr/share/mime/packages/harbix.xml"
xmllint --noout "$mime" || fail "MIME definition is not valid XML"
for ext in hbc cbl hbz; do
  grep -q "pattern=\"\\*\\.$ext\"" "$mime" || fail "MIME definition lacks *.$ext"
done

chmod -R a-w "$root"
snapshot() { (cd "$root" && find . -printf '%p %s %T@ %m\n' | sort); }
snapshot >"$tmp/before"

# From here on the program finds its data from its own location only.
unset HARBIX_PROGRAM_DIR HARBIX_BIN_DIR
export HARBIX_APPDATA="$tmp/appdata" QT_QPA_PLATFORM=offscreen HARBIX_LOOPBACK_ONLY=1
mkdir -p "$HARBIX_APPDATA"
cp "$src/fuzz/corpus/config/v91.bin" "$tmp/Sample.hbc"

"$root/usr/bin/harbix-cli" export "$tmp/Sample.hbc" "$tmp/out" >"$tmp/export.log" 2>&1 \
  || { cat "$tmp/export.log"; fail "harbix-cli export"; }
[ -s "$tmp/out/mpfs.bin" ] || fail "no image"
cmp -s "$tmp/out/HTTPPrint.idx" "$root/usr/share/harbix/MPFS/HTTPPrint.idx" || fail "HTTPPrint.idx not the shipped one"
[ -n "$(ls "$tmp/out/html_temp" 2>/dev/null)" ] || fail "no theme files in html_temp"
cmp -s "$tmp/out/html_temp/hx.js" "$root/usr/share/harbix/Theme 1/hx.js" || fail "theme 1 not found"
# Printing runs in the executable beside the CLI.
"$root/usr/bin/harbix-cli" print "$tmp/Sample.hbc" "$tmp/out/scenes.pdf" >"$tmp/print.log" 2>&1 \
  || { cat "$tmp/print.log"; fail "harbix-cli print"; }
[ "$(head -c 5 "$tmp/out/scenes.pdf")" = "%PDF-" ] || fail "harbix-cli print wrote no PDF"

# The program on a virtual screen: its window caption names the file it opened.
command -v Xvfb >/dev/null && command -v xwininfo >/dev/null || fail "Xvfb and xwininfo are needed"
display=":$((50 + RANDOM % 400))"
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >"$tmp/xvfb.log" 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; cleanup' EXIT
for _ in $(seq 1 50); do DISPLAY=$display xwininfo -root >/dev/null 2>&1 && break; sleep 0.1; done
export HARBIX_INSTANCE_NAME="harbix-package-test-$$" HARBIX_UDP_PORT=$((20000 + RANDOM % 20000))
DISPLAY=$display QT_QPA_PLATFORM=xcb "$root/usr/bin/harbix" "$tmp/Sample.hbc" >"$tmp/harbix.log" 2>&1 &
pid=$!
shown=""
for _ in $(seq 1 150); do
  if DISPLAY=$display xwininfo -root -tree 2>/dev/null | grep -q 'Sample.hbc'; then shown=1; break; fi
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.2
done
[ -n "$shown" ] || { cat "$tmp/harbix.log"; DISPLAY=$display xwininfo -root -tree | head -30; fail "harbix shows no window with the file it was given"; }
kill "$pid"; wait "$pid" 2>/dev/null; pid=""

snapshot >"$tmp/after"
diff "$tmp/before" "$tmp/after" || fail "something was written under the installed root"
echo "package: $(basename "$deb") ok"
