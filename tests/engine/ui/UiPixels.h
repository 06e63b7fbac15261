#pragma once
// Reading the drawn screen in widget tests: the frame is 64 x 64 design points at one pixel
// each, and captures run top to bottom.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "GLFixture.h"
#include "engine/scene/Director.h"

namespace ui_test {

inline eng::Image capture() { return eng::Director::getInstance().captureScreen(); }

// The pixel at a design point (origin bottom-left).
inline testing_support::Px screenAt(const eng::Image& img, int x, int y) {
    return testing_support::pixelAt(img, x, img.height - 1 - y);
}

inline void expectNear(testing_support::Px got, testing_support::Px want, int tolerance, const std::string& what) {
    EXPECT_LE(std::abs(got.r - want.r), tolerance) << what << ": red " << got.r << " for " << want.r;
    EXPECT_LE(std::abs(got.g - want.g), tolerance) << what << ": green " << got.g << " for " << want.g;
    EXPECT_LE(std::abs(got.b - want.b), tolerance) << what << ": blue " << got.b << " for " << want.b;
}

} // namespace ui_test
