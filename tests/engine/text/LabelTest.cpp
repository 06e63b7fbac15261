// Text through real GL: glyphs land inside the label and nowhere else, alignment and
// wrapping move them, each glyph is rendered once, pages batch, a lost context is survived.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "GLFixture.h"
#include "TempDir.h"
#include "engine/files/FileUtils.h"
#include "engine/text/GlyphAtlas.h"
#include "engine/text/Label.h"

using namespace eng;
using testing_support::pixelAt;
using testing_support::runScene;

namespace {

constexpr const char* kFont = "fonts/DejaVuSans.ttf";

// The box around every pixel brighter than the cleared black, in design points with the
// origin bottom-left (rows of the capture run top to bottom).
struct Ink {
    int minX = 1 << 30, maxX = -1, minY = 1 << 30, maxY = -1;
    long count = 0;
    bool any() const { return count > 0; }
    int width() const { return maxX - minX + 1; }
    int height() const { return maxY - minY + 1; }
};

Ink findInk(const Image& img, int threshold = 40) {
    Ink ink;
    for (int row = 0; row < img.height; ++row)
        for (int x = 0; x < img.width; ++x) {
            auto p = pixelAt(img, x, row);
            if (std::max({p.r, p.g, p.b}) <= threshold) continue;
            int y = img.height - 1 - row;
            ink.minX = std::min(ink.minX, x), ink.maxX = std::max(ink.maxX, x);
            ink.minY = std::min(ink.minY, y), ink.maxY = std::max(ink.maxY, y);
            ++ink.count;
        }
    return ink;
}

Image frame() {
    Director::getInstance().advance(Director::getInstance().getAnimationInterval());
    return Director::getInstance().captureScreen();
}

class LabelTest : public testing_support::GLTest {
protected:
    LabelTest() { frameWidth = 200, frameHeight = 100; }
};

} // namespace

TEST_F(LabelTest, GlyphsAreDrawnInsideTheLabelAndNowhereElse) {
    auto scene = runScene();
    auto label = Label::create("Hamburg", kFont, 20);
    label->setAnchorPoint({0, 0});
    label->setPosition(30, 40);
    scene->addChild(label);
    Image img = frame();
    Ink ink = findInk(img);
    ASSERT_TRUE(ink.any());
    Rect box = label->getBoundingBox();
    EXPECT_GE(ink.minX, int(box.minX()));
    EXPECT_LE(ink.maxX, int(std::ceil(box.maxX())));
    EXPECT_GE(ink.minY, int(box.minY()));
    EXPECT_LE(ink.maxY, int(std::ceil(box.maxY())));
    // The letters fill most of their box: a capital H at 20 px stands about 15 px tall.
    EXPECT_GE(ink.height(), 12);
    EXPECT_GE(ink.width(), int(box.size.width) - 4);
    EXPECT_EQ(Renderer::getInstance().drawCallsThisFrame(), 1) << "all glyphs in one batch";
    EXPECT_EQ(label->getDescriptionText(), "Hamburg");
    EXPECT_STREQ(label->getTypeName(), "Text");
}

TEST_F(LabelTest, AlignmentMovesTheLinesInsideTheArea) {
    struct Case {
        TextHAlignment h;
        TextVAlignment v;
        int left, bottom; // where the ink should start, in points of the 160 x 80 area
    };
    auto scene = runScene();
    auto label = Label::create("Tag", kFont, 16);
    label->setAnchorPoint({0, 0});
    label->setPosition(20, 10);
    label->setDimensions(160, 80);
    scene->addChild(label);
    frame();
    // The single-line width and height of the same text, to know where it must go.
    auto probe = Label::create("Tag", kFont, 16);
    float w = probe->getContentSize().width, h = probe->getContentSize().height;
    const Case cases[] = {
        {TextHAlignment::Left, TextVAlignment::Top, 0, int(80 - h)},
        {TextHAlignment::Center, TextVAlignment::Top, int((160 - w) / 2), int(80 - h)},
        {TextHAlignment::Right, TextVAlignment::Top, int(160 - w), int(80 - h)},
        {TextHAlignment::Left, TextVAlignment::Center, 0, int((80 - h) / 2)},
        {TextHAlignment::Left, TextVAlignment::Bottom, 0, 0},
        {TextHAlignment::Right, TextVAlignment::Bottom, int(160 - w), 0},
    };
    for (const Case& c : cases) {
        label->setHorizontalAlignment(c.h);
        label->setVerticalAlignment(c.v);
        Ink ink = findInk(frame());
        ASSERT_TRUE(ink.any());
        SCOPED_TRACE(testing::Message() << "alignment " << int(c.h) << "/" << int(c.v));
        // Glyph side bearings and the descent leave a few points between box and ink.
        EXPECT_NEAR(ink.minX - 20, c.left, 3);
        EXPECT_NEAR(ink.minY - 10, c.bottom, h * 0.35);
        EXPECT_LE(ink.maxX, 20 + 160);
        EXPECT_LE(ink.maxY, 10 + 80);
    }
}

