// The preset browser over a bare scene in the default window, on the shipped catalogue and
// pictures plus a few presets of the user's own, driven through the real input path (taps by
// widget name and design point, the back key) on the stepped clock: the list and its marks,
// picks, the ways of closing and what they leave in "preset", deleting, and the rebuilt list
// after the preset editor.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "GLFixture.h"
#include "ShippedScreen.h"
#include "MakePicture.h"
#include "TempDir.h"
#include "app/events/Events.h"
#include "engine/audio/AudioEngine.h"
#include "engine/device/Device.h"
#include "engine/files/AtomicWrite.h"
#include "engine/files/FileUtils.h"
#include "engine/gl/Caches.h"
#include "engine/harness/ScriptRunner.h"
#include "engine/image/Image.h"
#include "engine/layout/NodeLookup.h"
#include "engine/scene/Director.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Text.h"
#include "presets/browser/PresetLayer.h"
#include "presets/editor/SelectLayer.h"
#include "storage/db/SqLiteManager.h"
#include "storage/files/FileManager.h"
#include "ui/dialogs/Dialogs.h"

using namespace eng;

namespace {

// Three presets of the user's own, whose names sort differently with and without case.
constexpr const char* kZebra = "1a2b3c4d-0000-4000-8000-00000000000a";
constexpr const char* kApple = "1a2b3c4d-0000-4000-8000-00000000000b";
constexpr const char* kMango = "1a2b3c4d-0000-4000-8000-00000000000c";
// The shipped presets by name.
const std::vector<std::string> kFactoryOrder = {
    "preset_attic_wide",  "preset_charcoal_street", "preset_cool_morning", "preset_cross_grain", "preset_faded_summer",
    "preset_garden_party", "preset_golden_classic", "preset_keepsake",    "preset_last_sheet",  "plain",
    "preset_silver_square", "preset_sorbet_mini",   "preset_steel_blue"};

// A test first puts rows, pictures and settings in place, then calls open() and drives the browser
// with script lines. layer is null until open(), so the helpers that look into the list may be
// used only after it.
class PresetLayerTest : public testing_support::DefaultWindowTest {
protected:
    void SetUp() override {
        DefaultWindowTest::SetUp();
        // A fatal failure in the base SetUp returns from that function alone, so it is asked for
        // here before going on with a half-made window.
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(testing_support::installBuiltAssets(data.path()));
        FileUtils& files = FileUtils::getInstance();
        // As the camera screen does: its layouts first.
        std::vector<std::string> paths = files.getSearchPaths();
        // Put at the front, because search paths are tried in order and these layouts have to win
        // over files of the same name elsewhere.
        paths.insert(paths.begin(), testing_support::assetDir() + "res/gui/");
        files.setSearchPaths(paths);
        AudioEngine::getInstance().selectBackend("silent");
        // No current preset: the list opens at its top, where the user's presets are.
        setSetting("preset", "default");
        scene = testing_support::runScene();
        // Counted rather than flagged, so that a browser announcing its closing twice would be
        // noticed.
        Director::getInstance().getEventDispatcher().addCustomEventListenerWithFixedPriority(
            events::kSelectLayerCloseEvent, [this](EventCustom*) { ++closeEvents; }, 1);
    }
    void TearDown() override {
        // The references held here are let go before the base fixture is torn down, the browser
        // before the scene it was added to.
        layer.reset();
        scene.reset();
        DefaultWindowTest::TearDown();
    }

    static std::string iconDir() { return FileManager::getInstance().getPresetPath() + "icons/"; }
    static std::string bannerDir() { return FileManager::getInstance().getPresetPath() + "banners/"; }
    static void writePicture(const std::string& path, int w, int h, Color4B c = {200, 60, 60, 255}) {
        // Keeps everything up to and including the last slash: "icons/a.png" gives "icons/". A
        // failed ASSERT in this helper leaves the helper, not the test that called it.
        ASSERT_TRUE(FileUtils::getInstance().createDirectory(path.substr(0, path.rfind('/') + 1)));
        ASSERT_TRUE(writeFileAtomically(path, encodePNG(testing_support::solidPicture(w, h, c))));
    }
    // A preset of the user's own with an icon of that size and a banner.
    static void addUserPreset(const std::string& id, const std::string& name, int iconW = 350, int iconH = 350,
                              int32_t film = 10002, int32_t fx = 20001, int32_t border = 30002) {
        // The file names come from the display name: "apple" gives apple_icon.png and
        // apple_banner.png. Presets added in one test need different names, or the later one
        // overwrites the pictures of the earlier.
        Favorite p{id, film, fx, border, name, false, name + "_icon.png", name + "_banner.png", "plain_sample.jpg"};
        ASSERT_TRUE(SqLiteManager::getInstance().updateFavorite(p));
        writePicture(iconDir() + p.icon, iconW, iconH);
        writePicture(bannerDir() + p.banner, 960, 320);
    }
    static void addTheUsersThree() {
        // Added in the order of their ids, which is not their order by name, so a list that merely
        // kept either order would fail the sorting test.
        addUserPreset(kZebra, "Zebra");
        addUserPreset(kApple, "apple");
        addUserPreset(kMango, "Mango");
    }
    static std::string setting(const std::string& key) {
        return SqLiteManager::getInstance().getKeyValue("Settings", key);
    }
    static void setSetting(const std::string& key, const std::string& value) {
        SqLiteManager::getInstance().updateKeyValue("Settings", key, value);
    }

