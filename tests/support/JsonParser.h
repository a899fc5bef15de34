/*
 * Turns JSON text into a tree of values by recursive descent over one shared cursor, pos_. Parse
 * is the way in: Value reads one value, calling itself for what arrays and objects hold and String
 * for names and texts, and then only white space may follow. Helpers move the cursor past what
 * they accept, so each step starts where the last one stopped. Callers walk the finished tree by
 * member name or through its vectors.
 */
#pragma once

// Just enough JSON to read the tool's output back in tests: objects keep
// their members in order, numbers are doubles, and any syntax error throws.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rgbhist {

struct JsonMember;

// kind tells which field holds the data. A Bool has no field of its own: it is kept in number as 1
// or 0.
struct JsonValue {
  enum class Kind { Null, Bool, Number, String, Array, Object };
  Kind kind = Kind::Null;
  double number = 0;
  std::string text;
  std::vector<JsonValue> items;
  // A struct of its own, not a std::pair: clang 14 cannot instantiate a
  // pair of JsonValue while JsonValue is still incomplete.
  std::vector<JsonMember> members;

  const JsonValue& operator[](std::string_view key) const;
  std::vector<std::string> Keys() const;
};

// Holds a JsonValue by value, so it must follow that type's full definition; the two JsonValue
// methods that look inside members come after it for the same reason.
struct JsonMember {
  std::string name;
  JsonValue value;
};

// A linear search, so the first of two equal names wins. A value that is not an object has no
// members and throws as for a missing name.
inline const JsonValue& JsonValue::operator[](std::string_view key) const {
  for (const auto& [name, value] : members) {
    if (name == key) return value;
  }
  throw std::out_of_range("no member " + std::string(key));
}

inline std::vector<std::string> JsonValue::Keys() const {
  std::vector<std::string> keys;
  for (const auto& member : members) keys.push_back(member.name);
  return keys;
}

class JsonParser {
 public:
  static JsonValue Parse(std::string_view text) {
    JsonParser parser(text);
    JsonValue value = parser.Value();
    parser.SkipSpace();
    // For "1 2" the value ends at 1, the space is skipped to 2, and 2 is short of the size 3, so
    // this throws.
    if (parser.pos_ != text.size()) parser.Fail("trailing text");
    return value;
  }

 private:
  explicit JsonParser(std::string_view text) : text_(text) {}

  [[noreturn]] void Fail(const std::string& what) const {
    throw std::runtime_error("JSON: " + what + " at " + std::to_string(pos_));
  }
  void SkipSpace() {
    while (pos_ < text_.size() && std::string_view(" \n\r\t").find(text_[pos_]) != std::string_view::npos) ++pos_;
  }
  // On a mismatch the white space stays skipped but the character is left for the next attempt.
  bool Take(char c) {
    SkipSpace();
    if (pos_ < text_.size() && text_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }
  void Expect(char c) {
    if (!Take(c)) Fail(std::string("expected ") + c);
  }

  JsonValue Value() {
    SkipSpace();
    if (pos_ >= text_.size()) Fail("unexpected end");
    JsonValue value;
    const char c = text_[pos_];
    if (c == '{') {
      value.kind = JsonValue::Kind::Object;
      ++pos_;
      // The empty object is settled here because the loop demands a member each time round. That
      // also rejects {"a":1,}, where String meets the brace.
      if (Take('}')) return value;
      do {
        SkipSpace();
        std::string key = String();
        Expect(':');
        value.members.push_back({std::move(key), Value()});
      } while (Take(','));
      Expect('}');
    } else if (c == '[') {
      value.kind = JsonValue::Kind::Array;
      ++pos_;
      if (Take(']')) return value;
      do {
        value.items.push_back(Value());
      } while (Take(','));
      Expect(']');
    } else if (c == '"') {
      value.kind = JsonValue::Kind::String;
      value.text = String();
    } else if (text_.substr(pos_, 4) == "null") {
      pos_ += 4;
    } else if (text_.substr(pos_, 4) == "true" || text_.substr(pos_, 5) == "false") {
      value.kind = JsonValue::Kind::Bool;
      value.number = text_[pos_] == 't' ? 1 : 0;
      pos_ += text_[pos_] == 't' ? 4 : 5;
    } else {
      value.kind = JsonValue::Kind::Number;
      const std::size_t start = pos_;
      while (pos_ < text_.size() && std::string_view("+-.eE0123456789").find(text_[pos_]) != std::string_view::npos)
        ++pos_;
      if (start == pos_) Fail("unexpected character");
      value.number = std::stod(std::string(text_.substr(start, pos_ - start)));
    }
    return value;
  }

  // Expects the cursor on the opening quote, skips no space itself, and leaves the cursor just
  // past the closing one.
  std::string String() {
    if (pos_ >= text_.size() || text_[pos_] != '"') Fail("expected string");
    ++pos_;
    std::string out;
    while (true) {
      if (pos_ >= text_.size()) Fail("unterminated string");
      const char c = text_[pos_++];
      if (c == '"') return out;
      // Without the cast, UTF-8 bytes from 0x80 up would be negative where char is signed and be
      // refused here.
      if (static_cast<unsigned char>(c) < 0x20) Fail("raw control character");
      if (c != '\\') {
        out += c;
        continue;
      }
      if (pos_ >= text_.size()) Fail("unterminated escape");
      const char e = text_[pos_++];
      switch (e) {
        case '"':
        case '\\':
        case '/':
          out += e;
          break;
        case 'b':
          out += '\b';
          break;
        case 'f':
          out += '\f';
          break;
        case 'n':
          out += '\n';
          break;
        case 'r':
          out += '\r';
          break;
        case 't':
          out += '\t';
          break;
        case 'u':
          AppendUtf8(out, Hex4());
          break;
        default:
          Fail("bad escape");
      }
    }
  }

  std::uint32_t Hex4() {
    if (text_.size() - pos_ < 4) Fail("short \\u escape");
    const std::uint32_t code = static_cast<std::uint32_t>(std::stoul(std::string(text_.substr(pos_, 4)), nullptr, 16));
    pos_ += 4;
    return code;
  }

  // Code points of the Basic Multilingual Plane are all the tool escapes.
  static void AppendUtf8(std::string& out, std::uint32_t code) {
    if (code < 0x80) {
      out += static_cast<char>(code);
    } else if (code < 0x800) {
      out += static_cast<char>(0xC0 | (code >> 6));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      // Three bytes of 4, 6 and 6 bits: 0x20AC becomes E2 82 AC.
      out += static_cast<char>(0xE0 | (code >> 12));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    }
  }

  // A view of the caller's text, which must outlive the parser; the values returned own their
  // strings.
  std::string_view text_;
  std::size_t pos_ = 0;
};

}  // namespace rgbhist
