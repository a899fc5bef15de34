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

// One row of a filter whose predictor takes left, above and upper left in
// 16-bit lanes: Paeth's and Average's.
template <std::size_t kBpp, typename Predictor>
std::size_t UnfilterPixels16(std::uint8_t* row, const std::uint8_t* prior, std::size_t length, Predictor predictor) {
  const __m128i own = OwnLanes16<kBpp>();
  const __m128i bytes = _mm_set1_epi16(0xFF);
  const std::size_t end = WholeFourByteSpan(length, kBpp);
  __m128i left = _mm_setzero_si128();
  __m128i upperLeft = _mm_setzero_si128();
  __m128i raw = LoadNext(row, 0, end);
  for (std::size_t i = 0; i < end; i += kBpp) {
    const __m128i next = LoadNext(row, i + kBpp, end);
    const __m128i above = _mm_and_si128(Widened(LoadFour(prior + i)), own);
    const __m128i sum = _mm_add_epi16(Widened(raw), predictor(left, above, upperLeft));
    StoreFour(row + i, _mm_packus_epi16(_mm_and_si128(sum, bytes), sum));
    left = _mm_and_si128(sum, own);
    upperLeft = above;
    raw = next;
  }
  return end;
}

template <std::size_t kBpp>
std::size_t UnfilterPaethPixels(std::uint8_t* row, const std::uint8_t* prior, std::size_t length) {
  return UnfilterPixels16<kBpp>(row, prior, length, PaethPredictor16);
}

template <std::size_t kBpp>
std::size_t UnfilterAveragePixels(std::uint8_t* row, const std::uint8_t* prior, std::size_t length) {
  return UnfilterPixels16<kBpp>(row, prior, length, [](__m128i left, __m128i above, __m128i) {
    return _mm_srli_epi16(_mm_add_epi16(left, above), 1);
  });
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

// Four Paeth rows at once, in two registers of two rows each, every row a
// pixel behind the one above it: the second register's rows take their
// pixels above from the first's, a step earlier, so the two registers'
// chains run side by side. Returns the pixels of `rows[0]` done; each row
// below has one fewer done.
template <std::size_t kBpp>
std::size_t UnfilterPaethQuad(std::uint8_t* const rows[4], const std::uint8_t* prior, std::size_t length) {
  const __m128i ownFirst = OwnLanes16<kBpp>();
  const __m128i own = _mm_unpacklo_epi64(ownFirst, ownFirst);
  const __m128i bytes = _mm_set1_epi16(0xFF);
  const auto pixels = static_cast<std::ptrdiff_t>(WholeFourByteSpan(length, kBpp) / kBpp);
  // Row j's four bytes of pixel p, zero outside the pixels this loop does.
  const auto load = [&](std::size_t j, std::ptrdiff_t p) {
    const std::ptrdiff_t last = pixels - 1 - static_cast<std::ptrdiff_t>(j);
    return p < 0 || p > last ? _mm_setzero_si128() : Widened(LoadFour(rows[j] + p * static_cast<std::ptrdiff_t>(kBpp)));
  };
  __m128i doneX = _mm_setzero_si128();  // row 0's pixel k - 1, row 1's k - 2
  __m128i doneY = _mm_setzero_si128();  // row 2's pixel k - 3, row 3's k - 4
  __m128i upperLeftX = _mm_setzero_si128();
  __m128i upperLeftY = _mm_setzero_si128();
  __m128i raw[4] = {load(0, 0), _mm_setzero_si128(), _mm_setzero_si128(), _mm_setzero_si128()};
  for (std::ptrdiff_t k = 0; k < pixels; ++k) {
    __m128i next[4];
    for (std::size_t j = 0; j < 4; ++j) next[j] = load(j, k + 1 - static_cast<std::ptrdiff_t>(j));
    const __m128i priorPixel =
        _mm_and_si128(Widened(LoadFour(prior + k * static_cast<std::ptrdiff_t>(kBpp))), ownFirst);
    const __m128i aboveX = _mm_unpacklo_epi64(priorPixel, doneX);
    const __m128i aboveY = _mm_castpd_si128(_mm_shuffle_pd(_mm_castsi128_pd(doneX), _mm_castsi128_pd(doneY), 1));
    const __m128i sumX = _mm_add_epi16(_mm_unpacklo_epi64(raw[0], raw[1]), PaethPredictor16(doneX, aboveX, upperLeftX));
    const __m128i sumY = _mm_add_epi16(_mm_unpacklo_epi64(raw[2], raw[3]), PaethPredictor16(doneY, aboveY, upperLeftY));
    __m128i packed = _mm_packus_epi16(_mm_and_si128(sumX, bytes), _mm_and_si128(sumY, bytes));
    for (std::size_t j = 0; j < 4; ++j, packed = _mm_srli_si128(packed, 4)) {
      const std::ptrdiff_t p = k - static_cast<std::ptrdiff_t>(j);
      if (p >= 0) StoreFour(rows[j] + p * static_cast<std::ptrdiff_t>(kBpp), packed);
    }
    doneX = _mm_and_si128(sumX, own);
    doneY = _mm_and_si128(sumY, own);
    upperLeftX = aboveX;
    upperLeftY = aboveY;
    for (std::size_t j = 0; j < 4; ++j) raw[j] = next[j];
  }
  return static_cast<std::size_t>(pixels);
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

std::size_t UnfilterRows(const std::uint8_t* filters, std::uint8_t* const rows[], std::size_t count,
                         const std::uint8_t* prior, std::size_t length, std::size_t bytesPerPixel) {
#if defined(__SSE2__)
  const std::size_t bpp = bytesPerPixel;
  const auto paeth = [&](std::size_t n) {
    return count >= n && std::all_of(filters, filters + n, [](std::uint8_t f) { return f == kPaeth; });
  };
  // The rows' tails, from the first pixel the loops left, row by row.
  const auto finish = [&](std::size_t n, std::size_t pixels) {
    for (std::size_t j = 0; j < n; ++j) {
      UnfilterPaeth(rows[j], j == 0 ? prior : rows[j - 1], length, bpp, (pixels - j) * bpp);
    }
    return n;
  };
  // Each row below starts a pixel behind: four rows need four pixels.
  const bool four = bpp == 3 || bpp == 4;
  if (four && paeth(4) && WholeFourByteSpan(length, bpp) >= 4 * bpp) {
    return finish(4, bpp == 3 ? UnfilterPaethQuad<3>(rows, prior, length) : UnfilterPaethQuad<4>(rows, prior, length));
  }
  if (four && paeth(2) && WholeFourByteSpan(length, bpp) >= 2 * bpp) {
    return finish(2, bpp == 3 ? UnfilterPaethPair<3>(rows[0], prior, rows[1], length)
                              : UnfilterPaethPair<4>(rows[0], prior, rows[1], length));
  }
#endif
  return count > 0 && UnfilterRow(filters[0], rows[0], prior, length, bytesPerPixel) ? 1 : 0;
}

}  // namespace rgbhist::photo
