#pragma once
// A headless GL context and a director for tests that draw. The frame is small so that tests
// are quick; the design resolution maps 1:1 onto it unless a test sets another.
#include <gtest/gtest.h>

#include "engine/gl/GLView.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

namespace testing_support {

class GLTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    eng::HeadlessView* view() const { return view_; }
    int frameWidth = 64, frameHeight = 64;

private:
    eng::HeadlessView* view_ = nullptr;
};

// The application's default window: 540 x 960 pixels showing the 1080 x 1920 design, as the
// screens and panels are laid out for, with an English-speaking device.
class DefaultWindowTest : public GLTest {
protected:
    static constexpr int kFrameWidth = 540, kFrameHeight = 960;
    DefaultWindowTest() { frameWidth = kFrameWidth, frameHeight = kFrameHeight; }
    void SetUp() override;
};

// Makes a fresh scene the running one and draws the first frame, in which it enters.
eng::RefPtr<eng::Scene> runScene();

// The RGBA pixel at (x, y) of an image, rows top to bottom.
struct Px {
    int r, g, b, a;
};
Px pixelAt(const eng::Image& image, int x, int y);

} // namespace testing_support