TEST_F(LabelTest, WrappingBreaksAtWordsAndStaysInsideTheWidth) {
    auto scene = runScene();
    auto single = Label::create("one two three four", kFont, 14);
    auto wrapped = Label::create("one two three four", kFont, 14);
    wrapped->setDimensions(50, 0);
    wrapped->setAnchorPoint({0, 0});
    wrapped->setPosition(10, 5);
    scene->addChild(wrapped);
    EXPECT_EQ(single->getLineCount(), 1);
    // Every word fits the width, no two of them do: one word a line, none split.
    ASSERT_LE(Label::create("three", kFont, 14)->getContentSize().width, 50);
    ASSERT_GT(Label::create("one two", kFont, 14)->getContentSize().width, 50);
    EXPECT_EQ(wrapped->getLineCount(), 4);
    EXPECT_FLOAT_EQ(wrapped->getContentSize().width, 50);
    EXPECT_NEAR(wrapped->getContentSize().height, 4 * wrapped->getLineHeight(), 0.01);
    Ink ink = findInk(frame());
    ASSERT_TRUE(ink.any());
    EXPECT_LE(ink.maxX, 10 + 50);
    EXPECT_GT(ink.height(), 3 * wrapped->getLineHeight());

    // A word wider than the area is broken inside it instead of overflowing.
    auto longWord = Label::create("Donaudampfschifffahrt", kFont, 14);
    longWord->setDimensions(60, 0);
    EXPECT_GE(longWord->getLineCount(), 2);

    // Explicit line breaks always start a line, wrapped or not.
    single->setString("a\nb\n\nc");
    EXPECT_EQ(single->getLineCount(), 4);
}

TEST_F(LabelTest, EachGlyphIsRenderedOnceAndServesEveryFrameAndLabel) {
    auto scene = runScene();
    GlyphAtlas& atlas = GlyphAtlas::getInstance();
    uint64_t before = atlas.getRenderCount();
    auto first = Label::create("abc abc", kFont, 18);
    first->setPosition(60, 70);
    scene->addChild(first);
    frame();
    EXPECT_EQ(atlas.getRenderCount() - before, 3u) << "a, b and c once each; blanks are not rendered";
    for (int i = 0; i < 5; ++i) frame();
    auto second = Label::create("cab", kFont, 18);
    second->setPosition(60, 30);
    scene->addChild(second);
    first->setString("bac");
    Image img = frame();
    EXPECT_EQ(atlas.getRenderCount() - before, 3u);
    EXPECT_TRUE(findInk(img).any());
    // Another size is another set of glyphs.
    second->setFontSize(24);
    frame();
    EXPECT_EQ(atlas.getRenderCount() - before, 6u);
}

