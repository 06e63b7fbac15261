// The preset editor opened from the preset browser over a bare scene in the default window, on
// the shipped catalogue, effects and pictures, driven through the real input path (taps by
// widget name, typing, the back key) on the stepped clock: what a new and an edited preset
// start from, picks and the preview, the icon's geometry, saving and its failures, closing.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "MakePicture.h"
#include "ScreenTest.h"
#include "app/events/Events.h"
#include "engine/audio/AudioEngine.h"
#include "engine/files/AtomicWrite.h"
#include "engine/files/FileUtils.h"
#include "engine/gl/Caches.h"
#include "engine/image/Image.h"
#include "engine/layout/NodeLookup.h"
#include "engine/scene/Director.h"
#include "engine/ui/ListView.h"
#include "engine/ui/PageView.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextField.h"
#include "fx/host/FXManager.h"
#include "fx/render/RenderManager.h"
#include "host/JavaRegistry.h"
#include "presets/browser/PresetLayer.h"
#include "presets/editor/SelectLayer.h"
#include "presets/picker/GridViewLayer.h"
#include "storage/db/SqLiteManager.h"
#include "storage/files/FileManager.h"
#include "ui/dialogs/Dialogs.h"

using namespace eng;

namespace {

float midX(const Rect& r) { return r.minX() + r.size.width / 2; }
float midY(const Rect& r) { return r.minY() + r.size.height / 2; }

// Both the id of the row addApple stores and a widget name: the browser's list entry is named
// after its preset's id, so the tests tap "<id>/button_edit" and look the entry up by it.
constexpr const char* kApple = "1a2b3c4d-0000-4000-8000-00000000000b";
// A fixed clock value handed to the editor. Its digits return in the saved icon's file name,
// icon_1709647629123.png, which lets a test name that file in advance.
constexpr long long kNow = 1709647629123;

// Keeps the scene, the browser and what the app reported (snackbars, close events) for one test.
// The editor is not held here: it is reached through the browser, so a test that needs it after
// closing must take its own reference.
class SelectLayerTest : public testing_support::ScreenTest {
protected:
    // The base class's assertions only return from its own SetUp, so a fatal failure there has to
    // be asked for before going on. The gui directory goes to the front of the search paths and is
    // looked in first.
    void SetUp() override {
        ScreenTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        FileUtils& files = FileUtils::getInstance();
        std::vector<std::string> paths = files.getSearchPaths();
        paths.insert(paths.begin(), testing_support::assetDir() + "res/gui/");
        files.setSearchPaths(paths);
        AudioEngine::getInstance().selectBackend("silent");
        // Stands in for the Java side: each snackbar becomes one string of text and duration, such
        // as "Preset saved 1200", so one comparison checks the words, the time and the number of
        // messages.
        JavaRegistry::getInstance().registerMethod<void(std::string, int)>(
            java::kUtils, "showSnackbar", "(Ljava/lang/String;I)V",
            [this](std::string text, int millis) { snacks.push_back(text + " " + std::to_string(millis)); });
        // Written before any browser opens, because a new preset starts from the current one. The
        // failure tests also compare against this id to show that the setting was not touched.
        setSetting("preset", "preset_golden_classic");
        scene = testing_support::runScene();
        Director::getInstance().getEventDispatcher().addCustomEventListenerWithFixedPriority(
            events::kEditLayerCloseEvent, [this](EventCustom*) { ++editorCloseEvents; }, 1);
    }
    // Lets go of the browser before the scene, and of both before the base class tears down, so
    // the fixture's own references keep no node alive during that step.
    void TearDown() override {
        browser.reset();
        scene.reset();
        ScreenTest::TearDown();
    }

