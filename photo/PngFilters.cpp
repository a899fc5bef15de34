#include "photo/PngFilters.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace rgbhist::photo {

namespace {

enum Filter : std::uint8_t { kNone = 0, kSub = 1, kUp = 2, kAverage = 3, kPaeth = 4 };

// Whichever of left, above and upper left is nearest to left + above -
// upper left, ties going in that order.
std::uint8_t PaethPredictor(int left, int above, int upperLeft) {
  const int pa = std::abs(above - upperLeft);
  const int pb = std::abs(left - upperLeft);
  const int pc = std::abs(above - upperLeft + left - upperLeft);
  if (pa <= pb && pa <= pc) return static_cast<std::uint8_t>(left);
  return static_cast<std::uint8_t>(pb <= pc ? above : upperLeft);
}

// The plain loops, from byte `from` of the row on.

void UnfilterSub(std::uint8_t* row, std::size_t length, std::size_t bpp, std::size_t from = 0) {
  for (std::size_t i = std::max(from, bpp); i < length; ++i) row[i] = static_cast<std::uint8_t>(row[i] + row[i - bpp]);
}

void UnfilterUp(std::uint8_t* row, const std::uint8_t* prior, std::size_t length) {
  for (std::size_t i = 0; i < length; ++i) row[i] = static_cast<std::uint8_t>(row[i] + prior[i]);
}

void UnfilterAverage(std::uint8_t* row, const std::uint8_t* prior, std::size_t length, std::size_t bpp,
                     std::size_t from = 0) {
  for (std::size_t i = from; i < bpp && i < length; ++i) row[i] = static_cast<std::uint8_t>(row[i] + (prior[i] >> 1));
  for (std::size_t i = std::max(from, bpp); i < length; ++i) {
    row[i] = static_cast<std::uint8_t>(row[i] + ((row[i - bpp] + prior[i]) >> 1));
  }
}

void UnfilterPaeth(std::uint8_t* row, const std::uint8_t* prior, std::size_t length, std::size_t bpp,
                   std::size_t from = 0) {
  // The first pixel has no left neighbours: its predictor is the byte above.
  for (std::size_t i = from; i < bpp && i < length; ++i) row[i] = static_cast<std::uint8_t>(row[i] + prior[i]);
  for (std::size_t i = std::max(from, bpp); i < length; ++i) {
    row[i] = static_cast<std::uint8_t>(row[i] + PaethPredictor(row[i - bpp], prior[i], prior[i - bpp]));
  }
}

#if defined(__SSE2__)
// Three- and four-byte pixels one at a time in the lanes of a register:
// each pixel depends on the one before it, so the channels are what runs
// side by side. Every pixel is read and written as four bytes, in
// registers, which for three-byte pixels takes in the next pixel's first
// byte: that lane's predictor is kept at zero, so the byte is written back
// as it was read. The last pixel of such a row is left to the plain loops.
// Each pixel is read before the one before it is written: a read that
// overlaps a write just made waits until the write is done.

std::size_t WholeFourByteSpan(std::size_t length, std::size_t bpp) {
  return bpp == 4 ? length / 4 * 4 : length < 4 ? 0 : (length - 4) / 3 * 3 + 3;
}

__m128i LoadFour(const std::uint8_t* p) {
  std::uint32_t v = 0;
  std::memcpy(&v, p, 4);
  return _mm_cvtsi32_si128(static_cast<int>(v));
}

void StoreFour(std::uint8_t* p, __m128i v) {
  const auto bytes = static_cast<std::uint32_t>(_mm_cvtsi128_si32(v));
  std::memcpy(p, &bytes, 4);
}

// The next pixel's four bytes, when it is one of the first `end` bytes.
__m128i LoadNext(const std::uint8_t* row, std::size_t next, std::size_t end) {
  return next < end ? LoadFour(row + next) : _mm_setzero_si128();
}

__m128i Widened(__m128i v) { return _mm_unpacklo_epi8(v, _mm_setzero_si128()); }

__m128i Abs16(__m128i v) { return _mm_max_epi16(v, _mm_sub_epi16(_mm_setzero_si128(), v)); }

// The lanes of a pixel's own bytes: 0x00FF in 16-bit lanes, 0xFF in bytes.
template <std::size_t kBpp>
__m128i OwnLanes16() {
  return kBpp == 4 ? _mm_set_epi16(0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF) : _mm_set_epi16(0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF);
}

template <std::size_t kBpp>
__m128i OwnLanes8() {
  return _mm_cvtsi32_si128(kBpp == 4 ? -1 : 0x00FFFFFF);
}

// Whichever of left, above and upper left is nearest to their sum minus
// upper left, in each 16-bit lane.
__m128i PaethPredictor16(__m128i left, __m128i above, __m128i upperLeft) {
  const __m128i pa = Abs16(_mm_sub_epi16(above, upperLeft));
  const __m128i pb = Abs16(_mm_sub_epi16(left, upperLeft));
  const __m128i pc = Abs16(_mm_sub_epi16(_mm_add_epi16(above, left), _mm_add_epi16(upperLeft, upperLeft)));
  const __m128i least = _mm_min_epi16(pa, _mm_min_epi16(pb, pc));
  const __m128i takeLeft = _mm_cmpeq_epi16(pa, least);
  const __m128i takeAbove = _mm_andnot_si128(takeLeft, _mm_cmpeq_epi16(pb, least));
  const __m128i takeUpperLeft = _mm_andnot_si128(_mm_or_si128(takeLeft, takeAbove), _mm_cmpeq_epi16(pc, pc));
  return _mm_or_si128(_mm_or_si128(_mm_and_si128(takeLeft, left), _mm_and_si128(takeAbove, above)),
                      _mm_and_si128(takeUpperLeft, upperLeft));
}

template <std::size_t kBpp>
std::size_t UnfilterPaethPixels(std::uint8_t* row, const std::uint8_t* prior, std::size_t length) {
  const __m128i own = OwnLanes16<kBpp>();
  const __m128i bytes = _mm_set1_epi16(0xFF);
  const std::size_t end = WholeFourByteSpan(length, kBpp);
  __m128i left = _mm_setzero_si128();
  __m128i upperLeft = _mm_setzero_si128();
  __m128i raw = LoadNext(row, 0, end);
  for (std::size_t i = 0; i < end; i += kBpp) {
    const __m128i next = LoadNext(row, i + kBpp, end);
    const __m128i above = _mm_and_si128(Widened(LoadFour(prior + i)), own);
    const __m128i sum = _mm_add_epi16(Widened(raw), PaethPredictor16(left, above, upperLeft));
    StoreFour(row + i, _mm_packus_epi16(_mm_and_si128(sum, bytes), sum));
    left = _mm_and_si128(sum, own);
    upperLeft = above;
    raw = next;
  }
  return end;
}

// Two Paeth rows at once, `second` below `first`, in the low and the high
// half of each register: the second row runs a pixel behind the first, so
// that the first row's pixels above and above left of it are done a step
// earlier. The two rows' pixels share one chain of dependent steps, which
// bounds a row's speed, and so take half the time. Returns the pixels of
// `first` done; those of `second` are one fewer.
template <std::size_t kBpp>
std::size_t UnfilterPaethPair(std::uint8_t* first, const std::uint8_t* prior, std::uint8_t* second,
                              std::size_t length) {
  const __m128i ownFirst = OwnLanes16<kBpp>();
  const __m128i own = _mm_unpacklo_epi64(ownFirst, ownFirst);
  const __m128i bytes = _mm_set1_epi16(0xFF);
  const std::size_t end = WholeFourByteSpan(length, kBpp);
  const std::size_t secondEnd = end == 0 ? 0 : end - kBpp;
  __m128i done = _mm_setzero_si128();       // the first row's pixel k - 1, the second's k - 2
  __m128i upperLeft = _mm_setzero_si128();  // the row above's pixel k - 1, the first row's k - 2
  __m128i rawFirst = LoadNext(first, 0, end);
  __m128i rawSecond = _mm_setzero_si128();  // the second row's pixel -1
  for (std::size_t i = 0; i < end; i += kBpp) {
    const __m128i nextFirst = LoadNext(first, i + kBpp, end);
    const __m128i nextSecond = LoadNext(second, i, secondEnd);
    const __m128i above = _mm_unpacklo_epi64(_mm_and_si128(Widened(LoadFour(prior + i)), ownFirst), done);
    const __m128i raw = _mm_unpacklo_epi64(Widened(rawFirst), Widened(rawSecond));
    const __m128i sum = _mm_add_epi16(raw, PaethPredictor16(done, above, upperLeft));
    const __m128i packed = _mm_packus_epi16(_mm_and_si128(sum, bytes), _mm_setzero_si128());
    StoreFour(first + i, packed);
    if (i > 0) StoreFour(second + i - kBpp, _mm_srli_si128(packed, 4));
    done = _mm_and_si128(sum, own);
    upperLeft = above;
    rawFirst = nextFirst;
    rawSecond = nextSecond;
  }
  return end / kBpp;
}

template <std::size_t kBpp>
std::size_t UnfilterAveragePixels(std::uint8_t* row, const std::uint8_t* prior, std::size_t length) {
  const __m128i own = OwnLanes16<kBpp>();
  const __m128i bytes = _mm_set1_epi16(0xFF);
  const std::size_t end = WholeFourByteSpan(length, kBpp);
  __m128i left = _mm_setzero_si128();
  __m128i raw = LoadNext(row, 0, end);
  for (std::size_t i = 0; i < end; i += kBpp) {
    const __m128i next = LoadNext(row, i + kBpp, end);
    const __m128i above = _mm_and_si128(Widened(LoadFour(prior + i)), own);
    const __m128i sum = _mm_add_epi16(Widened(raw), _mm_srli_epi16(_mm_add_epi16(left, above), 1));
    StoreFour(row + i, _mm_packus_epi16(_mm_and_si128(sum, bytes), sum));
    left = _mm_and_si128(sum, own);
    raw = next;
  }
  return end;
}

template <std::size_t kBpp>
std::size_t UnfilterSubPixels(std::uint8_t* row, std::size_t length) {
  const __m128i own = OwnLanes8<kBpp>();
  const std::size_t end = WholeFourByteSpan(length, kBpp);
  __m128i left = _mm_setzero_si128();
  __m128i raw = LoadNext(row, 0, end);
  for (std::size_t i = 0; i < end; i += kBpp) {
    const __m128i next = LoadNext(row, i + kBpp, end);
    const __m128i sum = _mm_add_epi8(raw, left);
    StoreFour(row + i, sum);
    left = _mm_and_si128(sum, own);
    raw = next;
  }
  return end;
}
#endif

}  // namespace

