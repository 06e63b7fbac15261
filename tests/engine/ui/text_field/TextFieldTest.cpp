// The text field through the real input path: taps, typed text and keys go into the
// director as the window would send them, and the view is asked to start and stop text input.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../UiTestSupport.h"
#include "engine/ui/TextField.h"

using namespace eng;
using namespace eng::ui;
using ui_test::frame;
using ui_test::tap;

namespace {

// A headless view that counts the requests to show and hide the keyboard.
class KeyboardView : public GLView {
public:
    // Reads the size through inner_, since the parameter is empty once it has been moved from.
    explicit KeyboardView(std::unique_ptr<HeadlessView> inner) : inner_(std::move(inner)) {
        frameSize_ = inner_->getFrameSize();
    }
    bool isHeadless() const override { return true; }
    void makeCurrent() override { inner_->makeCurrent(); }
    void present() override { inner_->present(); }
    void bindScreenFramebuffer() override { inner_->bindScreenFramebuffer(); }
    // The count shows how often the keyboard was asked for and the flag what was asked last, so a
    // repeated request shows up in a test even when the flag does not change.
    void startTextInput() override { ++starts, on = true; }
    void stopTextInput() override { ++stops, on = false; }
    int starts = 0, stops = 0;
    bool on = false;

private:
    std::unique_ptr<HeadlessView> inner_;
};

const char* name(TextFieldEventType t) {
    switch (t) {
    case TextFieldEventType::AttachWithIme: return "attach";
    case TextFieldEventType::DetachWithIme: return "detach";
    case TextFieldEventType::InsertText: return "insert";
    case TextFieldEventType::DeleteBackward: return "delete";
    }
    return "?";
}

// Sends the whole string as one event, so a call that changes the text is reported as one insert
// however many characters it holds.
void type(const std::string& text) {
    InputEvent e;
    e.type = InputEvent::Type::TextInput;
    e.text = text;
    Director::getInstance().handleInput(e);
}

// Sends the release as well as the press, so no key is left down for the next call.
void press(KeyCode key) {
    InputEvent e;
    e.key = key;
    e.type = InputEvent::Type::KeyPressed;
    Director::getInstance().handleInput(e);
    e.type = InputEvent::Type::KeyReleased;
    Director::getInstance().handleInput(e);
}

// Builds on the plain gtest fixture because it installs its own view: the tests need
// KeyboardView's counters, with the headless view doing the GL work inside it.
class TextFieldTest : public ::testing::Test {
protected:
    void SetUp() override {
        ViewOptions o;
        o.width = 200, o.height = 100;
        std::string error;
        auto inner = HeadlessView::create(o, &error);
        ASSERT_TRUE(inner) << error;
        auto v = std::make_unique<KeyboardView>(std::move(inner));
        // The design size equals the 200 x 100 frame, so one design point is one pixel.
        v->setDesignResolutionSize(200, 100, ResolutionPolicy::FixedWidth);
        // The raw pointer is taken before ownership moves to the director. It serves the tests for
        // reading the counters and must not be used after shutdown.
        view = v.get();
        Director& d = Director::getInstance();
        d.setOpenGLView(std::move(v));
        d.setContentScaleFactor(1);
        d.setAnimationInterval(1.0 / 30);
        scene = testing_support::runScene();
    }
    void TearDown() override {
        // Drops the fixture's reference first, so it does not keep the scene alive past the
        // director's shutdown.
        scene.reset();
        Director::getInstance().shutdown();
    }

    // A 120 x 30 field centred at (100, 50) whose events are recorded as "attach",
    // "insert:<text after>" and so on.
    RefPtr<TextField> field(const std::string& placeholder = "Name") {
        auto f = TextField::create(placeholder, "DejaVu Sans", 16);
        f->setContentSize({120, 30});
        f->setPosition(100, 50);
        // The callback holds the fixture's this and appends to events, so a test compares one list
        // holding both the order of events and the text after each edit.
        f->setEventCallback([this](TextField* tf, TextFieldEventType t) {
            std::string e = name(t);
            if (t == TextFieldEventType::InsertText || t == TextFieldEventType::DeleteBackward) e += ":" + tf->getString();
            events.push_back(e);
        });
        scene->addChild(f);
        frame();
        return f;
    }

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
    // The pieces hold characters of two bytes in UTF-8 (ü, ß), so an edit that worked on bytes
    // would break the strings compared below.
    type("Grü");
    type("ße");
    EXPECT_EQ(f->getString(), "Grüße");
    // Both keys take the last character: Backspace turns "Grüße" into "Grüß", then Delete turns
    // that into "Grü".
    press(KeyCode::Backspace);
    press(KeyCode::Delete);
    EXPECT_EQ(f->getString(), "Grü") << "each key takes one whole character";
    type("n\n\t");
    EXPECT_EQ(f->getString(), "Grün") << "control characters are not text of a one-line field";
    EXPECT_EQ(f->getDescriptionText(), "Grün");
    EXPECT_EQ(f->getTextLabel()->getString(), "Grün");

