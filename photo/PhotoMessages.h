#pragma once

namespace rgbhist::photo {

// The failure texts of the photo readers. The decoder's own description
// follows the "not valid" texts, and what is not counted follows the "not
// supported" ones.
namespace messages {
inline constexpr const char* kPngInvalid = "PNG image is not valid";
inline constexpr const char* kPngTruncated = "PNG file is truncated";
inline constexpr const char* kPngTooWide = "PNG image is wider than 1,000,000 pixels, the most it may be";
inline constexpr const char* kJpegInvalid = "JPEG image is not valid";
inline constexpr const char* kJpegTruncated = "JPEG file is truncated";
inline constexpr const char* kJpegTooManyScans = "JPEG image has too many scans";
inline constexpr const char* kJpegTooLarge = "JPEG image needs more memory to decode than allowed";
inline constexpr const char* kWebpInvalid = "WebP image is not valid";
inline constexpr const char* kWebpTruncated = "WebP file is truncated";
inline constexpr const char* kTiffInvalid = "TIFF image is not valid";
inline constexpr const char* kTiffTruncated = "TIFF file is truncated";
inline constexpr const char* kTiffUnsupported = "TIFF image is not supported";
inline constexpr const char* kGifInvalid = "GIF image is not valid";
inline constexpr const char* kGifTruncated = "GIF file is truncated";
}  // namespace messages

}  // namespace rgbhist::photo