bool UnfilterRow(std::uint8_t filter, std::uint8_t* row, const std::uint8_t* prior, std::size_t length,
                 std::size_t bytesPerPixel) {
  const std::size_t bpp = bytesPerPixel;
  // Bytes already done by the four-byte loops; the plain ones do the rest.
  std::size_t done = 0;
#if defined(__SSE2__)
  const bool four = bpp == 3 || bpp == 4;
#else
  const bool four = false;
#endif
  switch (filter) {
    case kNone:
      return true;
    case kSub:
#if defined(__SSE2__)
      if (four) done = bpp == 3 ? UnfilterSubPixels<3>(row, length) : UnfilterSubPixels<4>(row, length);
#endif
      UnfilterSub(row, length, bpp, done);
      return true;
    case kUp:
      UnfilterUp(row, prior, length);
      return true;
    case kAverage:
#if defined(__SSE2__)
      if (four) {
        done = bpp == 3 ? UnfilterAveragePixels<3>(row, prior, length) : UnfilterAveragePixels<4>(row, prior, length);
      }
#endif
      UnfilterAverage(row, prior, length, bpp, done);
      return true;
    case kPaeth:
#if defined(__SSE2__)
      if (four)
        done = bpp == 3 ? UnfilterPaethPixels<3>(row, prior, length) : UnfilterPaethPixels<4>(row, prior, length);
#endif
      UnfilterPaeth(row, prior, length, bpp, done);
      return true;
    default:
      return false;
  }
}

std::size_t UnfilterRows(std::uint8_t firstFilter, std::uint8_t* first, const std::uint8_t* prior,
                         std::uint8_t secondFilter, std::uint8_t* second, std::size_t length,
                         std::size_t bytesPerPixel) {
#if defined(__SSE2__)
  const std::size_t bpp = bytesPerPixel;
  if (firstFilter == kPaeth && secondFilter == kPaeth && (bpp == 3 || bpp == 4)) {
    const std::size_t pixels = bpp == 3 ? UnfilterPaethPair<3>(first, prior, second, length)
                                        : UnfilterPaethPair<4>(first, prior, second, length);
    if (pixels > 0) {
      UnfilterPaeth(first, prior, length, bpp, pixels * bpp);
      UnfilterPaeth(second, first, length, bpp, (pixels - 1) * bpp);
      return 2;
    }
  }
#else
  static_cast<void>(second);
  static_cast<void>(secondFilter);
#endif
  return UnfilterRow(firstFilter, first, prior, length, bytesPerPixel) ? 1 : 0;
}

}  // namespace rgbhist::photo