    static std::string presetDir() { return FileManager::getInstance().getPresetPath(); }
    static std::string iconDir() { return presetDir() + "icons/"; }
    static std::string setting(const std::string& key) { return SqLiteManager::getInstance().getKeyValue("Settings", key); }
    static void setSetting(const std::string& key, const std::string& value) {
        SqLiteManager::getInstance().updateKeyValue("Settings", key, value);
    }
    // Creates the directory part of the path first, up to and including the last slash. A failed
    // assertion returns only from this helper: the test is marked failed but its caller carries
    // on.
    static void writePicture(const std::string& path, const Image& image) {
        ASSERT_TRUE(FileUtils::getInstance().createDirectory(path.substr(0, path.rfind('/') + 1)));
        ASSERT_TRUE(writeFileAtomically(path, encodePNG(image)));
    }
    // An unreadable or undecodable file gives a default Image instead of a failure here, so
    // callers check the width before they trust a pixel.
    static Image readPicture(const std::string& path) {
        const DecodeResult decoded = decodeImage(FileUtils::getInstance().getDataFromFile(path));
        return decoded.image ? *decoded.image : Image{};
    }
    static std::vector<Favorite> userPresets() {
        std::vector<Favorite> list;
        SqLiteManager::getInstance().getAllFavorites(list, "user");
        return list;
    }
    // Does not report whether the id was found. Callers pass ids known to exist: the shipped
    // preset, or kApple after addApple.
    static Favorite preset(const std::string& id) {
        Favorite p;
        SqLiteManager::getInstance().getFavoriteByID(p, id);
        return p;
    }
    // Call it before opening the browser, so that the list has the preset to show. The icon is one
    // flat colour, which lets the edit test recognise the old picture from a single pixel.
    static void addApple() {
        Favorite p{kApple, 10002, 20001, 30002, "apple", false, "apple_icon.png", "plain_banner.png", "plain_sample.jpg"};
        ASSERT_TRUE(SqLiteManager::getInstance().updateFavorite(p));
        writePicture(iconDir() + p.icon, testing_support::solidPicture(350, 350, {200, 60, 60, 255}));
    }

    // Replaces the fixture's reference but does not take an earlier browser off the scene. A test
    // that opens several in a loop removes the old one first, or two sets of equally named widgets
    // would stand in the scene.
    void openBrowser() {
        browser = PresetLayer::create();
        ASSERT_TRUE(browser);
        scene->addChild(browser, 1);
        run("wait 0.1");
    }
    // Through the browser's buttons, as the user opens it.
    void openNew() {
        openBrowser();
        run("tap button_new");
        ASSERT_TRUE(editor());
        run("wait 0.1");
    }
    // The entry must be in the list where a tap can reach it, which is why the edit test first
    // makes its preset the current one.
    void openEdit(const std::string& id) {
        openBrowser();
        run("tap " + id + "/button_edit");
        ASSERT_TRUE(editor());
        run("wait 0.1");
    }
    SelectLayer* editor() const { return browser ? browser->getEditor() : nullptr; }
    // Having an editor pointer is not enough: it counts as open only while it is still a child of
    // the browser.
    bool editorOpen() const { return editor() && editor()->getParent() == browser.get(); }
    // Finds the first direct child of the editor that has the asked type. Null means no editor or
    // no such dialog, so the same call serves to check that a dialog came up and that it went
    // away.
    template <class Dialog>
    Dialog* dialogOver() const {
        if (!editor()) return nullptr;
        for (const auto& child : editor()->getChildren())
            if (auto* d = dynamic_cast<Dialog*>(child.get())) return d;
        return nullptr;
    }
    // Turns to the page with the name field before tapping it, then types through the real input
    // path. The editor therefore notices the change itself, as isUnsaved shows afterwards.
    void typeName(const std::string& text) {
        showPage("button_file");
        run("tap textfield_preset_name");
        run("type " + text);
        run("key enter");
    }
    // The wait steps the clock so that the page has turned before the next tap looks for a widget
    // on it.
    void showPage(const char* tab) {
        run(std::string("tap ") + tab);
        run("wait 0.1");
    }
    // Reads the first component of the uniform from the editor's own render pipe. A missing
    // uniform gives -1, which matches neither of the expected values 0 and 1, so it cannot pass
    // unnoticed.
    float uniform(const char* name) const {
        const auto* u = editor()->getRenderPipe().getProgramState()->findUniform(name);
        return u ? u->f[0] : -1;
    }
    // Turns a catalogue id into its place in the list, to compare with a grid's selected position.
    // That only works if the list is read in the order the grid shows; an id not in the list gives
    // -1.
    template <class Record>
    static int positionOf(const std::vector<Record>& list, int32_t id) {
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i].id == id) return int(i);
        return -1;
    }
    // The current page's file name of a page view.
    static std::string pageFile(const ui::PageView* pages, const std::vector<std::string>& files) {
        // An index below zero or past the end gives an empty string instead of reading outside the
        // list. Otherwise the directory is cut off after the last slash, as the catalogue stores
        // bare names such as "plain_sample.jpg".
        const int page = pages->getCurrentPageIndex();
        if (page < 0 || size_t(page) >= files.size()) return "";
        return files[size_t(page)].substr(files[size_t(page)].rfind('/') + 1);
    }

    RefPtr<Scene> scene;
    RefPtr<PresetLayer> browser;
    std::vector<std::string> snacks;
    // Counts over the whole test, so a test that closes several editors sets it back to 0 for each
    // round.
    int editorCloseEvents = 0;
};

