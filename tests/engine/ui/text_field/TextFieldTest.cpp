// The text field through the real input path: taps, typed text and keys go into the
// director as the window would send them, and the view is asked to start and stop text input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "../UiTestSupport.h"
#include "engine/device/Device.h"
#include "engine/harness/ScriptRunner.h"
#include "engine/ui/TextField.h"

using namespace eng;
using namespace eng::ui;
using ui_test::frame;
using ui_test::tap;

namespace {

// A headless view that counts the requests to show and hide the keyboard.
class KeyboardView : public GLView {
public:
    // The inner view must not be null. Its frame size is copied once, since the director is handed
    // this object and asks it, not the wrapped one.
    explicit KeyboardView(std::unique_ptr<HeadlessView> inner) : inner_(std::move(inner)) {
        frameSize_ = inner_->getFrameSize();
    }
    bool isHeadless() const override { return true; }
    // Drawing calls go on to the wrapped view, so frames are really rendered and the tests can
    // compare captured pixels.
    void makeCurrent() override { inner_->makeCurrent(); }
    void present() override { inner_->present(); }
    void bindScreenFramebuffer() override { inner_->bindScreenFramebuffer(); }
    // The counters add up every request, even repeated ones, while the flag holds only the latest
    // state.
    void startTextInput() override { ++starts, on = true; }
    void stopTextInput() override { ++stops, on = false; }
    int starts = 0, stops = 0;
    bool on = false;

private:
    std::unique_ptr<HeadlessView> inner_;
};

// Gives the words used in the recorded events. The last return is reached only by a value outside
// the four enumerators.
const char* name(TextFieldEventType t) {
    switch (t) {
    case TextFieldEventType::AttachWithIme: return "attach";
    case TextFieldEventType::DetachWithIme: return "detach";
    case TextFieldEventType::InsertText: return "insert";
    case TextFieldEventType::DeleteBackward: return "delete";
    }
    return "?";
}

// The whole string travels in a single event, so a field reports one insertion for it however many
// characters it holds. No field is named: the director decides who gets the text. No frame is run
// either.
void type(const std::string& text) {
    InputEvent e;
    e.type = InputEvent::Type::TextInput;
    e.text = text;
    Director::getInstance().handleInput(e);
}

// Sends the press and its release as a pair, reusing one event with only the type changed.
void press(KeyCode key) {
    InputEvent e;
    e.key = key;
    e.type = InputEvent::Type::KeyPressed;
    Director::getInstance().handleInput(e);
    e.type = InputEvent::Type::KeyReleased;
    Director::getInstance().handleInput(e);
}

// Installs its own view instead of using the shared GL fixture, because the director has to own a
// KeyboardView for the keyboard requests to be counted.
class TextFieldTest : public ::testing::Test {
protected:
    void SetUp() override {
        ViewOptions o;
        // The same 200 x 100 as the design resolution below. This makes one design point one
        // captured pixel, which the column and box checks rely on.
        o.width = 200, o.height = 100;
        std::string error;
        auto inner = HeadlessView::create(o, &error);
        ASSERT_TRUE(inner) << error;
        auto v = std::make_unique<KeyboardView>(std::move(inner));
        v->setDesignResolutionSize(200, 100, ResolutionPolicy::FixedWidth);
        // Taken before the move, because the unique_ptr is empty afterwards. From then on the
        // director owns the view.
        view = v.get();
        Director& d = Director::getInstance();
        d.setOpenGLView(std::move(v));
        d.setContentScaleFactor(1);
        d.setAnimationInterval(1.0 / 30);
        scene = testing_support::runScene();
    }
    // Also runs when an assertion in SetUp failed; the scene is then still null, and resetting it
    // does nothing. The fixture lets go of the scene before the director is shut down.
    void TearDown() override {
        scene.reset();
        Director::getInstance().shutdown();
    }

    // A 120 x 30 field centred at (100, 50) whose events are recorded as "attach",
    // "insert:<text after>" and so on.
    RefPtr<TextField> field(const std::string& placeholder = "Name") {
        auto f = TextField::create(placeholder, "DejaVu Sans", 16);
        f->setContentSize({120, 30});
        f->setPosition(100, 50);
        // The string is read inside the callback, so an entry holds the text as it stands when the
        // event is reported. All fields made here write to the same list, in the order of their
        // events.
        f->setEventCallback([this](TextField* tf, TextFieldEventType t) {
            std::string e = name(t);
            if (t == TextFieldEventType::InsertText || t == TextFieldEventType::DeleteBackward) e += ":" + tf->getString();
            events.push_back(e);
        });
        scene->addChild(f);
        frame();
        return f;
    }