    void open() {
        // Replaces the reference to a browser opened earlier. A test that opens several in turn
        // must have the last one closed or removed from the scene first, or two would lie on top
        // of each other.
        layer = PresetLayer::create();
        ASSERT_TRUE(layer);
        scene->addChild(layer, 1);
        // Steps the clock so that the new layer has had time to run before a test reads it or taps
        // on it.
        run("wait 0.1");
    }
    // runLine gives an empty string when the line worked, so a misspelt widget name or a failed
    // step shows up here with its message.
    void run(const std::string& line) { ASSERT_EQ(runner.runLine(line), "") << line; }
    // The reference in layer keeps the browser alive after it has left the scene, so its parent,
    // not the pointer, tells whether it is open.
    bool isOpen() const { return layer && layer->getParent() == scene.get(); }

    ui::ListView* list() const { return layer->getListView(); }
    // The items are named by preset id, not by the name on display. Null when the list has no such
    // preset, which the deletion test relies on.
    Node* entry(const std::string& id) const { return list()->getItemByName(id); }
    // The search starts at one entry because the entries all use the same widget names; from the
    // layer it could find another preset's widget.
    template <class T = Node>
    T* inEntry(const std::string& id, const std::string& name) const { return findNodeByName<T>(entry(id), name); }
    std::vector<std::string> entryNames() const {
        std::vector<std::string> names;
        for (const auto& item : list()->getItems()) names.push_back(item->getName());
        return names;
    }
    // Gives every marked entry in list order, so a mark left behind on a second entry fails a test
    // as surely as a missing one.
    std::vector<std::string> highlighted() const {
        std::vector<std::string> names;
        for (const auto& item : list()->getItems())
            if (findNodeByName(item.get(), "image_highlight")->isVisible()) names.push_back(item->getName());
        return names;
    }
    Sprite* icon(const std::string& id) const {
        // Null unless the panel holds exactly one child and that child is a sprite. A new icon
        // laid over the old one therefore counts as no icon.
        Node* panel = inEntry(id, "panel_icon");
        return panel && panel->getChildren().size() == 1 ? dynamic_cast<Sprite*>(panel->getChildren()[0].get()) : nullptr;
    }
    // The vertical distance between the entry's centre and the list view's on screen.
    float offCentre(const std::string& id) const {
        // Both centres are taken in their own node's points and turned into world points, so
        // scrolling and nesting are accounted for. Zero means centred; above zero, the entry lies
        // higher than the middle.
        Node* e = entry(id);
        const Vec2 a = e->convertToWorldSpace({e->getContentSize().width / 2, e->getContentSize().height / 2});
        const Vec2 b = list()->convertToWorldSpace({list()->getContentSize().width / 2, list()->getContentSize().height / 2});
        return a.y - b.y;
    }

