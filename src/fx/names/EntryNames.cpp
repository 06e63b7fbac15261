#include "fx/names/EntryNames.h"

#include <cstdint>

namespace fxnames {

namespace {

constexpr char kBase64Chars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string base64(const std::string& text) {
    std::string out;
    out.reserve((text.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= text.size(); i += 3) {
        uint32_t group = uint32_t(uint8_t(text[i])) << 16 | uint32_t(uint8_t(text[i + 1])) << 8 |
                         uint32_t(uint8_t(text[i + 2]));
        out += kBase64Chars[group >> 18 & 63];
        out += kBase64Chars[group >> 12 & 63];
        out += kBase64Chars[group >> 6 & 63];
        out += kBase64Chars[group & 63];
    }
    size_t rest = text.size() - i;
    if (rest > 0) {
        uint32_t group = uint32_t(uint8_t(text[i])) << 16;
        if (rest == 2) group |= uint32_t(uint8_t(text[i + 1])) << 8;
        out += kBase64Chars[group >> 18 & 63];
        out += kBase64Chars[group >> 12 & 63];
        out += rest == 2 ? kBase64Chars[group >> 6 & 63] : '=';
        out += '=';
    }
    return out;
}

// Position in kAvailableChars, or -1 for anything that is not an ASCII letter or digit.
int64_t alphabetPosition(char c) {
    size_t at = kAvailableChars.find(c);
    return at == std::string_view::npos ? -1 : int64_t(at);
}

} // namespace

std::string extend_key(const std::string& text, const std::string& key) {
    std::string out;
    if (key.empty()) return out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) out += key[i % key.size()];
    return out;
}

std::string encrypt_vigenere(const std::string& text, const std::string& key) {
    const std::string extended = extend_key(text, key);
    std::string out = text;
    for (size_t i = 0; i < text.size() && i < extended.size(); ++i) {
        int64_t f = alphabetPosition(text[i]);
        if (f < 0) continue;
        // A key character outside the alphabet counts as -1. The sum is taken as an unsigned
        // 64-bit number, so -1 wraps to 2^64 - 1 and lands on position 15, not 61: archives
        // already packed depend on exactly this.
        uint64_t s = uint64_t(f + alphabetPosition(extended[i]));
        out[i] = kAvailableChars[s % kAvailableChars.size()];
    }
    return out;
}

std::string encrypt(const std::string& text, const std::string& key) {
    return encrypt_vigenere(base64(text), key);
}

std::string entrySuffix(const std::string& key) { return "$" + encrypt(key, key); }

} // namespace fxnames
