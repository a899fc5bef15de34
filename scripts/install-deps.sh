#!/usr/bin/env bash
# Installs the Debian packages the project needs that are not there yet.
# Usage: scripts/install-deps.sh build|test|run|bench|tidy|clang|package|soak|data
set -euo pipefail

# python3-dev, python3-numpy, pybind11-dev: the Python module rgbhist.
# libfontconfig-dev, fonts-liberation2, fonts-urw-base35: the metafile
# player asks fontconfig for the metric-compatible family of a face that is
# not installed (Arial, Times New Roman, Courier New: Liberation; Helvetica:
# Nimbus Sans; Symbol: Standard Symbols PS).
build=(g++ cmake make pkg-config qt6-base-dev qt6-base-dev-tools qt6-svg-dev libgl-dev libpng-dev zlib1g-dev
       libjpeg62-turbo-dev libwebp-dev libtiff-dev libgif-dev libisal-dev libfontconfig-dev
       fonts-liberation fonts-liberation2 fonts-urw-base35 fonts-dejavu-core
       python3-dev python3-numpy pybind11-dev)
# fonts-dejavu-extra: the oblique face the metafile text fixtures name;
# desktop-file-utils, appstream, groff-base: the checks of the desktop entry,
# the AppStream metadata and the manual pages; clang-format-14: the format
# check, the version .clang-format is written for; python3-pytest,
# python3-pil, python3-distributed, python3-pandas: the Python module's
# tests, against Pillow's counts and on a Dask cluster, per-file results as a
# Dask DataFrame.
test=(googletest libgtest-dev libgmock-dev libbenchmark-dev fonts-dejavu-extra
      desktop-file-utils appstream groff-base clang-format-14 python3-pytest python3-pil python3-distributed
      python3-pandas)
# xvfb: `xvfb-run -a ./run` on a machine without a display; qt6-wayland:
# the window on a Wayland desktop as a Wayland client.
run=(libqt6gui6 xauth xvfb qt6-wayland)
# inkscape, gnuplot, python3-matplotlib: bench/make_producer_metafiles.sh
# writes metafiles as those producers do; strace: bench/metafile_load.py
# counts the futex calls of a metafile's count.
bench=(libbenchmark-dev python3 python3-pil python3-numpy python3-opencv time libjpeg-turbo-progs netpbm libisal-dev
       libdeflate-dev inkscape gnuplot python3-matplotlib strace)
# scripts/tidy: the clang-tidy that .clang-tidy is written for.
tidy=(clang-tidy-14)
# .ci/run's second compiler, and the fuzz build's; fuzz/run.sh times a
# timed-out input with time(1).
clang=(clang time)
# scripts/package: dpkg-shlibdeps finds the packages' library dependencies
# (dpkg-dev also gives dpkg-buildflags), lintian checks them.
package=(dpkg-dev file lintian)
# bench/soak.sh: a screen and a window manager to drive the window in, the
# keys and clicks, screenshots (imagemagick also writes its test pictures),
# xdpyinfo and xwininfo (x11-utils), and xclip to read back what was typed.
soak=(xvfb openbox xdotool imagemagick x11-utils xclip)
# tests/data/producers/make.sh: the producers that write its metafiles and
# the renderers of their references (the tests only read what it leaves).
data=(inkscape libreoffice-draw gnuplot-nox python3-matplotlib python3-numpy imagemagick)

wanted=("${build[@]}")
for set in "$@"; do
  case "$set" in
    build) ;;
    test) wanted+=("${test[@]}") ;;
    run) wanted+=("${run[@]}") ;;
    bench) wanted+=("${test[@]}" "${bench[@]}") ;;
    tidy) wanted+=("${tidy[@]}") ;;
    clang) wanted+=("${clang[@]}") ;;
    package) wanted+=("${package[@]}") ;;
    soak) wanted+=("${run[@]}" "${soak[@]}") ;;
    data) wanted+=("${data[@]}") ;;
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
