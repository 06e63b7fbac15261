// The saved picture's composition: where the picture goes (the layout), and the drawing: the
// picture in the window, the border over it, rows top to bottom, the caller's sprite intact.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "GLFixture.h"
#include "MakePicture.h"
#include "develop/compose/Composition.h"
#include "engine/image/PendingImage.h"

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

// The colours are given as Px, the type the checks read back.
eng::Image imageOf(int w, int h, auto colourAt) {
    return testing_support::makePicture(w, h, [&](int x, int y) {
        const Px c = colourAt(x, y);
        return eng::Color4B{uint8_t(c.r), uint8_t(c.g), uint8_t(c.b), uint8_t(c.a)};
    });
}

eng::RefPtr<eng::Texture2D> pictureOf(int w, int h, auto colourAt) {
    auto texture = eng::Texture2D::createWithImage(imageOf(w, h, colourAt));
    texture->setNearestFilter(true);
    return texture;
}

// How the border's frame picture reached its texture. A frame whose pixels are at hand is
// put over the picture on the CPU, any other on the GPU; both must give the same print.
enum class Frame { Uploaded, KeepsItsPixels, StillDecoding };

eng::RefPtr<eng::Texture2D> frameOf(Frame kind, int w, int h, auto colourAt) {
    eng::Image image = imageOf(w, h, colourAt);
    auto texture = eng::Texture2D::create();
    if (kind == Frame::StillDecoding) {
        EXPECT_TRUE(texture->initWithPendingImage(eng::PendingImage::start(eng::encodePNG(image)), w, h));
    } else {
        texture->setKeepDataForRecreate(kind == Frame::KeepsItsPixels);
        EXPECT_TRUE(texture->initWithImage(std::move(image)));
    }
    return texture;
}

bool same(Px a, Px b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

const Px kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kWhite{255, 255, 255, 255},
    kBlack{0, 0, 0, 255}, kNone{0, 0, 0, 0};

class Composing : public testing_support::GLTest, public testing::WithParamInterface<Frame> {};

TEST_P(Composing, PutsThePictureInTheWindowUnderTheBorderTopRowFirst) {
    // A red 8 x 10 frame with a 4 x 4 window whose bottom-left corner is at (2, 3), counted
    // from the bottom; its top-left pixel is transparent too, where only the clear shows.
    auto border = frameOf(GetParam(), 8, 10, [](int x, int y) {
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

TEST_P(Composing, ReusesItsTargetAndTheCallersBufferForPicturesOfOneSize) {
    auto border = frameOf(GetParam(), 16, 12, [](int, int) { return kNone; });
    auto other = frameOf(GetParam(), 20, 12, [](int, int) { return kNone; });
    auto picture = pictureOf(1, 1, [](int, int) { return kWhite; });
    auto sprite = eng::Sprite::createWithTexture(picture.get());
    Compositor compositor;
    eng::Image out;
    ASSERT_TRUE(compositor.compose(*sprite, *border, {0, 0, 0.5f, 0.5f}, out));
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

TEST_P(Composing, BlendsTheBorderOverThePictureAsGLDoes) {
    // Every alpha over a picture of every grey, and over the clear where the frame is wider
    // than its window; the frame drawn by GL in one context is the reference.
    auto colourAt = [](int x, int y) { return Px{x * 4, 255 - y * 4, (x * y) % 256, (x + y * 64) % 256}; };
    auto border = frameOf(GetParam(), 64, 64, colourAt);
    auto reference = frameOf(Frame::Uploaded, 64, 64, colourAt);
    auto picture = pictureOf(32, 32, [](int x, int y) { return Px{x * 8, y * 8, 128, 255}; });
    auto sprite = eng::Sprite::createWithTexture(picture.get());
    const eng::Rect window{0.25f, 0.125f, 0.5f, 0.5f};
    eng::Image got, expected;
    ASSERT_TRUE(composePicture(*sprite, *border, window, got));
    ASSERT_TRUE(composePicture(*sprite, *reference, window, expected));
    ASSERT_EQ(got.pixels.size(), expected.pixels.size());
    int worst = 0;
    for (size_t i = 0; i < got.pixels.size(); ++i) worst = std::max(worst, std::abs(got.pixels[i] - expected.pixels[i]));
    EXPECT_LE(worst, 1) << "GL rounds its blend within a level";
}

INSTANTIATE_TEST_SUITE_P(Frames, Composing,
                         testing::Values(Frame::Uploaded, Frame::KeepsItsPixels, Frame::StillDecoding),
                         [](const testing::TestParamInfo<Frame>& info) {
                             switch (info.param) {
                             case Frame::Uploaded: return "uploaded";
                             case Frame::KeepsItsPixels: return "keeps_its_pixels";
                             case Frame::StillDecoding: return "still_decoding";
                             }
                             return "";
                         });

TEST(ComposeOver, PutsTheFrameOverThePictureOrTheClear) {
    // A 3 x 2 frame: clear, opaque and half-transparent pixels; a 2 x 1 picture at its top left.
    const Px frameAt[2][3] = {{{10, 20, 30, 0}, {50, 60, 70, 255}, {100, 100, 100, 128}},
                              {{9, 9, 9, 0}, {1, 2, 3, 255}, {200, 0, 0, 51}}};
    const eng::Image frame = imageOf(3, 2, [&](int x, int y) { return frameAt[y][x]; });
    const eng::Image picture = imageOf(2, 1, [](int x, int) { return x == 0 ? Px{200, 0, 0, 255} : Px{0, 200, 0, 255}; });
    eng::Image out;
    composeOver(frame, picture, 0, 0, out, 1);
    const Px expected[2][3] = {
        {{200, 0, 0, 255}, {50, 60, 70, 255}, {50, 50, 51, 128}}, // the last over the clear
        {{0, 0, 1, 0}, {1, 2, 3, 255}, {40, 0, 1, 51}},           // no picture in this row
    };
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_TRUE(same(pixelAt(out, x, y), expected[y][x]))
                << x << "," << y << ": " << pixelAt(out, x, y).r << " " << pixelAt(out, x, y).g << " "
                << pixelAt(out, x, y).b << " " << pixelAt(out, x, y).a;
}

TEST(ComposeOver, GivesTheSameRowsOnAnyNumberOfThreadsAndClipsThePicture) {
    const eng::Image frame = imageOf(40, 300, [](int x, int y) { return Px{x, y % 256, 7, (x * 7 + y) % 256}; });
    const eng::Image picture = imageOf(20, 100, [](int x, int y) { return Px{200, x, y, 255}; });
    eng::Image one, many;
    // Partly outside the frame at the left and the bottom.
    composeOver(frame, picture, -5, 250, one, 1);
    composeOver(frame, picture, -5, 250, many, 5);
    EXPECT_EQ(one.pixels, many.pixels);
    // (0, 299) is (0, 43, 7) at alpha 43 over the picture's column 5, row 49: (200, 5, 49).
    EXPECT_EQ(pixelAt(one, 0, 299).g, (43 * 43 + 5 * (255 - 43) + 127) / 255);
    EXPECT_EQ(pixelAt(one, 0, 299).b, (7 * 43 + 49 * (255 - 43) + 127) / 255);
    // Row 249 is above the picture: the frame over the clear.
    // Row 249 is above the picture: (0, 249, 7) at alpha 249 over the clear's blue of 1.
    EXPECT_EQ(pixelAt(one, 0, 249).b, (7 * 249 + 1 * (255 - 249) + 127) / 255);
    EXPECT_EQ(pixelAt(one, 0, 249).a, 249);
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