    // The columns of the frame (design points, 1:1 here) where the cursor's ink is drawn: what
    // changes on screen when the cursor alone is hidden. {-1, -1} when nothing does. Draws
    // without running the clock, so the blink stays where it was.
    std::pair<int, int> cursorColumns(TextField* f) {
        Label* cursor = f->getCursorLabel();
        // The blink state is kept and put back at the end, so a test can measure the cursor and
        // still check isCursorShown afterwards.
        const bool shown = cursor->isVisible();
        Director& d = Director::getInstance();
        cursor->setVisible(true);
        d.mainLoop(0);
        Image on = d.captureScreen();
        cursor->setVisible(false);
        d.mainLoop(0);
        Image off = d.captureScreen();
        cursor->setVisible(shown);
        int first = -1, last = -1;
        // Only the red channel is compared, and a difference of 60 or less is ignored so that
        // faint edge pixels do not widen the bar. If columns 96 and 97 change, the result is {96,
        // 97}.
        for (int y = 0; y < on.height; ++y)
            for (int x = 0; x < on.width; ++x)
                if (std::abs(testing_support::pixelAt(on, x, y).r - testing_support::pixelAt(off, x, y).r) > 60) {
                    // -1 means nothing found yet; a plain min would stay at -1 for good. The max
                    // below needs no such case.
                    first = first < 0 ? x : std::min(first, x);
                    last = std::max(last, x);
                }
        return {first, last};
    }

    // Not owned; valid only while the director holds the view.
    KeyboardView* view = nullptr;
    RefPtr<Scene> scene;
    std::vector<std::string> events;
};

} // namespace

TEST_F(TextFieldTest, TapAttachesTypingInsertsBackspaceDeletes) {
    auto f = field();
    type("ignored");
    EXPECT_EQ(f->getString(), "") << "nothing is typed into a field without the keyboard";

    tap({100, 50});
    ASSERT_TRUE(f->isAttached());
    EXPECT_EQ(view->starts, 1);
    EXPECT_TRUE(view->on);
    // Two events, hence two reports, each with the full text so far.
    type("Grü");
    type("ße");
    EXPECT_EQ(f->getString(), "Grüße");
    press(KeyCode::Backspace);
    press(KeyCode::Backspace);
    EXPECT_EQ(f->getString(), "Grü") << "each key takes one whole character";
    // One event with mixed content: the n is kept, the newline and tab are dropped, and a single
    // insertion is reported.
    type("n\n\t");
    EXPECT_EQ(f->getString(), "Grün") << "control characters are not text of a one-line field";
    EXPECT_EQ(f->getDescriptionText(), "Grün");
    EXPECT_EQ(f->getTextLabel()->getString(), "Grün");

    // Enter ends the editing and adds nothing to the text. The two inputs after it must therefore
    // change nothing and leave no entry in the list.
    press(KeyCode::Enter);
    EXPECT_FALSE(f->isAttached());
    EXPECT_EQ(view->stops, 1);
    EXPECT_FALSE(view->on);
    type("x");
    press(KeyCode::Backspace);
    EXPECT_EQ(f->getString(), "Grün");

    const std::vector<std::string> want = {"attach", "insert:Grü", "insert:Grüße", "delete:Grüß", "delete:Grü",
                                           "insert:Grün", "detach"};
    EXPECT_EQ(events, want);

    // A program's own change is not the user's and is not reported.
    f->setString("Set");
    EXPECT_EQ(events.size(), want.size());
}

TEST_F(TextFieldTest, TouchesThatDoNotEndOnTheFieldDoNotAttach) {
    auto f = field();
    tap({10, 10});
    EXPECT_FALSE(f->isAttached());
    // The field spans x 40 to 160 and y 35 to 65, so the touch begins inside it and ends outside.
    ui_test::began({100, 50});
    ui_test::ended({190, 90});
    EXPECT_FALSE(f->isAttached()) << "a touch that slides off the field is no tap";
    f->setEnabled(false);
    tap({100, 50});
    EXPECT_FALSE(f->isAttached());
    // Checked once at the end for all three attempts: none of them asked for the keyboard.
    EXPECT_EQ(view->starts, 0);
    EXPECT_TRUE(events.empty());
}