    // Declared first and so destroyed last, after the scene and the browser that use its files.
    testing_support::TempDir data;
    RefPtr<Scene> scene;
    RefPtr<PresetLayer> layer;
    ScriptRunner runner;
    int closeEvents = 0;
};

TEST_F(PresetLayerTest, ListsTheUsersPresetsByNameIgnoringCaseThenTheShippedOnesAndOnlyTheUsersCanBeDeleted) {
    addTheUsersThree();
    // The development screen's working preset is never listed.
    ASSERT_TRUE(SqLiteManager::getInstance().updateFavorite(
        Favorite{"tmp", 10001, 20001, 30001, "Plain", true, "plain_icon.png", "", ""}));
    open();

    // Ignoring case gives apple, Mango, Zebra; a plain byte comparison would give Mango, Zebra,
    // apple, as capitals come before small letters.
    std::vector<std::string> want = {kApple, kMango, kZebra};
    want.insert(want.end(), kFactoryOrder.begin(), kFactoryOrder.end());
    EXPECT_EQ(entryNames(), want);
    EXPECT_FALSE(layer->getPresets().empty());
    // The presets are compared with the rows index by index, so neither list can hold an extra or
    // shifted entry unnoticed.
    for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(layer->getPresets()[i].id, want[i]);

    for (const std::string& id : want) {
        SCOPED_TRACE(id);
        // Compared by id: the expectation does not depend on where in the list the entry stands.
        const bool mine = id == kApple || id == kMango || id == kZebra;
        EXPECT_EQ(inEntry(id, "panel_edit")->isVisible(), mine);
        EXPECT_EQ(inEntry(id, "button_delete")->isVisibleInTree(), mine);
        EXPECT_EQ(inEntry(id, "button_edit")->isVisibleInTree(), mine);
    }
    EXPECT_TRUE(findNodeByName(layer.get(), "button_new")->isVisible());

    // What an entry shows: the shipped Golden Classic's banner, name, effects and icon.
    const char* golden = "preset_golden_classic";
    EXPECT_EQ(inEntry<ui::Text>(golden, "text_name")->getString(), "Golden Classic");
    EXPECT_EQ(inEntry<ui::Text>(golden, "text_film")->getString(), "Golden Hour");
    EXPECT_EQ(inEntry<ui::Text>(golden, "text_fx")->getString(), "Old Lens");
    EXPECT_EQ(inEntry<ui::Text>(golden, "text_border")->getString(), "Classic");
    // Each picture is checked by itself, since the effects are looked up separately and one may be
    // found where another is not.
    for (const char* picture : {"image_background", "image_film", "image_fx", "image_border"})
        EXPECT_FALSE(inEntry<ui::ImageView>(golden, picture)->getPicture().empty()) << picture;
    EXPECT_TRUE(icon(golden));
}

TEST_F(PresetLayerTest, TheCurrentPresetAloneIsMarkedAndTheListOpensCentredOnIt) {
    addTheUsersThree();
    struct Case {
        const char* preset;
        std::vector<std::string> marked;
        std::string centred; // empty: the list starts with its first entry at the top
    };
    // The last three cases name no listed preset: two special values and an id without a row. Each
    // must leave all entries unmarked and the list at its top.
    const std::vector<Case> cases = {
        {"preset_garden_party", {"preset_garden_party"}, "preset_garden_party"},
        {kMango, {kMango}, ""}, // near the top: the list cannot centre it further
        {"default", {}, ""},
        {"empty", {}, ""},
        {"5f5f5f5f-0000-4000-8000-000000000000", {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.preset);
        setSetting("preset", c.preset);
        open();
        EXPECT_EQ(highlighted(), c.marked);
        // The inner container is placed by its lower edge. In a view 1000 high with a content of
        // 3000, the top shows when that edge is at 1000 - 3000 = -2000.
        if (!c.centred.empty()) EXPECT_NEAR(offCentre(c.centred), 0, 0.01);
        else EXPECT_EQ(list()->getInnerContainerPosition().y, list()->getContentSize().height -
                                                                  list()->getInnerContainerSize().height)
            << "the top of the list shows";
        // Taken out without closing, so nothing the close does to the settings enters into the
        // next case.
        layer->removeFromParent();
    }
}

TEST_F(PresetLayerTest, IconsKeepTheirShapeFillingTheirPanelToTheFractionAlongTheLongerSide) {
    struct Case {
        const char* id;
        int w, h;
    };
    const std::vector<Case> cases = {{"aaaaaaaa-0000-4000-8000-000000000001", 350, 350},
                                     {"aaaaaaaa-0000-4000-8000-000000000002", 200, 400},
                                     {"aaaaaaaa-0000-4000-8000-000000000003", 480, 120}};
    // The id is part of the name, so each preset has an icon file of its own size.
    for (const Case& c : cases) addUserPreset(c.id, std::string("icon ") + c.id, c.w, c.h);
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
        Node* panel = inEntry(c.id, "panel_icon");
        Sprite* s = icon(c.id);
        ASSERT_TRUE(s);
        const Size box = panel->getContentSize();
        // On screen, in the panel's points: the longer side fills it to the fraction, the
        // other follows the picture's shape.
        const Rect shown = s->getBoundingBox();
        // 480 x 120 is measured along its width, and its height must be a quarter of that. 200 x
        // 400 is measured along its height, and its width must be half of it. The square goes the
        // second way, where both sides come out equal.
        if (c.w > c.h) {
            EXPECT_NEAR(shown.size.width, PresetLayer::kIconFill * box.width, 0.01);
            EXPECT_NEAR(shown.size.height, shown.size.width * float(c.h) / float(c.w), 0.01);
        } else {
            EXPECT_NEAR(shown.size.height, PresetLayer::kIconFill * box.height, 0.01);
            EXPECT_NEAR(shown.size.width, shown.size.height * float(c.w) / float(c.h), 0.01);
        }
        // In the middle of the panel, whatever its shape.
        EXPECT_NEAR(shown.minX() + shown.size.width / 2, box.width / 2, 0.01);
        EXPECT_NEAR(shown.minY() + shown.size.height / 2, box.height / 2, 0.01);
    }
}

TEST_F(PresetLayerTest, APickMakesThePresetCurrentAndClosesTheBrowser) {
    // The list opens centred on this preset, and the one tapped below is the next row, so the tap
    // needs no scrolling. It also makes the pick change the setting instead of confirming it.
    setSetting("preset", "preset_garden_party");
    setSetting("preset_new", "true");
    open();
    // The count belongs to the device and is not reset for each test, so only the difference is
    // compared.
    const int vibrations = Device::getVibrationCount();
    // The part before the slash names the entry, because panel_click exists in each of them.
    run("tap preset_golden_classic/panel_click");
    EXPECT_EQ(setting("preset"), "preset_golden_classic");
    EXPECT_EQ(setting("preset_new"), "false");
    EXPECT_EQ(closeEvents, 1);
    EXPECT_FALSE(isOpen());
    EXPECT_EQ(Device::getVibrationCount(), vibrations + 1) << "once, when the touch ends";
}

TEST_F(PresetLayerTest, ClosingWithoutAPickKeepsAPresetThatExistsAndOtherwiseFallsBackToDefault) {
    struct Case {
        const char* how;
        const char* preset;
        const char* after;
    };
    // Each way of closing is tried with a preset that is gone or unset and with one that exists,
    // since all three must come to the same result.
    const std::vector<Case> cases = {
        {"tap button_close", "5f5f5f5f-0000-4000-8000-000000000000", "default"},
        {"tap button_close", "preset_keepsake", "preset_keepsake"},
        {"tap-at 540 1850", "empty", "default"}, // the dim background above the panel
        {"tap-at 540 1850", "preset_keepsake", "preset_keepsake"},
        {"back", "5f5f5f5f-0000-4000-8000-000000000000", "default"},
        {"back", "preset_keepsake", "preset_keepsake"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.how) + " with " + c.preset);
        setSetting("preset", c.preset);
        setSetting("preset_new", "true");
        // The listener stays for the whole test, so the count starts again for each case.
        closeEvents = 0;
        open();
        run(c.how);
        EXPECT_FALSE(isOpen());
        EXPECT_EQ(closeEvents, 1);
        EXPECT_EQ(setting("preset"), c.after);
        EXPECT_EQ(setting("preset_new"), "false");
    }
    // A touch on the panel itself, off its buttons and entries, is no touch outside.
    open();
    // The same column as the outside tap but 170 points lower, which is already on the panel. This
    // shows that the closing taps above worked because of where they fell.
    run("tap-at 540 1680");
    EXPECT_TRUE(isOpen());
}

