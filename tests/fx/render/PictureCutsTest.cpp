// The working picture (900 points wide) and the cut to the border window, through real GL.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "GLFixture.h"
#include "engine/gl/GL.h"
#include "Pictures.h"
#include "fx/render/ImageManager.h"
#include "fx/render/PictureCuts.h"
#include "fx/render/RenderManager.h"

using testing_support::GLTest;

namespace {

// NaN makes every ordered comparison false, so a guard that only asks whether a size is zero or
// less lets it through; the last plan case pins that it counts as no window.
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// Input and expected result of one planCut call. The window is given in fractions of the border
// size, so its shape is window.width * border.width by window.height * border.height. The expected
// plan reads width, height, x, y, where x and y shift the picture inside the cut and are therefore
// zero or negative here.
struct PlanCase {
    const char* what;
    int w, h;
    eng::Rect window;
    eng::Size border;
    CutPlan want;
};

} // namespace

// The first case traced: 0.8 * 1000 by 0.8 * 1000 is a square, so the full width of 900 needs 900
// rows and the shift is (900 - 1200) / 2 = -150. A 1200 x 900 picture would need 1200 rows for
// that square and has only 900, so it keeps its height and loses columns instead. Unusable windows
// and borders give back the whole picture with no shift.
TEST(PlanCut, TakesTheWindowShapeFilledByThePictureCentred) {
    // An odd remainder shows the rounding: a 1600 x 1200 window turns 900 columns into 675 rows,
    // (675 - 1200) / 2 is -262.5, and the expected shift is -263, away from zero.
    const PlanCase cases[] = {
        {"square window: full width, the middle rows", 900, 1200, {0.1f, 0.1f, 0.8f, 0.8f}, {1000, 1000},
         {900, 900, 0, -150}},
        {"landscape picture in a square window: full height, the middle columns", 1200, 900,
         {0.1f, 0.1f, 0.8f, 0.8f}, {1000, 1000}, {900, 900, -150, 0}},
        {"4:3 landscape window on a portrait picture: full width, the middle rows", 900, 1200, {0, 0, 1, 1},
         {1600, 1200}, {900, 675, 0, -263}},
        {"window of the picture's own shape", 900, 1200, {0.05f, 0.2f, 0.9f, 0.75f}, {1000, 1600},
         {900, 1200, 0, 0}},
        {"only width and height of the window count", 900, 1200, {0.7f, 0.9f, 0.3f, 0.4f}, {400, 200},
         {900, 600, 0, -300}},
        {"fractions that land a hair below a whole pixel", 1200, 900, {0, 0, 0.4f, 0.3f}, {1000, 1000},
         {1200, 900, 0, 0}},
        {"no window reported yet", 900, 1200, {}, {}, {900, 1200, 0, 0}},
        {"zero border size", 900, 1200, {0, 0, 1, 1}, {0, 0}, {900, 1200, 0, 0}},
        {"zero window height", 900, 1200, {0, 0, 1, 0}, {100, 100}, {900, 1200, 0, 0}},
        {"negative window", 900, 1200, {0, 0, -1, 1}, {100, 100}, {900, 1200, 0, 0}},
        {"not a number", 900, 1200, {0, 0, kNaN, 1}, {100, 100}, {900, 1200, 0, 0}},
    };
    // The name of the case goes into the message, because all cases share this one expectation and
    // its line number alone would not tell them apart.
    for (const PlanCase& c : cases) EXPECT_EQ(planCut(c.w, c.h, c.window, c.border), c.want) << c.what;
}

struct WorkingCase {
    float scale;
    int wantW, wantH;
};