TEST_F(TextFieldTest, MaxLengthCountsCharactersAndKeepsWhatFits) {
    auto f = field();
    f->setMaxLengthEnabled(true);
    f->setMaxLength(4);
    tap({100, 50});
    // Three characters but six bytes. A limit counted in bytes would already cut here; counted in
    // characters there is room for one more, so only the a of "abc" goes in.
    type("ééé");
    type("abc");
    EXPECT_EQ(f->getString(), "éééa");
    type("z");
    EXPECT_EQ(f->getString(), "éééa");
    press(KeyCode::Backspace);
    type("xy");
    EXPECT_EQ(f->getString(), "éééx");
    const std::vector<std::string> want = {"attach", "insert:ééé", "insert:éééa", "delete:ééé", "insert:éééx"};
    EXPECT_EQ(events, want) << "a full field reports nothing for what did not fit";
    // Full: nothing goes in before the cursor either.
    press(KeyCode::Home);
    type("z");
    EXPECT_EQ(f->getString(), "éééx");
    EXPECT_EQ(events.size(), want.size());
    // Lowering the limit shortens the text already held, from four characters to two. The cursor
    // is still at 0 from the Home key.
    f->setMaxLength(2);
    EXPECT_EQ(f->getString(), "éé");
    EXPECT_EQ(f->getCursorPosition(), 0u) << "a cut keeps the cursor where it was, inside the text";
}

TEST_F(TextFieldTest, PlaceholderIsShownInItsColourWhileTheFieldIsEmpty) {
    auto f = field("Preset name");
    f->setPlaceHolderColor({255, 0, 0, 255});
    f->setTextColor({0, 255, 0, 255});
    // Without the cursor, the pixels counted come from the text alone.
    f->setCursorEnabled(false);
    // Counts pixels strong in one channel and weak in the other, so blended edge pixels that are
    // too dim are left out. That is why the expected amounts are lower bounds, while the colour
    // not in use must give exactly zero.
    auto count = [](const Image& img, bool red) {
        int n = 0;
        for (int y = 0; y < img.height; ++y)
            for (int x = 0; x < img.width; ++x) {
                auto p = testing_support::pixelAt(img, x, y);
                if ((red ? p.r : p.g) > 150 && (red ? p.g : p.r) < 40) ++n;
            }
        return n;
    };
    frame();
    Image empty = Director::getInstance().captureScreen();
    // Placeholder and typed text share one label; only getString tells them apart, as it stays
    // empty while the placeholder shows.
    EXPECT_EQ(f->getTextLabel()->getString(), "Preset name");
    EXPECT_GT(count(empty, true), 50);
    EXPECT_EQ(count(empty, false), 0);

    tap({100, 50});
    type("Dusk");
    frame();
    Image typed = Director::getInstance().captureScreen();
    EXPECT_EQ(f->getTextLabel()->getString(), "Dusk");
    EXPECT_EQ(count(typed, true), 0);
    EXPECT_GT(count(typed, false), 30);

    // One key for each letter of "Dusk", which brings the placeholder back.
    for (int i = 0; i < 4; ++i) press(KeyCode::Backspace);
    EXPECT_EQ(f->getTextLabel()->getString(), "Preset name");
    EXPECT_EQ(f->getString(), "");
    size_t reported = events.size();
    press(KeyCode::Backspace);
    EXPECT_EQ(events.size(), reported) << "deleting from an empty field reports nothing";
}

TEST_F(TextFieldTest, CursorBlinksAfterTheTextWhileAttached) {
    auto f = field("");
    f->setCursorChar("|");
    EXPECT_FALSE(f->isCursorShown());
    tap({100, 50});
    EXPECT_TRUE(f->isCursorShown());
    Director& d = Director::getInstance();
    // The cursor is visible for half a second and hidden for the next half.
    d.advance(0.5);
    EXPECT_FALSE(f->isCursorShown());
    d.advance(0.5);
    EXPECT_TRUE(f->isCursorShown());
    // Goes a quarter second into a visible half, so that a restarted blink can be told from one
    // that ran on: without the restart, the 0.4 s below would reach 0.65 s and find the cursor
    // hidden.
    d.advance(0.25);
    float before = f->getCursorLabel()->getPosition().x;
    type("Wide");
    // Typing shows the cursor at once and starts the blink over, after the new text.
    EXPECT_TRUE(f->isCursorShown());
    EXPECT_GT(f->getCursorLabel()->getPosition().x, before + 20);
    d.advance(0.4);
    EXPECT_TRUE(f->isCursorShown());
    d.advance(0.1);
    EXPECT_FALSE(f->isCursorShown());
    f->detachWithIME();
    // Another half second would bring the cursor back if the blink were still running after the
    // detach.
    d.advance(0.5);
    EXPECT_FALSE(f->isCursorShown());
}

