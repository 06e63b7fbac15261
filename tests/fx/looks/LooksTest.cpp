// The shipped FX through the real render pipes: each one's shaders build in both pipes, the
// camera preview and the saved picture look the same, the FX does something, and it bands no
// gradient; the random FX draw a new pattern for every preview and save the one that was seen;
// grain is sized by the picture, not by its pixels. Every FX folder of assets/effects/fx/ is
// a case of the tables, packed by fxpack from its sources as the build packs it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>

#include "GLFixture.h"
#include "TempDir.h"
#include "engine/gl/Renderer.h"
#include "engine/image/PaintedScene.h"
#include "fx/host/FXManager.h"
#include "fx/names/EntryNames.h"
#include "fx/render/RenderManager.h"
#include "fx/render/RenderPipe.h"
#include "fxlook/Develop.h"
#include "fxlook/Pictures.h"
#include "fxlook/Workspace.h"
#include "storage/files/FileManager.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> shippedFX() {
    std::vector<std::string> keys;
    for (const fs::directory_entry& item : fs::directory_iterator(testing_support::sourceDir() + "assets/effects/fx"))
        if (item.is_directory()) keys.push_back(item.path().filename().string());
    std::sort(keys.begin(), keys.end());
    return keys;
}

// The working picture's size, so that neither pipe resamples the picture.
constexpr int kWidth = 900, kHeight = 1200;

eng::Image filled(int width, int height, const std::function<void(int x, int y, uint8_t* rgba)>& paint) {
    eng::Image image;
    image.width = width, image.height = height;
    image.pixels.resize(size_t(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = image.row(y) + size_t(x) * 4;
            p[3] = 255;
            paint(x, y, p);
        }
    return image;
}

class LookTest : public testing_support::GLTest {
protected:
    void SetUp() override {
        // The engine makes its default data directory on first use; let it be ours.
        ::setenv("XDG_DATA_HOME", (home / "xdg").c_str(), 1);
        GLTest::SetUp();
        workspace = std::make_unique<fxlook::Workspace>(home / "data", testing_support::sourceDir());
        std::string error;
        for (const char* film : {"neutral", "warm"}) ASSERT_TRUE(workspace->packFilm(film, error)) << error;
        ASSERT_TRUE(workspace->packBorder("none", error)) << error;
    }

    // The FX with the film, as a preset with the borderless print selects them.
    void use(const std::string& fx, const std::string& film) {
        std::string error;
        ASSERT_TRUE(workspace->packFX(fx, error)) << error;
        ASSERT_TRUE(workspace->select(film, fx, "none", error)) << error;
    }

    eng::Image seen(const eng::Image& photo) { return fxlook::developPreview(fxlook::cameraFrame(photo), photo.width); }
    eng::Image saved(const eng::Image& photo, const std::string& size = "lo") {
        return fxlook::developFullSize(photo, size);
    }

    testing_support::TempDir home;
    std::unique_ptr<fxlook::Workspace> workspace;
};

class EveryFX : public LookTest, public ::testing::WithParamInterface<std::string> {};

} // namespace

INSTANTIATE_TEST_SUITE_P(Shipped, EveryFX, ::testing::ValuesIn(shippedFX()),
                         [](const auto& info) { return info.param; });

TEST_P(EveryFX, BothShadersBuildInTheirPipes) {
    use(GetParam(), "neutral");
    const auto entry = [&](const std::string& base) {
        return FileManager::getInstance().getStringPhysFS(base + fxnames::entrySuffix(GetParam()));
    };
    // A shader that does not build leaves the pipe's previous program and says why in the log.
    auto preview = RenderPipeFX::create();
    ASSERT_TRUE(preview);
    EXPECT_TRUE(preview->setGLProgram(entry("preview_android.fs")));
    RenderManager render;
    ASSERT_TRUE(render.createRenderSprite(eng::Renderer::getInstance().whiteTexture()));
    EXPECT_TRUE(render.setGLProgram(entry("render.fs")));
}

TEST_P(EveryFX, ThePreviewLooksLikeTheSavedPicture) {
    use(GetParam(), "warm"); // a film with a look, so the lookup is part of what is compared
    const eng::Image photo = eng::paintScene(kWidth, kHeight);
    FXManager::getInstance().seedRandom(11);
    const eng::Image preview = seen(photo);
    const eng::Image picture = saved(photo);
    ASSERT_EQ(preview.width, picture.width);
    ASSERT_EQ(preview.height, picture.height);
    // Below 2 is not noticeable side by side; what is left comes from the camera's 8-bit YUV
    // and its half-resolution chroma at the painted scene's hard edges.
    const double difference = fxlook::meanDeltaE(preview, picture);
    EXPECT_LT(difference, 2.0);
    RecordProperty("meanDeltaE", std::to_string(difference));
}

