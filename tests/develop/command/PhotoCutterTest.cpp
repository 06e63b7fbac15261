// The cut on the GPU against turning and placing the pixels on the CPU, for photos uploaded
// straight into the cut (upright) and drawn into it (turned or mirrored).
#include <gtest/gtest.h>

#include <cstring>

#include "GLFixture.h"
#include "MakePicture.h"
#include "develop/command/PhotoCutter.h"
#include "fx/render/PictureCuts.h"

namespace {

class PhotoCutting : public testing_support::GLTest {};

// Every stored pixel tells where it is: red = x, green = y (times 20, to tell them apart).
eng::Image storedPhoto(int w, int h) {
    return testing_support::makePicture(w, h, [](int x, int y) {
        return eng::Color4B{uint8_t(20 * x + 10), uint8_t(20 * y + 10), 200, 255};
    });
}

// The cut as GL keeps it: memory rows from GL's row 0, which is the picture's top.
eng::Image readCut(eng::Texture2D* texture) {
    eng::Image out;
    out.width = texture->getPixelsWide();
    out.height = texture->getPixelsHigh();
    out.pixels.resize(size_t(out.width) * out.height * 4);
    GLuint fbo = 0;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture->getName(), 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, out.width, out.height, GL_RGBA, GL_UNSIGNED_BYTE, out.pixels.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &fbo);
    return out;
}

TEST_F(PhotoCutting, MatchesTurningAndPlacingThePixelsOnTheCpu) {
    struct Case {
        const char* what;
        int w, h;       // stored
        eng::Size border; // with the window (0, 0, 1, 1): only the window's shape matters
    };
    const Case cases[] = {
        {"landscape in a square window", 8, 6, {100, 100}},
        {"landscape in a long window", 8, 6, {200, 100}},
        {"landscape in a slightly long window", 8, 6, {120, 100}},
        {"portrait in a square window", 6, 8, {100, 100}},
        {"portrait in a tall window", 6, 8, {100, 300}},
    };
    for (const Case& c : cases)
        for (int orientation : {1, 2, 3, 6, 8}) {
            const eng::Image stored = storedPhoto(c.w, c.h);
            const eng::Image upright = eng::applyOrientation(stored, orientation);
            const CutPlan plan = planCut(upright.width, upright.height, {0, 0, 1, 1}, c.border);
            PhotoCutter cutter;
            std::string error;
            ASSERT_TRUE(cutter.cut(stored, orientation, {0, 0, 1, 1}, c.border, error)) << error;
            const eng::Image cut = readCut(cutter.texture());
            ASSERT_EQ(cut.width, plan.width) << c.what;
            ASSERT_EQ(cut.height, plan.height) << c.what;
            for (int r = 0; r < cut.height; ++r)
                for (int col = 0; col < cut.width; ++col) {
                    const int x = col - int(plan.x), y = r - int(plan.y);
                    uint8_t expected[4] = {0, 0, 0, 0};
                    if (x >= 0 && y >= 0 && x < upright.width && y < upright.height)
                        std::memcpy(expected, upright.row(y) + size_t(x) * 4, 4);
                    const uint8_t* got = cut.row(r) + size_t(col) * 4;
                    ASSERT_TRUE(std::memcmp(got, expected, 4) == 0)
                        << c.what << ", orientation " << orientation << ", at " << col << "," << r << ": got "
                        << int(got[0]) << " " << int(got[1]) << " " << int(got[3]) << ", expected " << int(expected[0])
                        << " " << int(expected[1]) << " " << int(expected[3]);
                }
        }
}

TEST_F(PhotoCutting, KeepsItsTextureForPhotosOfOneSize) {
    PhotoCutter cutter;
    std::string error;
    ASSERT_TRUE(cutter.cut(storedPhoto(8, 6), 1, {0, 0, 1, 1}, {200, 100}, error)) << error;
    eng::Texture2D* first = cutter.texture();
    EXPECT_EQ(first->getPixelsWide(), 8);
    EXPECT_EQ(first->getPixelsHigh(), 4);
    // Turned or not, a picture of the same cut size goes into the same texture.
    ASSERT_TRUE(cutter.cut(storedPhoto(6, 8), 8, {0, 0, 1, 1}, {200, 100}, error)) << error;
    EXPECT_EQ(cutter.texture(), first);
    ASSERT_TRUE(cutter.cut(storedPhoto(8, 6), 1, {0, 0, 1, 1}, {100, 100}, error)) << error;
    EXPECT_EQ(cutter.texture()->getPixelsWide(), 6);
}

} // namespace
