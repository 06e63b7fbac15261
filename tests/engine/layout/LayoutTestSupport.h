#pragma once
// Layout tests: a headless GL context, a temporary directory on the search path to write
// layout files into, and small solid pictures and sprite frames made in the test.
#include <gtest/gtest.h>

#include <string>

#include "GLFixture.h"
#include "MakePicture.h"
#include "TempDir.h"
#include "engine/files/FileUtils.h"
#include "engine/gl/Caches.h"
#include "engine/scene/SpriteFrameCache.h"

namespace layout_test {

// A picture in the texture cache under `key`, so layouts name it as a file.
inline eng::Texture2D* addPicture(const std::string& key, int w, int h, eng::Color4B c = {255, 255, 255, 255}) {
    return eng::TextureCache::getInstance().addImage(testing_support::solidPicture(w, h, c), key);
}

// A sprite frame of its own little texture.
inline void addFrame(const std::string& name, int w, int h, eng::Color4B c = {255, 255, 255, 255}) {
    eng::Texture2D* t = addPicture("frame-texture:" + name, w, h, c);
    eng::SpriteFrameCache::getInstance().addSpriteFrame({t, eng::Rect(0, 0, float(w), float(h))}, name);
}

class LayoutTest : public testing_support::GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        eng::FileUtils::getInstance().setSearchPaths({dir.path()});
    }
    void write(const std::string& name, const std::string& text) {
        ASSERT_TRUE(eng::FileUtils::getInstance().writeStringToFile(text, dir / name)) << name;
    }

    testing_support::TempDir dir;
};

} // namespace layout_test