TEST_F(TextFieldTest, OneFieldHoldsTheKeyboardAndLeavingTheSceneLetsItGo) {
    // Only this field comes from the helper and records its events; the other has no callback, so
    // the list at the end holds this one's alone.
    auto a = field();
    auto b = TextField::create("Other", "DejaVu Sans", 16);
    b->setContentSize({120, 20});
    // Spans y 5 to 25, clear of the first field's 35 to 65, so each tap hits just one of them.
    b->setPosition(100, 15);
    scene->addChild(b);
    frame();
    tap({100, 50});
    tap({100, 15});
    EXPECT_FALSE(a->isAttached());
    EXPECT_TRUE(b->isAttached());
    EXPECT_EQ(TextField::getAttachedField(), b.get());
    type("b");
    EXPECT_EQ(a->getString(), "");
    EXPECT_EQ(b->getString(), "b");

    tap({100, 50});
    EXPECT_TRUE(a->isAttached());
    // The local reference keeps the field alive after it leaves the scene, so its text can still
    // be read below.
    a->removeFromParent();
    EXPECT_EQ(TextField::getAttachedField(), nullptr);
    EXPECT_FALSE(view->on);
    type("lost");
    EXPECT_EQ(a->getString(), "");
    // The first detach comes from tapping the other field, the second from leaving the scene.
    const std::vector<std::string> want = {"attach", "detach", "attach", "detach"};
    EXPECT_EQ(events, want);
}

TEST_F(TextFieldTest, EditsGoInAtTheCursorOneCharacterAtATime) {
    struct Step {
        KeyCode key = KeyCode::Unknown; // Unknown: type the text
        std::string text;
    };
    const Step L{KeyCode::Left, ""}, R{KeyCode::Right, ""}, Home{KeyCode::Home, ""}, End{KeyCode::End, ""},
        Back{KeyCode::Backspace, ""}, Del{KeyCode::Delete, ""};
    auto t = [](const char* text) { return Step{KeyCode::Unknown, text}; };
    struct Case {
        std::vector<Step> steps;
        std::string text;
        // Counted in characters, not bytes: "a€λb" with the cursor after the € gives 2, though
        // that place is four bytes in.
        size_t cursor;
        int changes; // insertions and deletions reported
    };
    // In the first case "ab" leaves the cursor at 2, Left moves it to 1, and X goes in there and
    // pushes it back to 2. Two insertions are reported; moving the cursor reports nothing.
    const Case cases[] = {
        {{t("ab"), L, t("X")}, "aXb", 2, 2},
        {{t("abc"), Home, t("X")}, "Xabc", 1, 2},
        {{t("abc"), Home, Del}, "bc", 0, 2},
        {{t("abc"), L, L, Back}, "bc", 0, 2},
        {{t("abc"), Home, Back, End, Del}, "abc", 3, 1}, // nothing before the start or after the end
        {{t("ab"), R, R, Home, L, L}, "ab", 0, 1},       // the cursor stops at both ends
        {{t("abc"), Home, R, R, End, t("d")}, "abcd", 4, 2},
        // Several bytes a character: edits never cut one.
        {{t("ä€λ"), L, Back}, "äλ", 1, 2},
        {{t("ä€λ"), Home, Del, Del}, "λ", 0, 3},
        {{t("aλb"), L, L, t("€")}, "a€λb", 2, 2},
        {{t("a😀b"), L, Back, t("ü")}, "aüb", 2, 3},
        {{t("x"), Home, t("\n\t"), t("")}, "x", 0, 1}, // nothing printable: no change
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Each case gets a new field at the same spot. The one before is removed at the end of the
        // loop, so it cannot take the tap or keep the keyboard.
        auto f = field();
        tap({100, 50});
        // Drops the "attach" from the tap, so the count below covers edits only.
        events.clear();
        for (const Step& step : c.steps) {
            if (step.key == KeyCode::Unknown) type(step.text);
            else press(step.key);
        }
        EXPECT_EQ(f->getString(), c.text);
        EXPECT_EQ(f->getCursorPosition(), c.cursor);
        EXPECT_EQ(int(events.size()), c.changes);
        f->removeFromParent();
    }
}