// The pixel width is 900 times the scale (900 * 4 / 3 = 1200, 900 * 2 / 3 = 600) and the height
// follows the photo's 3:4 shape, while the content size in points stays 900. The full-resolution
// texture keeps its 3000 pixels whatever the scale.
TEST_F(GLTest, WorkingTextureIs900PointsWideAtEveryScale) {
    testing_support::runScene();
    const eng::Image photo =
        fxtest::makePicture(3000, 4000, [](int x, int y) { return fxtest::quadrant(x, y, 3000, 4000); });
    // The scale is set before the photo is loaded, and the photo is loaded again for each scale,
    // so every pass checks a working texture made under the scale in force.
    for (const WorkingCase c : {WorkingCase{1.f, 900, 1200}, {4.f / 3, 1200, 1600}, {2.f / 3, 600, 800}}) {
        eng::Director::getInstance().setContentScaleFactor(c.scale);
        ASSERT_TRUE(ImageManager::getInstance().setRenderTexture(photo)) << c.scale;
        // Both pointers are fetched again after each load, since a load may replace the textures
        // and leave pointers from the previous pass stale.
        eng::Texture2D* render = ImageManager::getInstance().getRenderTexture();
        eng::Texture2D* working = ImageManager::getInstance().getWorkingTexture();
        EXPECT_EQ(render->getPixelsWide(), 3000);
        EXPECT_EQ(working->getPixelsWide(), c.wantW) << c.scale;
        EXPECT_EQ(working->getPixelsHigh(), c.wantH) << c.scale;
        EXPECT_FLOAT_EQ(working->getContentSize().width, 900.f);

        // Upright and the whole picture: one probe in the middle of each quadrant.
        const eng::Image seen = fxtest::readTexture(working);
        // The probes sit at the quarter points, for example (225, 300) in a 900 x 1200 texture,
        // far from the borders between quadrants where scaling down may mix colours. That is why
        // exact equality can be asked for.
        const int w = seen.width, h = seen.height;
        const struct {
            int x, y;
            eng::Color4B want;
        } probes[] = {{w / 4, h / 4, {255, 0, 0, 255}},
                      {3 * w / 4, h / 4, {0, 255, 0, 255}},
                      {w / 4, 3 * h / 4, {0, 0, 255, 255}},
                      {3 * w / 4, 3 * h / 4, {255, 255, 255, 255}}};
        for (const auto& p : probes) {
            const testing_support::Px px = testing_support::pixelAt(seen, p.x, p.y);
            EXPECT_TRUE(px.r == p.want.r && px.g == p.want.g && px.b == p.want.b && px.a == 255)
                << "scale " << c.scale << " at " << p.x << "," << p.y << ": " << px.r << " " << px.g << " " << px.b;
        }
    }
}

// The 800 x 800 window keeps the full width, so 900 of the 1200 rows remain. The row and column
// codes in the pixels show which part of the picture was kept, which the size alone could not.
TEST_F(GLTest, SquareWindowCutsTheMiddleOfThePicture) {
    testing_support::runScene();
    ASSERT_TRUE(ImageManager::getInstance().setWorkingTexture(fxtest::rowCoded(900, 1200)));
    RenderManager pipe;
    pipe.createRenderSprite(ImageManager::getInstance().getWorkingTexture());
    ASSERT_TRUE(pipe.setUniformTextureCutted("uTexture", true, {0.1f, 0.1f, 0.8f, 0.8f}, {1000, 1000}));

    eng::Texture2D* cut = ImageManager::getInstance().getCuttedRenderTexture();
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->getPixelsWide(), 900);
    EXPECT_EQ(cut->getPixelsHigh(), 900);
    // The uniform must hold the very texture ImageManager hands out as the cut, so the shader and
    // later readers see the same picture.
    const eng::ProgramState::Uniform* bound = pipe.getProgramState()->findUniform("uTexture");
    ASSERT_TRUE(bound);
    EXPECT_EQ(bound->texture.get(), cut);

    // 150 rows gone at the top and at the bottom; columns untouched.
    const eng::Image seen = fxtest::readTexture(cut);
    // First, last and middle rows catch a shift by one pixel or a flipped cut. Cut row 899 must
    // come from picture row 1049, stored as red 25 and green 4 (4 * 256 + 25). The blue byte of
    // the last pixel is 899 & 255 = 131.
    for (int y : {0, 1, 449, 898, 899}) {
        EXPECT_EQ(fxtest::codedRow(seen.row(y)), y + 150) << "cut row " << y;
        EXPECT_EQ(seen.row(y)[4 * 899 + 2], 899 & 255) << "last column of cut row " << y;
        EXPECT_EQ(seen.row(y)[3], 255);
    }
}

TEST_F(GLTest, LandscapeWindowIsFilledWithTheMiddleRows) {
    testing_support::runScene();
    ASSERT_TRUE(ImageManager::getInstance().setWorkingTexture(fxtest::rowCoded(900, 1200)));
    RenderManager pipe;
    pipe.createRenderSprite(ImageManager::getInstance().getWorkingTexture());
    ASSERT_TRUE(pipe.setUniformTextureCutted("uTexture", true, {0, 0, 1, 1}, {1600, 1200}));

    eng::Texture2D* cut = ImageManager::getInstance().getCuttedRenderTexture();
    // The size is asserted before any pixel is read, because the loops below index rows up to 674
    // and columns up to 899.
    ASSERT_EQ(cut->getPixelsWide(), 900);
    ASSERT_EQ(cut->getPixelsHigh(), 675);
    const eng::Image seen = fxtest::readTexture(cut);
    // The shift of -263 puts picture row 263 into cut row 0 and row 937 into cut row 674. Both
    // side edges are probed as well, so a picture that is narrower than the cut shows up as
    // missing alpha.
    for (int y : {0, 337, 674}) {
        const uint8_t* row = seen.row(y);
        for (int x : {0, 450, 899}) {
            EXPECT_EQ(row[4 * x + 3], 255) << "no empty part at " << x << "," << y;
            EXPECT_EQ(row[4 * x + 2], x & 255) << "picture column at " << x << "," << y;
            EXPECT_EQ(fxtest::codedRow(row + 4 * x), y + 263) << "picture row at " << x << "," << y;
        }
    }
}