TEST_F(SelectLayerTest, ANewPresetStartsFromTheCurrentOneAndSavingStoresItAsTheCurrentPreset) {
    const Favorite golden = preset("preset_golden_classic");
    openNew();
    SelectLayer& e = *editor();
    // Set before saving, since the icon's file name is made from this clock.
    e.setClock([] { return kNow; });
    std::vector<Film> films;
    std::vector<Fx> fx;
    std::vector<Border> borders;
    SqLiteManager& db = SqLiteManager::getInstance();
    // Sorted by id like the grids, so that an index in these lists is the same cell in the grid.
    db.getAllFilms(films, "id", true), db.getAllFX(fx, "id", true), db.getAllBorders(borders, "id", true);
    EXPECT_EQ(e.getGrid(SelectLayer::kFilmPage)->getSelectedPosition(), positionOf(films, golden.film));
    EXPECT_EQ(e.getGrid(SelectLayer::kFxPage)->getSelectedPosition(), positionOf(fx, golden.fx));
    EXPECT_EQ(e.getGrid(SelectLayer::kBorderPage)->getSelectedPosition(), positionOf(borders, golden.border));
    EXPECT_EQ(pageFile(e.getBannerPages(), e.getBannerFiles()), golden.banner);
    EXPECT_EQ(pageFile(e.getSamplePages(), e.getSampleFiles()), golden.sample);
    EXPECT_GE(e.getSampleFiles().size(), 3u) << "the shipped samples";
    EXPECT_GE(e.getBannerFiles().size(), 3u) << "the shipped banners";
    EXPECT_EQ(e.getNameField()->getString(), "");
    EXPECT_EQ(findNodeByName<ui::Text>(&e, "text_preset_name")->getString(), "");
    EXPECT_TRUE(e.getPreviewPicture()->isVisibleInTree());
    EXPECT_EQ(e.getPreviewPicture()->getParent(), e.getSamplePanel());

    // Without a name nothing is written, and the name's page shows.
    const auto iconsBefore = FileUtils::getInstance().listDirectory(iconDir());
    // The first save is tried with the name still empty. The icon directory's listing taken above
    // must be unchanged afterwards, which shows that the name is checked before the icon is
    // written.
    run("tap button_save");
    ASSERT_TRUE(dialogOver<PresetNoNameDialog>());
    EXPECT_EQ(dialogOver<PresetNoNameDialog>()->getLocalZOrder(), 2);
    EXPECT_EQ(e.getPageView()->getCurrentPageIndex(), SelectLayer::kFavoritePage);
    EXPECT_EQ(FileUtils::getInstance().listDirectory(iconDir()), iconsBefore);
    EXPECT_TRUE(userPresets().empty());
    run("tap text_ok");
    EXPECT_FALSE(dialogOver<PresetNoNameDialog>());

    // Quotes and UTF-8 are stored as typed.
    const std::string name = "Tom's \"Sommer\" – café'); DROP";
    typeName(name);
    EXPECT_EQ(e.getNameField()->getString(), name);
    // Over the banner on one line, shortened when it does not fit.
    auto* label = findNodeByName<ui::Text>(&e, "text_preset_name");
    EXPECT_EQ(label->getLabel()->getLineCount(), 1);
    // Only the first ten bytes are compared, because the end of the label may have been shortened.
    // They are all ASCII (Tom's "Som), so the cut does not fall inside a multi-byte character.
    EXPECT_EQ(label->getString().compare(0, 10, name, 0, 10), 0) << label->getString();
    EXPECT_TRUE(e.isUnsaved());
    run("tap button_save");

    const std::vector<Favorite> mine = userPresets();
    ASSERT_EQ(mine.size(), 1u);
    const Favorite& made = mine[0];
    EXPECT_EQ(made.id.size(), 36u);
    // The text form of a UUID is 8-4-4-4-12 digits with four hyphens, 36 characters. Index 14 (8 +
    // 1 + 4 + 1) is the first digit of the third group, which holds the version.
    EXPECT_EQ(made.id[14], '4') << "a version 4 UUID";
    // The name carries a single quote and a closing bracket: spliced into an SQL statement it
    // would end the literal early, so equality shows that it went in as a value.
    EXPECT_EQ(made.name, name);
    EXPECT_FALSE(made.factory);
    EXPECT_EQ(made.icon, "icon_1709647629123.png");
    EXPECT_EQ(made.film, golden.film);
    EXPECT_EQ(made.fx, golden.fx);
    EXPECT_EQ(made.border, golden.border);
    EXPECT_EQ(made.banner, golden.banner);
    EXPECT_EQ(made.sample, golden.sample);
    EXPECT_EQ(setting("preset"), made.id);
    const Image icon = readPicture(iconDir() + made.icon);
    EXPECT_EQ(icon.width, 350);
    EXPECT_EQ(icon.height, 350);
    EXPECT_EQ(snacks, std::vector<std::string>{"Preset saved 1200"});

    // Saved: the editor closed without asking, and the browser lists the preset first with its icon.
    EXPECT_FALSE(editorOpen());
    EXPECT_EQ(editorCloseEvents, 1);
    ASSERT_FALSE(browser->getListView()->getItems().empty());
    Node* first = browser->getListView()->getItems()[0].get();
    EXPECT_EQ(first->getName(), made.id);
    EXPECT_EQ(findNodeByName(first, "panel_icon")->getChildren().size(), 1u);
}

