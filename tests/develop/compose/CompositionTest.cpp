// The saved picture's composition: where the picture goes (the layout), and the drawing: the
// picture in the window, the border over it, rows top to bottom, the caller's sprite intact.
#include <gtest/gtest.h>

#include <cmath>

#include "GLFixture.h"
#include "develop/compose/Composition.h"

using testing_support::pixelAt;
using testing_support::Px;

namespace {

TEST(CompositionLayout, FollowsTheBorderPictureAndItsWindow) {
    struct Case {
        int w, h;
        eng::Rect window;
        CompositionLayout expected;
    };
    const float nan = std::nanf("");
    const Case cases[] = {
        // A 1200 x 1500 frame with the window (0.05, 0.2, 0.9, 0.75): 1080 x 1125 at (60, 300).
        {1200, 1500, {0.05f, 0.2f, 0.9f, 0.75f}, {1200, 1500, 1080, 1125, 60, 300}},
        // The window's size drops its fraction, its corner keeps it.
        {1001, 801, {0.5f, 0.5f, 0.5f, 0.5f}, {1001, 801, 500, 400, 500.5f, 400.5f}},
        {3072, 4096, {0, 0, 1, 1}, {3072, 4096, 3072, 4096, 0, 0}},
        // Nothing reported yet, or nonsense: nothing to compose.
        {1200, 1500, {0, 0, 0, 0}, {}},
        {0, 1500, {0, 0, 1, 1}, {}},
        {1200, 1500, {0, 0, nan, 1}, {}},
        {1200, 1500, {0, 0, 1, -1}, {}},
    };
    for (const Case& c : cases) {
        const CompositionLayout got = planComposition(c.w, c.h, c.window);
        if (c.expected.empty()) {
            EXPECT_TRUE(got.empty()) << c.w << "x" << c.h;
        } else {
            EXPECT_EQ(got, c.expected) << c.w << "x" << c.h << " window " << c.window.size.width;
        }
    }
}

eng::RefPtr<eng::Texture2D> pictureOf(int w, int h, auto colourAt) {
    eng::Image image;
    image.width = w;
    image.height = h;
    image.pixels.resize(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Px c = colourAt(x, y);
            uint8_t* p = image.row(y) + size_t(x) * 4;
            p[0] = uint8_t(c.r), p[1] = uint8_t(c.g), p[2] = uint8_t(c.b), p[3] = uint8_t(c.a);
        }
    auto texture = eng::Texture2D::createWithImage(image);
    texture->setNearestFilter(true);
    return texture;
}

bool same(Px a, Px b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

const Px kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kWhite{255, 255, 255, 255},
    kBlack{0, 0, 0, 255}, kNone{0, 0, 0, 0};

class Composing : public testing_support::GLTest {};

TEST_F(Composing, PutsThePictureInTheWindowUnderTheBorderTopRowFirst) {
    // A red 8 x 10 frame with a 4 x 4 window whose bottom-left corner is at (2, 3), counted
    // from the bottom; its top-left pixel is transparent too, where only the clear shows.
    auto border = pictureOf(8, 10, [](int x, int y) {
        const bool window = x >= 2 && x < 6 && y >= 3 && y < 7; // rows from the top: 3..6
        return window || (x == 0 && y == 0) ? kNone : kRed;
    });
    // The picture's quarters, each a 2 x 2 block once it fills the window.
    auto picture = pictureOf(2, 2, [](int x, int y) {
        return y == 0 ? (x == 0 ? kGreen : kBlue) : (x == 0 ? kWhite : kBlack);
    });
    auto sprite = eng::Sprite::createWithTexture(picture.get());
    sprite->setPosition({7, 9});
    sprite->setAnchorPoint({0.5f, 0.5f});
    sprite->setContentSize({30, 40});
    sprite->setVisible(false); // still hidden under the development screen's cover

    Compositor compositor;
    eng::Image out;
    std::string error;
    ASSERT_TRUE(compositor.compose(*sprite, *border, {0.25f, 0.3f, 0.5f, 0.4f}, out, &error)) << error;
    ASSERT_EQ(out.width, 8);
    ASSERT_EQ(out.height, 10);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 8; ++x) {
            Px expected = kRed;
            if (x >= 2 && x < 6 && y >= 3 && y < 7) {
                const bool left = x < 4, top = y < 5;
                expected = top ? (left ? kGreen : kBlue) : (left ? kWhite : kBlack);
            } else if (x == 0 && y == 0) {
                expected = {0, 0, 1, 0}; // the clear: transparent, with saving's blue 1
            }
            EXPECT_TRUE(same(pixelAt(out, x, y), expected))
                << "at " << x << "," << y << ": " << pixelAt(out, x, y).r << " " << pixelAt(out, x, y).g << " "
                << pixelAt(out, x, y).b << " " << pixelAt(out, x, y).a;
        }

    // The screen's sprite is as it was.
    EXPECT_EQ(sprite->getPosition().x, 7);
    EXPECT_EQ(sprite->getPosition().y, 9);
    EXPECT_EQ(sprite->getAnchorPoint().x, 0.5f);
    EXPECT_EQ(sprite->getContentSize().width, 30);
    EXPECT_EQ(sprite->getContentSize().height, 40);
    EXPECT_FALSE(sprite->isVisible());
}

TEST_F(Composing, ReusesItsTargetAndTheCallersBufferForPicturesOfOneSize) {
    auto border = pictureOf(16, 12, [](int, int) { return kNone; });
    auto other = pictureOf(20, 12, [](int, int) { return kNone; });
    auto picture = pictureOf(1, 1, [](int, int) { return kWhite; });
    auto sprite = eng::Sprite::createWithTexture(picture.get());
    Compositor compositor;
    eng::Image out;
    ASSERT_TRUE(compositor.compose(*sprite, *border, {0, 0, 1, 1}, out));
    const uint8_t* buffer = out.pixels.data();
    eng::RenderTarget* target = compositor.target();
    ASSERT_TRUE(compositor.compose(*sprite, *border, {0, 0, 0.5f, 0.5f}, out));
    EXPECT_EQ(out.pixels.data(), buffer);
    EXPECT_EQ(compositor.target(), target);
    EXPECT_TRUE(same(pixelAt(out, 0, 11), kWhite));  // bottom-left quarter: the picture
    EXPECT_TRUE(same(pixelAt(out, 15, 0), {0, 0, 1, 0}));

    ASSERT_TRUE(compositor.compose(*sprite, *other, {0, 0, 1, 1}, out));
    EXPECT_EQ(out.width, 20);
    EXPECT_EQ(out.pixels.size(), size_t(20) * 12 * 4);
}

TEST_F(Composing, RefusesABorderWithoutAWindow) {
    auto border = pictureOf(4, 4, [](int, int) { return kRed; });
    auto sprite = eng::Sprite::createWithTexture(border.get());
    eng::Image out;
    std::string error;
    EXPECT_FALSE(composePicture(*sprite, *border, {0, 0, 0, 0}, out, &error));
    EXPECT_FALSE(error.empty());
}

} // namespace
