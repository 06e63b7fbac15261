// The picture's details over a running scene in the default window: what each entry of the
// information fills in, what an unknown or empty effect key and a short list leave as they
// were, and the three ways out, through the real input path.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GLFixture.h"
#include "ShippedScreen.h"
#include "TempDir.h"
#include "engine/device/Device.h"
#include "engine/files/FileUtils.h"
#include "engine/gl/Caches.h"
#include "engine/harness/ScriptRunner.h"
#include "engine/scene/Director.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Text.h"
#include "gallery/info/ImageInfoDialog.h"
#include "storage/db/SqLiteManager.h"
#include "storage/files/FileManager.h"

using namespace eng;

namespace {

// Each test calls show() to put a fresh dialog on a running scene that listens for Back itself,
// then finds nodes by name and sends input through the script runner. show() replaces the held
// reference without detaching the old dialog.
class ImageInfoDialogTest : public testing_support::DefaultWindowTest {
protected:
    void SetUp() override {
        DefaultWindowTest::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function, so the failure has to
        // be asked for here before the rest relies on the setup.
        if (HasFatalFailure()) return;
        ASSERT_TRUE(testing_support::installBuiltAssets(data.path()));
        FileUtils::getInstance().setSearchPaths({testing_support::assetDir() + "res/gui/"});
        scene = testing_support::runScene();
        // The flag latches: once a released Back key has been heard, later keys cannot clear it.
        // Presses are not counted.
        Director::getInstance().getEventDispatcher().addKeyboardListener(
            [this](KeyCode key, bool released) { sceneHeardBack = sceneHeardBack || (released && key == KeyCode::Back); },
            scene.get());
    }
    void TearDown() override {
        // Both references go before the base class tears down its window, because nodes can still
        // hold textures that live in it.
        dialog.reset();
        scene.reset();
        DefaultWindowTest::TearDown();
    }
    void show(std::vector<std::string> info) {
        dialog = ImageInfoDialog::create();
        // ASSERT only leaves show(), not the calling test; the failure is still recorded.
        ASSERT_TRUE(dialog);
        dialog->setInfo(info);
        scene->addChild(dialog, 1);
        frame();
    }
    static void frame() { Director::getInstance().advance(Director::getInstance().getAnimationInterval()); }
    std::string text(const char* name) const {
        // A missing node and a node of another type give the same "(no NAME)" string, so a failed
        // lookup turns up in the comparison's message instead of as a null dereference.
        auto* label = dynamic_cast<ui::Text*>(ScriptRunner::findNode(name));
        return label ? label->getString() : "(no " + std::string(name) + ")";
    }
    // The texture an image view shows.
    static Texture2D* shown(const char* name) {
        SpriteFrame frame;
        Node* node = ScriptRunner::findNode(name);
        return node && node->getShownFrame(frame) ? frame.texture.get() : nullptr;
    }
    void run(const std::string& line) { ASSERT_EQ(runner.runLine(line), "") << line; }
    // The RefPtr keeps a closed dialog alive, so having lost its parent is what marks it as
    // closed.
    bool open() const { return dialog && dialog->getParent(); }

    testing_support::TempDir data;
    RefPtr<Scene> scene;
    RefPtr<ImageInfoDialog> dialog;
    ScriptRunner runner;
    bool sceneHeardBack = false;
};

TEST_F(ImageInfoDialogTest, KnownEffectsShowIconAndNameAndTheRestKeepsItsCaptions) {
    Film film;
    ASSERT_TRUE(SqLiteManager::getInstance().getFilmByKey(film, "warm"));
    // The default icon is taken from a dialog that never got setInfo(). That dialog is removed
    // before show(), so lookups by name then meet only the one under test.
    Texture2D* layoutIcon = nullptr;
    {
        auto fresh = ImageInfoDialog::create();
        ASSERT_TRUE(fresh);
        scene->addChild(fresh, 1);
        layoutIcon = shown("image_fx");
        ASSERT_TRUE(layoutIcon) << "the layout's own picture behind an icon";
        fresh->removeFromParent();
    }
    // The entries go by position: date, width, height, film, FX, border. Only the film key is
    // expected to resolve here.
    show({"2024-03-05 14:07:09", "3000", "2000", "warm", "no_such_fx", ""});
    EXPECT_EQ(text("text_title"), "Details");
    EXPECT_EQ(text("text_datum_text"), "2024-03-05 14:07:09");
    EXPECT_EQ(text("text_resolution_text"), "3000px x 2000px");
    EXPECT_EQ(text("text_film"), film.name);
    Texture2D* icon = TextureCache::getInstance().getTextureForKey(FileManager::getInstance().getIconPath() + film.filename);
    ASSERT_TRUE(icon) << "the film's icon is loaded from the icon directory";
    EXPECT_EQ(shown("image_film"), icon);
    // An FX whose bundle is gone, and no border at all: captions and pictures as laid out.
    EXPECT_EQ(text("text_fx"), "FX");
    EXPECT_EQ(shown("image_fx"), layoutIcon);
    EXPECT_EQ(text("text_border"), "Border");
    EXPECT_EQ(shown("image_border"), layoutIcon);
}

TEST_F(ImageInfoDialogTest, ShortListsFillOnlyWhatTheyHold) {
    struct Case {
        std::vector<std::string> info;
        const char* datum;
        const char* resolution;
    };
    // "–" is the layout's text of both values.
    const Case cases[] = {
        {{}, "–", "–"},
        {{"2024-03-05 14:07:09", "3000"}, "2024-03-05 14:07:09", "–"},
        {{"", "3000", "2000"}, "–", "3000px x 2000px"},
        {{"2024-03-05 14:07:09", "", "2000"}, "2024-03-05 14:07:09", "–"},
    };
    // Width and height count only as a pair: the second case has no height, the fourth an empty
    // width, and both keep the dash, while an empty date does not stop the third from showing its
    // size.
    for (const Case& c : cases) {
        show(c.info);
        EXPECT_EQ(text("text_datum_text"), c.datum) << c.info.size() << " entries";
        EXPECT_EQ(text("text_resolution_text"), c.resolution) << c.info.size() << " entries";
        EXPECT_EQ(text("text_film"), "Film");
        // Closing detaches this dialog before the next show(), whose nodes carry the same names.
        dialog->closeLayer();
    }
}

TEST_F(ImageInfoDialogTest, OkATouchOutsideAndTheBackKeyCloseIt) {
    show({});
    run("press text_button_ok");
    EXPECT_EQ(Device::getVibrationCount(), 1) << "a touch that begins on OK vibrates";
    run("release text_button_ok");
    EXPECT_FALSE(open());

    show({});
    run("tap text_datum_text");
    EXPECT_TRUE(open()) << "a touch on the box stays";
    run("tap-at 540 100");
    EXPECT_FALSE(open()) << "a touch outside the box closes";

    show({});
    run("back");
    EXPECT_FALSE(open());
    EXPECT_TRUE(sceneHeardBack) << "the key goes on to the screen below";
}

} // namespace