TEST_F(TextFieldTest, TheCursorIsDrawnAtTheInsertionPoint) {
    // The field's box begins at x 40 of the frame.
    auto f = field("");
    tap({100, 50});
    type("Grün€");
    Label* text = f->getTextLabel();
    // The text starts at the box's left edge, so its width gives the column where the cursor
    // belongs.
    EXPECT_NEAR(cursorColumns(f.get()).first, 40 + text->getContentSize().width, 1) << "after the text";
    // Two steps back from the end of five characters put the cursor at 3.
    press(KeyCode::Left);
    press(KeyCode::Left);
    EXPECT_TRUE(f->isCursorShown()) << "a cursor move shows the cursor at once";
    // A separate label in the same font and size measures the part before the cursor. It is never
    // added to the scene, so it leaves no ink in the captures.
    auto before = Label::create("Grü", "DejaVu Sans", 16);
    auto [first, last] = cursorColumns(f.get());
    EXPECT_NEAR(first, 40 + before->getContentSize().width, 1) << "between ü and n";
    EXPECT_LE(last - first, 3) << "a thin bar";
    press(KeyCode::Home);
    EXPECT_NEAR(cursorColumns(f.get()).first, 40, 1) << "whole at the first place";
    // The program's own text puts the cursor at its end.
    f->setString("Set");
    EXPECT_EQ(f->getCursorPosition(), 3u);
    EXPECT_NEAR(cursorColumns(f.get()).first, 40 + text->getContentSize().width, 1);
}

TEST_F(TextFieldTest, PasteInsertsTheClipboardOnOneLineAtTheCursor) {
    auto f = field();
    f->setMaxLengthEnabled(true);
    f->setMaxLength(14);
    tap({100, 50});
    // Line breaks at either end are dropped and the one in the middle, two characters long,
    // becomes a single space. That leaves "Golden Hour", 11 characters, which with "My " fills the
    // limit of 14 exactly.
    Device::setClipboardText("\nGolden\r\nHour\n");
    type("My ");
    press(KeyCode::Paste);
    EXPECT_EQ(f->getString(), "My Golden Hour");
    EXPECT_EQ(f->getCursorPosition(), 14u);
    // Pasted as typed: at the cursor, cut to the room left, one report per paste.
    press(KeyCode::Home);
    // Three deletions take "My " away and leave 11 characters, so only "Sun" of the next paste
    // fits in the remaining room of three.
    press(KeyCode::Delete);
    press(KeyCode::Delete);
    press(KeyCode::Delete);
    Device::setClipboardText("Sunny ");
    press(KeyCode::Paste);
    EXPECT_EQ(f->getString(), "SunGolden Hour");
    EXPECT_EQ(f->getCursorPosition(), 3u);
    Device::setClipboardText("");
    press(KeyCode::Paste);
    const std::vector<std::string> want = {"attach",          "insert:My ",         "insert:My Golden Hour",
                                           "delete:y Golden Hour", "delete: Golden Hour", "delete:Golden Hour",
                                           "insert:SunGolden Hour"};
    EXPECT_EQ(events, want) << "an empty clipboard changes nothing";
}

TEST_F(TextFieldTest, ScriptedRunsTypeMoveDeleteAndPaste) {
    auto f = field();
    ScriptRunner runner;
    // Step by step: "abc" with the cursor at 2, Backspace leaves "ac", the paste gives "aX Yc",
    // typing at the end gives "aX Yc!", and deleting at the start removes the a.
    ASSERT_TRUE(runner.runText("tap-at 100 50\ntype abc\nkey left\nkey backspace\nclipboard X Y\nkey paste\nkey end\n"
                               "type !\nkey home\nkey delete\n"))
        << runner.error();
    EXPECT_EQ(f->getString(), "X Yc!");
    // runLine returns an empty string on success and the message otherwise, so the failing lines
    // below are checked by their exact wording.
    EXPECT_EQ(runner.runLine("expect-clipboard X Y"), "");
    EXPECT_EQ(runner.runLine("expect-clipboard \"X ?\""), "") << "a pattern";
    EXPECT_EQ(runner.runLine("expect-clipboard X*Z"), "the clipboard holds \"X Y\", not \"X*Z\"");
    EXPECT_EQ(runner.runLine("key f13"), "unknown key \"f13\" (left, right, home, end, backspace, delete, enter, paste)");
    EXPECT_TRUE(runner.runLine("key enter").empty());
    EXPECT_FALSE(f->isAttached());
}

