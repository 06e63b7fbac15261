// UTF-8 decoding as the text node and the text field use it: multi-byte characters stay
// whole, malformed bytes become U+FFFD one byte at a time.
#include <gtest/gtest.h>

#include <string>

#include "engine/text/Utf8.h"

using namespace eng;

TEST(Utf8, DecodesWholeCharactersAndReplacesMalformedBytes) {
    struct Case {
        std::string text;
        std::u32string want;
    };
    const Case cases[] = {
        {"", U""},
        {"abc", U"abc"},
        {"é€😀", U"\u00E9\u20AC\U0001F600"},
        {"a\xFF" "b", U"a\uFFFDb"},
        {"\xE2\x82", U"\uFFFD\uFFFD"},       // cut short
        {"\xC0\xAF", U"\uFFFD\uFFFD"},       // overlong "/"
        {"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"}, // a surrogate
        {"\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"}, // past U+10FFFF
        {"\xC3" "a", U"\uFFFDa"},            // lead byte without its continuation
    };
    for (const Case& c : cases) {
        EXPECT_EQ(utf8::decode(c.text), c.want) << testing::PrintToString(c.text);
        EXPECT_EQ(utf8::length(c.text), c.want.size());
    }
    EXPECT_EQ(utf8::encode(U"\u00E9\u20AC\U0001F600"), "é€😀");
}

TEST(Utf8, PopBackAndPrefixKeepCharactersWhole) {
    std::string s = "aé😀";
    ASSERT_TRUE(utf8::popBack(s));
    EXPECT_EQ(s, "aé");
    ASSERT_TRUE(utf8::popBack(s));
    EXPECT_EQ(s, "a");
    ASSERT_TRUE(utf8::popBack(s));
    EXPECT_EQ(s, "");
    EXPECT_FALSE(utf8::popBack(s));

    std::string broken = "ab\xE2\x82";
    ASSERT_TRUE(utf8::popBack(broken));
    EXPECT_EQ(broken, "ab\xE2") << "a malformed tail goes one shown character at a time";

    EXPECT_EQ(utf8::prefix("Grüße", 3), "Grü");
    EXPECT_EQ(utf8::prefix("Grüße", 10), "Grüße");
    EXPECT_EQ(utf8::prefix("Grüße", 0), "");
}
