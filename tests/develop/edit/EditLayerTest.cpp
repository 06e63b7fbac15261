// The edit panel over a bare scene that records what the development screen would hear, on a
// catalogue built from the shipped schema, driven through the real input path (taps and drags
// by widget name or design point, the back key) on the stepped clock: the lists each tab
// builds, what a pick sends and writes, the sliders' values and marks, and closing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "GLFixture.h"
#include "MakePicture.h"
#include "ShippedCatalogue.h"
#include "app/events/Events.h"
#include "develop/edit/EditLayer.h"
#include "engine/device/Device.h"
#include "engine/files/AtomicWrite.h"
#include "engine/files/FileUtils.h"
#include "engine/gl/Texture2D.h"
#include "engine/harness/ScriptRunner.h"
#include "engine/image/Image.h"
#include "engine/layout/NodeLookup.h"
#include "engine/scene/Director.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "storage/db/SqLiteManager.h"
#include "storage/files/FileManager.h"

using namespace eng;
using testing_support::queryText;

namespace {

// Eight films (more than the list shows at once), the working preset on the fourth; the fifth
// is new and the sixth has no icon file. Two user presets share a name.
constexpr const char* kRows = R"(
INSERT INTO Films (id, key, name, filename, new) VALUES
  (10001, 'neutral', 'Neutral', 'neutral.png', 0), (10002, 'warm', 'Golden Hour', 'film_warm.png', 0),
  (10003, 'faded', 'Windowsill', 'film_faded.png', 0), (10004, 'cool', 'Blue Morning', 'film_cool.png', 0),
  (10005, 'expired', 'Attic Find', 'film_expired.png', 1), (10006, 'monochrome', 'Soft Silver', 'missing.png', 0),
  (10007, 'sepia', 'Old Letter', 'film_sepia.png', 0), (10008, 'cross', 'Cross Process', 'film_cross.png', 0);
INSERT INTO Fx (id, key, name, filename, new) VALUES (20001, 'clean', 'Clean', 'clean.png', 0),
  (20002, 'grain', 'Fine Grain', 'fx_grain.png', 1);
INSERT INTO Borders (id, key, name, filename, new) VALUES (30001, 'none', 'None', 'none.png', 0),
  (30002, 'classic', 'Classic', 'border_classic.png', 0);
INSERT INTO Favorites (id, film, fx, border, name, factory, icon, banner, sample) VALUES
  ('plain', 10001, 20001, 30001, 'Plain', 1, 'plain_icon.png', 'plain_banner.png', 'plain_sample.jpg'),
  ('warmprint', 10002, 20002, 30002, 'Warm Print', 1, 'warm_icon.png', '', ''),
  ('5b1e2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d', 10003, 20001, 30002, 'Mine', 0, 'mine1.png', '', ''),
  ('6c2f3d4e-5f6a-4b7c-9d8e-0f1a2b3c4d5e', 10007, 20002, 30001, 'Mine', 0, 'mine2.png', '', '');
)";
constexpr const char* kWorkingRow = R"(
INSERT INTO Favorites (id, film, fx, border, name, factory, icon, banner, sample)
  VALUES ('tmp', 10004, 20001, 30001, 'Plain', 1, 'plain_icon.png', 'plain_banner.png', 'plain_sample.jpg');
)";

