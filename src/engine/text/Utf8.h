#pragma once
// UTF-8 text as code points and back. Malformed bytes decode to U+FFFD one byte at a time,
// so a broken string still shows where it broke instead of vanishing.
#include <cstddef>
#include <string>

namespace eng::utf8 {

inline constexpr char32_t kReplacement = 0xFFFD;

std::u32string decode(const std::string& text);
std::string encode(const std::u32string& codePoints);
void append(std::string& out, char32_t codePoint);
// Number of code points.
size_t length(const std::string& text);
// Removes the last code point; false when the text was empty.
bool popBack(std::string& text);
// The first `count` code points.
std::string prefix(const std::string& text, size_t count);

} // namespace eng::utf8