TEST_F(SelectLayerTest, EditingAUserPresetRewritesItsRowAndIconAndTheBrowserShowsTheNewIcon) {
    addApple();
    setSetting("preset", kApple); // the list opens on it
    openEdit(kApple);
    SelectLayer& e = *editor();
    EXPECT_EQ(e.getNameField()->getString(), "apple");
    EXPECT_EQ(findNodeByName<ui::Text>(&e, "text_preset_name")->getString(), "apple");

    showPage("button_film");
    // The stored preset has film 10002, so this pick is a real change.
    run("tap panel_film/10003");
    EXPECT_TRUE(e.isUnsaved());
    // Turning the sample on: the preset takes the page it was saved on.
    showPage("button_file");
    run("tap button_image_l"); // the plain sample is the last of the three
    // Lets the page finish turning: the sample is taken from the current page, both here and when
    // saving.
    run("wait 0.5");
    const std::string sample = pageFile(e.getSamplePages(), e.getSampleFiles());
    EXPECT_NE(sample, "plain_sample.jpg");
    run("tap button_save");

    const Favorite saved = preset(kApple);
    EXPECT_EQ(saved.film, 10003);
    EXPECT_EQ(saved.icon, "apple_icon.png") << "the same file, rewritten";
    EXPECT_EQ(saved.sample, sample);
    // Still one row: saving an edited preset updates it under its id and does not add a copy.
    EXPECT_EQ(userPresets().size(), 1u);
    EXPECT_EQ(setting("preset"), kApple);
    const Image icon = readPicture(iconDir() + "apple_icon.png");
    ASSERT_EQ(icon.width, 350);
    // The old icon had the same colour at every pixel, so the middle one is enough to tell whether
    // the file was rewritten.
    const testing_support::Px middle = testing_support::pixelAt(icon, 175, 175);
    EXPECT_FALSE(middle.r == 200 && middle.g == 60 && middle.b == 60) << "the old icon's colour";
    EXPECT_FALSE(editorOpen());

    Node* entry = browser->getListView()->getItemByName(kApple);
    ASSERT_TRUE(entry);
    // What the list draws, not which texture object: a freed texture's address may be reused.
    auto* shown = static_cast<Sprite*>(findNodeByName(entry, "panel_icon")->getChildren()[0].get());
    // The pixels the texture keeps in memory, which let the test see what the list draws without a
    // screen capture. There may be none, hence the assertion before they are read.
    const Image* drawn = shown->getTexture()->keptPixels();
    ASSERT_TRUE(drawn);
    const testing_support::Px listed = testing_support::pixelAt(*drawn, drawn->width / 2, drawn->height / 2);
    EXPECT_EQ(listed.r, middle.r) << "the rewritten file, not the cached picture";
    EXPECT_EQ(listed.g, middle.g);
    EXPECT_EQ(listed.b, middle.b);
}

