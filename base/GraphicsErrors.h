#pragma once

#include <string>

#include "base/Exception.h"

namespace rgbhist::base {

// Failures of loading, converting and accessing pictures, with the texts the
// user is shown.
class EInvalidGraphic : public Exception {
 public:
  using Exception::Exception;
};

class EInvalidGraphicOperation : public Exception {
 public:
  using Exception::Exception;
};

class EFOpenError : public Exception {
 public:
  explicit EFOpenError(const std::string& fileName) : Exception("Cannot open file " + fileName) {}
};

class EReadError : public Exception {
 public:
  EReadError() : Exception("Stream read error") {}
};

// Writing the window's exports: the file cannot be made, or its bytes do not
// all reach the disk.
class EFCreateError : public Exception {
 public:
  explicit EFCreateError(const std::string& fileName) : Exception("Cannot create file " + fileName) {}
};

class EWriteError : public Exception {
 public:
  EWriteError() : Exception("Stream write error") {}
};

class EOSError : public Exception {
 public:
  EOSError(int code, const std::string& systemText);
};

class EOutOfResources : public Exception {
 public:
  // An empty system text gives the generic message.
  explicit EOutOfResources(const std::string& systemText = {});
};

namespace messages {
inline constexpr const char* kBitmapInvalid = "Bitmap image is not valid";
inline constexpr const char* kIconInvalid = "Icon image is not valid";
inline constexpr const char* kMetafileInvalid = "Metafile is not valid";
inline constexpr const char* kScanLineOutOfRange = "Scan line index out of range";
inline constexpr const char* kInvalidPixelFormat = "Invalid pixel format";
inline constexpr const char* kOutOfResources = "Out of system resources";
}  // namespace messages

// EInvalidGraphic with one of the "... is not valid" texts above: what a
// reader says of content its format cannot mean.
[[noreturn]] void Invalid(const char* message);

// "Unknown picture file extension (.%s)", the extension as written.
EInvalidGraphic UnknownExtension(const std::string& extension);

}  // namespace rgbhist::base