class EditLayerTest : public testing_support::DefaultWindowTest {
protected:
    void SetUp() override {
        DefaultWindowTest::SetUp();
        // The file manager hands the engine its own search paths when it is made: first it, then
        // the built layouts and texts.
        FileManager::getInstance();
        FileUtils::getInstance().setSearchPaths(
            {testing_support::assetDir() + "res/gui/", testing_support::assetDir()});
        scene = testing_support::runScene();
        for (const char* name : {events::kEditlayerFilmSelectedEvent, events::kEditlayerFxSelectedEvent,
                                 events::kEditlayerBorderSelectedEvent, events::kEditlayerPresetSelectedEvent,
                                 events::kEditlayerBrightnessEvent, events::kEditlayerContrastEvent}) {
            std::string event = name;
            Director::getInstance().getEventDispatcher().addCustomEventListenerWithFixedPriority(
                event, [this, event](EventCustom* e) { hear(event, e->getUserData()); }, 1);
        }
        Director::getInstance().getEventDispatcher().addKeyboardListener(
            [this](KeyCode key, bool released) {
                if (released && key == KeyCode::Back) heard.push_back("scene: back");
            },
            scene.get());
    }
    void TearDown() override {
        layer.reset();
        scene.reset();
        DefaultWindowTest::TearDown();
    }
    // "film expired", "preset", "brightness -50": as the screen would read each payload. The
    // working film is noted at each film event, to show the order of event and catalogue write.
    void hear(const std::string& event, void* data) {
        const std::string kind = event.substr(10, event.find('_', 10) - 10);
        if (kind == "brightness" || kind == "contrast") {
            heard.push_back(kind + " " + std::to_string(events::payloadNumber(data)));
        } else if (kind == "preset") {
            heard.push_back(kind);
        } else {
            heard.push_back(kind + " " + events::payloadText(data));
            if (kind == "film") filmWhenHeard = workingColumn("film");
        }
    }
    // The catalogue as the test's rows, icons for all but "missing.png", and the working preset.
    void makeCatalogue(bool withWorkingPreset = true) {
        testing_support::makeCatalogue(shipped.livePath(), std::string(kRows) + (withWorkingPreset ? kWorkingRow : ""));
        const std::string icons = FileManager::getInstance().getIconPath();
        ASSERT_TRUE(FileUtils::getInstance().createDirectory(icons));
        for (const char* name : {"neutral.png", "film_warm.png", "film_faded.png", "film_cool.png", "film_expired.png",
                                 "film_sepia.png", "film_cross.png", "clean.png", "fx_grain.png", "none.png",
                                 "border_classic.png"})
            ASSERT_TRUE(writeFileAtomically(icons + name,
                                            encodePNG(testing_support::solidPicture(64, 64, {90, 140, 200, 255}))));
    }
    void open(int brightness = 0, int contrast = 100) {
        layer = EditLayer::create();
        ASSERT_TRUE(layer);
        scene->addChild(layer, 1);
        layer->setControls(brightness, contrast);
        run("wait 0.5");
    }
    void run(const std::string& line) { ASSERT_EQ(runner.runLine(line), "") << line; }
    std::string workingColumn(const std::string& column) {
        return queryText(shipped.livePath(), "SELECT " + column + " FROM Favorites WHERE id = 'tmp'");
    }

    ui::ListView* list() const { return findNodeByName<ui::ListView>(layer.get(), "listview_panel"); }
    template <class T = Node>
    T* widget(const std::string& name) const { return findNodeByName<T>(layer.get(), name); }
    std::vector<std::string> entryNames() const {
        std::vector<std::string> names;
        for (const auto& item : list()->getItems()) names.push_back(item->getName());
        return names;
    }
    // The positions of the entries whose selection frame is shown.
    std::vector<int> framed() const {
        std::vector<int> positions;
        for (int i = 0; i < list()->getItemCount(); ++i)
            if (findNodeByName(list()->getItem(i), "image_frame")->isVisible()) positions.push_back(i);
        return positions;
    }
    bool newMark(const std::string& entry) const {
        return findNodeByName(list()->getItemByName(entry), "panel_new")->isVisible();
    }
    Vec2 centreOf(const Node* n) const {
        const Size s = n->getContentSize();
        return n->convertToWorldSpace({s.width / 2, s.height / 2});
    }
    // A tap on the middle of the entry at a position of the list (names may repeat).
    void tapEntry(int position) {
        Vec2 p = centreOf(list()->getItem(position));
        run("tap-at " + std::to_string(p.x) + " " + std::to_string(p.y));
    }
    bool attached() const { return layer && layer->getParent() == scene.get(); }

    testing_support::ShippedAssets shipped;
    RefPtr<Scene> scene;
    RefPtr<EditLayer> layer;
    std::vector<std::string> heard;
    std::string filmWhenHeard;
    ScriptRunner runner;
};

