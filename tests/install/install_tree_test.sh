#!/usr/bin/env bash
# `cmake --install` into a fresh prefix, which is then moved elsewhere: exactly the expected
# files are there (every module the build made under lib/huemill/), the moved program still
# finds its module, the desktop entry is valid and its command line opens a window, the icons are
# what packaging/icons/make_icons.py makes with this program, and the installed program runs in
# a real window (tests/hosts/window_test.sh, when Xvfb is at hand).
# Usage: install_tree_test.sh BUILD-DIR SOURCE-DIR
set -u
build=$(realpath "$1")
source_dir=$(realpath "$2")
command -v desktop-file-validate >/dev/null ||
  { echo "SKIP: desktop-file-validate is not installed (package desktop-file-utils)"; exit 77; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*"
  exit 1
}

cmake --install "$build" --prefix "$work/prefix" >"$work/install.log" 2>&1 ||
  fail "cmake --install failed: $(cat "$work/install.log")"
mv "$work/prefix" "$work/moved"
prefix="$work/moved"

expected=(bin/huemill share/man/man1/huemill.1.gz share/applications/huemill.desktop
          share/doc/huemill/README.md share/doc/huemill/COPYING share/doc/huemill/copyright
          share/doc/huemill/changelog.gz)
for size in 16 32 48 256; do expected+=("share/icons/hicolor/${size}x${size}/apps/huemill.png"); done
# The modules lie beside the program in the build folder.
for module in "$build"/*.so; do expected+=("lib/huemill/${module##*/}"); done
diff <(printf '%s\n' "${expected[@]}" | sort) <(cd "$prefix" && find . -type f -printf '%P\n' | sort) ||
  fail "the installed files differ from the expected ones (< expected, > installed)"
echo "installed: ${#expected[@]} files"

[[ $("$prefix/bin/huemill" --version) == "HUEMILL v3.0" ]] || fail "the installed program's --version"
# The terminal lives in the hosts module: a reason about the terminal, not about a missing
# module, shows that the moved program found it in ../lib/huemill/.
why=$("$prefix/bin/huemill" --display=terminal </dev/null 2>&1)
[[ $why == *"not both terminals"* ]] || fail "the moved program did not load its module: $why"

desktop="$prefix/share/applications/huemill.desktop"
desktop-file-validate "$desktop" || fail "desktop-file-validate rejects the desktop entry"
exec_line=$(sed -n 's/^Exec=//p' "$desktop")
read -r program arguments <<<"$exec_line"
[[ -x $prefix/bin/$program ]] || fail "the desktop entry runs '$program', which is not installed in bin/"
icon=$(sed -n 's/^Icon=//p' "$desktop")
[[ -f $prefix/share/icons/hicolor/48x48/apps/$icon.png ]] || fail "no icon named '$icon'"
# Without a display the entry's command line must be refused for want of one, nothing else.
# shellcheck disable=SC2086  # the entry's arguments are split as a launcher splits them
why=$(env -u DISPLAY -u WAYLAND_DISPLAY "$prefix/bin/$program" $arguments 2>&1 </dev/null)
[[ $why == *"cannot open a window: no graphical display"* ]] ||
  fail "the desktop entry's command line does not ask for a window: $why"

python3 "$source_dir/packaging/icons/make_icons.py" "$build/huemill" "$work" >/dev/null ||
  fail "make_icons.py failed"
for size in 16 32 48 256; do
  cmp -s "$work/huemill-$size.png" "$prefix/share/icons/hicolor/${size}x${size}/apps/huemill.png" ||
    fail "the ${size}x${size} icon is not what make_icons.py makes with this program" \
      "(run: python3 packaging/icons/make_icons.py build/huemill)"
done
echo "desktop entry valid, icons as the program draws them"

bash "$source_dir/tests/hosts/window_test.sh" "$prefix/bin/huemill"
case $? in
  0) ;;
  77) echo "(the installed program's window was not tried)" ;;
  *) fail "the installed program's window" ;;
esac
echo "PASS: installed, moved, and run from the new place"
