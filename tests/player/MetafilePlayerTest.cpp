#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "picture/Metafile.h"
#include "player/MetafilePlayer.h"
#include "support/MetafileTestBuilder.h"

namespace rgbhist::player {

using namespace mftest;

namespace {

// Record types used below, by their [MS-EMF] names.
enum : std::uint32_t {
  EMR_SETBKMODE = 18,
  EMR_SETROP2 = 20,
  EMR_SETTEXTALIGN = 22,
  EMR_SETTEXTCOLOR = 24,
  EMR_SETBKCOLOR = 25,
  EMR_EXCLUDECLIPRECT = 29,
  EMR_INTERSECTCLIPRECT = 30,
  EMR_SETWORLDTRANSFORM = 35,
  EMR_MODIFYWORLDTRANSFORM = 36,
  EMR_MOVETOEX = 27,
  EMR_BEGINPATH = 59,
  EMR_ENDPATH = 60,
  EMR_CLOSEFIGURE = 61,
  EMR_FILLPATH = 62,
  EMR_STROKEPATH = 64,
  EMR_POLYGON16 = 86,
  EMR_POLYBEZIERTO16 = 88,
  EMR_SELECTCLIPPATH = 67,
  EMR_FRAMERGN = 72,
  EMR_INVERTRGN = 73,
  EMR_EXTSELECTCLIPRGN = 75,
  EMR_BITBLT = 76,
  EMR_STRETCHBLT = 77,
  EMR_SETDIBITSTODEVICE = 80,
  EMR_MASKBLT = 78,
  EMR_PLGBLT = 79,
  EMR_STRETCHDIBITS = 81,
  EMR_CREATEMONOBRUSH = 93,
  EMR_TRANSPARENTBLT = 116,
  EMR_CHORD = 46,
  EMR_PIE = 47,
  EMR_SETARCDIRECTION = 57,
};
constexpr std::uint32_t kStock = 0x80000000;
constexpr std::uint32_t kNullPen = kStock | 8;
constexpr std::uint32_t kRed = 0x0000FF;  // ColorRef 0x00BBGGRR

const QColor kWhite(255, 255, 255);
const QColor kRedColor(255, 0, 0);

// Red fill, no outline: what lands where is the whole question.
EmfBuilder RedEmf(std::int32_t frameRight = 2540, std::int32_t frameBottom = 2540) {
  EmfBuilder b(frameRight, frameBottom);
  b.CreateBrush(1, kRed).SelectObject(1).SelectObject(kNullPen);
  return b;
}

WmfBuilder RedWmf(std::int16_t right = 96, std::int16_t bottom = 96, std::uint16_t inch = 96) {
  WmfBuilder b(right, bottom, inch);
  b.CreateBrush(kRed).SelectObject(0).CreatePen(5, 0, 0).SelectObject(1);  // PS_NULL
  return b;
}

Bytes XForm(float m11, float m12, float m21, float m22, float dx, float dy) {
  return Bytes().F32(m11).F32(m12).F32(m21).F32(m22).F32(dx).F32(dy);
}

QImage Play(const std::vector<std::uint8_t>& file, QSize size, QRectF target = {}) {
  picture::TMetafile metafile;
  metafile.LoadFromMemory(file);
  if (target.isNull()) target = QRectF(QPointF(0, 0), QSizeF(size));
  QImage image(size, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  PlayMetafile(painter, metafile, target);
  painter.end();
  return image;
}

struct Probe {
  int x, y;
  QColor color;
};

// Red brush in slot 0, null pen in slot 1, and in slot 2 a region of two
// squares, on a window of 200 x 200 logical units.
WmfBuilder WmfRegionPicture() {
  WmfBuilder b = RedWmf();
  b.SetMapMode(8).SetWindowOrg(0, 0).SetWindowExt(200, 200);
  b.CreateRegion({{0, 0, 40, 40}, {120, 120, 160, 160}});
  return b;
}

const std::vector<Probe> kRegionProbes = {
    {10, 10, kRedColor}, {67, 67, kRedColor}, {30, 10, kWhite}, {40, 40, kWhite}, {85, 85, kWhite}};

// Inside BEGINPATH ... ENDPATH: the closed square 10..30, then a figure
// from MoveToEx (60, 20) through two straight Béziers to (80, 20) and
// (70, 40), closed.
EmfBuilder PathOfTwoFigures(EmfBuilder b) {
  b.Record(EMR_BEGINPATH).Poly16(EMR_POLYGON16, {10, 10, 30, 10, 30, 30, 10, 30});
  b.Record(EMR_MOVETOEX, Bytes().I32(60).I32(20));
  b.Poly16(EMR_POLYBEZIERTO16, {65, 20, 75, 20, 80, 20, 77, 27, 73, 33, 70, 40});
  return b.Record(EMR_CLOSEFIGURE).Record(EMR_ENDPATH);
}

// EMR_CREATEMONOBRUSH in `slot` of an 8 x 8 1-bit DIB whose four left
// columns are 0 bits and four right ones 1 bits. With DIB_PAL_INDICES (2)
// the header has no colour table, as gnuplot writes it; with DIB_RGB_COLORS
// (0) it has one, white then black, which a monochrome brush does not use.
EmfBuilder& MonoBrush(EmfBuilder& b, std::uint32_t slot, std::uint32_t usage) {
  Bytes dib;
  dib.U32(40).I32(8).I32(8).U16(1).U16(1).U32(0).U32(32).U32(0).U32(0).U32(0).U32(0);
  if (usage == 0) dib.U32(0xFFFFFF).U32(0);
  const auto header = static_cast<std::uint32_t>(dib.Size());
  for (int row = 0; row < 8; ++row) dib.U8(0x0F).U8(0).U16(0);
  return b.Record(EMR_CREATEMONOBRUSH,
                  Bytes().U32(slot).U32(usage).U32(32).U32(header).U32(32 + header).U32(32).Append(dib));
}

// Text colour red, background green, the monochrome brush over the left
// half; then text colour blue over the right half.
std::vector<std::uint8_t> MonoBrushHalves(std::uint32_t usage) {
  EmfBuilder b = RedEmf();
  b.Record(EMR_SETTEXTCOLOR, Bytes().U32(kRed)).Record(EMR_SETBKCOLOR, Bytes().U32(Rgb(0, 255, 0)));
  MonoBrush(b, 2, usage).SelectObject(2).Rectangle(0, 0, 48, 96);
  return b.Record(EMR_SETTEXTCOLOR, Bytes().U32(Rgb(0, 0, 255))).Rectangle(48, 0, 96, 96).Build();
}

struct PixelCase {
  std::string name;
  std::function<std::vector<std::uint8_t>()> make;
  QSize size;
  QRectF target;
  std::vector<Probe> probes;
};

// A 2 x 2 24-bit DIB: its BITMAPINFOHEADER (40 bytes), then its pixels
// (16 bytes): red, white on the top row; blue, green on the bottom row,
// whichever order the file keeps them in.
Bytes Dib2x2(bool topDown) {
  Bytes dib;
  dib.U32(40).I32(2).I32(topDown ? -2 : 2).U16(1).U16(24).U32(0).U32(16).U32(0).U32(0).U32(0).U32(0);
  const Bytes top = Bytes().U8(0).U8(0).U8(255).U8(255).U8(255).U8(255).U16(0);  // red, white (BGR)
  const Bytes bottom = Bytes().U8(255).U8(0).U8(0).U8(0).U8(255).U8(0).U16(0);   // blue, green
  return dib.Append(topDown ? top : bottom).Append(topDown ? bottom : top);
}

// EMR_STRETCHDIBITS of that DIB onto 96 x 96 logical units from xDest, using
// `sourceRows` of it from ySrc = 0, which counts from the bottom row of a
// bottom-up DIB.
Bytes StretchDIBits(bool topDown, std::int32_t xDest, std::int32_t cxDest, std::int32_t sourceRows = 2) {
  Bytes params;
  params.RectL(0, 0, 0, 0).I32(xDest).I32(0).I32(0).I32(0).I32(2).I32(sourceRows);  // dest corner, source
  params.U32(80).U32(40).U32(120).U32(16).U32(0).U32(0x00CC0020).I32(cxDest).I32(96);
  return params.Append(Dib2x2(topDown));
}

std::uint32_t Size(const Bytes& bytes) { return static_cast<std::uint32_t>(bytes.Size()); }

// EMR_TRANSPARENTBLT of the whole 2 x 2 DIB onto the 96 x 96 picture,
// leaving out its white pixel.
Bytes TransparentBlt() {
  Bytes params;
  params.RectL(0, 0, 0, 0).I32(0).I32(0).I32(96).I32(96).U32(0x00FFFFFF).I32(0).I32(0);
  params.F32(1).F32(0).F32(0).F32(1).F32(0).F32(0).U32(0).U32(0);  // XformSrc, BkColorSrc, UsageSrc
  params.U32(108).U32(40).U32(148).U32(16).I32(2).I32(2);
  return params.Append(Dib2x2(false));
}

// A 2 x 2 monochrome DIB with its top-left and bottom-right pixels set
// (white, index 1).
Bytes Mask2x2() {
  Bytes dib;
  dib.U32(40).I32(2).I32(2).U16(1).U16(1).U32(0).U32(8).U32(0).U32(0).U32(2).U32(0);
  dib.U32(0x00000000).U32(0x00FFFFFF);
  return dib.U32(0x40).U32(0x80);  // rows from the bottom: 0 1, then 1 0
}

// EMR_MASKBLT of the 2 x 2 DIB to (0, 0), unstretched, through that mask:
// the source where it is set, the destination kept elsewhere.
Bytes MaskBlt() {
  Bytes params;
  params.RectL(0, 0, 0, 0).I32(0).I32(0).I32(2).I32(2).U32(0xAACC0020).I32(0).I32(0);  // MAKEROP4(SRCCOPY, DSTCOPY)
  params.F32(1).F32(0).F32(0).F32(1).F32(0).F32(0).U32(0).U32(0);
  params.U32(128).U32(40).U32(168).U32(16).I32(0).I32(0).U32(0).U32(184).U32(48).U32(232).U32(8);
  return params.Append(Dib2x2(false)).Append(Mask2x2());
}

// EMR_PLGBLT of the whole DIB onto the 96 x 96 picture mirrored: its top-left
// corner to the top right, its top-right to the top left. No mask.
Bytes PlgBlt() {
  Bytes params;
  params.RectL(0, 0, 0, 0).I32(96).I32(0).I32(0).I32(0).I32(96).I32(96).I32(0).I32(0).I32(2).I32(2);
  params.F32(1).F32(0).F32(0).F32(1).F32(0).F32(0).U32(0).U32(0);
  params.U32(140).U32(40).U32(180).U32(16).I32(0).I32(0).U32(0).U32(0).U32(0).U32(0).U32(0);
  return params.Append(Dib2x2(false));
}

// A RegionData of one rectangle.
Bytes OneRectRegion(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b) {
  return Bytes().U32(32).U32(1).U32(1).U32(16).RectL(l, t, r, b).RectL(l, t, r, b);
}

// EMR_SETDIBITSTODEVICE of scan lines startScan .. startScan + scans - 1 of
// a 4 x 4 DIB whose scan lines, counted from its origin (the bottom row of a
// bottom-up DIB, the top row of a top-down one), are blue, green, red and
// black; the whole source rectangle goes to (10, 20). The header's height
// (negative: top-down) is the whole DIB's or the band's, as programs write
// either.
Bytes DibBand(std::uint32_t startScan, std::uint32_t scans, std::int32_t headerHeight) {
  const std::uint8_t lines[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {0, 0, 0}};  // BGR
  const std::uint32_t bitsSize = 12 * scans;
  Bytes params;
  params.RectL(0, 0, 0, 0).I32(10).I32(20).I32(0).I32(0).I32(4).I32(4);  // dest, source x, y, cx, cy
  params.U32(76).U32(40).U32(116).U32(bitsSize).U32(0).U32(startScan).U32(scans);
  params.U32(40).I32(4).I32(headerHeight).U16(1).U16(24).U32(0).U32(bitsSize).U32(0).U32(0).U32(0).U32(0);
  for (std::uint32_t line = startScan; line < startScan + scans; ++line)
    for (int x = 0; x < 4; ++x) params.U8(lines[line][0]).U8(lines[line][1]).U8(lines[line][2]);
  return params;
}

// EMR_STRETCHBLT of the whole DIB (a memory device context's bitmap, whose
// rows count from the top) onto the 96 x 96 picture.
Bytes StretchBlt(std::uint32_t rop) {
  Bytes params;
  params.RectL(0, 0, 0, 0).I32(0).I32(0).I32(96).I32(96).U32(rop).I32(0).I32(0);
  params.F32(1).F32(0).F32(0).F32(1).F32(0).F32(0).U32(0).U32(0);  // XformSrc, BkColorSrc, UsageSrc
  params.U32(108).U32(40).U32(148).U32(16).I32(2).I32(2);
  return params.Append(Dib2x2(false));
}

std::vector<PixelCase> PixelCases() {
  const QColor blue(0, 0, 255), green(0, 255, 0), cyan(0, 255, 255);
  return {
      {"MmTextOneToOne",
       [] { return RedEmf().Rectangle(10, 20, 50, 60).Build(); },
       {96, 96},
       {},
       {{11, 21, kRedColor}, {48, 58, kRedColor}, {8, 18, kWhite}, {52, 62, kWhite}}},
      {"TargetTwiceTheFrame",
       [] { return RedEmf().Rectangle(10, 20, 50, 60).Build(); },
       {192, 192},
       {},
       {{22, 42, kRedColor}, {98, 118, kRedColor}, {16, 36, kWhite}, {104, 124, kWhite}}},
      {"TargetOffset",
       [] { return RedEmf().Rectangle(10, 20, 50, 60).Build(); },
       {200, 200},
       {50, 100, 96, 96},
       {{62, 122, kRedColor}, {11, 21, kWhite}, {97, 157, kRedColor}, {102, 162, kWhite}}},
      {"FrameWiderThanTarget",
       [] { return RedEmf(5080, 2540).Rectangle(96, 0, 192, 96).Build(); },
       {96, 96},
       {},
       {{50, 48, kRedColor}, {94, 48, kRedColor}, {46, 48, kWhite}}},
      {"Anisotropic",
       [] {
         return RedEmf()
             .SetMapMode(8)
             .SetWindowExt(1000, 500)
             .SetViewportExt(96, 96)
             .Rectangle(100, 100, 500, 300)
             .Build();
       },
       {96, 96},
       {},
       {{12, 22, kRedColor}, {46, 55, kRedColor}, {7, 22, kWhite}, {50, 60, kWhite}}},
      {"ViewportAndWindowOrigins",
       [] {
         return RedEmf()
             .SetMapMode(8)
             .SetWindowOrg(100, 100)
             .SetWindowExt(100, 100)
             .SetViewportOrg(48, 48)
             .SetViewportExt(48, 48)
             .Rectangle(100, 100, 140, 120)
             .Build();
       },
       {96, 96},
       {},
       {{50, 50, kRedColor}, {65, 56, kRedColor}, {46, 46, kWhite}, {69, 60, kWhite}}},
      {"LoMetricGrowsUpwards",
       [] { return RedEmf().SetMapMode(2).SetViewportOrg(0, 96).Rectangle(50, 50, 150, 150).Build(); },
       {96, 96},
       {},
       {{21, 42, kRedColor}, {54, 74, kRedColor}, {16, 58, kWhite}, {38, 36, kWhite}, {38, 80, kWhite}}},
      {"IsotropicKeepsUnitsEqual",
       [] {
         return RedEmf().SetMapMode(7).SetWindowExt(100, 50).SetViewportExt(96, 96).Rectangle(0, 0, 100, 50).Build();
       },
       {96, 96},
       {},
       {{48, 24, kRedColor}, {93, 45, kRedColor}, {48, 52, kWhite}}},
      {"WorldTransform",
       [] { return RedEmf().Record(EMR_SETWORLDTRANSFORM, XForm(2, 0, 0, 2, 10, 10)).Rectangle(0, 0, 20, 20).Build(); },
       {96, 96},
       {},
       {{12, 12, kRedColor}, {48, 48, kRedColor}, {8, 8, kWhite}, {52, 52, kWhite}}},
      {"WorldTransformRightMultiply",
       [] {
         return RedEmf()
             .Record(EMR_SETWORLDTRANSFORM, XForm(2, 0, 0, 2, 0, 0))
             .Record(EMR_MODIFYWORLDTRANSFORM, XForm(1, 0, 0, 1, 30, 30).U32(3))  // then translate: 2p + 30
             .Rectangle(0, 0, 10, 10)
             .Build();
       },
       {96, 96},
       {},
       {{32, 32, kRedColor}, {48, 48, kRedColor}, {28, 28, kWhite}, {52, 52, kWhite}}},
      {"WorldTransformLeftMultiply",
       [] {
         return RedEmf()
             .Record(EMR_SETWORLDTRANSFORM, XForm(2, 0, 0, 2, 0, 0))
             .Record(EMR_MODIFYWORLDTRANSFORM, XForm(1, 0, 0, 1, 30, 30).U32(2))  // translate first: 2p + 60
             .Rectangle(0, 0, 10, 10)
             .Build();
       },
       {96, 96},
       {},
       {{62, 62, kRedColor}, {78, 78, kRedColor}, {58, 58, kWhite}, {48, 48, kWhite}}},
      {"WmfWindowMapsOntoTheBox",
       [] {
         return RedWmf().SetMapMode(8).SetWindowOrg(0, 0).SetWindowExt(200, 200).Rectangle(0, 0, 100, 100).Build();
       },
       {96, 96},
       {},
       {{2, 2, kRedColor}, {45, 45, kRedColor}, {51, 51, kWhite}}},
      // A region object is in logical units: here 200 x 200 of them onto
      // 96 x 96 pixels, so its squares land at 0..19 and 58..76.
      {"WmfClipRegionInLogicalUnits",
       [] {
         return WmfRegionPicture()
             .Record(0x012C, Bytes().U16(2))  // META_SELECTCLIPREGION
             .Rectangle(0, 0, 200, 200)
             .Build();
       },
       {96, 96},
       {},
       kRegionProbes},
      {"WmfSelectingARegionClips",
       [] { return WmfRegionPicture().SelectObject(2).Rectangle(0, 0, 200, 200).Build(); },
       {96, 96},
       {},
       kRegionProbes},
      {"WmfFillRegionWithItsBrush",
       [] {
         return WmfRegionPicture()
             .CreateBrush(0x00FF00)
             .SelectObject(3)
             .Record(0x0228, Bytes().U16(2).U16(0))  // META_FILLREGION with the red brush
             .Build();
       },
       {96, 96},
       {},
       kRegionProbes},
      {"WmfPaintRegionWithTheSelectedBrush",
       [] { return WmfRegionPicture().Record(0x012B, Bytes().U16(2)).Build(); },  // META_PAINTREGION
       {96, 96},
       {},
       kRegionProbes},
      {"WmfUnitsPerInch",
       [] { return RedWmf(1440, 1440, 1440).Rectangle(720, 720, 1440, 1440).Build(); },
       {96, 96},
       {},
       {{50, 50, kRedColor}, {94, 94, kRedColor}, {46, 46, kWhite}}},
      {"RestoreDcBringsBackBrushAndMapping",
       [] {
         return RedEmf()
             .SaveDC()
             .CreateBrush(2, 0x00FF00)
             .SelectObject(2)
             .SetViewportOrg(40, 40)
             .RestoreDC(-1)
             .Rectangle(0, 0, 20, 20)
             .Build();
       },
       {96, 96},
       {},
       {{10, 10, kRedColor}, {50, 50, kWhite}}},
      {"IntersectClipRect",
       [] {
         return RedEmf().Record(EMR_INTERSECTCLIPRECT, Bytes().RectL(20, 20, 40, 40)).Rectangle(0, 0, 96, 96).Build();
       },
       {96, 96},
       {},
       {{30, 30, kRedColor}, {10, 10, kWhite}, {50, 50, kWhite}}},
      {"ExcludeClipRect",
       [] {
         return RedEmf().Record(EMR_EXCLUDECLIPRECT, Bytes().RectL(20, 20, 40, 40)).Rectangle(0, 0, 96, 96).Build();
       },
       {96, 96},
       {},
       {{30, 30, kWhite}, {10, 10, kRedColor}, {50, 50, kRedColor}}},
      {"ClipRegionOfRectangles",
       [] {
         Bytes region;
         region.U32(32).U32(1).U32(2).U32(32).RectL(0, 0, 80, 80).RectL(0, 0, 20, 20).RectL(60, 60, 80, 80);
         return RedEmf()
             .Record(EMR_EXTSELECTCLIPRGN, Bytes().U32(static_cast<std::uint32_t>(region.Size())).U32(5).Append(region))
             .Rectangle(0, 0, 96, 96)
             .Build();
       },
       {96, 96},
       {},
       {{10, 10, kRedColor}, {70, 70, kRedColor}, {40, 40, kWhite}, {90, 90, kWhite}}},
      {"ClipPath",
       [] {
         return RedEmf()
             .Record(EMR_BEGINPATH)
             .Rectangle(30, 30, 60, 60)
             .Record(EMR_ENDPATH)
             .Record(EMR_SELECTCLIPPATH, Bytes().U32(5))
             .Rectangle(0, 0, 96, 96)
             .Build();
       },
       {96, 96},
       {},
       {{45, 45, kRedColor}, {20, 20, kWhite}, {70, 70, kWhite}}},
      {"FillPath",
       [] {
         return RedEmf()
             .Record(EMR_BEGINPATH)
             .Poly16(86, {10, 10, 80, 10, 10, 80})  // EMR_POLYGON16
             .Record(EMR_ENDPATH)
             .Record(EMR_FILLPATH, Bytes().RectL(0, 0, 0, 0))
             .Build();
       },
       {96, 96},
       {},
       {{20, 20, kRedColor}, {70, 70, kWhite}}},
      // A square, then a figure that MoveToEx starts and PolyBezierTo goes
      // on from, as Inkscape writes them: the figures stay apart, so
      // nothing lies between them, neither filled nor stroked.
      {"PathFiguresStayApartWhenFilled",
       [] { return PathOfTwoFigures(RedEmf()).Record(EMR_FILLPATH, Bytes().RectL(0, 0, 0, 0)).Build(); },
       {96, 96},
       {},
       {{20, 20, kRedColor}, {70, 25, kRedColor}, {45, 22, kWhite}, {40, 18, kWhite}}},
      {"PathFiguresStayApartWhenStroked",
       [] {
         EmfBuilder b = RedEmf();
         b.CreatePen(2, 0, 1, kRed).SelectObject(2);
         return PathOfTwoFigures(b).Record(EMR_STROKEPATH, Bytes().RectL(0, 0, 0, 0)).Build();
       },
       {96, 96},
       {},
       {{20, 10, kRedColor}, {70, 20, kRedColor}, {35, 15, kWhite}, {45, 17, kWhite}, {20, 20, kWhite}}},
      // The pattern repeats every 8 device pixels, its 0 bits in the text
      // colour, its 1 bits in the background colour, as they are when the
      // figure is drawn.
      {"MonoBrushWithoutColourTable",
       [] { return MonoBrushHalves(2); },
       {96, 96},
       {},
       {{1, 10, kRedColor}, {5, 10, green}, {9, 50, kRedColor}, {14, 80, green}, {50, 10, blue}, {54, 10, green}}},
      {"MonoBrushIgnoresItsColourTable",
       [] { return MonoBrushHalves(0); },
       {96, 96},
       {},
       {{1, 10, kRedColor}, {5, 10, green}, {50, 10, blue}, {54, 10, green}}},
      {"XorOnce",
       [] { return RedEmf().Record(EMR_SETROP2, Bytes().U32(7)).Rectangle(10, 10, 50, 50).Build(); },
       {96, 96},
       {},
       {{30, 30, cyan}, {70, 70, kWhite}}},
      {"XorTwiceCancels",
       [] {
         return RedEmf()
             .Record(EMR_SETROP2, Bytes().U32(7))
             .Rectangle(10, 10, 50, 50)
             .Rectangle(10, 10, 50, 50)
             .Build();
       },
       {96, 96},
       {},
       {{30, 30, kWhite}}},
      // The ellipse filling the picture, from its 3 o'clock radial to its 12
      // o'clock one.
      {"PieCounterclockwise",
       [] { return RedEmf().Record(EMR_PIE, Bytes().RectL(0, 0, 96, 96).I32(96).I32(48).I32(48).I32(0)).Build(); },
       {96, 96},
       {},
       {{70, 25, kRedColor}, {25, 25, kWhite}, {25, 70, kWhite}, {70, 70, kWhite}}},
      {"PieClockwise",
       [] {
         return RedEmf()
             .Record(EMR_SETARCDIRECTION, Bytes().U32(2))
             .Record(EMR_PIE, Bytes().RectL(0, 0, 96, 96).I32(96).I32(48).I32(48).I32(0))
             .Build();
       },
       {96, 96},
       {},
       {{70, 25, kWhite}, {25, 25, kRedColor}, {25, 70, kRedColor}, {70, 70, kRedColor}}},
      {"Chord",
       [] { return RedEmf().Record(EMR_CHORD, Bytes().RectL(0, 0, 96, 96).I32(96).I32(48).I32(48).I32(0)).Build(); },
       {96, 96},
       {},
       {{85, 20, kRedColor}, {55, 35, kWhite}, {25, 70, kWhite}}},
      {"BottomUpDib",
       [] { return EmfBuilder().Record(EMR_STRETCHDIBITS, StretchDIBits(false, 0, 96)).Build(); },
       {96, 96},
       {},
       {{24, 24, kRedColor}, {72, 24, kWhite}, {24, 72, blue}, {72, 72, green}}},
      {"TopDownDib",
       [] { return EmfBuilder().Record(EMR_STRETCHDIBITS, StretchDIBits(true, 0, 96)).Build(); },
       {96, 96},
       {},
       {{24, 24, kRedColor}, {72, 24, kWhite}, {24, 72, blue}, {72, 72, green}}},
      {"BottomUpDibSourceFromTheBottom",
       [] { return EmfBuilder().Record(EMR_STRETCHDIBITS, StretchDIBits(false, 0, 96, 1)).Build(); },
       {96, 96},
       {},
       {{24, 24, blue}, {72, 72, green}}},
      {"TopDownDibSourceFromTheTop",
       [] { return EmfBuilder().Record(EMR_STRETCHDIBITS, StretchDIBits(true, 0, 96, 1)).Build(); },
       {96, 96},
       {},
       {{24, 72, kRedColor}, {72, 24, kWhite}}},
      {"StretchBltSourceAndDestination",
       [] {
         return RedEmf().Rectangle(0, 0, 96, 96).Record(EMR_STRETCHBLT, StretchBlt(0x008800C6)).Build();
       },  // SRCAND
       {96, 96},
       {},
       {{24, 24, kRedColor}, {72, 24, kRedColor}, {24, 72, QColor(0, 0, 0)}, {72, 72, QColor(0, 0, 0)}}},
      {"BitBltWithoutSourceFillsWithTheBrush",
       [] {
         return RedEmf()
             .Record(EMR_BITBLT, Bytes().RectL(0, 0, 0, 0).I32(10).I32(10).I32(20).I32(20).U32(0x00F00021).Zeros(60))
             .Build();
       },
       {96, 96},
       {},
       {{12, 12, kRedColor}, {28, 28, kRedColor}, {8, 8, kWhite}, {32, 32, kWhite}}},
      // EMR_FRAMERGN: a border 3 x 2 logical units (here pixels) inside the
      // region, in the record's brush (red; green is selected).
      {"FrameRegion",
       [] {
         const Bytes region = OneRectRegion(10, 10, 50, 50);
         return RedEmf()
             .CreateBrush(2, 0x00FF00)
             .SelectObject(2)
             .Record(EMR_FRAMERGN, Bytes().RectL(0, 0, 0, 0).U32(Size(region)).U32(1).I32(3).I32(2).Append(region))
             .Build();
       },
       {96, 96},
       {},
       {{10, 30, kRedColor},
        {12, 30, kRedColor},
        {13, 30, kWhite},
        {30, 11, kRedColor},
        {30, 12, kWhite},
        {49, 30, kRedColor},
        {46, 30, kWhite},
        {30, 48, kRedColor},
        {30, 47, kWhite},
        {60, 30, kWhite}}},
      {"InvertRegion",
       [] {
         const Bytes region = OneRectRegion(10, 10, 50, 50);
         return RedEmf()
             .Rectangle(0, 0, 30, 96)
             .Record(EMR_INVERTRGN, Bytes().RectL(0, 0, 0, 0).U32(Size(region)).Append(region))
             .Build();
       },
       {96, 96},
       {},
       {{20, 20, cyan}, {40, 20, QColor(0, 0, 0)}, {20, 60, kRedColor}, {60, 20, kWhite}}},
      // A region object's frame is 10 x 10 logical units: 5 pixels here.
      {"WmfFrameRegion",
       [] { return WmfRegionPicture().Record(0x0429, Bytes().U16(2).U16(0).I16(10).I16(10)).Build(); },
       {96, 96},
       {},
       {{2, 10, kRedColor}, {10, 2, kRedColor}, {10, 10, kWhite}, {17, 10, kRedColor}, {67, 59, kRedColor}}},
      {"WmfInvertRegion",
       [] { return WmfRegionPicture().Record(0x012A, Bytes().U16(2)).Build(); },
       {96, 96},
       {},
       {{10, 10, QColor(0, 0, 0)}, {67, 67, QColor(0, 0, 0)}, {30, 10, kWhite}}},
      {"SetDIBitsToDeviceInBands",
       [] {
         return EmfBuilder()
             .Record(EMR_SETDIBITSTODEVICE, DibBand(0, 2, 4))
             .Record(EMR_SETDIBITSTODEVICE, DibBand(2, 2, 4))
             .Build();
       },
       {96, 96},
       {},
       {{11, 19, kWhite},
        {11, 20, QColor(0, 0, 0)},
        {11, 21, kRedColor},
        {11, 22, green},
        {11, 23, blue},
        {11, 24, kWhite},
        {14, 22, kWhite}}},
      {"SetDIBitsToDeviceBandWithItsOwnHeight",
       [] { return EmfBuilder().Record(EMR_SETDIBITSTODEVICE, DibBand(2, 2, 2)).Build(); },
       {96, 96},
       {},
       {{11, 20, QColor(0, 0, 0)}, {11, 21, kRedColor}, {11, 22, kWhite}, {11, 23, kWhite}}},
      {"SetDIBitsToDeviceTopDownWhole",
       [] { return EmfBuilder().Record(EMR_SETDIBITSTODEVICE, DibBand(0, 4, -4)).Build(); },
       {96, 96},
       {},
       {{11, 20, blue}, {11, 21, green}, {11, 22, kRedColor}, {11, 23, QColor(0, 0, 0)}, {11, 24, kWhite}}},
      {"SetDIBitsToDeviceLowerBandOnly",
       [] { return EmfBuilder().Record(EMR_SETDIBITSTODEVICE, DibBand(0, 2, 4)).Build(); },
       {96, 96},
       {},
       {{11, 20, kWhite}, {11, 21, kWhite}, {11, 22, green}, {11, 23, blue}}},
      {"TransparentBltLeavesOutItsColour",
       [] {
         return EmfBuilder()
             .CreateBrush(1, 0x00FF00)
             .SelectObject(1)
             .SelectObject(kNullPen)
             .Rectangle(0, 0, 96, 96)
             .Record(EMR_TRANSPARENTBLT, TransparentBlt())
             .Build();
       },
       {96, 96},
       {},
       {{24, 24, kRedColor}, {72, 24, green}, {24, 72, blue}, {72, 72, green}}},
      {"MaskBltDrawsWhereTheMaskIsSet",
       [] {
         return EmfBuilder()
             .CreateBrush(1, 0x00FFFF)
             .SelectObject(1)
             .SelectObject(kNullPen)
             .Rectangle(0, 0, 96, 96)
             .Record(EMR_MASKBLT, MaskBlt())
             .Build();
       },
       {96, 96},
       {},
       {{0, 0, kRedColor}, {1, 0, QColor(255, 255, 0)}, {0, 1, QColor(255, 255, 0)}, {1, 1, green}}},
      {"PlgBltOntoAParallelogram",
       [] { return EmfBuilder().Record(EMR_PLGBLT, PlgBlt()).Build(); },
       {96, 96},
       {},
       {{24, 24, kWhite}, {72, 24, kRedColor}, {24, 72, green}, {72, 72, blue}}},
      {"MirroredDib",
       [] { return EmfBuilder().Record(EMR_STRETCHDIBITS, StretchDIBits(false, 96, -96)).Build(); },
       {96, 96},
       {},
       {{24, 24, kWhite}, {72, 24, kRedColor}, {24, 72, green}, {72, 72, blue}}},
  };
}

void PrintTo(const PixelCase& c, std::ostream* os) { *os << c.name; }

class MetafilePixelTest : public ::testing::TestWithParam<PixelCase> {};

TEST_P(MetafilePixelTest, DrawsWhereTheDeviceContextSays) {
  const PixelCase& c = GetParam();
  const QImage image = Play(c.make(), c.size, c.target);
  for (const Probe& p : c.probes) EXPECT_EQ(image.pixelColor(p.x, p.y), p.color) << "at " << p.x << "," << p.y;
}

INSTANTIATE_TEST_SUITE_P(Records, MetafilePixelTest, ::testing::ValuesIn(PixelCases()),
                         [](const auto& p) { return p.param.name; });

int DarkPixels(const QImage& image, const QRect& area) {
  int count = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if (qGray(image.pixel(x, y)) < 128) ++count;
  return count;
}

TEST(MetafileTextTest, DrawsTextAboveItsBaseline) {
  const QImage image = Play(EmfBuilder()
                                .CreateFont(1, -24, "DejaVu Sans", 700)
                                .SelectObject(1)
                                .Record(EMR_SETBKMODE, Bytes().U32(1))
                                .Record(EMR_SETTEXTALIGN, Bytes().U32(24))  // TA_BASELINE
                                .TextOutW(10, 40, "HHH")
                                .Build(),
                            {96, 96});
  EXPECT_GT(DarkPixels(image, QRect(10, 23, 60, 17)), 150);  // three bold H of 17 pixels
  EXPECT_EQ(DarkPixels(image, QRect(0, 42, 96, 54)), 0);     // nothing below the baseline
  EXPECT_EQ(DarkPixels(image, QRect(0, 0, 96, 20)), 0);
}

// The other text records: EMR_POLYTEXTOUTW with two strings, and
// EMR_SMALLTEXTOUT with 8-bit characters and no rectangle, or wide ones
// after a rectangle. "HHH" on the baseline at (10, 40); the polygon form's
// second string on the baseline at (10, 85).
TEST(MetafileTextTest, PolyAndSmallTextOutDrawTheirStrings) {
  Bytes poly;
  poly.RectL(0, 0, 0, 0).U32(1).F32(0).F32(0).U32(2);
  poly.I32(10).I32(40).U32(3).U32(120).U32(0).RectL(0, 0, 0, 0).U32(0);
  poly.I32(10).I32(85).U32(3).U32(128).U32(0).RectL(0, 0, 0, 0).U32(0);
  poly.Wide("HHH").U16(0).Wide("HHH").U16(0);
  Bytes smallNarrow;
  smallNarrow.I32(10).I32(40).U32(3).U32(0x0200 | 0x0100).U32(1).F32(0).F32(0).Ansi("HHH").U8(0);
  Bytes smallWide;
  smallWide.I32(10).I32(40).U32(3).U32(0).U32(1).F32(0).F32(0).RectL(0, 0, 96, 96).Wide("HHH").U16(0);
  const std::vector<std::pair<std::uint32_t, Bytes>> records = {{97, poly}, {108, smallNarrow}, {108, smallWide}};
  for (const auto& [type, params] : records) {
    SCOPED_TRACE(type);
    const QImage image = Play(EmfBuilder()
                                  .CreateFont(1, -24, "DejaVu Sans", 700)
                                  .SelectObject(1)
                                  .Record(EMR_SETBKMODE, Bytes().U32(1))
                                  .Record(EMR_SETTEXTALIGN, Bytes().U32(24))  // TA_BASELINE
                                  .Record(type, params)
                                  .Build(),
                              {96, 96});
    EXPECT_GT(DarkPixels(image, QRect(10, 23, 60, 17)), 150);
    EXPECT_EQ(DarkPixels(image, QRect(0, 42, 96, 24)), 0);
    if (type == 97) {
      EXPECT_GT(DarkPixels(image, QRect(10, 68, 60, 17)), 150);
    }
  }
}

TEST(MetafileTextTest, UsesTheTextColourAndTheSpacingArray) {
  const QImage image = Play(EmfBuilder()
                                .CreateFont(1, -20, "DejaVu Sans", 700)
                                .SelectObject(1)
                                .Record(EMR_SETTEXTCOLOR, Bytes().U32(kRed))
                                .Record(EMR_SETBKMODE, Bytes().U32(1))
                                .TextOutW(0, 10, "II", {70, 0})  // TA_TOP; the second I 70 units on
                                .Build(),
                            {96, 96});
  int red = 0;
  for (int y = 10; y < 30; ++y)
    for (int x = 68; x < 80; ++x)
      if (image.pixelColor(x, y).red() > 200 && image.pixelColor(x, y).green() < 80) ++red;
  EXPECT_GT(red, 20);
  EXPECT_EQ(DarkPixels(image, QRect(20, 0, 45, 96)), 0);  // nothing between the two
}

TEST(MetafileTextTest, WmfTextOutDrawsItsString) {
  WmfBuilder wmf;
  wmf.Record(0x02FB, Bytes()
                         .I16(-24)
                         .I16(0)
                         .I16(0)
                         .I16(0)
                         .I16(700)
                         .U8(0)
                         .U8(0)
                         .U8(0)
                         .U8(0)
                         .U8(0)
                         .U8(0)
                         .U8(0)
                         .U8(0)
                         .Ansi("DejaVu Sans")
                         .U8(0));                                        // META_CREATEFONTINDIRECT
  wmf.SelectObject(0).Record(0x012E, Bytes().U16(24));                   // META_SETTEXTALIGN: TA_BASELINE
  wmf.Record(0x0521, Bytes().I16(3).Ansi("HHH").U8(0).I16(40).I16(10));  // META_TEXTOUT
  const QImage image = Play(wmf.Build(), {96, 96});
  EXPECT_GT(DarkPixels(image, QRect(10, 23, 60, 17)), 150);
  EXPECT_EQ(DarkPixels(image, QRect(0, 42, 96, 54)), 0);
}

// EMR_GRADIENTFILL of one triangle, red, green and blue at its corners
// (0, 0), (96, 0) and (0, 96): each pixel mixes them by where it lies.
TEST(MetafileGradientTest, ShadesATriangleFromItsCorners) {
  Bytes params;
  params.RectL(0, 0, 96, 96).U32(3).U32(1).U32(2);  // GRADIENT_FILL_TRIANGLE
  params.I32(0).I32(0).U16(0xFF00).U16(0).U16(0).U16(0);
  params.I32(96).I32(0).U16(0).U16(0xFF00).U16(0).U16(0);
  params.I32(0).I32(96).U16(0).U16(0).U16(0xFF00).U16(0);
  params.U32(0).U32(1).U32(2);
  const QImage image = Play(EmfBuilder().Record(118, params).Build(), {96, 96});
  auto near = [&](int x, int y, QColor expected) {
    const QColor c = image.pixelColor(x, y);
    return std::abs(c.red() - expected.red()) <= 12 && std::abs(c.green() - expected.green()) <= 12 &&
           std::abs(c.blue() - expected.blue()) <= 12;
  };
  EXPECT_TRUE(near(1, 1, QColor(250, 3, 3)));
  EXPECT_TRUE(near(92, 1, QColor(10, 242, 3)));
  EXPECT_TRUE(near(1, 92, QColor(10, 3, 242)));
  EXPECT_TRUE(near(31, 31, QColor(85, 85, 85)));
  EXPECT_TRUE(near(47, 1, QColor(129, 125, 3)));
  EXPECT_EQ(image.pixelColor(70, 70), kWhite);
}

// Source corners and extents whose sum no int holds, as a hostile file
// writes them: nothing of the bitmap lies there, so nothing is drawn.
TEST(MetafilePlayerTest, DrawsNothingFromSourceAreasPastTheBitmap) {
  constexpr std::int32_t kFar = 0x4D4D0000, kWide = 0x6E6E6E46;
  Bytes mask;
  mask.RectL(0, 0, 0, 0).I32(0).I32(0).I32(kWide).I32(96).U32(0xAACC0020).I32(kFar).I32(0);
  mask.F32(1).F32(0).F32(0).F32(1).F32(0).F32(0).U32(0).U32(0);
  mask.U32(128).U32(40).U32(168).U32(16).I32(0).I32(0).U32(0).U32(0).U32(0).U32(0).U32(0);
  mask.Append(Dib2x2(false));
  Bytes transparent;
  transparent.RectL(0, 0, 0, 0).I32(0).I32(0).I32(96).I32(96).U32(0x00FFFFFF).I32(kFar).I32(0);
  transparent.F32(1).F32(0).F32(0).F32(1).F32(0).F32(0).U32(0).U32(0);
  transparent.U32(108).U32(40).U32(148).U32(16).I32(kWide).I32(2).Append(Dib2x2(false));
  Bytes stretch;
  stretch.RectL(0, 0, 0, 0).I32(0).I32(0).I32(96).I32(96).U32(0x00CC0020).I32(kFar).I32(0);
  stretch.F32(1).F32(0).F32(0).F32(1).F32(0).F32(0).U32(0).U32(0);
  stretch.U32(108).U32(40).U32(148).U32(16).I32(kWide).I32(2).Append(Dib2x2(false));
  for (const auto& [type, params] : std::vector<std::pair<std::uint32_t, Bytes>>{
           {EMR_MASKBLT, mask}, {EMR_TRANSPARENTBLT, transparent}, {EMR_STRETCHBLT, stretch}}) {
    SCOPED_TRACE(type);
    const QImage image = Play(EmfBuilder().Record(type, params).Build(), {96, 96});
    EXPECT_EQ(image.pixelColor(10, 10), kWhite);
    EXPECT_EQ(image.pixelColor(90, 90), kWhite);
  }
}

TEST(MetafilePlayerTest, LeavesThePainterAsItFoundIt) {
  picture::TMetafile metafile;
  metafile.LoadFromMemory(RedEmf()
                              .SetMapMode(8)
                              .SetWindowExt(10, 10)
                              .Record(EMR_INTERSECTCLIPRECT, Bytes().RectL(0, 0, 5, 5))
                              .Record(EMR_SETROP2, Bytes().U32(7))
                              .Rectangle(0, 0, 10, 10)
                              .Build());
  QImage image(96, 96, QImage::Format_RGB32);
  QPainter painter(&image);
  painter.translate(3, 4);
  painter.setPen(QPen(Qt::blue, 3));
  PlayMetafile(painter, metafile, QRectF(0, 0, 50, 50));
  EXPECT_EQ(painter.transform(), QTransform::fromTranslate(3, 4));
  EXPECT_EQ(painter.pen(), QPen(Qt::blue, 3));
  EXPECT_FALSE(painter.hasClipping());
  EXPECT_EQ(painter.compositionMode(), QPainter::CompositionMode_SourceOver);
}

TEST(MetafilePlayerTest, NothingIsDrawnOutsideTheTarget) {
  const QImage image = Play(RedEmf().Rectangle(-1000, -1000, 1000, 1000).Build(), {96, 96}, QRectF(20, 20, 40, 40));
  EXPECT_EQ(image.pixelColor(40, 40), kRedColor);
  EXPECT_EQ(image.pixelColor(10, 10), kWhite);
  EXPECT_EQ(image.pixelColor(70, 70), kWhite);
}

TEST(MetafilePlayerTest, StopsAFileThatWouldPaintForever) {
  // Full-picture fills far past the painting budget (30,000 of 400 x 400
  // pixels), then one green square: the player stops before it.
  EmfBuilder emf = RedEmf(400 * 2540 / 96, 400 * 2540 / 96);
  for (int i = 0; i < 30000; ++i) emf.Rectangle(-1000, -1000, 1000, 1000);
  emf.CreateBrush(2, 0x00FF00).SelectObject(2).Rectangle(0, 0, 400, 400);
  const QImage image = Play(emf.Build(), {400, 400});
  EXPECT_EQ(image.pixelColor(200, 200), kRedColor);
}

// The image box keeps the decoded content the graphic shares with it and
// plays it on every paint, also after the picture has dropped the graphic.
TEST(MetafilePlayerTest, RepaintsFromTheContentDecodedAtLoadAfterTheGraphicIsGone) {
  std::shared_ptr<const metafile::MetafileContent> content;
  {
    picture::TMetafile metafile;
    metafile.LoadFromMemory(RedEmf().Rectangle(10, 10, 50, 50).Build());
    content = metafile.Content();
  }
  ASSERT_NE(content, nullptr);
  for (int paint = 0; paint < 2; ++paint) {
    QImage image(96, 96, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    PlayMetafile(painter, *content, QRectF(0, 0, 96, 96));
    painter.end();
    EXPECT_EQ(image.pixelColor(30, 30), kRedColor);
    EXPECT_EQ(image.pixelColor(70, 70), kWhite);
  }
}

}  // namespace

}  // namespace rgbhist::player
