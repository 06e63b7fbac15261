// What is seen is what is saved: the same picture through the clean FX's preview path (as
// the camera delivers it, NV21 luminance and chroma textures) and through its full-size path
// must look the same, and the identity lookup must leave a picture as it was. Both run the
// packed shaders through the real host.
#include <gtest/gtest.h>

#include <cmath>

#include "EffectHostFixture.h"
#include "MakePicture.h"
#include "fx/host/FXManager.h"
#include "fx/render/ImageManager.h"
#include "fx/render/RenderFX.h"
#include "fx/render/RenderManager.h"
#include "fx/render/RenderPipe.h"
#include "fxlook/Pictures.h"

using fxhosttest::EffectHostTest;

namespace {

constexpr int kW = 900, kH = 1200; // the working width, so the full-size path does not resample

uint8_t clampLevel(double v) { return uint8_t(std::lround(std::clamp(v, 0.0, 255.0))); }

eng::Image picture(int w, int h, const std::function<void(int x, int y, double rgb[3])>& fill) {
    return testing_support::makePicture(w, h, [&](int x, int y) {
        double rgb[3];
        fill(x, y, rgb);
        return eng::Color4B{clampLevel(rgb[0]), clampLevel(rgb[1]), clampLevel(rgb[2]), 255};
    });
}

// A photograph's kind of content: broad gradients, a sky, a warm skin-like patch and a dark
// corner, all soft-edged (a camera's chroma is half resolution; hard colour edges are not
// what this compares).
eng::Image scene() {
    return picture(kW, kH, [](int x, int y, double rgb[3]) {
        const double u = double(x) / kW, v = double(y) / kH;
        const auto blob = [&](double cx, double cy, double r) {
            const double d = ((u - cx) * (u - cx) + (v - cy) * (v - cy)) / (r * r);
            return std::exp(-d);
        };
        const double sky = blob(0.5, 0.0, 0.45), skin = blob(0.35, 0.55, 0.18), shade = blob(0.9, 0.95, 0.3);
        rgb[0] = 60 + 140 * u + 120 * skin - 50 * sky - 40 * shade;
        rgb[1] = 70 + 90 * v + 60 * skin + 20 * sky - 45 * shade;
        rgb[2] = 90 + 40 * std::sin(6.0 * u) + 130 * sky + 20 * skin - 60 * shade;
    });
}

// Full-range BT.601, 2 x 2 chroma blocks averaged: what a phone camera sends, but upright
// (fxlook::cameraFrame turns the picture as the sensor lies), because the preview drawn
// here is not turned back.
void toNV21(const eng::Image& img, std::vector<uint8_t>& luminance, std::vector<uint8_t>& chroma) {
    luminance.resize(size_t(img.width) * img.height);
    chroma.resize(size_t(img.width / 2) * (img.height / 2) * 2);
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            const uint8_t* p = img.row(y) + size_t(x) * 4;
            luminance[size_t(y) * img.width + x] = clampLevel(0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2]);
        }
    for (int by = 0; by < img.height / 2; ++by)
        for (int bx = 0; bx < img.width / 2; ++bx) {
            double r = 0, g = 0, b = 0;
            for (int dy = 0; dy < 2; ++dy)
                for (int dx = 0; dx < 2; ++dx) {
                    const uint8_t* p = img.row(2 * by + dy) + size_t(2 * bx + dx) * 4;
                    r += p[0] / 4.0, g += p[1] / 4.0, b += p[2] / 4.0;
                }
            uint8_t* vu = &chroma[(size_t(by) * (img.width / 2) + bx) * 2];
            vu[0] = clampLevel(0.5 * r - 0.418688 * g - 0.081312 * b + 128);
            vu[1] = clampLevel(-0.168736 * r - 0.331264 * g + 0.5 * b + 128);
        }
}

eng::Image drawInto(eng::Node* node, int w, int h) {
    auto target = eng::RenderTexture::createWithPixels(w, h);
    target->beginWithClear({0, 0, 0, 0});
    target->drawNode(node);
    target->end();
    return target->newImage();
}

class PipeQualityTest : public EffectHostTest {
protected:
    void usePreset(int film) {
        sql("INSERT OR REPLACE INTO Favorites (id, film, fx, border, name) VALUES ('q', " + std::to_string(film) +
            ", 20001, 30001, 'Q');"
            "INSERT OR REPLACE INTO Settings (id, value) VALUES ('preset', 'q');");
        ASSERT_TRUE(FXManager::getInstance().initStructs());
    }

    // The development screen's picture: the full-size pipe's sprite at the cut's size.
    eng::Image fullSize(const eng::Image& photo) {
        EXPECT_TRUE(ImageManager::getInstance().setRenderTexture(photo));
        auto sprite = pipe.createRenderSprite(ImageManager::getInstance().getWorkingTexture());
        FXManager::getInstance().initRenderer(pipe, "lo");
        eng::Texture2D* cut = ImageManager::getInstance().getCuttedRenderTexture();
        EXPECT_EQ(cut->getPixelsWide(), kW);
        EXPECT_EQ(cut->getPixelsHigh(), kH);
        sprite->setAnchorPoint({0, 0});
        return drawInto(sprite.get(), kW, kH);
    }

    // The camera screen's picture: the preview sprite over the frame's two planes.
    eng::Image preview(const eng::Image& photo) {
        std::vector<uint8_t> luminance, chroma;
        toNV21(photo, luminance, chroma);
        auto y = eng::Texture2D::create();
        auto vu = eng::Texture2D::create();
        EXPECT_TRUE(y->initWithData(luminance.data(), eng::PixelFormat::L8, kW, kH));
        EXPECT_TRUE(vu->initWithData(chroma.data(), eng::PixelFormat::LA88, kW / 2, kH / 2));
        auto pipe = RenderPipeFX::create();
        FXManager::getInstance().loadPreview(*pipe, {float(kW), float(kH)});
        pipe->setTextureYUV(y.get(), vu.get());
        auto sprite = RenderFX::createWithTexture(y.get());
        sprite->setEffect(pipe.get());
        sprite->setAnchorPoint({0, 0});
        return drawInto(sprite.get(), kW, kH);
    }

    RenderManager pipe;
};

} // namespace

TEST_F(PipeQualityTest, PreviewAndFullSizeGiveTheSameColours) {
    usePreset(10002); // the warm film, so the lookup is part of what is compared
    const eng::Image photo = scene();
    const eng::Image seen = preview(photo);
    const eng::Image saved = fullSize(photo);
    const double difference = fxlook::meanDeltaE(seen, saved);
    // Below 2 is not noticeable side by side; what remains is the camera's 8-bit YUV and its
    // half-resolution chroma.
    EXPECT_LT(difference, 2.0);
    // And the look is applied at all: the warm film moves colours far more than that.
    EXPECT_GT(fxlook::meanDeltaE(saved, photo), 4.0);
    RecordProperty("meanDeltaE", std::to_string(difference));
}

TEST_F(PipeQualityTest, IdentityLookupKeepsThePictureWithinOneLevel) {
    usePreset(10001);
    // Every level of every channel occurs.
    const eng::Image photo = picture(kW, kH, [](int x, int y, double rgb[3]) {
        rgb[0] = x % 256, rgb[1] = y % 256, rgb[2] = (x / 3 + y * 7) % 256;
    });
    const eng::Image saved = fullSize(photo);
    int worst = 0;
    for (size_t i = 0; i < photo.pixels.size(); ++i)
        worst = std::max(worst, std::abs(int(saved.pixels[i]) - int(photo.pixels[i])));
    EXPECT_LE(worst, 1);
}