const std::vector<std::string> kFilmEntries = {"10001", "10002", "10003", "10004",
                                               "10005", "10006", "10007", "10008"};

} // namespace

TEST_F(EditLayerTest, EachTabShowsItsPageAndBuildsItsListOnlyWhenAnotherWasShown) {
    ASSERT_NO_FATAL_FAILURE(makeCatalogue());
    ASSERT_NO_FATAL_FAILURE(open());
    // Presets first: user presets, then factory ones, each by name; the working preset's framed.
    EXPECT_EQ(layer->getSelection(), EditLayer::Selection::Presets);
    EXPECT_EQ(entryNames(), (std::vector<std::string>{"Mine", "Mine", "Plain", "Warm Print"}));
    EXPECT_EQ(framed(), std::vector<int>{2});
    const Color3B idle{221, 221, 221}, current{3, 218, 197};
    EXPECT_EQ(widget("button_preset")->getColor(), current);
    EXPECT_EQ(widget("button_film")->getColor(), idle);

    const int vibrations = Device::getVibrationCount();
    run("tap button_film");
    EXPECT_EQ(Device::getVibrationCount(), vibrations + 1);
    EXPECT_EQ(layer->getSelection(), EditLayer::Selection::Films);
    EXPECT_EQ(entryNames(), kFilmEntries);
    EXPECT_EQ(framed(), std::vector<int>{3});
    EXPECT_EQ(widget("button_film")->getColor(), current);
    EXPECT_EQ(widget("button_preset")->getColor(), idle);
    // The working film's entry sits in the middle of the list.
    EXPECT_NEAR(centreOf(list()->getItemByName("10004")).x, centreOf(list()).x, 0.5f);
    // Names, icons and the "new" mark; a missing icon leaves the picture empty.
    EXPECT_EQ(findNodeByName<ui::Text>(list()->getItemByName("10005"), "text_name")->getString(), "Attic Find");
    EXPECT_TRUE(newMark("10005"));
    EXPECT_FALSE(newMark("10004"));
    EXPECT_FALSE(findNodeByName<ui::ImageView>(list()->getItemByName("10004"), "image_item")->getPicture().empty());
    EXPECT_TRUE(findNodeByName<ui::ImageView>(list()->getItemByName("10006"), "image_item")->getPicture().empty());

    // The same tab again keeps the list it has; after the sliders it is built anew.
    RefPtr<ui::Widget> first(list()->getItem(0));
    run("tap button_film");
    EXPECT_EQ(list()->getItem(0), first.get());
    run("tap button_edit");
    EXPECT_EQ(layer->getSelection(), EditLayer::Selection::Sliders);
    EXPECT_FALSE(list()->isVisible());
    EXPECT_TRUE(widget("panel_sliders")->isVisible());
    EXPECT_EQ(widget("button_edit")->getColor(), current);
    run("tap button_film");
    EXPECT_NE(list()->getItem(0), first.get());
    EXPECT_EQ(entryNames(), kFilmEntries);
    EXPECT_TRUE(list()->isVisible());
    EXPECT_FALSE(widget("panel_sliders")->isVisible());

    run("tap button_text");
    EXPECT_EQ(layer->getSelection(), EditLayer::Selection::Text);
    EXPECT_TRUE(widget("panel_text")->isVisible());
    EXPECT_FALSE(list()->isVisible());
    EXPECT_EQ(widget<ui::Text>("text_soon")->getString(), "Text on your pictures is coming soon.");
    run("tap button_border");
    EXPECT_EQ(entryNames(), (std::vector<std::string>{"30001", "30002"}));
    EXPECT_FALSE(widget("panel_text")->isVisible());
}