TEST_P(EveryFX, TheFXChangesThePictureUnlessItIsTheCleanOne) {
    use(GetParam(), "neutral");
    const eng::Image photo = eng::paintScene(kWidth, kHeight);
    FXManager::getInstance().seedRandom(11);
    // A share of pixels rather than a mean: dust and scratches mark a few tenths of a percent
    // of the picture, the others far more.
    const double changed = fxlook::shareDiffering(saved(photo), photo, 3.0);
    if (GetParam() == "clean")
        EXPECT_LT(changed, 0.0002);
    else
        EXPECT_GT(changed, 0.001);
}

TEST_P(EveryFX, ASmoothGradientKeepsItsLevels) {
    use(GetParam(), "neutral");
    // Every grey level once, each a column 1.76 pixels wide, in the middle square of a grey
    // picture (where lenses and leaks leave the picture nearly as it is).
    constexpr int kSide = 450, kLeft = (kWidth - kSide) / 2, kTop = (kHeight - kSide) / 2;
    const eng::Image ramp = filled(kWidth, kHeight, [](int x, int y, uint8_t* p) {
        const bool inside = x >= kLeft && x < kLeft + kSide && y >= kTop && y < kTop + kSide;
        p[0] = p[1] = p[2] = uint8_t(inside ? (x - kLeft) * 256 / kSide : 128);
    });
    FXManager::getInstance().seedRandom(11);
    const eng::Image picture = saved(ramp);
    std::set<int> levels;
    for (int y = kTop; y < kTop + kSide; ++y)
        for (int x = kLeft; x < kLeft + kSide; ++x) levels.insert(picture.row(y)[size_t(x) * 4 + 1]);
    EXPECT_GE(levels.size(), size_t(0.9 * 256)) << "of 256";
}

// --- the FX with random parts

class RandomFX : public LookTest, public ::testing::WithParamInterface<std::string> {};

INSTANTIATE_TEST_SUITE_P(Shipped, RandomFX, ::testing::Values("grain", "lightleak", "dust", "burn"),
                         [](const auto& info) { return info.param; });

TEST_P(RandomFX, EveryPreviewDrawsANewPatternAndThePictureIsSavedWithTheLastOneSeen) {
    use(GetParam(), "neutral");
    const eng::Image photo = eng::paintScene(kWidth, kHeight);
    FXManager::getInstance().seedRandom(3);
    const eng::Image first = seen(photo);
    const eng::Image second = seen(photo); // the camera screen shown again
    const eng::Image picture = saved(photo);
    EXPECT_GT(fxlook::shareDiffering(first, second, 3.0), 0.001);
    EXPECT_LT(fxlook::meanDeltaE(picture, second), 2.0);
    EXPECT_LT(fxlook::shareDiffering(picture, second, 3.0), fxlook::shareDiffering(picture, first, 3.0));
}

// --- grain

namespace {

// The picture's green channel minus its mean: what the grain adds to a flat grey.
std::vector<double> deviations(const eng::Image& image) {
    std::vector<double> values;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) values.push_back(image.row(y)[size_t(x) * 4 + 1]);
    double mean = 0;
    for (double v : values) mean += v / double(values.size());
    for (double& v : values) v -= mean;
    return values;
}

double spread(const std::vector<double>& v) {
    double sum = 0;
    for (double d : v) sum += d * d;
    return std::sqrt(sum / double(v.size()));
}

double correlation(const std::vector<double>& a, const std::vector<double>& b) {
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i) sum += a[i] * b[i];
    return sum / double(a.size()) / (spread(a) * spread(b));
}

} // namespace

TEST_F(LookTest, GrainIsSizedByThePictureSoEverySaveSizeShowsTheSameGrain) {
    use("grain", "neutral");
    const auto grey = [](int, int, uint8_t* p) { p[0] = p[1] = p[2] = 128; };
    FXManager::getInstance().seedRandom(5);
    // The development screen's picture, then one saved from a photo of twice the pixels.
    const eng::Image small = saved(filled(kWidth, kHeight, grey));
    const eng::Image large = saved(filled(2 * kWidth, 2 * kHeight, grey), "hi");
    ASSERT_EQ(large.width, 2 * kWidth);
    const std::vector<double> a = deviations(small), b = deviations(fxlook::shrinkToWidth(large, kWidth));
    // Grain of so many pixels would be half as coarse at twice the pixels and average out
    // when the large picture is seen at the small one's size.
    EXPECT_GT(spread(a), 2.0);
    EXPECT_NEAR(spread(b) / spread(a), 1.0, 0.25);
    EXPECT_GT(correlation(a, b), 0.7);
}
