#pragma once

#include <cstdint>
#include <span>

namespace rgbhist::metafile {

class MetafileContentBuilder;

// Decodes one EMF record (`record`: all its bytes, Type and Size included;
// Size already checked against the file) into the builder. A record too short
// for its fields, or whose counts and offsets point outside it, is dropped.
void DecodeEmfRecord(MetafileContentBuilder& builder, std::uint32_t type, std::span<const std::uint8_t> record);

}  // namespace rgbhist::metafile