TEST_F(LabelTest, OneDrawCallPerAtlasPageAndSmallPagesDrawTheSame) {
    auto scene = runScene();
    const std::string text = "Zwölf Boxkämpfer jagen Viktor quer über den großen Sylter Deich";
    // The same face under another file name is another font to the cache, so its glyphs are
    // rendered a second time: first onto pages too small to hold them all, then onto a
    // large page. The text spreads over several pages, one batch each, and looks the same.
    testing_support::TempDir dir;
    std::string copy = dir / "Copy.ttf";
    ASSERT_TRUE(FileUtils::getInstance().writeDataToFile(
        FileUtils::getInstance().getDataFromFile(FontCache::resolveFontPath(kFont)), copy));
    GlyphAtlas& atlas = GlyphAtlas::getInstance();
    atlas.setPageSize(32);
    auto label = Label::create(text, copy, 12);
    label->setDimensions(190, 0);
    label->setPosition(100, 50);
    scene->addChild(label);
    Image manyPages = frame();
    int pages = atlas.getPageCount();
    EXPECT_GT(pages, 2);
    EXPECT_EQ(Renderer::getInstance().drawCallsThisFrame(), pages);
    EXPECT_TRUE(findInk(manyPages).any());

    atlas.setPageSize(1024);
    label->setFontName(kFont);
    Image fewPages = frame();
    // The last small page takes what it still can, a large one the rest.
    EXPECT_LE(atlas.getPageCount(), pages + 1);
    EXPECT_LE(Renderer::getInstance().drawCallsThisFrame(), 2);
    EXPECT_EQ(manyPages.pixels, fewPages.pixels);
}

TEST_F(LabelTest, AccentsMalformedBytesAndMissingGlyphsDrawWithoutFailing) {
    auto scene = runScene();
    // Latin accents, a combining accent, a character no DejaVu face has (U+1D15E, musical
    // half note) and a stray byte that is not UTF-8.
    const std::string text = "Ça été über Ångström e\xCC\x81 \xF0\x9D\x85\x9E x\xFFy";
    auto label = Label::create(text, kFont, 16);
    label->setAnchorPoint({0, 0});
    label->setPosition(5, 40);
    scene->addChild(label);
    Ink ink = findInk(frame());
    EXPECT_TRUE(ink.any());
    EXPECT_EQ(label->getDescriptionText(), text);
    EXPECT_EQ(label->getLineCount(), 1);
    // Capitals with accents stand taller than plain capitals on the same baseline, also
    // one that reaches above the font's ascent (A with circumflex and acute).
    label->removeFromParent();
    auto inkOf = [&](const char* text) {
        auto l = Label::create(text, kFont, 40);
        l->setAnchorPoint({0, 0});
        l->setPosition(10, 10);
        scene->addChild(l);
        Ink ink = findInk(frame());
        l->removeFromParent();
        return ink;
    };
    Ink plain = inkOf("A"), ring = inkOf("Å"), stacked = inkOf("Ấ");
    EXPECT_GT(ring.maxY, plain.maxY + 3);
    EXPECT_GT(stacked.maxY, ring.maxY);
    EXPECT_NEAR(ring.minY, plain.minY, 1);
    EXPECT_NEAR(stacked.minY, plain.minY, 1);
}

TEST_F(LabelTest, ColourAndOpacityCascadeFromTheParent) {
    auto scene = runScene();
    auto parent = Node::create();
    parent->setColor({255, 0, 0});
    scene->addChild(parent);
    auto label = Label::create("MMMM", kFont, 30);
    label->setPosition(100, 50);
    label->setTextColor({255, 255, 0, 255});
    parent->addChild(label);
    Image img = frame();
    Ink ink = findInk(img);
    ASSERT_TRUE(ink.any());
    int red = 0, other = 0;
    for (int row = 0; row < img.height; ++row)
        for (int x = 0; x < img.width; ++x) {
            auto p = pixelAt(img, x, row);
            if (p.r > 200) ++red;
            if (p.g > 10 || p.b > 10) ++other;
        }
    EXPECT_GT(red, 100) << "yellow text under a red parent is red";
    EXPECT_EQ(other, 0);
    parent->setOpacity(0);
    EXPECT_FALSE(findInk(frame()).any());
}