TEST_F(SelectLayerTest, PicksTakeOverTheEffectAndAnFXResetsBrightnessAndContrast) {
    openNew();
    SelectLayer& e = *editor();
    FXManager& host = FXManager::getInstance();
    // Moves both values off neutral straight through the FX host, so that there is something for
    // the pick to reset. Without this, the checks for 0 and 1 below could pass on values that were
    // never changed.
    host.onBrightnessChanged(e.getRenderPipe(), 30);
    host.onContrastChanged(e.getRenderPipe(), 140);
    showPage("button_fx");
    run("tap panel_fx/20002");
    EXPECT_EQ(e.getEditedPreset().fx, 20002);
    EXPECT_FLOAT_EQ(uniform("uBrightnessAmount"), 0.0f);
    EXPECT_FLOAT_EQ(uniform("uContrastAmount"), 1.0f);
    Fx picked;
    ASSERT_TRUE(SqLiteManager::getInstance().getFXByID(picked, 20002));
    EXPECT_EQ(findNodeByPath<ui::Text>(&e, "panel_fx/text_name")->getString(), picked.name);

    showPage("button_film");
    run("tap panel_film/10004");
    EXPECT_EQ(e.getEditedPreset().film, 10004);
    EXPECT_TRUE(e.isUnsaved());
    run("expect-visible panel_film/image_banner");
    // The neutral film has no banner: none is shown, not the one of the film picked before.
    run("tap panel_film/10001");
    run("expect-hidden panel_film/image_banner");
    // Back to the film with a banner: hiding it for the neutral film must not leave it hidden for
    // the next pick.
    run("tap panel_film/10004");
    run("expect-visible panel_film/image_banner");
}

// The picture fills the window of the border wherever the border stands: in the preview (left
// and vertically centred in the panel) and in the icon (centred in 350 x 350).
TEST_F(SelectLayerTest, ThePreviewPictureSitsInTheWindowOfTallAndWideBorders) {
    openNew();
    SelectLayer& e = *editor();
    showPage("button_border");
    for (const char* border : {"30004", "30005"}) { // mini (tall) and wide
        SCOPED_TRACE(border);
        run(std::string("tap panel_border/") + border);
        // The window is given in fractions of the border's size, with its origin at the bottom
        // left. It is read after the tap, because picking a border replaces it.
        const Rect window = FXManager::getInstance().getBorderRect();
        const Rect frame = e.getPreviewBorder()->getBoundingBox(), picture = e.getPreviewPicture()->getBoundingBox();
        // With a frame of zero width the products below would be zero on both sides and prove
        // nothing.
        ASSERT_GT(frame.size.width, 0);
        EXPECT_NEAR(frame.minX(), 0, 0.01);
        EXPECT_NEAR(midY(frame), e.getSamplePanel()->getContentSize().height / 2, 0.01);
        EXPECT_NEAR(picture.minX(), frame.minX() + frame.size.width * window.origin.x, 0.01);
        EXPECT_NEAR(picture.minY(), frame.minY() + frame.size.height * window.origin.y, 0.01);
        EXPECT_NEAR(picture.size.width, frame.size.width * window.size.width, 0.01);
        EXPECT_NEAR(picture.size.height, frame.size.height * window.size.height, 0.01);
    }
}

