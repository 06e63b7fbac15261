// Texts that take touches, as the dialogs' "OK" and "Cancel" texts do.
#include <gtest/gtest.h>

#include "GLFixture.h"
#include <string>
#include <vector>

#include "engine/text/Utf8.h"
#include "engine/ui/Text.h"

using namespace eng;
using testing_support::runScene;

namespace {

// Covers clicking, sizing and one-line cutting of ui::Text. The click test sends touches through
// the Director into a running scene, while the other two tests read sizes, line counts and strings
// back from the text and its label. Results that depend on the font are compared by relation, such
// as wider than before or more than one line, so exact glyph widths do not matter. tapAt flips y
// with the frame height that the fixture's constructor sets.
class TextTest : public testing_support::GLTest {
protected:
    TextTest() { frameWidth = 400, frameHeight = 200; }
};

// Sends press and release at one point, then runs a frame of 1/30 s. Design y counts up and frame
// y counts down, so (100, 30) goes in as (100, 170). The 200 must stay equal to the fixture's
// frameHeight.
void tapAt(Vec2 design) {
    Director& d = Director::getInstance();
    InputEvent e;
    e.framePoint = {design.x, float(200) - design.y}; // design maps 1:1 onto the frame
    e.type = InputEvent::Type::TouchBegan;
    d.handleInput(e);
    e.type = InputEvent::Type::TouchEnded;
    d.handleInput(e);
    d.advance(1.0 / 30);
}

} // namespace

TEST_F(TextTest, ATouchableTextClicksAndAPlainOneDoesNot) {
    auto scene = runScene();
    auto ok = ui::Text::create("OK", "DejaVu Sans", 30);
    ok->setPosition(100, 100);
    scene->addChild(ok);
    int clicks = 0;
    ok->setClickCallback([&](ui::Widget*) { ++clicks; });
    Director::getInstance().advance(1.0 / 30);

    EXPECT_GT(ok->getContentSize().width, 10);
    EXPECT_GT(ok->getContentSize().height, 10);
    tapAt({100, 100});
    EXPECT_EQ(clicks, 0) << "texts take no touches unless asked";

    ok->setTouchEnabled(true);
    tapAt({100, 100});
    EXPECT_EQ(clicks, 1);
    tapAt({300, 100}); // beside it
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(ok->getDescriptionText(), "OK");
}

TEST_F(TextTest, SizeFollowsTheTextUnlessAnAreaIsGiven) {
    runScene();
    auto t = ui::Text::create("short", "DejaVu Sans", 20);
    float w = t->getContentSize().width;
    t->setString("a good deal longer");
    EXPECT_GT(t->getContentSize().width, w);
    t->setContentSize({80, 0}); // wrap in 80 points, height from the lines
    EXPECT_EQ(t->getContentSize().width, 80);
    EXPECT_GT(t->getLabel()->getLineCount(), 1);
    EXPECT_GT(t->getContentSize().height, 20);
}

TEST_F(TextTest, OnOneLineALongTextIsCutWithAnEllipsisToTheAreasWidth) {
    runScene();
    auto t = ui::Text::create("", "DejaVu Sans", 20);
    t->setContentSize({160, 0});
    struct Case {
        std::string text;
        bool cut;
    };
    const std::vector<Case> cases = {
        {"Short", false},
        {"My long afternoon walk along the river", true},
        {"Averyveryverylongwordwithoutanyspacesinit", true},
        {"Ünïcödé wörds ärë çüt ön whölë lëttërs ñöt bytës", true},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        t->setStringOnOneLine(c.text);
        // At most one, because the empty case need not have a line.
        EXPECT_LE(t->getLabel()->getLineCount(), 1);
        const std::string& shown = t->getString();
        if (!c.cut) {
            EXPECT_EQ(shown, c.text);
            continue;
        }
        const std::string ellipsis = "\u2026";
        // Both sizes are in bytes. The strict comparison guarantees a non-empty head, which
        // head.back() below needs.
        ASSERT_GT(shown.size(), ellipsis.size());
        EXPECT_EQ(shown.substr(shown.size() - ellipsis.size()), ellipsis);
        const std::string head = shown.substr(0, shown.size() - ellipsis.size());
        EXPECT_EQ(c.text.compare(0, head.size(), head), 0) << "the text's beginning";
        EXPECT_NE(head.back(), ' ');
        // One more letter would not fit.
        const size_t letters = utf8::length(head);
        // setString does not cut, so a string that is too wide wraps at the 160 points and shows
        // up as a second line.
        t->setString(utf8::prefix(c.text, letters + 1) + ellipsis);
        EXPECT_GT(t->getLabel()->getLineCount(), 1) << "as much as fits was kept";
    }
    // Without a width there is nothing to fit.
    auto unbounded = ui::Text::create("", "DejaVu Sans", 20);
    unbounded->setStringOnOneLine(cases[1].text);
    EXPECT_EQ(unbounded->getString(), cases[1].text);
}
