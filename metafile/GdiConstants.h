/*
 * Gives the record decoders and the player one set of numbers, so that a value read from a file
 * can be compared or masked as it stands. Some groups are plain enumerations and are compared
 * whole; others pack several choices into one word, and there a mask has to be applied before the
 * comparison. The stock object numbers have a second use as positions in the object list the
 * content builder starts with. The values belong to the file formats, so changing one changes how
 * existing files are read.
 */
#pragma once

#include <cstdint>

namespace rgbhist::metafile {

// Values of the GDI enumerations that both metafile formats carry, with the
// names [MS-WMF] and [MS-EMF] give them. The reader validates against them and
// the player interprets them.
namespace gdi {

// MapMode
inline constexpr std::uint32_t MM_TEXT = 1;
// From here to MM_TWIPS the mode fixes both the unit and the y axis, which points up, while
// MM_TEXT counts pixels downwards.
inline constexpr std::uint32_t MM_LOMETRIC = 2;
inline constexpr std::uint32_t MM_HIMETRIC = 3;
inline constexpr std::uint32_t MM_LOENGLISH = 4;
inline constexpr std::uint32_t MM_HIENGLISH = 5;
inline constexpr std::uint32_t MM_TWIPS = 6;
// These two take their scale from the window and viewport extents; the isotropic one keeps one
// scale for both axes.
inline constexpr std::uint32_t MM_ISOTROPIC = 7;
inline constexpr std::uint32_t MM_ANISOTROPIC = 8;

// BackgroundMode
inline constexpr std::uint32_t TRANSPARENT = 1;
inline constexpr std::uint32_t OPAQUE = 2;

// PolyFillMode
inline constexpr std::uint32_t ALTERNATE = 1;
inline constexpr std::uint32_t WINDING = 2;

// ArcDirection
inline constexpr std::uint32_t AD_COUNTERCLOCKWISE = 1;
inline constexpr std::uint32_t AD_CLOCKWISE = 2;

// StretchMode
inline constexpr std::uint32_t HALFTONE = 4;

// BinaryRasterOperation (SetROP2)
inline constexpr std::uint32_t R2_BLACK = 1;
// Each code less one is a truth table of four bits, indexed by 2 * pen + destination. R2_COPYPEN
// is 13, and 12 is binary 1100: the result is 1 exactly where the pen bit is 1. R2_XORPEN is 7,
// and 6 is binary 0110: 1 where the two differ.
inline constexpr std::uint32_t R2_NOTMERGEPEN = 2;
inline constexpr std::uint32_t R2_MASKNOTPEN = 3;
inline constexpr std::uint32_t R2_NOTCOPYPEN = 4;
inline constexpr std::uint32_t R2_MASKPENNOT = 5;
inline constexpr std::uint32_t R2_NOT = 6;
inline constexpr std::uint32_t R2_XORPEN = 7;
inline constexpr std::uint32_t R2_NOTMASKPEN = 8;
inline constexpr std::uint32_t R2_MASKPEN = 9;
inline constexpr std::uint32_t R2_NOTXORPEN = 10;
inline constexpr std::uint32_t R2_NOP = 11;
inline constexpr std::uint32_t R2_MERGENOTPEN = 12;
inline constexpr std::uint32_t R2_COPYPEN = 13;
inline constexpr std::uint32_t R2_MERGEPENNOT = 14;
inline constexpr std::uint32_t R2_MERGEPEN = 15;
inline constexpr std::uint32_t R2_WHITE = 16;

// TernaryRasterOperation: the full codes; the player looks at bits 16..23,
// the operation's truth table.
inline constexpr std::uint32_t SRCCOPY = 0x00CC0020;
// The table byte is indexed by 4 * pattern + 2 * source + destination. SRCAND has 0x88, so bits 3
// and 7 are set: the result is 1 where source and destination both are, whatever the pattern.
inline constexpr std::uint32_t DSTCOPY = 0x00AA0029;
inline constexpr std::uint32_t SRCPAINT = 0x00EE0086;
inline constexpr std::uint32_t SRCAND = 0x008800C6;
inline constexpr std::uint32_t SRCINVERT = 0x00660046;
inline constexpr std::uint32_t SRCERASE = 0x00440328;
inline constexpr std::uint32_t NOTSRCCOPY = 0x00330008;
inline constexpr std::uint32_t NOTSRCERASE = 0x001100A6;
inline constexpr std::uint32_t MERGEPAINT = 0x00BB0226;
// No source is needed when the table gives the same result for both source bits, as 0xF0 here,
// 0x5A and 0x55 do.
inline constexpr std::uint32_t PATCOPY = 0x00F00021;
inline constexpr std::uint32_t PATINVERT = 0x005A0049;
inline constexpr std::uint32_t DSTINVERT = 0x00550009;
inline constexpr std::uint32_t BLACKNESS = 0x00000042;
inline constexpr std::uint32_t WHITENESS = 0x00FF0062;

// PenStyle
inline constexpr std::uint32_t PS_SOLID = 0;
inline constexpr std::uint32_t PS_DASH = 1;
inline constexpr std::uint32_t PS_DOT = 2;
inline constexpr std::uint32_t PS_DASHDOT = 3;
inline constexpr std::uint32_t PS_DASHDOTDOT = 4;
inline constexpr std::uint32_t PS_NULL = 5;
inline constexpr std::uint32_t PS_INSIDEFRAME = 6;
inline constexpr std::uint32_t PS_USERSTYLE = 7;
inline constexpr std::uint32_t PS_ALTERNATE = 8;
// Splits a pen style word. 0x00010201 gives 1 (PS_DASH) under this mask, 0x200 (flat caps) under
// the cap mask and 0 (round joins) under the join mask, with the geometric bit left over.
inline constexpr std::uint32_t PS_STYLE_MASK = 0x0000000F;
// Round is zero for caps and joins alike, so it can't be found by testing a bit: mask the field,
// then compare.
inline constexpr std::uint32_t PS_ENDCAP_ROUND = 0x00000000;
inline constexpr std::uint32_t PS_ENDCAP_SQUARE = 0x00000100;
inline constexpr std::uint32_t PS_ENDCAP_FLAT = 0x00000200;
inline constexpr std::uint32_t PS_ENDCAP_MASK = 0x00000F00;
inline constexpr std::uint32_t PS_JOIN_ROUND = 0x00000000;
inline constexpr std::uint32_t PS_JOIN_BEVEL = 0x00001000;
inline constexpr std::uint32_t PS_JOIN_MITER = 0x00002000;
inline constexpr std::uint32_t PS_JOIN_MASK = 0x0000F000;
// A flag outside the three masks. ReadLogPen adds it to a pen whose width is above zero.
inline constexpr std::uint32_t PS_GEOMETRIC = 0x00010000;

// BrushStyle and HatchStyle
inline constexpr std::uint32_t BS_SOLID = 0;
inline constexpr std::uint32_t BS_NULL = 1;
inline constexpr std::uint32_t BS_HATCHED = 2;
inline constexpr std::uint32_t BS_PATTERN = 3;
inline constexpr std::uint32_t BS_DIBPATTERN = 5;
inline constexpr std::uint32_t BS_DIBPATTERNPT = 6;
// A monochrome pattern (EMR_CREATEMONOBRUSH): its bits, 0 and 1, take the
// text and the background colour of the context it is drawn in.
inline constexpr std::uint32_t BS_MONOPATTERN = 9;
inline constexpr std::uint32_t HS_HORIZONTAL = 0;
inline constexpr std::uint32_t HS_VERTICAL = 1;
inline constexpr std::uint32_t HS_FDIAGONAL = 2;
inline constexpr std::uint32_t HS_BDIAGONAL = 3;
inline constexpr std::uint32_t HS_CROSS = 4;
// The highest hatch number; ReadLogBrush turns a hatched brush with a larger one into a solid
// brush.
inline constexpr std::uint32_t HS_DIAGCROSS = 5;

// TextAlignmentMode
inline constexpr std::uint32_t TA_UPDATECP = 0x0001;
inline constexpr std::uint32_t TA_RIGHT = 0x0002;
// Contains the bit of TA_RIGHT, so testing that bit alone would take centred text for
// right-aligned. Mask with 0x0006 and compare; 0 is left.
inline constexpr std::uint32_t TA_CENTER = 0x0006;
inline constexpr std::uint32_t TA_HORIZONTAL_MASK = 0x0006;
inline constexpr std::uint32_t TA_BOTTOM = 0x0008;
// Contains the bit of TA_BOTTOM, so it needs the same mask and comparison; 0 is top.
inline constexpr std::uint32_t TA_BASELINE = 0x0018;
inline constexpr std::uint32_t TA_VERTICAL_MASK = 0x0018;

// ExtTextOutOptions
inline constexpr std::uint32_t ETO_OPAQUE = 0x0002;
inline constexpr std::uint32_t ETO_CLIPPED = 0x0004;
inline constexpr std::uint32_t ETO_GLYPH_INDEX = 0x0010;
inline constexpr std::uint32_t ETO_NO_RECT = 0x0100;
inline constexpr std::uint32_t ETO_SMALL_CHARS = 0x0200;
// The spacing array then holds an x and a y offset for each character, so twice as many entries.
inline constexpr std::uint32_t ETO_PDY = 0x2000;

// RegionMode
inline constexpr std::uint32_t RGN_AND = 1;
inline constexpr std::uint32_t RGN_OR = 2;
inline constexpr std::uint32_t RGN_XOR = 3;
inline constexpr std::uint32_t RGN_DIFF = 4;
inline constexpr std::uint32_t RGN_COPY = 5;

// ModifyWorldTransformMode
inline constexpr std::uint32_t MWT_IDENTITY = 1;
// Left multiplication applies the record's matrix before the current transform, right
// multiplication after it. The two differ as soon as a scale meets a translation.
inline constexpr std::uint32_t MWT_LEFTMULTIPLY = 2;
inline constexpr std::uint32_t MWT_RIGHTMULTIPLY = 3;
inline constexpr std::uint32_t MWT_SET = 4;

// Point types of EMR_POLYDRAW
inline constexpr std::uint8_t PT_CLOSEFIGURE = 0x01;
// PT_CLOSEFIGURE may be added to a line or curve point: 0x03 is a line that also closes the
// figure. PT_MOVETO is 0x06, the line and curve bits together, so clear bit 0 and compare the
// whole value.
inline constexpr std::uint8_t PT_LINETO = 0x02;
inline constexpr std::uint8_t PT_BEZIERTO = 0x04;
inline constexpr std::uint8_t PT_MOVETO = 0x06;

// DIBColors
inline constexpr std::uint32_t DIB_RGB_COLORS = 0;

// BLENDFUNCTION.AlphaFormat
inline constexpr std::uint8_t AC_SRC_ALPHA = 0x01;

// FamilyFont (high nibble of PitchAndFamily) and the pitch bits
inline constexpr std::uint8_t FIXED_PITCH = 0x01;
inline constexpr std::uint8_t FF_ROMAN = 0x10;
inline constexpr std::uint8_t FF_SWISS = 0x20;
inline constexpr std::uint8_t FF_MODERN = 0x30;
inline constexpr std::uint8_t FF_SCRIPT = 0x40;
inline constexpr std::uint8_t FF_DECORATIVE = 0x50;

// StockObject, without the ENHMETA_STOCK_OBJECT bit EMF adds.
inline constexpr std::uint32_t WHITE_BRUSH = 0;
// The order matters: the number is also the object's index in the builder's list.
inline constexpr std::uint32_t LTGRAY_BRUSH = 1;
inline constexpr std::uint32_t GRAY_BRUSH = 2;
inline constexpr std::uint32_t DKGRAY_BRUSH = 3;
inline constexpr std::uint32_t BLACK_BRUSH = 4;
inline constexpr std::uint32_t NULL_BRUSH = 5;
inline constexpr std::uint32_t WHITE_PEN = 6;
inline constexpr std::uint32_t BLACK_PEN = 7;
inline constexpr std::uint32_t NULL_PEN = 8;
inline constexpr std::uint32_t OEM_FIXED_FONT = 10;
inline constexpr std::uint32_t ANSI_FIXED_FONT = 11;
inline constexpr std::uint32_t ANSI_VAR_FONT = 12;
inline constexpr std::uint32_t SYSTEM_FONT = 13;
inline constexpr std::uint32_t DEVICE_DEFAULT_FONT = 14;
inline constexpr std::uint32_t DEFAULT_PALETTE = 15;
inline constexpr std::uint32_t SYSTEM_FIXED_FONT = 16;
inline constexpr std::uint32_t DEFAULT_GUI_FONT = 17;
inline constexpr std::uint32_t DC_BRUSH = 18;
inline constexpr std::uint32_t DC_PEN = 19;
// One past the highest number, 19. It bounds the range but not the objects in it, since 9 is
// unassigned.
inline constexpr std::uint32_t kStockObjectCount = 20;

}  // namespace gdi

}  // namespace rgbhist::metafile
