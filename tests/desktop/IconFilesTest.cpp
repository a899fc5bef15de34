#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <cmath>
#include <string>

namespace rgbhist {

// The desktop's icons are the window's icon redrawn at the icon theme's
// sizes: scripts/make_mainicon.py writes both from one drawing.
namespace {

const QString kSource = QStringLiteral(RGBHIST_SOURCE_DIR);

QImage WindowIcon() {
  return QImage(kSource + "/ui/resources/MAINICON.ico").convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// `icon` at size x size, each pixel the mean of the icon's pixels under it
// weighted by the area they cover there, colours premultiplied by alpha.
QImage AreaScaled(const QImage& icon, int size) {
  QImage out(size, size, QImage::Format_ARGB32_Premultiplied);
  const double step = double(icon.width()) / size;
  for (int oy = 0; oy < size; ++oy) {
    for (int ox = 0; ox < size; ++ox) {
      double sum[4] = {0, 0, 0, 0};
      const double x0 = ox * step, x1 = (ox + 1) * step, y0 = oy * step, y1 = (oy + 1) * step;
      for (int y = int(y0); y < std::min(icon.height(), int(std::ceil(y1))); ++y) {
        for (int x = int(x0); x < std::min(icon.width(), int(std::ceil(x1))); ++x) {
          const double area =
              (std::min(x1, x + 1.0) - std::max(x0, double(x))) * (std::min(y1, y + 1.0) - std::max(y0, double(y)));
          const QRgb p = icon.pixel(x, y);
          sum[0] += qRed(p) * area;
          sum[1] += qGreen(p) * area;
          sum[2] += qBlue(p) * area;
          sum[3] += qAlpha(p) * area;
        }
      }
      auto mean = [&](int i) { return int(std::lround(sum[i] / (step * step))); };
      out.setPixel(ox, oy, qRgba(mean(0), mean(1), mean(2), mean(3)));
    }
  }
  return out;
}

// The largest difference of two images in any channel, premultiplied.
int LargestDifference(const QImage& a, const QImage& b) {
  const QImage pa = a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  const QImage pb = b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  int largest = 0;
  for (int y = 0; y < pa.height(); ++y) {
    for (int x = 0; x < pa.width(); ++x) {
      const QRgb p = pa.pixel(x, y), q = pb.pixel(x, y);
      largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                          std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
    }
  }
  return largest;
}

TEST(DesktopIcon, EverySizeIsTheWindowIconScaled) {
  const QImage icon = WindowIcon();
  ASSERT_EQ(icon.size(), QSize(32, 32));
  for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
    const QImage png(kSource + QString("/desktop/icons/histogram-%1.png").arg(size));
    ASSERT_EQ(png.size(), QSize(size, size)) << size;
    // Whole multiples keep every pixel sharp and exact; other sizes differ
    // by the rounding of each channel's mean.
    EXPECT_LE(LargestDifference(png, AreaScaled(icon, size)), size % 32 == 0 ? 0 : 2) << size;
  }
}

TEST(DesktopIcon, ScalableIconPaintsTheWindowIconsPixels) {
  QFile file(kSource + "/desktop/icons/histogram.svg");
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QString svg = QString::fromUtf8(file.readAll());
  ASSERT_TRUE(svg.contains(R"(viewBox="0 0 32 32")"));
  QImage painted(32, 32, QImage::Format_ARGB32_Premultiplied);
  painted.fill(Qt::transparent);
  QPainter painter(&painted);
  static const QRegularExpression rect(
      R"re(<rect x="(\d+)" y="(\d+)" width="(\d+)" height="(\d+)" fill="(#[0-9a-f]{6})"/>)re");
  int rects = 0;
  for (const auto& m : rect.globalMatch(svg)) {
    painter.fillRect(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(), m.captured(4).toInt(),
                     QColor(m.captured(5)));
    ++rects;
  }
  painter.end();
  EXPECT_EQ(rects, svg.count("<rect")) << "a rectangle of another form";
  EXPECT_EQ(LargestDifference(painted, WindowIcon()), 0);
}

}  // namespace

}  // namespace rgbhist
