#!/usr/bin/env bash
# The Debian package, built by cpack from the build folder, checked by lintian and installed
# with apt into a fresh Debian 12 root made by mmdebstrap, where it must:
#   - bring every library its program and modules need (ldd finds them all);
#   - answer --version and --help, and have its manual page found by man;
#   - convert a picture headless with a key script, writing the same bytes as the build's own
#     program does with the same script;
#   - open its window on a virtual X display, showing the start-up screen as the headless
#     {shot} does (when Xvfb, xdotool and ImageMagick are at hand);
#   - go with `apt-get remove --purge`, leaving none of its files, and `apt-get autoremove`
#     then leaves the root with exactly the packages it started with.
# Exits 77 (skipped) when not root, when a tool is missing, or when the Debian package
# registry cannot be reached. Set HUEMILL_INSTALL_SHOTS=DIR to keep the window's screenshot.
# Usage: package_test.sh BUILD-DIR
set -u
build=$(realpath "$1")

[[ $(id -u) == 0 ]] || { echo "SKIP: making and entering a Debian root needs root"; exit 77; }
for tool in cpack dpkg-shlibdeps lintian mmdebstrap desktop-file-validate python3; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done

work=$(mktemp -d /tmp/huemill-package.XXXXXX)
root="$work/root"
xvfb='' window=''
cleanup() {
  [[ -n $window ]] && kill "$window" 2>/dev/null && wait "$window" 2>/dev/null
  [[ -n $xvfb ]] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
  for mount in tmp/.X11-unix dev sys proc; do
    mountpoint -q "$root/$mount" && umount -R "$root/$mount"
  done
  # Never remove a tree that still has something mounted in it.
  if grep -q " $root/" /proc/self/mounts; then
    echo "warning: $root still has mounts; left in place"
  else
    rm -rf "$work"
  fi
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP
fail() {
  echo "FAIL: $*"
  exit 1
}
started=$SECONDS
step() { echo "== $* ($((SECONDS - started)) s)"; }
# Runs a command in the root with a clean environment (in place of the caller, so that a
# background run's process id is the command's own).
exec_in_root() {
  exec chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root \
    LC_ALL=C.UTF-8 DEBIAN_FRONTEND=noninteractive "$@"
}
in_root() { (exec_in_root "$@"); }
# A failed download means the registry is out of reach: skip, naming the line that says so.
unreachable() {
  grep -m1 -E "Could not resolve|Temporary failure resolving|Failed to fetch|Unable to connect|Could not connect|Network is unreachable|Connection timed out" "$1"
}
fetch_or_skip() {
  local log=$1
  shift
  "$@" >"$log" 2>&1 && return 0
  if line=$(unreachable "$log"); then
    echo "SKIP: the Debian package registry cannot be reached: $line"
    exit 77
  fi
  tail -20 "$log"
  fail "$*"
}

step "package"
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/pkg" >"$work/cpack.log" 2>&1 ||
  fail "cpack: $(tail -20 "$work/cpack.log")"
deb="$work/pkg/huemill_3.0_amd64.deb"
[[ -f $deb ]] || fail "cpack made no huemill_3.0_amd64.deb: $(ls "$work/pkg")"
dpkg-deb -f "$deb" Depends
[[ $(dpkg-deb -f "$deb" Depends) == console-data,*libsdl2-2.0-0* ]] ||
  fail "Depends lacks the fonts or the window's SDL2: $(dpkg-deb -f "$deb" Depends)"

step "lintian"
# Root is how CI runs; lintian only remarks on it.
lintian --fail-on error,warning "$deb" 2>&1 | grep -v 'running with root privileges' | tee "$work/lintian.log"
[[ ${PIPESTATUS[0]} == 0 ]] || fail "lintian reports errors or warnings"
dpkg-deb -x "$deb" "$work/contents"
desktop-file-validate "$work/contents/usr/share/applications/huemill.desktop" ||
  fail "desktop-file-validate rejects the desktop entry"

step "a fresh Debian 12 root (mmdebstrap)"
fetch_or_skip "$work/mmdebstrap.log" timeout 400 mmdebstrap --variant=apt --include=man-db bookworm "$root"
# No service a package brings is started in the root.
printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
chmod +x "$root/usr/sbin/policy-rc.d"
mount -t proc proc "$root/proc"
mount --rbind /sys "$root/sys" && mount --make-rslave "$root/sys"
mount --rbind /dev "$root/dev" && mount --make-rslave "$root/dev"
in_root dpkg-query -W -f '${Package}\n' | sort >"$work/packages-before"

step "apt-get install ./huemill_3.0_amd64.deb"
cp "$deb" "$root/tmp/"
fetch_or_skip "$work/update.log" in_root apt-get update
fetch_or_skip "$work/install.log" timeout 300 chroot "$root" /usr/bin/env -i \
  PATH=/usr/sbin:/usr/bin:/sbin:/bin DEBIAN_FRONTEND=noninteractive \
  apt-get install -y /tmp/huemill_3.0_amd64.deb
in_root dpkg -L huemill | sort >"$work/listed"
grep -qx /usr/lib/huemill/huemill-hosts.so "$work/listed" || fail "the package lists no hosts module"
missing=$(in_root sh -c 'ldd /usr/bin/huemill /usr/lib/huemill/*.so' | grep 'not found')
[[ -z $missing ]] || fail "libraries the package does not bring: $missing"

step "run"
[[ $(in_root huemill --version) == "HUEMILL v3.0" ]] || fail "huemill --version"
in_root huemill --help | grep -q '^usage: huemill' || fail "huemill --help"
[[ $(in_root man -w huemill) == /usr/share/man/man1/huemill.1.gz ]] ||
  fail "man -w huemill: $(in_root man -w huemill 2>&1)"
in_root sh -c 'MANPAGER=cat MANWIDTH=80 man huemill 2>&1' | grep -q 'SCREENS AND KEYS' ||
  fail "man huemill does not show the manual"

# A 320 x 200 GIF87a of 64 colour bars, its LZW data uncoded (a clear code every 250 pixels
# keeps the codes 9 bits wide); opened, shown in mode 1 and saved as GIF, then as PCX planes.
python3 - "$work/bars.gif" <<'EOF'
import sys
w, h = 320, 200
palette = bytes(c * 85 for r in range(4) for g in range(4) for b in range(4) for c in (r, g, b))
out = bytearray(b'GIF87a' + w.to_bytes(2, 'little') + h.to_bytes(2, 'little') + bytes([0xF7, 0, 0]))
out += palette + bytes(768 - len(palette))
out += b',' + bytes(4) + w.to_bytes(2, 'little') + h.to_bytes(2, 'little') + bytes([0, 8])
codes = []
for i in range(w * h):
    if i % 250 == 0:
        codes.append(256)
    codes.append((i % w // 20 + 4 * (i // w // 50)) % 64)
codes.append(257)
data, buffer, filled = bytearray(), 0, 0
for code in codes:
    buffer, filled = buffer | code << filled, filled + 9
    while filled >= 8:
        data.append(buffer & 255)
        buffer, filled = buffer >> 8, filled - 8
data.append(buffer)
for i in range(0, len(data), 255):
    out += bytes([len(data[i:i + 255])]) + data[i:i + 255]
open(sys.argv[1], 'wb').write(bytes(out) + b'\0;')
EOF
keys='xG{Enter}1NC{Enter}1NCPQY'
mkdir -p "$work/expected" "$root/tmp/convert"
cp "$work/bars.gif" "$work/expected/" && cp "$work/bars.gif" "$root/tmp/convert/"
(cd "$work/expected" && printf '%s' "$keys" | "$build/huemill" --display=headless --keys=-) ||
  fail "the build's program did not convert the picture"
printf '%s' "$keys" | in_root sh -c 'cd /tmp/convert && huemill --display=headless --keys=-' ||
  fail "the installed program did not convert the picture"
for file in bars16.GIF REDPLANE.PCX GRNPLANE.PCX BLUPLANE.PCX WHTPLANE.PCX temp.bld; do
  cmp "$work/expected/$file" "$root/tmp/convert/$file" || fail "$file differs from the build's"
done
echo "converted: bars16.GIF and four plane files, byte for byte as the build's program writes them"
why=$(in_root huemill --display=terminal </dev/null 2>&1)
[[ $why == *"not both terminals"* ]] || fail "the installed program did not load its module: $why"

if command -v Xvfb >/dev/null && command -v xdotool >/dev/null && command -v import >/dev/null; then
  step "the window, on a virtual X display"
  exec 3>"$work/display"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 2>"$work/xvfb.log" &
  xvfb=$!
  exec 3>&-
  for ((i = 0; i < 100; i++)); do
    [[ -s $work/display ]] && break
    sleep 0.1
  done
  display=":$(cat "$work/display")"
  [[ $display != ":" ]] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
  mkdir -p "$root/tmp/.X11-unix"
  mount --bind /tmp/.X11-unix "$root/tmp/.X11-unix"
  printf '{shot /tmp/startup.png}xQY' | in_root sh -c 'cd /tmp && huemill --display=headless --keys=-' ||
    fail "the headless start-up screen"
  (exec_in_root sh -c "cd /tmp && DISPLAY=$display SDL_AUDIODRIVER=dummy exec huemill --display=window") \
    2>"$work/window.err" &
  window=$!
  for ((i = 0; i < 300; i++)); do
    grep -qs "window ready" "$work/window.err" && break
    kill -0 "$window" 2>/dev/null || fail "the window ended: $(cat "$work/window.err")"
    sleep 0.1
  done
  id=$(DISPLAY=$display timeout 10 xdotool search --sync --onlyvisible --name '^HUEMILL$' | head -1)
  [[ -n $id ]] || fail "no visible window titled HUEMILL: $(cat "$work/window.err")"
  read -r width height < <(identify -format '%w %h' "$root/tmp/startup.png")
  # The window shows the screen in the largest 4:3 area, centred, scaled sharply: by whole
  # factors pixel for pixel, then the rest of the way with linear filtering (ImageMagick's
  # triangle filter); it must match the headless {shot} scaled so, to within 2 % a channel.
  shown=unknown
  for ((i = 0; i < 100; i++)); do
    if DISPLAY=$display import -window "$id" "$work/window.png" 2>/dev/null; then
      read -r ww wh < <(identify -format '%w %h' "$work/window.png")
      if ((ww * 3 <= wh * 4)); then aw=$ww ah=$((ww * 3 / 4)); else ah=$wh aw=$((wh * 4 / 3)); fi
      fx=$((aw / width > 1 ? aw / width : 1))
      fy=$((ah / height > 1 ? ah / height : 1))
      convert "$root/tmp/startup.png" -sample "$((width * fx))x$((height * fy))!" \
        -filter Triangle -resize "${aw}x${ah}!" "$work/expected.png"
      convert "$work/window.png" -crop "${aw}x${ah}+$(((ww - aw) / 2))+$(((wh - ah) / 2))" +repage \
        "$work/area.png"
      shown=$(compare -metric AE -fuzz 2% "$work/area.png" "$work/expected.png" null: 2>&1)
      [[ $shown == 0 ]] && break
    fi
    sleep 0.1
  done
  [[ $shown == 0 ]] || fail "the window does not show the start-up screen ($shown pixels differ)"
  if [[ -n ${HUEMILL_INSTALL_SHOTS:-} ]]; then
    mkdir -p "$HUEMILL_INSTALL_SHOTS" && cp "$work/window.png" "$HUEMILL_INSTALL_SHOTS/installed-window.png"
  fi
  DISPLAY=$display xdotool windowfocus --sync "$id" key x && DISPLAY=$display xdotool type --delay 50 QY
  for ((i = 0; i < 100; i++)); do
    kill -0 "$window" 2>/dev/null || break
    sleep 0.1
  done
  wait "$window" || fail "the window's program did not end with status 0 after x, Q, Y"
  window=
  umount "$root/tmp/.X11-unix"
  echo "the window showed the start-up screen and ended after x, Q, Y"
else
  echo "(the window was not tried: Xvfb, xdotool or ImageMagick is missing)"
fi

step "apt-get remove --purge huemill"
in_root apt-get remove --purge -y huemill >"$work/remove.log" 2>&1 || fail "$(tail "$work/remove.log")"
in_root dpkg-query -W huemill >/dev/null 2>&1 && fail "dpkg still knows huemill after the purge"
left=()
while read -r path; do
  [[ $path == /. || ! -e $root$path ]] && continue
  # A directory that another package owns (/usr/bin, /usr/share/man/man1, ...) stays.
  [[ -d $root$path ]] && in_root dpkg-query -S "$path" >/dev/null 2>&1 && continue
  left+=("$path")
done <"$work/listed"
((${#left[@]} == 0)) || fail "left behind: ${left[*]}"
# util-linux suggests kbd, which console-data brought; apt keeps what is suggested unless told.
in_root apt-get autoremove --purge -y -o APT::AutoRemove::SuggestsImportant=false \
  >"$work/autoremove.log" 2>&1 || fail "$(tail "$work/autoremove.log")"
in_root dpkg-query -W -f '${Package}\n' | sort >"$work/packages-after"
diff "$work/packages-before" "$work/packages-after" ||
  fail "the root's packages after remove and autoremove differ from before (< before, > after)"
echo "purged: none of its $(wc -l <"$work/listed") paths left, and the root has its old packages"

step "done"
echo "PASS: built, checked, installed, run and removed"
