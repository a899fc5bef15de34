#!/bin/sh
# Regenerates the metafiles that real producers write, and a reference
# rendering of each by another renderer, at the picture's own size:
#
#   ink_*  SVGs that Debian ships (Inkscape's icon, its tiger and tesselation
#          examples), exported to EMF by Inkscape;
#   mpl_*  matplotlib plots (src/plots.py) saved as SVG, exported to EMF and
#          WMF by Inkscape;
#   gp_*   gnuplot plots (src/*.gp) written by its emf terminal;
#   lo_*   a LibreOffice Draw drawing (src/features.fodg) exported to EMF and
#          WMF by LibreOffice headless.
#
# The reference of an ink_, mpl_ or gp_ file is Inkscape's rendering of the
# metafile itself (of a gp_ file with its monochrome pattern brushes written
# out in colour by src/colour_brushes.py, as Inkscape draws those wrong and
# LibreOffice not at all); that of an lo_ file is LibreOffice's own PNG of the
# drawing's page, which is the metafile's frame. versions.txt records the
# tools that made them. The tests only read what this leaves; they never
# run it.
#
# Needs what `scripts/install-deps.sh data` installs: inkscape,
# libreoffice-draw, gnuplot, python3-matplotlib and imagemagick.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$here"

# A profile of its own, so that no preference of the user's changes what
# Inkscape writes.
export INKSCAPE_PROFILE_DIR="$work/profile"
export SOURCE_DATE_EPOCH=0

# The picture's size in pixels at 96 dpi, from the EMF frame or the
# placeable WMF's bounding box, as the reader computes it.
size() {
  /usr/bin/python3 - "$1" <<'PY'
import struct, sys
d = open(sys.argv[1], 'rb').read()
if struct.unpack_from('<I', d, 0)[0] == 0x9AC6CDD7:
    l, t, r, b, inch = struct.unpack_from('<hhhhH', d, 6)
    w, h = (r - l) * 96 / inch, (b - t) * 96 / inch
else:
    l, t, r, b = struct.unpack_from('<4i', d, 24)
    w, h = (r - l) * 96 / 2540, (b - t) * 96 / 2540
print('%d %d' % (int(w + 0.5), int(h + 0.5)))
PY
}

# Inkscape's rendering of a metafile's frame, on white. Its import rounds the
# page up to whole pixels, so the export area names the frame's own.
reference_by_inkscape() {
  set -- "$1" $(size "$1")
  cp "$1" "$work/ref.${1##*.}"
  case "$1" in gp_*) /usr/bin/python3 src/colour_brushes.py "$1" "$work/ref.${1##*.}" ;; esac
  inkscape "$work/ref.${1##*.}" --export-type=png --export-area="0:0:$2:$3" --export-dpi=96 \
    --export-background=white --export-background-opacity=1 --export-filename="$work/ref.png" 2>/dev/null
  convert "$work/ref.png" -alpha off -define png:exclude-chunks=date,time "$1.png"
}

inkscape_export() {  # SVG, output
  inkscape "$1" --export-type="${2##*.}" --export-filename="$2" 2>/dev/null
}

inkscape_export /usr/share/icons/hicolor/scalable/apps/org.inkscape.Inkscape.svg ink_icon.emf
inkscape_export /usr/share/inkscape/examples/tiger.svgz ink_tiger.emf
inkscape_export /usr/share/inkscape/examples/tesselation-P3.svg ink_tesselation.emf

/usr/bin/python3 src/plots.py "$work"
inkscape_export "$work/mpl_scatter.svg" mpl_scatter.emf
inkscape_export "$work/mpl_scatter.svg" mpl_scatter.wmf
inkscape_export "$work/mpl_lines.svg" mpl_lines.emf

for gp in src/*.gp; do
  gnuplot -e "set output '$work/out.emf'" "$gp"
  cp "$work/out.emf" "gp_$(basename "$gp" .gp).emf"
done

for f in ink_*.emf mpl_*.emf mpl_*.wmf gp_*.emf; do
  reference_by_inkscape "$f"
done

for kind in emf wmf png; do
  soffice --headless --convert-to "$kind" --outdir "$work" src/features.fodg >/dev/null 2>&1
done
for kind in emf wmf; do
  cp "$work/features.$kind" "lo_features.$kind"
  set -- $(size "lo_features.$kind")
  convert "$work/features.png" -alpha off -resize "${1}x${2}!" -define png:exclude-chunks=date,time "lo_features.$kind.png"
done

{
  inkscape --version 2>/dev/null
  soffice --version
  gnuplot --version
  /usr/bin/python3 -c 'import matplotlib, numpy; print("matplotlib", matplotlib.__version__, "numpy", numpy.__version__)'
  convert -version | head -n 1
} > versions.txt