TEST_F(PresetLayerTest, DeletingAPresetAsksFirstRemovesItsRowIconAndEntryAndLeavesDefault) {
    addTheUsersThree();
    // The current preset is not the one to be deleted, which lets the test tell a reset on any
    // deletion from a reset only when the current one goes.
    setSetting("preset", kZebra);
    open();
    const std::string mangoIcon = iconDir() + "Mango_icon.png", mangoBanner = bannerDir() + "Mango_banner.png";

    // Cancelled: nothing changes.
    run(std::string("tap ") + kMango + "/button_delete");
    DeletePresetDialog* dialog = nullptr;
    for (const auto& child : layer->getChildren())
        if (auto* d = dynamic_cast<DeletePresetDialog*>(child.get())) {
            dialog = d;
            // Above the editor, which is added to the same layer at 1.
            EXPECT_EQ(child->getLocalZOrder(), 2);
        }
    ASSERT_TRUE(dialog);
    // What the dialog calls its index is the preset's id, not a position in the list.
    EXPECT_EQ(dialog->getIndex(), kMango);
    run("tap text_cancel");
    EXPECT_EQ(entryNames().size(), 3 + kFactoryOrder.size());
    EXPECT_TRUE(FileUtils::getInstance().isFileExist(mangoIcon));
    EXPECT_EQ(setting("preset"), kZebra);

    // Confirmed: Mango goes, though the current preset was Zebra.
    run(std::string("tap ") + kMango + "/button_delete");
    // The earlier cancel must have removed its dialog, or two would be open here.
    run("tap text_ok");
    EXPECT_TRUE(isOpen());
    EXPECT_EQ(entry(kMango), nullptr);
    EXPECT_EQ(entryNames().size(), 2 + kFactoryOrder.size());
    Favorite gone;
    EXPECT_FALSE(SqLiteManager::getInstance().getFavoriteByID(gone, kMango));
    EXPECT_FALSE(FileUtils::getInstance().isFileExist(mangoIcon));
    EXPECT_TRUE(FileUtils::getInstance().isFileExist(mangoBanner)) << "banners stay";
    // Deleting any preset resets the setting, even though Zebra still exists.
    EXPECT_EQ(setting("preset"), "default");

    // The other entries still pick their own presets.
    run(std::string("tap ") + kZebra + "/panel_click");
    EXPECT_EQ(setting("preset"), kZebra);
}

