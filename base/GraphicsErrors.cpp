/*
 * Composes the failure texts that are built from parts and gives readers a single call that
 * throws.
 */
#include "base/GraphicsErrors.h"

namespace rgbhist::base {

EOSError::EOSError(int code, const std::string& systemText)
    : Exception("System Error.  Code: " + std::to_string(code) + ".\r\n" + systemText) {}

EOutOfResources::EOutOfResources(const std::string& systemText)
    : Exception(systemText.empty() ? messages::kOutOfResources : systemText) {}

void Invalid(const char* message) { throw EInvalidGraphic(message); }

// Returned, not thrown, so the caller writes the throw; "xyz", passed without its dot, ends the
// text with "(.xyz)".
EInvalidGraphic UnknownExtension(const std::string& extension) {
  return EInvalidGraphic("Unknown picture file extension (." + extension + ")");
}

}  // namespace rgbhist::base