TEST_F(GLTest, WithoutAWindowTheCutIsTheWholePicture) {
    testing_support::runScene();
    ASSERT_TRUE(ImageManager::getInstance().setWorkingTexture(fxtest::rowCoded(90, 120)));
    RenderManager pipe;
    // No sprite has been created and no program set on this pipe, so the call has to work on a
    // fresh RenderManager too.
    ASSERT_TRUE(pipe.setUniformTextureCutted("uTexture", true, {}, {}));
    const eng::Image seen = fxtest::readTexture(ImageManager::getInstance().getCuttedRenderTexture());
    ASSERT_EQ(seen.width, 90);
    ASSERT_EQ(seen.height, 120);
    const eng::Image original = fxtest::rowCoded(90, 120);
    EXPECT_EQ(seen.pixels, original.pixels);
}

TEST_F(GLTest, CutFromTheFullResolutionPictureWhenAsked) {
    testing_support::runScene();
    ASSERT_TRUE(ImageManager::getInstance().setRenderTexture(fxtest::rowCoded(1200, 1600)));
    RenderManager pipe;
    // The second argument picks the source: false cuts the full-resolution texture, true the
    // working one. With a square window, 1200 x 1600 gives 1200 x 1200, and the 900 x 1200 working
    // copy gives 900 x 900.
    ASSERT_TRUE(pipe.setUniformTextureCutted("uTexture", false, {0, 0, 1, 1}, {100, 100}));
    EXPECT_EQ(ImageManager::getInstance().getCuttedRenderTexture()->getPixelsWide(), 1200);
    EXPECT_EQ(ImageManager::getInstance().getCuttedRenderTexture()->getPixelsHigh(), 1200);
    ASSERT_TRUE(pipe.setUniformTextureCutted("uTexture", true, {0, 0, 1, 1}, {100, 100}));
    EXPECT_EQ(ImageManager::getInstance().getCuttedRenderTexture()->getPixelsWide(), 900);
}

TEST_F(GLTest, PicturesThatCannotBeLoadedLeaveTheTexturesAlone) {
    testing_support::runScene();
    ImageManager& images = ImageManager::getInstance();
    ASSERT_TRUE(images.setRenderTexture(fxtest::rowCoded(30, 40)));
    eng::Texture2D* render = images.getRenderTexture();
    eng::Texture2D* working = images.getWorkingTexture();

    // The limit is asked from the driver, since it differs between GL implementations; one pixel
    // more is then too wide on whichever one runs the test. The buffer really holds that whole
    // row, so only the size can be the reason for the refusal.
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    std::vector<uint8_t> wide(size_t(maxSize + 1) * 4, 255);
    EXPECT_FALSE(images.setRenderTexture(wide.data(), maxSize + 1, 1)) << "wider than GL allows";
    EXPECT_FALSE(images.setRenderTexture(nullptr, 10, 10));
    EXPECT_FALSE(images.setRenderTexture(wide.data(), 0, 1));
    // The header still claims 30 x 40, which needs 4800 bytes, but only 100 are left. Accepting it
    // would read past the end of the pixels.
    eng::Image truncated = fxtest::rowCoded(30, 40);
    truncated.pixels.resize(100);
    EXPECT_FALSE(images.setRenderTexture(truncated));
    // Comparing pointers shows that none of the refused loads replaced a texture, not even with an
    // equal one.
    EXPECT_EQ(images.getRenderTexture(), render);
    EXPECT_EQ(images.getWorkingTexture(), working);

    RenderManager pipe;
    // A good cut is made first, so there is a known texture to compare with after the refused one.
    EXPECT_TRUE(pipe.setUniformTextureCutted("uTexture", true, {0, 0, 1, 1}, {1, 1}));
    // A window so thin that the cut would be wider than GL allows: the cut stays as it was.
    eng::Texture2D* before = images.getCuttedRenderTexture();
    EXPECT_FALSE(pipe.setUniformTextureCutted("uTexture", true, {0, 0, 1, 1e-6f}, {1, 1}));
    EXPECT_EQ(images.getCuttedRenderTexture(), before);
}