    press(KeyCode::Enter);
    EXPECT_FALSE(f->isAttached());
    EXPECT_EQ(view->stops, 1);
    EXPECT_FALSE(view->on);
    type("x");
    press(KeyCode::Backspace);
    EXPECT_EQ(f->getString(), "Grün");

    // Seven entries: the text typed before the tap and the input after Enter leave no trace, and
    // "n\n\t" appears as a single insert of its one accepted letter.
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
    ui_test::began({100, 50});
    // The field spans x 40 to 160 and y 35 to 65, so (190, 90) is outside it on both axes.
    ui_test::ended({190, 90});
    EXPECT_FALSE(f->isAttached()) << "a touch that slides off the field is no tap";
    f->setEnabled(false);
    tap({100, 50});
    EXPECT_FALSE(f->isAttached());
    EXPECT_EQ(view->starts, 0);
    EXPECT_TRUE(events.empty());
}

TEST_F(TextFieldTest, MaxLengthCountsCharactersAndKeepsWhatFits) {
    auto f = field();
    f->setMaxLengthEnabled(true);
    f->setMaxLength(4);
    tap({100, 50});
    type("ééé");
    // Three of the four places are taken, so "a" goes in and "bc" is dropped; the insert is still
    // reported, with the text as cut.
    type("abc");
    EXPECT_EQ(f->getString(), "éééa");
    type("z");
    EXPECT_EQ(f->getString(), "éééa");
    press(KeyCode::Backspace);
    type("xy");
    EXPECT_EQ(f->getString(), "éééx");
    const std::vector<std::string> want = {"attach", "insert:ééé", "insert:éééa", "delete:ééé", "insert:éééx"};
    EXPECT_EQ(events, want) << "a full field reports nothing for what did not fit";
    // Lowering the limit also cuts text already in the field: "éééx" keeps its first two
    // characters, which are four bytes.
    f->setMaxLength(2);
    EXPECT_EQ(f->getString(), "éé");
}

TEST_F(TextFieldTest, PlaceholderIsShownInItsColourWhileTheFieldIsEmpty) {
    auto f = field("Preset name");
    f->setPlaceHolderColor({255, 0, 0, 255});
    f->setTextColor({0, 255, 0, 255});
    // With the cursor off, the pixels counted below come from the text alone.
    f->setCursorEnabled(false);
    // Counts pixels strong in the wanted channel and weak in the other. Testing both leaves out
    // white, where red and green are high together, and the dim blended edges of glyphs.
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

    // One press for each letter of "Dusk", which empties the field and brings the placeholder
    // back.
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
    d.advance(0.5);
    EXPECT_FALSE(f->isCursorShown());
    d.advance(0.5);
    EXPECT_TRUE(f->isCursorShown());
    // Stops halfway through a shown phase, so that a restarted blink can be told from one that
    // merely ran on.
    d.advance(0.25);
    // Taken while the field and its placeholder are both empty, so this is where the cursor stands
    // with no text before it.
    float before = f->getCursorLabel()->getPosition().x;
    type("Wide");
    // Typing shows the cursor at once and starts the blink over, after the new text.
    EXPECT_TRUE(f->isCursorShown());
    Rect text = f->getTextLabel()->getBoundingBox();
    EXPECT_NEAR(f->getCursorLabel()->getPosition().x, text.maxX(), 0.01);
    EXPECT_GT(f->getCursorLabel()->getPosition().x, before + 20);
    // Without a restart the shown phase would now be 0.25 + 0.4 = 0.65 s old and the cursor
    // hidden. Counted from the typing it is 0.4 s, and the next 0.1 s completes the half second.
    d.advance(0.4);
    EXPECT_TRUE(f->isCursorShown());
    d.advance(0.1);
    EXPECT_FALSE(f->isCursorShown());
    f->detachWithIME();
    // Half a second is one blink phase, so a blink still running after the detach would show the
    // cursor again here.
    d.advance(0.5);
    EXPECT_FALSE(f->isCursorShown());
}

TEST_F(TextFieldTest, OneFieldHoldsTheKeyboardAndLeavingTheSceneLetsItGo) {
    auto a = field();
    // Made without the helper, so it has no event callback and the list records a alone. It spans
    // y 5 to 25, clear of a, which starts at 35.
    auto b = TextField::create("Other", "DejaVu Sans", 16);
    b->setContentSize({120, 20});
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
    // The local reference keeps the field alive outside the scene, so its text can still be read
    // below.
    a->removeFromParent();
    EXPECT_EQ(TextField::getAttachedField(), nullptr);
    EXPECT_FALSE(view->on);
    type("lost");
    EXPECT_EQ(a->getString(), "");
    // The first detach comes from tapping b, the second from removing a from the scene while it
    // held the keyboard.
    const std::vector<std::string> want = {"attach", "detach", "attach", "detach"};
    EXPECT_EQ(events, want);
}
