#pragma once

// The failure texts of the PNG and JPEG readers. The decoder's own
// description follows the "not valid" texts.
namespace photo_messages {
inline constexpr const char* kPngInvalid = "PNG image is not valid";
inline constexpr const char* kPngTruncated = "PNG file is truncated";
inline constexpr const char* kPngTooWide = "PNG image is wider than 1,000,000 pixels, the most it may be";
inline constexpr const char* kJpegInvalid = "JPEG image is not valid";
inline constexpr const char* kJpegTruncated = "JPEG file is truncated";
inline constexpr const char* kJpegTooManyScans = "JPEG image has too many scans";
inline constexpr const char* kJpegTooLarge = "JPEG image needs more memory to decode than allowed";
}  // namespace photo_messages