TEST_F(PresetLayerTest, AnIconNameThatLeavesTheIconDirectoryDeletesNothing) {
    addUserPreset(kApple, "apple");
    // Lies outside the icon folder but exists, so the check below can tell a file that was spared
    // from one that was never there.
    const std::string outside = data / "data/keep.png";
    writePicture(outside, 8, 8);
    // The row is read back and saved with the icon changed, which leaves the other fields as they
    // were. addUserPreset would also have written a picture under the new name.
    Favorite p;
    ASSERT_TRUE(SqLiteManager::getInstance().getFavoriteByID(p, kApple));
    // Three steps up from the icon folder, then down to the file just written. The number of steps
    // must match the depth of that folder: if it moves, the name misses the file and the test
    // passes without proving anything.
    p.icon = "../../../data/keep.png";
    ASSERT_TRUE(SqLiteManager::getInstance().updateFavorite(p));
    open();
    run(std::string("tap ") + kApple + "/button_delete");
    run("tap text_ok");
    EXPECT_TRUE(FileUtils::getInstance().isFileExist(outside));
    EXPECT_FALSE(SqLiteManager::getInstance().getFavoriteByID(p, kApple)) << "the row goes all the same";
}

TEST_F(PresetLayerTest, APresetWhoseEffectsOrPicturesAreGoneShowsThemEmpty) {
    // No effect answers to the first two ids. The border keeps a real one, so the test also shows
    // that a missing effect does not empty the others.
    addUserPreset(kApple, "apple", 350, 350, 19999, 29999, 30002);
    // The row goes on naming both pictures after their files are removed, so the browser has to
    // cope with a load that fails.
    ASSERT_TRUE(FileUtils::getInstance().removeFile(iconDir() + "apple_icon.png"));
    ASSERT_TRUE(FileUtils::getInstance().removeFile(bannerDir() + "apple_banner.png"));
    open();
    EXPECT_EQ(inEntry<ui::Text>(kApple, "text_name")->getString(), "apple");
    EXPECT_EQ(inEntry<ui::Text>(kApple, "text_film")->getString(), "");
    EXPECT_EQ(inEntry<ui::Text>(kApple, "text_fx")->getString(), "");
    EXPECT_EQ(inEntry<ui::Text>(kApple, "text_border")->getString(), "Classic");
    EXPECT_TRUE(inEntry<ui::ImageView>(kApple, "image_film")->getPicture().empty());
    EXPECT_TRUE(inEntry<ui::ImageView>(kApple, "image_fx")->getPicture().empty());
    EXPECT_FALSE(inEntry<ui::ImageView>(kApple, "image_border")->getPicture().empty());
    EXPECT_TRUE(inEntry<ui::ImageView>(kApple, "image_background")->getPicture().empty());
    EXPECT_EQ(icon(kApple), nullptr);
    // The clock runs on with the empty pictures in place, and the tap then shows that such an
    // entry can still be picked.
    run("wait 0.1");
    run(std::string("tap ") + kApple + "/panel_click");
    EXPECT_EQ(setting("preset"), kApple);
}