TEST_F(EditLayerTest, PickingAnEffectSendsItsKeyFramesItAndClearsItsNewMarkForGood) {
    ASSERT_NO_FATAL_FAILURE(makeCatalogue());
    ASSERT_NO_FATAL_FAILURE(open());
    run("tap button_film");
    tapEntry(4);
    // The screen hears the key while the catalogue still holds the film before.
    EXPECT_EQ(heard, std::vector<std::string>{"film expired"});
    EXPECT_EQ(filmWhenHeard, "10004");
    EXPECT_EQ(framed(), std::vector<int>{4});
    EXPECT_EQ(workingColumn("film"), "10005");
    EXPECT_EQ(queryText(shipped.livePath(), "SELECT new FROM Films WHERE id = 10005"), "0");
    EXPECT_TRUE(newMark("10005")); // until the list is built again

    // FX and borders alike; the working preset keeps its name.
    run("tap button_fx");
    tapEntry(1);
    run("tap button_border");
    tapEntry(1);
    EXPECT_EQ(heard, (std::vector<std::string>{"film expired", "fx grain", "border classic"}));
    EXPECT_EQ(workingColumn("fx"), "20002");
    EXPECT_EQ(workingColumn("border"), "30002");
    EXPECT_EQ(workingColumn("name"), "Plain");
    EXPECT_EQ(queryText(shipped.livePath(), "SELECT new FROM Fx WHERE id = 20002"), "0");
    EXPECT_EQ(framed(), std::vector<int>{1});

    // A new panel shows the picked film framed and without its mark.
    layer->closeLayer();
    run("wait 1");
    ASSERT_FALSE(attached());
    ASSERT_NO_FATAL_FAILURE(open());
    run("tap button_film");
    EXPECT_EQ(framed(), std::vector<int>{4});
    EXPECT_FALSE(newMark("10005"));
}

TEST_F(EditLayerTest, APresetPickFramesEveryPresetOfItsNameAndEffectPicksKeepIt) {
    ASSERT_NO_FATAL_FAILURE(makeCatalogue());
    ASSERT_NO_FATAL_FAILURE(open());
    tapEntry(1);
    EXPECT_EQ(heard, std::vector<std::string>{"preset"});
    EXPECT_EQ(framed(), (std::vector<int>{0, 1}));
    // Name and effects of the second "Mine"; the identifier and pictures stay the working preset's.
    Favorite working;
    ASSERT_TRUE(SqLiteManager::getInstance().getFavoriteByID(working, "tmp"));
    EXPECT_EQ(working, (Favorite{"tmp", 10007, 20002, 30001, "Mine", true, "plain_icon.png", "plain_banner.png",
                                 "plain_sample.jpg"}));

    run("tap button_fx");
    tapEntry(0);
    EXPECT_EQ(workingColumn("fx"), "20001");
    EXPECT_EQ(workingColumn("name"), "Mine");
    run("tap button_preset");
    EXPECT_EQ(framed(), (std::vector<int>{0, 1}));
    tapEntry(2);
    EXPECT_EQ(framed(), std::vector<int>{2});
    EXPECT_EQ(workingColumn("film") + " " + workingColumn("name"), "10001 Plain");
}

