#!/usr/bin/env bash
# Installs the Debian packages the project needs that are not there yet.
# Usage: scripts/install-deps.sh build|test|run|bench|tidy|package|soak
set -euo pipefail

# python3-dev, python3-numpy, pybind11-dev: the Python module rgbhist.
build=(g++ cmake make pkg-config qt6-base-dev qt6-base-dev-tools qt6-svg-dev libgl-dev libpng-dev zlib1g-dev
       libjpeg62-turbo-dev libwebp-dev libtiff-dev libgif-dev fonts-liberation fonts-dejavu-core
       python3-dev python3-numpy pybind11-dev)
# fonts-dejavu-extra: the oblique face the metafile text fixtures name;
# desktop-file-utils, appstream, groff-base: the checks of the desktop entry,
# the AppStream metadata and the manual pages; clang-format: the format check;
# python3-pytest, python3-pil, python3-distributed: the Python module's tests,
# against Pillow's counts and on a Dask cluster.
test=(googletest libgtest-dev libgmock-dev libbenchmark-dev fonts-dejavu-extra
      desktop-file-utils appstream groff-base clang-format python3-pytest python3-pil python3-distributed)
# xvfb: `xvfb-run -a ./run` on a machine without a display.
run=(libqt6gui6 xauth xvfb)
bench=(libbenchmark-dev python3 python3-pil python3-numpy python3-opencv time libjpeg-turbo-progs netpbm libisal-dev
       libdeflate-dev)
# scripts/tidy.
tidy=(clang-tidy)
# `cpack -G DEB`: dpkg-shlibdeps finds the package's library dependencies.
package=(dpkg-dev file)
# bench/soak.sh: a screen and a window manager to drive the window in, the
# keys and clicks, screenshots (imagemagick also writes its test pictures),
# xdpyinfo and xwininfo (x11-utils), and xclip to read back what was typed.
soak=(xvfb openbox xdotool imagemagick x11-utils xclip)

wanted=("${build[@]}")
for set in "$@"; do
  case "$set" in
    build) ;;
    test) wanted+=("${test[@]}") ;;
    run) wanted+=("${run[@]}") ;;
    bench) wanted+=("${test[@]}" "${bench[@]}") ;;
    tidy) wanted+=("${tidy[@]}") ;;
    package) wanted+=("${package[@]}") ;;
    soak) wanted+=("${run[@]}" "${soak[@]}") ;;
    *) echo "install-deps: unknown set '$set'" >&2; exit 2 ;;
  esac
done

missing=()
for package in "${wanted[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
as_root=()
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "install-deps: need root or sudo to install ${missing[*]}" >&2; exit 1; }
  as_root=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
