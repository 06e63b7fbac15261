// The desktop's notice and flash, on the director's overlay, through real GL on Mesa in the
// default 540 x 960 window (the 1080 x 1920 design at half size), on the stepped clock.
#include <gtest/gtest.h>

#include "GLFixture.h"
#include "app/services/Utils.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/text/Label.h"
#include "host/linux/LinuxHost.h"
#include "host/linux/Notice.h"

using testing_support::pixelAt;

namespace {

// Runs each case over a plain scene of known colour, so a pixel tells whether the box, the flash
// or the bare scene is there.
class NoticeTest : public testing_support::DefaultWindowTest {
protected:
    void SetUp() override {
        DefaultWindowTest::SetUp();
        auto scene = testing_support::runScene();
        // The channels add up to 360, between the limits the cases use for the dark box (under
        // 120) and the white flash (690 or more), and blue alone is 200 where nothing covers the
        // scene.
        scene->addChild(eng::LayerColor::create({40, 120, 200, 255}, 1080, 1920).get());
        eng::Director::getInstance().advance(eng::Director::getInstance().getAnimationInterval());
    }
    // Looked up afresh at each use: the node leaves the overlay after its fade, so a pointer kept
    // across a step may dangle.
    eng::Node* notice() { return eng::Director::getInstance().getOverlay()->getChildByName(linuxhost::kNoticeName); }
    std::string noticeText() {
        eng::Node* box = notice();
        if (!box || box->getChildren().empty()) return {};
        auto* label = dynamic_cast<eng::Label*>(box->getChildren()[0].get());
        return label ? label->getString() : std::string();
    }
    void step(double seconds) { eng::Director::getInstance().advance(seconds); }
};

} // namespace

TEST_F(NoticeTest, SnackbarShowsADarkBoxAtTheBottomForItsDurationThenFades) {
    // The snackbar call reaches the notice through the registry, so the host's methods must be
    // registered first.
    registerLinuxHost();
    Utils::showSnackbar("Saved to the gallery", 1200);
    step(1.0 / 30);
    ASSERT_NE(notice(), nullptr);
    EXPECT_EQ(noticeText(), "Saved to the gallery");
    const eng::Rect box = notice()->getBoundingBox();
    EXPECT_NEAR((box.minX() + box.maxX()) / 2, 540, 1) << "centred";
    EXPECT_LT(box.maxY(), 960) << "in the bottom half";
    EXPECT_LT(box.size.width, 1080) << "inside the window";
    // Dark where the box is, the scene elsewhere (the capture is in pixels, rows top down).
    const eng::Image shot = eng::Director::getInstance().captureScreen();
    // Design units become pixels at half size and y is turned over: a box from 100 to 200 has its
    // middle at 150, which is row (1920 - 150) / 2 = 885. The point lies 16 units, 8 pixels,
    // inside the left edge.
    const auto inBox = pixelAt(shot, int(box.minX() + 16) / 2, int(1920 - (box.minY() + box.maxY()) / 2) / 2);
    EXPECT_LT(inBox.r + inBox.g + inBox.b, 120);
    EXPECT_EQ(pixelAt(shot, 270, 100).b, 200);

    step(1.0);
    EXPECT_NE(notice(), nullptr) << "still within its 1.2 s";
    step(0.2 + linuxhost::kNoticeFadeSeconds + 0.1);
    EXPECT_EQ(notice(), nullptr) << "faded and gone";
}

TEST_F(NoticeTest, ANewNoticeReplacesTheOneShownAndLongTextStaysInTheWindow) {
    linuxhost::showNotice("first", 5);
    linuxhost::showNotice("The camera was lost: it comes back as soon as it is connected again, or choose another "
                          "one with --camera",
                          1);
    EXPECT_EQ(eng::Director::getInstance().getOverlay()->getChildren().size(), 1u);
    EXPECT_NE(noticeText().find("The camera was lost"), std::string::npos);
    EXPECT_LE(notice()->getBoundingBox().size.width, 1080 - 2 * 48 + 1);
    // The 1 s shown leaves 0.5 s for the fade, so kNoticeFadeSeconds must stay below that.
    step(1.5);
    EXPECT_EQ(notice(), nullptr) << "the replaced notice's 5 s do not keep the new one";
}

TEST_F(NoticeTest, FlashLightsTheWindowWhiteAndFades) {
    linuxhost::flashWindow();
    step(1.0 / 30);
    auto px = pixelAt(eng::Director::getInstance().captureScreen(), 270, 480);
    // Part of the fade may have passed after one frame, so 230 of 255 per channel is enough.
    EXPECT_GE(px.r + px.g + px.b, 3 * 230) << "white at the moment of capture";
    step(linuxhost::kFlashFadeSeconds + 0.1);
    EXPECT_EQ(eng::Director::getInstance().getOverlay()->getChildByName(linuxhost::kFlashName), nullptr);
    px = pixelAt(eng::Director::getInstance().captureScreen(), 270, 480);
    EXPECT_EQ(px.b, 200) << "the scene again";
}
