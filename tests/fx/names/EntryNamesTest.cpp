#include "fx/names/EntryNames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace fxnames;

namespace {

char at(size_t position) { return kAvailableChars[position]; }
size_t positionOf(char c) { return kAvailableChars.find(c); }

} // namespace

TEST(EntryNames, AlphabetHoldsEveryLetterAndDigitOnceInOurOwnOrder) {
    std::string sorted(kAvailableChars);
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    EXPECT_NE(std::string(kAvailableChars), sorted);
}

TEST(EntryNames, ScrambledLengthFollowsTheBase64Length) {
    struct Case { std::string key; size_t length; };
    for (const Case& c : {Case{"", 0}, Case{"a", 4}, Case{"ab", 4}, Case{"abc", 4}, Case{"abcd", 8}}) {
        EXPECT_EQ(encrypt(c.key, c.key).size(), c.length) << "key \"" << c.key << "\"";
    }
    EXPECT_EQ(entrySuffix(""), "$");
}

TEST(EntryNames, HandComputedSuffix) {
    // "ab" in Base64 is "YWI=", the key extended to "abab". Alphabet positions: Y 14, W 43,
    // I 4, a 16, b 50. Y+a = 30 -> '0', W+b = 93 mod 62 = 31 -> 'X', I+a = 20 -> 'E', '=' stays.
    ASSERT_EQ(positionOf('Y'), 14u);
    ASSERT_EQ(positionOf('a'), 16u);
    EXPECT_EQ(encrypt("ab", "ab"), "0XE=");
    EXPECT_EQ(entrySuffix("ab"), "$0XE=");
}

TEST(EntryNames, Base64SpecialCharactersStayInPlace) {
    // "\xfb\xff" encodes to "+/8=", "?" to "Pw==": '+', '/' and '=' must survive any key.
    for (const std::string& key : {std::string("k"), std::string("zz9"), std::string("_")}) {
        std::string scrambled = encrypt("\xfb\xff", key);
        ASSERT_EQ(scrambled.size(), 4u);
        EXPECT_EQ(scrambled[0], '+');
        EXPECT_EQ(scrambled[1], '/');
        EXPECT_NE(scrambled[2], '8');
        EXPECT_EQ(scrambled[3], '=');
        EXPECT_EQ(encrypt("?", key).substr(2), "==");
    }
}

TEST(EntryNames, KeyCharacterOutsideTheAlphabetShiftsBackByOne) {
    for (size_t f = 1; f < kAvailableChars.size(); ++f) {
        EXPECT_EQ(encrypt_vigenere(std::string(1, at(f)), "_"), std::string(1, at(f - 1)));
    }
    // -1 is read as 2^64 - 1, which leaves 15 when divided by 62.
    EXPECT_EQ(encrypt_vigenere(std::string(1, at(0)), "_"), std::string(1, at(15)));
    EXPECT_EQ(encrypt_vigenere(std::string(1, at(0)), "-"), std::string(1, at(15)));
    // Only the places where the extended key holds "_" take the special shift.
    const std::string text = {at(0), at(0), at(0)};
    EXPECT_EQ(encrypt_vigenere(text, "a_"), std::string({at(positionOf('a')), at(15), at(positionOf('a'))}));
}

TEST(EntryNames, ExtendKeyRepeatsAndCuts) {
    EXPECT_EQ(extend_key("12345", "ab"), "ababa");
    EXPECT_EQ(extend_key("1", "abc"), "a");
    EXPECT_EQ(extend_key("", "abc"), "");
}

TEST(EntryNames, SameKeyGivesSameSuffixDifferentKeysDiffer) {
    EXPECT_EQ(entrySuffix("neutral"), entrySuffix(std::string("neu") + "tral"));
    EXPECT_NE(entrySuffix("neutral"), entrySuffix("neutraL"));
    // Every output byte of a scrambled Base64 text is still a Base64 character.
    for (char c : encrypt("film_key-01", "film_key-01"))
        EXPECT_TRUE(positionOf(c) != std::string_view::npos || c == '+' || c == '/' || c == '=');
}