// Expected numbers for 600 x 900: scaled by 350 / 900 the border is 233.33 wide and 350 high,
// leaving (350 - 233.33) / 2 = 58.33 on each side. The picture starts at 58.33 + 0.1 x 233.33 =
// 81.67 and 0.2 x 350 = 70, and measures 0.8 x 233.33 = 186.67 by 0.6 x 350 = 210. The second case
// is the same sum with the spare room above and below.
TEST_F(SelectLayerTest, TheIconCentresTheBorderAndPutsThePictureInItsWindow) {
    struct Case {
        int w, h;
        Rect border, picture; // in icon pixels, y from the bottom
    };
    const Rect window{0.1f, 0.2f, 0.8f, 0.6f};
    const std::vector<Case> cases = {
        {600, 900, {58.33f, 0, 233.33f, 350}, {81.67f, 70, 186.67f, 210}},
        {900, 600, {0, 58.33f, 350, 233.33f}, {35, 105, 280, 140}},
    };
    const Color4B blue{0, 0, 255, 255};
    long long now = kNow;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
        // The browser of the case before is still on the scene and has the same widget names, so
        // it goes before the next one opens.
        if (browser) browser->removeFromParent();
        openNew();
        RefPtr<SelectLayer> held(editor()); // saving closes it
        SelectLayer& e = *held;
        // Each case gets its own time, so the second icon does not overwrite the first. The
        // closure keeps a copy, and now still holds the same value when the file name is built
        // below.
        e.setClock([t = ++now] { return t; });
        // A frame of blue card with a clear window.
        const Image frame = testing_support::makePicture(c.w, c.h, [&](int x, int y) {
            // The pixel's centre as a fraction of the frame. Image rows count down from the top
            // while the window counts up from the bottom, so y is flipped: row 0 of 900 becomes
            // about 0.9994, close to the top edge.
            const float fx = (x + 0.5f) / c.w, fy = 1 - (y + 0.5f) / c.h;
            const bool inWindow = fx > window.minX() && fx < window.maxX() && fy > window.minY() && fy < window.maxY();
            return inWindow ? Color4B{0, 0, 0, 0} : blue;
        });
        // Into the frame picture the border script loaded, which the preview shows as well.
        Texture2D* cached = TextureCache::getInstance().getTextureForKey("border");
        ASSERT_TRUE(cached);
        ASSERT_TRUE(cached->initWithImage(frame));
        // Has to follow the swap of the picture: the host still holds the window of the border
        // that was loaded, which need not match the hole in this frame.
        FXManager::getInstance().setBorderRect(window.origin.x, window.origin.y, window.size.width, window.size.height);
        // Taken before saving. Making the icon needs the same picture and border placed
        // differently, and the preview must be back in this place afterwards.
        const Rect keptPreview = e.getPreviewPicture()->getBoundingBox();
        typeName("Geometry");
        run("tap button_save");
        ASSERT_FALSE(editorOpen()) << "saved";
        EXPECT_EQ(e.getPreviewPicture()->getBoundingBox().size.width, keptPreview.size.width) << "the preview as it was";
        EXPECT_EQ(e.getPreviewPicture()->getBoundingBox().minX(), keptPreview.minX());
        const Image icon = readPicture(iconDir() + "icon_" + std::to_string(now) + ".png");
        ASSERT_EQ(icon.width, 350);
        ASSERT_EQ(icon.height, 350);
        // Pixel centres well inside or outside each rectangle (2 pixels from its edges).
        const auto at = [&](float x, float y) { return testing_support::pixelAt(icon, int(x), 349 - int(y)); };
        const Rect& b = c.border;
        const Rect& p = c.picture;
        // Only the wide margin can be sampled. The tall border starts at y = 0 and the wide one at
        // x = 0, where 2 pixels further out would lie outside the icon.
        if (b.minX() > 2) {
            EXPECT_EQ(at(b.minX() - 2, midY(b)).a, 0) << "clear left of the border";
        }
        if (b.minY() > 2) {
            EXPECT_EQ(at(midX(b), b.minY() - 2).a, 0) << "clear below the border";
        }
        // Two pixels inside the border's left edge is still card, as the window begins 23.33
        // pixels in for the tall frame and 35 for the wide one.
        const testing_support::Px card = at(b.minX() + 2, midY(b));
        EXPECT_EQ(card.b, 255);
        EXPECT_EQ(card.r, 0);
        // Nine points, near the corners, the middles of the sides and the centre, so a picture
        // that is too small or shifted leaves at least one of them clear or blue.
        for (float x : {p.minX() + 2, midX(p), p.maxX() - 2})
            for (float y : {p.minY() + 2, midY(p), p.maxY() - 2}) {
                const testing_support::Px px = at(x, y);
                EXPECT_EQ(px.a, 255) << x << ", " << y << ": the picture fills the window";
                EXPECT_FALSE(px.r == 0 && px.g == 0 && px.b == 255) << x << ", " << y;
            }
        EXPECT_EQ(at(p.minX() - 2, midY(p)).b, 255) << "the card left of the window";
        EXPECT_EQ(at(midX(p), p.maxY() + 2).b, 255) << "the card above the window";
    }
}

