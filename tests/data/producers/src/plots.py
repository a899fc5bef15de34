"""Two matplotlib plots as SVG: a scatter of markers and a line plot with markers."""
import sys
import matplotlib
matplotlib.use("svg")
import matplotlib.pyplot as plt
import numpy as np

matplotlib.rcParams.update({"svg.hashsalt": "rgbhist", "svg.fonttype": "none", "font.family": "DejaVu Sans"})
out = sys.argv[1]
rng = np.random.default_rng(27)

fig, ax = plt.subplots(figsize=(4.8, 3.6), dpi=96)
x = rng.normal(size=250)
y = 0.6 * x + rng.normal(scale=0.6, size=250)
ax.scatter(x, y, c=np.hypot(x, y), cmap="viridis", s=18, edgecolors="k", linewidths=0.4)
ax.set_title("Scatter, 250 points")
ax.set_xlabel("x")
ax.set_ylabel("y")
fig.tight_layout()
fig.savefig(f"{out}/mpl_scatter.svg", metadata={"Date": None})

fig, ax = plt.subplots(figsize=(4.8, 3.6), dpi=96)
t = np.linspace(0, 4 * np.pi, 80)
ax.plot(t, np.sin(t), "o-", ms=4, label="sin t")
ax.plot(t, 0.5 * np.cos(t), "s--", ms=3, label="cos t / 2")
ax.plot(t, np.exp(-t / 6) - 0.5, "^:", ms=4, label="decay")
ax.legend(loc="upper right")
ax.grid(True, lw=0.5)
ax.set_title("Lines with markers")
fig.tight_layout()
fig.savefig(f"{out}/mpl_lines.svg", metadata={"Date": None})
