#!/bin/sh
# Writes metafiles as real producers write them, for measuring what the
# player's work budget leaves them (bench/producer_budget.sh):
#   - matplotlib plots, saved as SVG and exported by Inkscape to EMF and to
#     WMF: a 3,000-point scatter, a 2,500-point line plot with markers;
#   - Inkscape's own examples (tesselation-P3 and others Debian ships),
#     exported to EMF;
#   - gnuplot 5's emf terminal: a dense line plot with points, a hatched
#     histogram, a surface.
# Needs inkscape, gnuplot and python3-matplotlib (scripts/install-deps.sh
# bench); PYTHON names the Python that has matplotlib (Debian's by default).
# Each file is made the same way on every run: fixed seeds, and
# matplotlib's SVG without a date or a random id salt.
#   bench/make_producer_metafiles.sh [OUT]          (OUT: build/producers)
set -eu
out=${1:-build/producers}
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"${PYTHON:-/usr/bin/python3}" - "$work" <<'EOF'
import sys
import matplotlib
matplotlib.use("svg")
import matplotlib.pyplot as plt
import numpy as np

work = sys.argv[1]
matplotlib.rcParams["svg.hashsalt"] = "rgbhist"
metadata = {"Date": None}
rng = np.random.default_rng(27)

fig, ax = plt.subplots(figsize=(6.4, 4.8))
x, y = rng.normal(size=3000), rng.normal(size=3000)
ax.scatter(x, y, s=12, c=np.hypot(x, y), cmap="viridis", edgecolors="black", linewidths=0.5)
ax.set_title("3,000 points")
ax.set_xlabel("x")
ax.set_ylabel("y")
fig.savefig(f"{work}/mpl_scatter.svg", metadata=metadata)

fig, ax = plt.subplots(figsize=(6.4, 4.8))
t = np.linspace(0, 10, 2500)
ax.plot(t, np.sin(t) + 0.1 * rng.normal(size=t.size), marker="o", markersize=3, linewidth=1)
ax.set_title("2,500 points with markers")
ax.grid(True)
fig.savefig(f"{work}/mpl_markers.svg", metadata=metadata)
EOF

export_with_inkscape() {  # SVG NAME TYPE
  inkscape "$1" --export-type="$3" --export-filename="$out/$2.$3" >/dev/null 2>&1
}
for plot in mpl_scatter mpl_markers; do
  export_with_inkscape "$work/$plot.svg" "$plot" emf
  export_with_inkscape "$work/$plot.svg" "$plot" wmf
done
examples=/usr/share/inkscape/examples
for example in tesselation-P3 art-nouveau-P3 eastern-motive-P4G l-systems tiger car gallardo flow-go markers; do
  for svg in "$examples/$example.svg" "$examples/$example.svgz"; do
    if [ -f "$svg" ]; then export_with_inkscape "$svg" "inkscape_$example" emf; fi
  done
done

gnuplot <<EOF
set terminal emf color enhanced size 1024,768 font "Arial,12"
set output "$out/gnuplot_linespoints.emf"
set samples 2000
set grid
plot sin(x)*exp(-x/10) with linespoints pointtype 7 pointsize 0.5 title "e^{-x/10} sin x", cos(3*x)/2 with lines title "cos 3x / 2"
set output "$out/gnuplot_hatched.emf"
set style data histograms
set style fill pattern 2 border -1
set boxwidth 0.9
plot "-" using 2:xtic(1) title "a", "-" using 2 title "b"
one 3
two 5
three 4
four 7
e
one 2
two 6
three 3
four 5
e
set output "$out/gnuplot_surface.emf"
set isosamples 60
set hidden3d
splot sin(sqrt(x*x+y*y))/sqrt(x*x+y*y) title "sinc r"
EOF
ls -l "$out"