TEST_F(TextFieldTest, ALongTextScrollsToKeepTheCursorInTheBoxAndDrawsNothingOutsideIt) {
    // The 120 x 30 box spans x 40..160 and y 35..65 of the 200 x 100 frame.
    auto f = field("");
    tap({100, 50});
    type("A long name for a preset, λ and €");
    Label* text = f->getTextLabel();
    // Must hold for the rest to mean anything: the text has to be much wider than the 120-point
    // box.
    ASSERT_GT(text->getContentSize().width, 200);
    // The cursor's ink in the box's columns, 40..159 of the frame.
    auto cursorInBox = [&] {
        // A cursor that draws nothing yields {-1, -1} and fails the first check, so this also
        // proves that it is visible.
        auto [first, last] = cursorColumns(f.get());
        EXPECT_GE(first, 40);
        EXPECT_LT(last, 160);
    };
    cursorInBox();
    // The position is relative to the box. With a text over 200 wide and its end inside 120, the
    // shift must be more than 200 - 120 = 80.
    EXPECT_LT(text->getPosition().x, -80) << "the start has scrolled out to the left";
    EXPECT_NEAR(cursorColumns(f.get()).first, 40 + text->getBoundingBox().maxX(), 1) << "the end of the text is in view";

    // Runs a frame and sorts bright pixels by whether they lie in the box, which shows both that
    // the text is clipped and that some of it is still drawn.
    auto inkOutsideAndInside = [] {
        frame();
        Image shot = Director::getInstance().captureScreen();
        int outside = 0, inside = 0;
        for (int y = 0; y < shot.height; ++y)
            for (int x = 0; x < shot.width; ++x) {
                if (testing_support::pixelAt(shot, x, y).r < 100) continue;
                // Captured rows run from the top, so y 35 to 65 from the bottom becomes rows 100 -
                // 65 = 35 up to, but not including, 100 - 35 = 65.
                bool in = x >= 40 && x < 160 && y >= 100 - 65 && y < 100 - 35;
                ++(in ? inside : outside);
            }
        return std::pair{outside, inside};
    };
    auto [outside, inside] = inkOutsideAndInside();
    EXPECT_EQ(outside, 0);
    EXPECT_GT(inside, 100);

    // Home shows the start; moving right within the view scrolls nothing until the cursor
    // reaches the right edge.
    press(KeyCode::Home);
    EXPECT_EQ(text->getPosition().x, 0);
    cursorInBox();
    press(KeyCode::Right);
    press(KeyCode::Right);
    EXPECT_EQ(text->getPosition().x, 0);
    // With the two steps above this makes 32, one short of the end of the 33 characters, far
    // enough to push the view along.
    for (int i = 0; i < 30; ++i) press(KeyCode::Right);
    cursorInBox();
    float scrolled = text->getPosition().x;
    EXPECT_LT(scrolled, 0);
    // Back to the left by a few characters: the view stays while the cursor is in it.
    press(KeyCode::Left);
    press(KeyCode::Left);
    EXPECT_EQ(text->getPosition().x, scrolled);
    cursorInBox();
    std::tie(outside, inside) = inkOutsideAndInside();
    EXPECT_EQ(outside, 0);
    EXPECT_GT(inside, 100);

    // Once it fits again, the text sits at the box's left edge.
    press(KeyCode::End);
    // 33 characters less 25 leaves the eight of "A long n", which fit in the box, so the earlier
    // scroll has to be undone.
    for (int i = 0; i < 25; ++i) press(KeyCode::Backspace);
    EXPECT_EQ(f->getString(), "A long n");
    EXPECT_EQ(text->getPosition().x, 0);
    EXPECT_NEAR(cursorColumns(f.get()).first, 40 + text->getContentSize().width, 1);
}