TEST_F(EditLayerTest, SlidersSendTheirValuesAndTheirMarksFollowTheThumb) {
    setenv("LANG", "de_DE.UTF-8", 1);
    ASSERT_NO_FATAL_FAILURE(makeCatalogue());
    ASSERT_NO_FATAL_FAILURE(open(0, 100));
    auto* brightness = widget<ui::Slider>("slider_brightness");
    auto* contrast = widget<ui::Slider>("slider_contrast");
    EXPECT_EQ(brightness->getPercent(), 50);
    EXPECT_EQ(contrast->getPercent(), 50);
    layer->setControls(-20, 130);
    EXPECT_EQ(brightness->getPercent(), 30);
    EXPECT_EQ(contrast->getPercent(), 80);
    EXPECT_TRUE(heard.empty());
    // A panel opened again after a change shows its marks over the thumbs, not at the middle.
    for (auto [slider, mark] : {std::pair{brightness, "image_slider_brightness"}, std::pair{contrast, "image_slider_contrast"}}) {
        const float width = slider->getContentSize().width;
        EXPECT_NEAR(widget(mark)->getPosition().x,
                    slider->getPosition().x - width / 2 + width * slider->getPercent() / 100, 0.01)
            << mark;
    }
    run("tap button_edit");
    EXPECT_EQ(widget<ui::Text>("text_brightness")->getString(), "Helligkeit");
    EXPECT_EQ(widget<ui::Text>("text_contrast")->getString(), "Kontrast");

    const std::string workingBefore = workingColumn("film || fx || border || name");
    struct Case {
        const char* slider;
        const char* mark;
        int x;               // design point the thumb is dragged to
        int percent;
        const char* last;    // the last value heard
    };
    const Case cases[] = {
        {"slider_brightness", "image_slider_brightness", 0, 0, "brightness -50"},
        {"slider_brightness", "image_slider_brightness", 1080, 100, "brightness 50"},
        {"slider_contrast", "image_slider_contrast", 0, 0, "contrast 50"},
        {"slider_contrast", "image_slider_contrast", 1080, 100, "contrast 150"},
        {"slider_contrast", "image_slider_contrast", 540, 50, "contrast 100"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.slider) + " to " + std::to_string(c.x));
        heard.clear();
        auto* slider = widget<ui::Slider>(c.slider);
        const int vibrations = Device::getVibrationCount();
        run(std::string("drag ") + c.slider + " " + std::to_string(c.x) + " " +
            std::to_string(int(centreOf(slider).y)));
        EXPECT_EQ(Device::getVibrationCount(), vibrations + 1); // the thumb pressed
        EXPECT_EQ(slider->getPercent(), c.percent);
        ASSERT_FALSE(heard.empty());
        EXPECT_EQ(heard.back(), c.last);
        const float width = slider->getContentSize().width;
        EXPECT_NEAR(widget(c.mark)->getPosition().x, slider->getPosition().x - width / 2 + width * c.percent / 100, 0.01);
    }
    // The values live in the screen only.
    EXPECT_EQ(workingColumn("film || fx || border || name"), workingBefore);
}

TEST_F(EditLayerTest, TheBackKeyAndATouchOutsideTheSheetCloseItWithTheOutAnimation) {
    ASSERT_NO_FATAL_FAILURE(makeCatalogue());
    struct Case {
        std::vector<std::string> action;
        bool closes;
    };
    const Case cases[] = {
        {{"back"}, true},
        {{"tap-at 540 1500"}, true},                 // above the sheet
        {{"tap-at 540 12"}, false},                  // on the sheet, below the list
        {{"press panel", "release panel_edit"}, false}, // begun above, ended on the sheet
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action.front());
        heard.clear();
        ASSERT_NO_FATAL_FAILURE(open());
        const float restingY = widget("panel_edit")->getPosition().y;
        for (const std::string& line : c.action) run(line);
        if (!c.closes) {
            run("wait 1");
            EXPECT_TRUE(attached());
            layer->removeFromParent();
            continue;
        }
        // The key is left to the screen below as well.
        EXPECT_EQ(heard, c.action.front() == "back" ? std::vector<std::string>{"scene: back"}
                                                         : std::vector<std::string>{});
        // Sliding away, still attached before frame 45 (0.75 s), gone after it.
        run("wait 0.3");
        run("back"); // a second close does not start the animation again
        run("wait 0.3");
        EXPECT_TRUE(attached());
        EXPECT_LT(widget("panel_edit")->getPosition().y, restingY - 400);
        run("wait 0.15");
        EXPECT_FALSE(attached());
    }
}

TEST_F(EditLayerTest, WithoutAWorkingPresetNothingIsFramedAndTheListStartsAtItsBeginning) {
    ASSERT_NO_FATAL_FAILURE(makeCatalogue(false));
    ASSERT_NO_FATAL_FAILURE(open());
    EXPECT_TRUE(framed().empty());
    run("tap button_film");
    EXPECT_TRUE(framed().empty());
    EXPECT_EQ(list()->getInnerContainerPosition().x, 0);
    // A pick still works and stores the working preset as "tmp", never under an empty name.
    tapEntry(0);
    EXPECT_EQ(heard, std::vector<std::string>{"film neutral"});
    EXPECT_EQ(framed(), std::vector<int>{0});
    EXPECT_EQ(workingColumn("film"), "10001");
    EXPECT_EQ(queryText(shipped.livePath(), "SELECT count(*) FROM Favorites WHERE id <> 'tmp'"), "4");
}

