#pragma once
// Entry names inside effect archives: every entry the effect host reads is a base name,
// "$" and the effect key scrambled by itself, so that the entries of the film, the FX and
// the border mounted side by side never collide and the keys are not readable in the
// archives. The application and the archive packer both use these functions; an archive
// packed with another alphabet order cannot be read.
#include <string>
#include <string_view>

namespace fxnames {

// All 62 ASCII letters and digits, each exactly once. The order is part of the archive
// format: changing it makes every packed archive unreadable.
inline constexpr std::string_view kAvailableChars =
    "dZVGIktv2xUSo3YRaTAzEqs4HFcC690XpMegLuJDlQPWnB5wfmbNr7Oj81hiyK";

// The key repeated and cut to the length of text; empty when the key is empty.
std::string extend_key(const std::string& text, const std::string& key);

// Shifts every letter and digit of text by the alphabet position of the key character at
// the same place; "+", "/", "=" and any other byte are copied unchanged.
std::string encrypt_vigenere(const std::string& text, const std::string& key);

// encrypt_vigenere of the standard Base64 form (with "=" padding) of text.
std::string encrypt(const std::string& text, const std::string& key);

// "$" + encrypt(key, key): appended to a base name such as "render.fs".
std::string entrySuffix(const std::string& key);

} // namespace fxnames
