#pragma once

#include <string>
#include <string_view>

namespace rgbhist::cli {

// A CSV field as RFC 4180 writes it: quoted when it holds a comma, a quote, CR
// or LF, with quotes doubled; otherwise as it is.
void AppendCsvField(std::string& out, std::string_view field);

// A JSON string literal with its quotes. Control characters (below 0x20, and
// DEL) become \u00XX; every byte that does not begin a well-formed UTF-8
// sequence becomes \ufffd, so that any file name gives valid JSON.
void AppendJsonString(std::string& out, std::string_view text);

}  // namespace rgbhist::cli