TEST_F(LabelTest, ShadowFallsAtItsOffsetInItsOwnColour) {
    auto scene = runScene();
    auto label = Label::create("I", kFont, 40);
    label->setAnchorPoint({0, 0});
    label->setPosition(50, 20);
    label->setTextColor({255, 0, 0, 255});
    scene->addChild(label);
    Ink plain = findInk(frame());
    label->enableShadow({0, 0, 255, 255}, {6, -4});
    Image img = frame();
    Ink all = findInk(img);
    EXPECT_EQ(all.maxX, plain.maxX + 6);
    EXPECT_EQ(all.minY, plain.minY - 4);
    // The text stays on top of its shadow.
    auto p = pixelAt(img, (plain.minX + plain.maxX) / 2, img.height - 1 - (plain.minY + plain.maxY) / 2);
    EXPECT_GT(p.r, 200);
    EXPECT_LT(p.b, 30);
    auto s = pixelAt(img, plain.maxX + 5, img.height - 1 - (plain.minY - 2));
    EXPECT_GT(s.b, 200);
}

TEST_F(LabelTest, KerningPullsPairsTogether) {
    runScene();
    float a = Label::create("A", kFont, 40)->getContentSize().width;
    float v = Label::create("V", kFont, 40)->getContentSize().width;
    float av = Label::create("AV", kFont, 40)->getContentSize().width;
    EXPECT_LT(av, a + v - 1);
}

TEST_F(LabelTest, GlyphsFollowThePixelsOfAPointOnScreen) {
    runScene();
    auto label = Label::create("Sharp", kFont, 20);
    ASSERT_NE(label->getFont(), nullptr);
    EXPECT_EQ(label->getFont()->getPixelSize(), 20);
    Size at1 = label->getContentSize();
    // The pictures' scale factor does not matter; the design drawn at two pixels a point does.
    Director::getInstance().setContentScaleFactor(2);
    EXPECT_EQ(label->getFont()->getPixelSize(), 20);
    Director::getInstance().getOpenGLView()->setDesignResolutionSize(100, 50, ResolutionPolicy::FixedWidth);
    EXPECT_EQ(label->getFont()->getPixelSize(), 40);
    // Twice the pixels, about the same size in points (hinting rounds each advance).
    EXPECT_NEAR(label->getContentSize().width, at1.width, at1.width * 0.08);
    EXPECT_NEAR(label->getContentSize().height, at1.height, 1);
}

TEST_F(LabelTest, TextSurvivesALostContextWithoutRenderingAgain) {
    auto scene = runScene();
    auto label = Label::create("Kontext", kFont, 22);
    label->setPosition(100, 50);
    scene->addChild(label);
    Image before = frame();
    uint64_t renders = GlyphAtlas::getInstance().getRenderCount();
    ASSERT_TRUE(view()->recreateContext());
    Director::getInstance().onContextRecreated();
    Image after = frame();
    EXPECT_TRUE(findInk(after).any());
    EXPECT_EQ(after.pixels, before.pixels);
    EXPECT_EQ(GlyphAtlas::getInstance().getRenderCount(), renders);
}

TEST_F(LabelTest, AnUnscaledLabelBetweenTwoPixelsIsDrawnOnWholePixels) {
    // Two pixels a point: a label placed a tenth or a fifth of a point off falls between
    // pixels; it is drawn as crisply as one on a whole point, moved to the nearest pixel.
    auto scene = runScene();
    Director::getInstance().getOpenGLView()->setDesignResolutionSize(100, 50, ResolutionPolicy::FixedWidth);
    auto label = Label::create("I", kFont, 20);
    label->setAnchorPoint({0, 0});
    scene->addChild(label);
    label->setPosition(30, 10);
    const Image whole = frame();
    for (float offset : {0.1f, 0.2f}) {
        label->setPosition(30 + offset, 10 + offset);
        EXPECT_EQ(frame().pixels, whole.pixels) << offset; // nearest pixel: the same one
    }
    label->setPosition(30.5f, 10);
    const Image moved = frame();
    EXPECT_EQ(findInk(moved).minX, findInk(whole).minX + 1) << "half a point is one whole pixel";
    EXPECT_EQ(findInk(moved).count, findInk(whole).count) << "the same pixels, one further";
}