TEST_F(SelectLayerTest, ClosingAfterAChangeAsksFirstAndLeavingWithoutSavingStoresNothing) {
    // Every way out must lead to the same question; each one is tried in a fresh browser and
    // editor with an unsaved border pick.
    for (const char* how : {"tap button_close", "back", "tap-at 540 1880"}) {
        SCOPED_TRACE(how);
        editorCloseEvents = 0;
        openNew();
        showPage("button_border");
        run("tap panel_border/30003");
        run(how);
        ASSERT_TRUE(dialogOver<PresetNotSavedDialog>());
        EXPECT_TRUE(editorOpen());
        EXPECT_TRUE(browser->getParent()) << "the browser stays under the question";
        run("tap text_ok"); // stay
        EXPECT_TRUE(editorOpen());
        // The same way out a second time: staying must leave the editor able to ask again.
        run(how);
        run("tap text_cancel"); // leave
        EXPECT_FALSE(editorOpen());
        EXPECT_EQ(editorCloseEvents, 1);
        EXPECT_TRUE(userPresets().empty());
        // Clears the scene for the next round, which opens a browser of its own.
        browser->removeFromParent();
    }
}

TEST_F(SelectLayerTest, AFailedIconWriteShowsTheErrorAndStoresNothing) {
    openNew();
    typeName("Lost");
    // The icon directory cannot be written into: a file stands in its place.
    ASSERT_TRUE(FileUtils::getInstance().removeDirectory(iconDir()));
    // No file can be created below a path that is itself a plain file, so the write fails whatever
    // rights the test runs with.
    ASSERT_TRUE(writeFileAtomically(presetDir() + "icons", std::string("not a directory")));
    run("tap button_save");
    EXPECT_TRUE(dialogOver<AlertDialogERROR>());
    EXPECT_TRUE(editorOpen());
    // The change still counts as unsaved after a failure, so the user's work is not taken for
    // stored.
    EXPECT_TRUE(editor()->isUnsaved());
    EXPECT_TRUE(userPresets().empty());
    EXPECT_EQ(setting("preset"), "preset_golden_classic");
    // Looks for leftovers of the failed write beside the blocked path: neither a temporary file
    // nor an icon may remain. The planted file "icons" does not match, as it lacks the underscore.
    for (const std::string& name : FileUtils::getInstance().listDirectory(presetDir()))
        EXPECT_FALSE(isTemporaryFileName(name) || name.find("icon_") != std::string::npos) << name;
}

TEST_F(SelectLayerTest, ARefusedCatalogueWriteShowsTheErrorAndLeavesNoIconBehind) {
    // The catalogue refuses this preset when its row is stepped.
    sqlite3* raw = nullptr;
    // A connection of the test's own, used only to plant the trigger and closed again before the
    // manager goes on.
    ASSERT_EQ(sqlite3_open(SqLiteManager::cataloguePath().c_str(), &raw), SQLITE_OK);
    // The sum is the smallest 64-bit integer, which has no positive counterpart, so SQLite's abs()
    // raises an overflow error. It does so when the INSERT runs, not when it is prepared, and only
    // for the name 'Refused'; other rows go in as usual.
    ASSERT_EQ(sqlite3_exec(raw,
                           "CREATE TRIGGER refusePreset BEFORE INSERT ON Favorites WHEN NEW.name = 'Refused' "
                           "BEGIN SELECT abs(-9223372036854775807 - 1); END;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(raw);
    // Gives the manager a fresh connection to the catalogue, now with the trigger in it, before
    // the browser reads from it.
    SqLiteManager::getInstance().reopen();

    openNew();
    // Fixes the name the icon would get, so the test can check below that exactly this file is
    // absent.
    editor()->setClock([] { return kNow; });
    typeName("Refused");
    run("tap button_save");
    EXPECT_TRUE(dialogOver<AlertDialogERROR>());
    EXPECT_TRUE(editorOpen());
    EXPECT_TRUE(editor()->isUnsaved());
    EXPECT_TRUE(userPresets().empty());
    EXPECT_EQ(setting("preset"), "preset_golden_classic");
    // Here the icon directory can be written and only the row is refused, so an icon made for this
    // save has to be gone again when the save is given up.
    EXPECT_FALSE(FileUtils::getInstance().isFileExist(iconDir() + "icon_1709647629123.png")) << "no icon without its row";
    EXPECT_EQ(snacks, std::vector<std::string>{"The preset could not be saved 1200"});
}

} // namespace