TEST_F(PresetLayerTest, ALongNameStaysOnItsLineAboveTheEffects) {
    const std::string name = "My long afternoon walk along the river and back home again";
    addUserPreset(kApple, name);
    open();
    auto* text = inEntry<ui::Text>(kApple, "text_name");
    EXPECT_EQ(text->getLabel()->getLineCount(), 1);
    // Only the first ten characters, "My long af", are compared, since the text may be shortened
    // to fit its line.
    EXPECT_EQ(name.compare(0, 10, text->getString(), 0, 10), 0) << text->getString();
    // Each box is in the points of its own parent, so the two can be compared only while both
    // texts share one. y grows upwards: the name's lower edge must be above the film's upper edge.
    const Rect shown = text->getBoundingBox(), film = inEntry(kApple, "text_film")->getBoundingBox();
    EXPECT_GT(shown.minY(), film.maxY()) << "clear of the film's line";
}

TEST_F(PresetLayerTest, AfterTheEditorTheListShowsIconsRewrittenUnderTheirOldNames) {
    addUserPreset(kApple, "apple", 350, 350);
    open();
    const std::string file = iconDir() + "apple_icon.png";
    // The icon is looked up at each call, as rebuilding the list may replace the sprite. The
    // content size ignores scaling, so the ratio is that of the picture: 350 / 350 = 1, then 300 /
    // 200 = 1.5.
    const auto shape = [this] {
        const Size s = icon(kApple)->getContentSize();
        return s.width / s.height;
    };
    ASSERT_TRUE(icon(kApple));
    EXPECT_FLOAT_EQ(shape(), 1);
    // The icon has to be cached under its full path at this point, or the check for a fresh
    // picture further down would prove nothing.
    EXPECT_TRUE(TextureCache::getInstance().getTextureForKey(file));

    // The editor saves a new icon under the same name, and a new preset.
    writePicture(file, 300, 200, {40, 90, 200, 255});
    addUserPreset(kMango, "Mango");
    // The event is sent by hand, without an editor having been open, so the rebuilt list depends
    // on the event alone.
    Director::getInstance().getEventDispatcher().dispatchCustomEvent(events::kEditLayerCloseEvent);
    ASSERT_TRUE(icon(kApple));
    EXPECT_FLOAT_EQ(shape(), 1.5f) << "the new picture, not the cached one";
    // Second, between apple and the shipped presets: the rebuilt list reads the rows again and
    // sorts them.
    EXPECT_EQ(entryNames()[1], kMango);
    EXPECT_TRUE(isOpen());

    // Closing drops the icons from the texture cache.
    run("tap button_close");
    EXPECT_FALSE(TextureCache::getInstance().getTextureForKey(file));
    EXPECT_FALSE(TextureCache::getInstance().getTextureForKey(iconDir() + "Mango_icon.png"));
}

// The new and edit buttons write what the editor reads, then open it over the browser.
TEST_F(PresetLayerTest, TheNewAndEditButtonsOpenTheEditorOnWhatTheyWrote) {
    addUserPreset(kApple, "apple");
    open();
    // Set to the opposite first, so that the value found after the tap must come from the button.
    setSetting("preset_new", "false");
    run("tap button_new");
    EXPECT_EQ(setting("preset_new"), "true");
    ASSERT_TRUE(layer->getEditor());
    EXPECT_EQ(layer->getEditor()->getParent(), layer.get());
    EXPECT_EQ(layer->getEditor()->getLocalZOrder(), 1);
    EXPECT_TRUE(layer->getEditor()->isNewPreset());
    run("wait 0.1");
    // Named through its layer, because the browser below has a button_close too.
    run("tap SelectLayer/button_close");
    EXPECT_FALSE(layer->getEditor()) << "closed unchanged, without asking";

    run("wait 0.1");
    run(std::string("tap ") + kApple + "/button_edit");
    // Editing makes the preset current, which is how the editor learns which one to load.
    EXPECT_EQ(setting("preset"), kApple);
    EXPECT_EQ(setting("preset_new"), "false");
    ASSERT_TRUE(layer->getEditor());
    EXPECT_FALSE(layer->getEditor()->isNewPreset());
    EXPECT_EQ(layer->getEditor()->getEditedPreset().name, "apple");
    EXPECT_TRUE(isOpen());
    // Opening and closing the editor must not announce the closing of the browser itself.
    EXPECT_EQ(closeEvents, 0);
}

} // namespace
