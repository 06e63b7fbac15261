// How screens of several sizes map onto the 1080 x 1920 design.
#include <gtest/gtest.h>

#include "app/shell/Resolution.h"

namespace {
// A view that is nothing but a frame size. The overrides do nothing, so the mapping arithmetic
// runs without a window or a graphics context, and the size must be in place before
// setDesignResolutionSize is called.
class FrameOnly : public eng::GLView {
public:
    explicit FrameOnly(eng::Size s) { frameSize_ = s; }
    bool isHeadless() const override { return true; }
    void makeCurrent() override {}
    void present() override {}
    void bindScreenFramebuffer() override {}
};
} // namespace

TEST(Resolution, PolicyScaleAndVisibleSizeFollowTheFrame) {
    struct Case {
        float w, h;
        eng::ResolutionPolicy policy;
        float scale;
        float visibleW, visibleH;
    };
    using P = eng::ResolutionPolicy;
    // The policy follows the frame's shape against 9:16. 800 x 1281 is wider than that, so the
    // height stays 1920 and the width becomes 800 * 1920 / 1281, about 1199. In these rows the
    // scale steps up with the frame's height: 1280 gives 2/3, 1281 gives 1, 2340 gives 4/3.
    const Case cases[] = {
        {1080, 1920, P::FixedWidth, 1.f, 1080, 1920},
        {1080, 2340, P::FixedWidth, 4.f / 3, 1080, 2340},
        {1200, 1920, P::FixedHeight, 1.f, 1200, 1920},
        {720, 1280, P::FixedWidth, 2.f / 3, 1080, 1920},
        {1440, 2560, P::FixedWidth, 4.f / 3, 1080, 1920},
        {540, 960, P::FixedWidth, 2.f / 3, 1080, 1920},
        {800, 1281, P::FixedHeight, 1.f, 800.f * 1920 / 1281, 1920},
        {1920, 1080, P::FixedHeight, 2.f / 3, 3413.333f, 1920},
    };
    for (const Case& c : cases) {
        ScreenFit fit = fitScreen({c.w, c.h});
        EXPECT_EQ(fit.policy, c.policy) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(fit.contentScaleFactor, c.scale) << c.w << "x" << c.h;
        FrameOnly view({c.w, c.h});
        view.setDesignResolutionSize(kDesignWidth, kDesignHeight, fit.policy);
        EXPECT_NEAR(view.getVisibleSize().width, c.visibleW, 0.01) << c.w << "x" << c.h;
        EXPECT_NEAR(view.getVisibleSize().height, c.visibleH, 0.01) << c.w << "x" << c.h;
    }
}

TEST(Resolution, TouchPointsMapToDesignCoordinates) {
    FrameOnly view({540, 960});
    view.setDesignResolutionSize(kDesignWidth, kDesignHeight, eng::ResolutionPolicy::FixedWidth);
    eng::Vec2 p = view.frameToDesign({0, 0}); // top-left pixel: design y at the top
    EXPECT_FLOAT_EQ(p.x, 0);
    EXPECT_FLOAT_EQ(p.y, 1920);
    // One frame pixel covers two design units here, and y is flipped: x is 270 * 2 = 540, y is
    // 1920 - 960 * 2 = 0.
    p = view.frameToDesign({270, 960});
    EXPECT_FLOAT_EQ(p.x, 540);
    EXPECT_FLOAT_EQ(p.y, 0);
}
