// The shipped borders through the real effect host, as the application has them after its
// first start: the built "fx.zip" unpacked into a temporary data directory, a catalogue of the
// shipped rows, the shipped cache-control scripts, real GL. What the border scripts report
// must be what saving composes: the frame picture of the chosen size, and a window that the
// photograph covers to the last pixel.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "GLFixture.h"
#include "MakePicture.h"
#include "TempDir.h"
#include "engine/files/FileUtils.h"
#include "engine/gl/Caches.h"
#include "engine/scene/Scene.h"
#include "fx/host/FXManager.h"
#include "fx/render/ImageManager.h"
#include "fx/render/RenderManager.h"
#include "storage/db/Statement.h"
#include "storage/files/FileManager.h"

namespace fs = std::filesystem;

namespace {

std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

FXManager& host() { return FXManager::getInstance(); }

eng::Texture2D* cachedBorder() { return eng::TextureCache::getInstance().getTextureForKey("border"); }

eng::Size borderPixels() {
    eng::Texture2D* t = cachedBorder();
    return t ? eng::Size(float(t->getPixelsWide()), float(t->getPixelsHigh())) : eng::Size();
}

eng::Image grey(int w, int h) { return testing_support::solidPicture(w, h, {128, 128, 128, 255}); }

class ShippedBorderHost : public testing_support::GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        testing_support::runScene();
        eng::FileUtils& files = eng::FileUtils::getInstance();
        files.setWritablePath(data.path());
        files.setAssetRoot(assets.path());
        const std::string scripts = testing_support::sourceDir() + "assets/static/scripts/";
        fs::create_directories(assets / "scripts");
        for (const char* name : {"preview_cache_control.lua", "render_cache_control.lua"})
            fs::copy_file(scripts + name, assets / (std::string("scripts/") + name));

        fs::create_directories(data / "data");
        {
            storage::Connection db(data / "data/orvelline.db", storage::Connection::Mode::ReadWriteCreate);
            for (const char* sql : {"schema.sql", "10-fallback.sql", "30-borders.sql"})
                db.exec(readText(testing_support::sourceDir() + "assets/catalogue/" + sql));
        }

        // The effects as first-run installation puts them into place.
        FileManager& fm = FileManager::getInstance();
        fs::create_directories(fm.getFXPath());
        ASSERT_TRUE(fm.extractZipFile(testing_support::assetDir(), fm.getFXPath(), "fx.zip", false))
            << "the built fx.zip (target effects)";

        ASSERT_TRUE(ImageManager::getInstance().setRenderTexture(grey(1200, 1600)));
        host().initStructs();
        sprite = pipe.createRenderSprite(ImageManager::getInstance().getWorkingTexture());
        host().initRenderer(pipe, "lo");
    }

    // Saving's composition at the current size: the photograph given int(window) pixels at
    // the window's origin, the frame over it, into a target of the frame's size cleared to
    // transparent. The pixels that are not opaque afterwards.
    long seamsAfterComposing() {
        eng::Texture2D* frame = cachedBorder();
        if (!frame) return -1;
        eng::Rect r = host().getBorderRect();
        float bw = float(frame->getPixelsWide()), bh = float(frame->getPixelsHigh());
        auto photo = eng::Sprite::createWithTexture(ImageManager::getInstance().getWorkingTexture());
        photo->setAnchorPoint({0, 0});
        photo->setContentSize({float(int(bw * r.size.width)), float(int(bh * r.size.height))});
        photo->setPosition(bw * r.origin.x, bh * r.origin.y);
        auto border = eng::Sprite::createWithTexture(frame);
        border->setAnchorPoint({0, 0});
        border->setPosition(0, 0);
        auto target = eng::RenderTexture::createWithPixels(int(bw), int(bh));
        if (!target) return -1;
        target->beginWithClear({0, 0, 1.0f / 255, 0});
        target->drawNode(photo.get());
        target->drawNode(border.get());
        target->end();
        eng::Image out = target->newImage();
        long seams = 0;
        for (size_t i = 3; i < out.pixels.size(); i += 4)
            if (out.pixels[i] != 255) ++seams;
        return seams;
    }

    testing_support::TempDir data, assets;
    RenderManager pipe;
    eng::RefPtr<eng::Sprite> sprite;
};

// The border change reports the millimetre window and the frame's size and caches the frame;
// saving's size changes swap the frame picture for the one of that size and back; the
// thumbnail flag takes the editor's small frame.
TEST_F(ShippedBorderHost, ClassicThroughTheBorderChangeAndTheSaveSizes) {
    host().onBorderChanged(pipe, "classic", false);
    eng::Rect r = host().getBorderRect();
    EXPECT_FLOAT_EQ(r.origin.x, float(4.5 / 88));
    EXPECT_FLOAT_EQ(r.origin.y, float(22.0 / 107));
    EXPECT_FLOAT_EQ(r.size.width, float(79.0 / 88));
    EXPECT_FLOAT_EQ(r.size.height, float(79.0 / 107));
    EXPECT_EQ(host().getBorderSize(), eng::Size(1184, 1440));
    EXPECT_EQ(borderPixels(), eng::Size(1184, 1440));
    // A square window on the 900 × 1200 working picture: its middle square.
    eng::Texture2D* cut = ImageManager::getInstance().getCuttedRenderTexture();
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->getPixelsWide(), 900);
    EXPECT_NEAR(cut->getPixelsHigh(), 900, 1);

    const struct {
        const char* size;
        float w, h;
    } sizes[] = {{"mid", 2105, 2560}, {"hi", 3369, 4096}, {"lo", 1184, 1440}};
    for (const auto& s : sizes) {
        host().changeRenderSize(pipe, s.size);
        EXPECT_EQ(borderPixels(), eng::Size(s.w, s.h)) << s.size;
    }

    host().onBorderChanged(pipe, "classic", true);
    EXPECT_EQ(borderPixels(), eng::Size(263, 320));
}

// Switching between a framed border and the borderless print, each direction, leaves the size
// change to the border that is current.
TEST_F(ShippedBorderHost, SizeChangesFollowTheCurrentBorder) {
    host().onBorderChanged(pipe, "wide", false);
    host().onBorderChanged(pipe, "none", false);
    EXPECT_EQ(host().getBorderRect(), eng::Rect(0, 0, 1, 1));
    host().changeRenderSize(pipe, "mid");
    EXPECT_EQ(borderPixels(), eng::Size(1920, 2560)) << "the borderless print's frame, not the wide one's";

    host().changeRenderSize(pipe, "lo");
    host().onBorderChanged(pipe, "wide", false);
    host().changeRenderSize(pipe, "mid");
    EXPECT_EQ(borderPixels(), eng::Size(2560, 2039));
}

// No transparent seam between photograph and paper at the screen's size and the largest save,
// for a portrait and a landscape card.
TEST_F(ShippedBorderHost, ComposedPrintsAreOpaqueEverywhere) {
    for (const char* key : {"classic", "wide"}) {
        host().onBorderChanged(pipe, key, false);
        for (const char* size : {"lo", "hi"}) {
            host().changeRenderSize(pipe, size);
            EXPECT_EQ(seamsAfterComposing(), 0) << key << " at " << size;
        }
        host().changeRenderSize(pipe, "lo");
    }
}

} // namespace
