#pragma once

#include <cstdint>
#include <span>

namespace rgbhist::metafile {

class MetafileContentBuilder;

// Decodes one WMF record (`record`: all its bytes, RecordSize and
// RecordFunction included; the size already checked against the file) into
// the builder. A record too short for its fields is dropped.
void DecodeWmfRecord(MetafileContentBuilder& builder, std::uint16_t function, std::span<const std::uint8_t> record);

}  // namespace rgbhist::metafile
