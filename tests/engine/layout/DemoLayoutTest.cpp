// The widget demonstration layout (data/WidgetDemo.csb, drawn from the shipped sprite sheets):
// it loads, holds every node type of the format, and renders headless as its golden picture
// shows.
//
// The golden pictures are golden/widget_demo_top.png and widget_demo_bottom.png beside this
// file (the screen, and the screen with the cards scrolled to their end). When the layout or
// the look changes on purpose, run the test, look at the pictures it writes to
// <build>/tests/widget_demo_*_actual.png and copy them over the golden ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>

#include "GLFixture.h"
#include "TempDir.h"
#include "engine/files/AtomicWrite.h"
#include "engine/files/FileUtils.h"
#include "engine/image/Image.h"
#include "engine/layout/LayoutReader.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/ui/ScrollView.h"

using namespace eng;

namespace {

// The application's default window: 540 x 960 pixels showing the 1080 x 1920 design, with
// the content scale factor the application picks for a frame that high.
constexpr int kFrameWidth = 540, kFrameHeight = 960;
constexpr float kContentScale = 1280.f / 1920.f;

// The comparison's tolerance. Text is rasterised by FreeType (its hinting and antialiasing
// differ a little between versions) and drawn by Mesa's llvmpipe, whose blending and
// filtering round differently between releases and CPUs: edge pixels of glyphs and of the
// antialiased rounded corners move by a few levels, rarely by more. A real fault changes far
// more: the smallest widget here, a hidden check box, makes some 1300 pixels differ.
constexpr int kChannelTolerance = 24;        // per colour channel, out of 255
constexpr double kDifferingShareLimit = 0.001; // of all pixels (about 500), beyond the channel tolerance

class DemoLayoutTest : public testing_support::GLTest {
protected:
    DemoLayoutTest() { frameWidth = kFrameWidth, frameHeight = kFrameHeight; }
    void SetUp() override {
        GLTest::SetUp();
        view()->setDesignResolutionSize(1080, 1920, ResolutionPolicy::FixedWidth);
        Director::getInstance().setContentScaleFactor(kContentScale);
        FileUtils& files = FileUtils::getInstance();
        files.setAssetRoot(testing_support::assetDir());
        files.setSearchPaths(
            {testing_support::sourceDir() + "tests/engine/layout/data/", testing_support::assetDir() + "res/gui/"});
    }
};

// Compares the screen with golden/NAME.png and leaves the screen in <build>/tests/NAME_actual.png.
void expectLooksLike(const std::string& name) {
    SCOPED_TRACE(name);
    Image shot = Director::getInstance().captureScreen();
    ASSERT_EQ(shot.width, kFrameWidth);
    ASSERT_EQ(shot.height, kFrameHeight);
    const std::string actualPath = testing_support::buildDir() + "tests/" + name + "_actual.png";
    eng::writeFileAtomically(actualPath, encodePNG(shot));

    const std::string goldenPath = testing_support::sourceDir() + "tests/engine/layout/golden/" + name + ".png";
    DecodeResult golden = decodeImage(FileUtils::getInstance().getDataFromFile(goldenPath));
    ASSERT_TRUE(golden.image) << goldenPath << ": " << golden.error;
    ASSERT_EQ(golden.image->width, shot.width);
    ASSERT_EQ(golden.image->height, shot.height);
    ASSERT_EQ(golden.image->format, PixelFormat::RGBA8888);

    size_t differing = 0;
    int worst = 0;
    for (int y = 0; y < shot.height; ++y) {
        const uint8_t* a = shot.row(y);
        const uint8_t* b = golden.image->row(y);
        for (int x = 0; x < shot.width; ++x) {
            int diff = 0;
            for (int c = 0; c < 3; ++c) diff = std::max(diff, std::abs(int(a[x * 4 + c]) - int(b[x * 4 + c])));
            worst = std::max(worst, diff);
            if (diff > kChannelTolerance) ++differing;
        }
    }
    const double share = double(differing) / (double(shot.width) * shot.height);
    EXPECT_LE(share, kDifferingShareLimit) << differing << " pixels differ by more than " << kChannelTolerance
                                           << " (worst " << worst << "); the rendering is in " << actualPath;
}

void collectTypes(const Node* n, std::set<std::string>& types) {
    types.insert(n->getTypeName());
    for (const auto& c : n->getChildren()) collectTypes(c.get(), types);
}

} // namespace

TEST_F(DemoLayoutTest, LoadsWithEveryNodeType) {
    std::string error;
    RefPtr<Node> root = LayoutReader::load("WidgetDemo.csb", &error);
    ASSERT_TRUE(root) << error;
    EXPECT_EQ(root->getContentSize(), Director::getInstance().getVisibleSize());
    std::set<std::string> types;
    collectTypes(root, types);
    for (const char* t : {"Node", "Sprite", "LayerColor", "Panel", "Button", "Text", "TextField", "ImageView",
                          "Slider", "CheckBox", "LoadingBar", "ScrollView", "ListView", "PageView", "ParticleSystem"})
        EXPECT_TRUE(types.count(t)) << "no " << t << " in the demonstration";
    // The embedded item ("File") is there under the name the demonstration gives it.
    Node* item = findNodeByPath(root, "listview_effects/item_film");
    ASSERT_TRUE(item);
    EXPECT_TRUE(item->getChildByName("panel_tile"));

    // Never run, so this test takes the first reference that runAction would have taken.
    auto timeline = RefPtr<ActionTimeline>::adopt(LayoutReader::createTimeline("WidgetDemo.csb", &error));
    ASSERT_TRUE(timeline) << error;
    EXPECT_TRUE(timeline->hasAnimation("intro"));
    EXPECT_TRUE(timeline->hasAnimation("spin"));
}

TEST_F(DemoLayoutTest, RendersAsTheGoldenPicture) {
    std::string error;
    RefPtr<Node> root = LayoutReader::load("WidgetDemo.csb", &error);
    ASSERT_TRUE(root) << error;
    RefPtr<ActionTimeline> timeline = LayoutReader::createTimeline("WidgetDemo.csb", &error);
    ASSERT_TRUE(timeline) << error;

    // Placed and animated as the demonstration scene does it.
    Director& d = Director::getInstance();
    auto scene = testing_support::runScene();
    root->setAnchorPoint({0.5f, 0.5f});
    root->setPosition(d.getVisibleOrigin() + Vec2(d.getVisibleSize().width / 2, d.getVisibleSize().height / 2));
    scene->addChild(root);
    root->runAction(timeline.get());
    timeline->setLastFrameCallFunc([t = timeline.get()] { t->play("spin", true); });
    timeline->play("intro", false);
    d.advance(1.5);

    expectLooksLike("widget_demo_top");
    // The rest of the cards, scrolled into view.
    auto* scroll = findNodeByName<ui::ScrollView>(root, "scroll");
    ASSERT_TRUE(scroll);
    scroll->jumpToBottom();
    d.advance(1.0);
    expectLooksLike("widget_demo_bottom");
}
