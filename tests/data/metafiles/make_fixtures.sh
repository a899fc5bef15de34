#!/bin/sh
# Regenerates the metafile fixtures and their reference renderings from the
# sources in src/: Inkscape turns each SVG into an EMF and a WMF, rsvg-convert
# renders the SVG at each fixture's size as its reference; LibreOffice turns
# the drawing into an EMF, a WMF and a PNG of the same page. The tests only
# read what this leaves; they never run it.
#
# Needs: inkscape, libreoffice-draw, librsvg2-bin, imagemagick, python3.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$here"

# The picture's size in pixels at 96 dpi, from the EMF frame or the
# placeable WMF's bounding box, as the reader computes it.
size() {
  python3 - "$1" <<'PY'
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

# Inkscape writes linear gradients of rectangles as EMR_GRADIENTFILL when
# asked; left alone it fills them with their mean colour. A WMF has no such
# record, so the gradient source gives an EMF only.
mkdir -p "$work/profile"
cat > "$work/profile/preferences.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8" standalone="no"?>
<inkscape xmlns:inkscape="http://www.inkscape.org/namespaces/inkscape" version="1">
  <group id="extensions" org.inkscape.output.emf.FixPPTLinGrad="true" />
</inkscape>
XML
export INKSCAPE_PROFILE_DIR="$work/profile"

for svg in src/*.svg; do
  name=$(basename "$svg" .svg)
  kinds="emf wmf"
  [ "$name" = gradient ] && kinds=emf
  for kind in $kinds; do
    out="ink_$name.$kind"
    inkscape "$svg" --export-type="$kind" --export-filename="$out" 2>/dev/null
    # Inkscape rounds the EMF frame up to whole millimetres: the drawing keeps
    # its size at the frame's top left, with blank beyond it.
    set -- $(size "$out")
    rsvg-convert "$svg" -o "$work/$name.png"
    convert -size "${1}x${2}" xc:white "$work/$name.png" -composite "$out.png"
  done
done

for fodg in src/*.fodg; do
  name=$(basename "$fodg" .fodg)
  for kind in emf wmf png; do
    soffice --headless --convert-to "$kind" --outdir "$work" "$fodg" >/dev/null 2>&1
  done
  for kind in emf wmf; do
    out="lo_$name.$kind"
    cp "$work/$name.$kind" "$out"
    set -- $(size "$out")
    convert "$work/$name.png" -resize "${1}x${2}!" "$out.png"
  done
done
