/*
 * Writes and reads WebP test files through libwebp's one-call functions, and assembles animations
 * by hand as RIFF chunks. Stills come from the encoder as complete files. An animation reuses
 * them: each still's outer header is stripped and its image chunks are wrapped in a frame chunk. A
 * failing libwebp call becomes a std::runtime_error.
 */
#include "support/WebpBuilder.h"

#include <webp/decode.h>
#include <webp/encode.h>

#include <stdexcept>
#include <string>

namespace rgbhist {

namespace {

void PutU24(Bytes& out, std::uint32_t value) {
  for (int shift = 0; shift < 24; shift += 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// The size field holds the length without the padding: 5 data bytes are stored with size 5 and
// followed by one zero, as RIFF chunks start at even offsets.
void PutChunk(Bytes& out, const std::string& kind, const Bytes& data) {
  out.insert(out.end(), kind.begin(), kind.end());
  PutU32(out, static_cast<std::uint32_t>(data.size()));
  out.insert(out.end(), data.begin(), data.end());
  if (data.size() % 2 != 0) out.push_back(0);
}

}  // namespace

Bytes WebpFile(const WebpFixture& webp) {
  const int channels = webp.alpha ? 4 : 3;
  const int stride = webp.width * channels;
  const auto q = static_cast<float>(webp.quality);
  std::uint8_t* out = nullptr;
  std::size_t size = 0;
  if (webp.lossless) {
    size = webp.alpha ? WebPEncodeLosslessBGRA(webp.samples.data(), webp.width, webp.height, stride, &out)
                      : WebPEncodeLosslessBGR(webp.samples.data(), webp.width, webp.height, stride, &out);
  } else {
    size = webp.alpha ? WebPEncodeBGRA(webp.samples.data(), webp.width, webp.height, stride, q, &out)
                      : WebPEncodeBGR(webp.samples.data(), webp.width, webp.height, stride, q, &out);
  }
  // libwebp's encoders return 0 on failure.
  if (size == 0) throw std::runtime_error("WebP encoding failed");
  Bytes file(out, out + size);
  WebPFree(out);
  return file;
}

Bytes DecodeWebp(const Bytes& file) {
  int width = 0;
  int height = 0;
  std::uint8_t* bgr = WebPDecodeBGR(file.data(), file.size(), &width, &height);
  if (bgr == nullptr) throw std::runtime_error("WebP decoding failed");
  Bytes pixels(bgr, bgr + 3 * static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  WebPFree(bgr);
  return pixels;
}

Bytes WebpAnimation(int width, int height, const std::vector<WebpFrame>& frames) {
  Bytes body;
  Bytes vp8x{0x02, 0, 0, 0};  // animation
  // The canvas is stored less one: a width of 16 is written as 15.
  PutU24(vp8x, static_cast<std::uint32_t>(width - 1));
  PutU24(vp8x, static_cast<std::uint32_t>(height - 1));
  PutChunk(body, "VP8X", vp8x);
  PutChunk(body, "ANIM", {0, 0, 0, 0, 0, 0});
  for (const WebpFrame& frame : frames) {
    WebPBitstreamFeatures features{};
    if (WebPGetFeatures(frame.still.data(), frame.still.size(), &features) != VP8_STATUS_OK)
      throw std::runtime_error("not a WebP still");
    Bytes anmf;
    // Offsets are stored halved, so an odd x would lose its last bit: 5 is stored as 2 and shown
    // at 4.
    PutU24(anmf, static_cast<std::uint32_t>(frame.x / 2));
    PutU24(anmf, static_cast<std::uint32_t>(frame.y / 2));
    PutU24(anmf, static_cast<std::uint32_t>(features.width - 1));
    PutU24(anmf, static_cast<std::uint32_t>(features.height - 1));
    PutU24(anmf, 100);     // duration
    anmf.push_back(0x02);  // no blending
    // The still's chunks after its RIFF header and any VP8X chunk.
    std::size_t at = 12;
    // A VP8X chunk takes 18 bytes, 8 of kind and size and 10 of data, so the copy then starts at
    // 30 instead of 12.
    if (frame.still.size() > 16 && std::string(frame.still.begin() + 12, frame.still.begin() + 16) == "VP8X") at += 18;
    anmf.insert(anmf.end(), frame.still.begin() + static_cast<std::ptrdiff_t>(at), frame.still.end());
    PutChunk(body, "ANMF", anmf);
  }
  Bytes file{'R', 'I', 'F', 'F'};
  // The RIFF size counts what follows it, the 4 bytes of "WEBP" and the body, so it is 8 less than
  // the file's length.
  PutU32(file, static_cast<std::uint32_t>(4 + body.size()));
  file.insert(file.end(), {'W', 'E', 'B', 'P'});
  file.insert(file.end(), body.begin(), body.end());
  return file;
}

}  // namespace rgbhist