// The panel as the user sees it, on the shipped catalogue and effects over a plain "picture",
// written to <build>/tests/edit_*.png to be looked at: the picture above the sheet is left as
// it is (the user judges the effects while picking), the sheet is the dark surface colour and
// the working entry carries the accent frame.
TEST_F(EditLayerTest, ADarkBottomSheetThatLeavesThePictureAboveItAlone) {
    const std::string data = FileUtils::getInstance().getWritablePath() + "data/";
    ASSERT_TRUE(FileUtils::getInstance().createDirectory(data));
    ASSERT_TRUE(FileManager::getInstance().copyFile(testing_support::assetDir(), data, "orvelline.db"));
    FileManager& files = FileManager::getInstance();
    ASSERT_TRUE(files.extractZipFile(testing_support::assetDir(), files.getFXPath(), "fx.zip", false));
    Favorite working;
    ASSERT_TRUE(SqLiteManager::getInstance().getFavoriteByID(working, "preset_cross_grain"));
    working.id = "tmp";
    ASSERT_TRUE(SqLiteManager::getInstance().updateFavorite(working));
    Film arrived; // a film from a bundle, not picked yet, beside the working one
    ASSERT_TRUE(SqLiteManager::getInstance().getFilmByID(arrived, 10009));
    arrived.isNew = true;
    ASSERT_TRUE(SqLiteManager::getInstance().insertFilm(arrived));

    const Color4B photo{188, 142, 96, 255}, squares{96, 120, 150, 255};
    auto picture = Texture2D::createWithImage(testing_support::makePicture(270, 480, [=](int x, int y) {
        return (x / 30 + y / 30) % 2 ? photo : squares;
    }));
    auto backdrop = Sprite::createWithTexture(picture.get());
    backdrop->setAnchorPoint({0, 0});
    backdrop->setScale(4);
    scene->addChild(backdrop, 0);
    ASSERT_NO_FATAL_FAILURE(open());

    auto near = [](testing_support::Px p, Color4B c, int tolerance) {
        return std::abs(p.r - c.r) <= tolerance && std::abs(p.g - c.g) <= tolerance && std::abs(p.b - c.b) <= tolerance;
    };
    for (const char* tab : {"button_preset", "button_film", "button_fx", "button_border", "button_edit", "button_text"}) {
        SCOPED_TRACE(tab);
        run(std::string("tap ") + tab);
        Image shot = Director::getInstance().captureScreen();
        ASSERT_EQ(shot.width, kFrameWidth);
        writeFileAtomically(testing_support::buildDir() + "tests/edit_" + std::string(tab).substr(7) + ".png",
                            encodePNG(shot));
        // Above the sheet (616 of 1920 points, 308 pixels), in the middle of the squares: the
        // picture untouched; in the sheet's bottom margin: the surface colour.
        for (auto [x, y] : {std::pair{45, 45}, std::pair{135, 315}, std::pair{495, 585}}) {
            testing_support::Px p = testing_support::pixelAt(shot, x, y);
            EXPECT_TRUE(near(p, photo, 2) || near(p, squares, 2)) << x << "," << y;
        }
        EXPECT_TRUE(near(testing_support::pixelAt(shot, 270, 955), {0x2A, 0x2A, 0x2A, 255}, 4));
        if (!list()->isVisible()) continue;
        // The accent frame's top edge over the working entry, 4 points inside the frame.
        ASSERT_EQ(framed().size(), 1u);
        Node* frame = findNodeByName(list()->getItem(framed()[0]), "image_frame");
        Vec2 top = frame->convertToWorldSpace({frame->getContentSize().width / 2, frame->getContentSize().height - 8});
        EXPECT_TRUE(near(testing_support::pixelAt(shot, int(top.x / 2), kFrameHeight - 1 - int(top.y / 2)),
                         {3, 218, 197, 255}, 24));
    }
}
