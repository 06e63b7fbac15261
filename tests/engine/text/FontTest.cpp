// Which file a font name leads to: the search paths first, then the installed DejaVu faces
// by file name or family, then the regular face.
#include <gtest/gtest.h>

#include <string>

#include "TempDir.h"
#include "engine/files/FileUtils.h"
#include "engine/text/Font.h"

using namespace eng;

TEST(FontCache, ResolvesNamesToFiles) {
    testing_support::TempDir dir;
    FileUtils& files = FileUtils::getInstance();
    files.setSearchPaths({dir.path()});
    const std::string sys = FontCache::systemFontDirectory();
    const std::string regular = sys + "DejaVuSans.ttf", bold = sys + "DejaVuSans-Bold.ttf";
    ASSERT_TRUE(files.isFileExist(regular)) << "fonts-dejavu-core is needed";
    ASSERT_TRUE(files.createDirectory(dir / "fonts"));
    ASSERT_TRUE(files.writeDataToFile(files.getDataFromFile(bold), dir / "fonts/Ours.ttf"));

    struct Case {
        const char* name;
        std::string want;
    };
    const Case cases[] = {
        {"fonts/Ours.ttf", dir / "fonts/Ours.ttf"},
        {"fonts/DejaVuSans.ttf", regular},
        {"DejaVu Sans", regular},
        {"DejaVuSans-Bold", bold},
        {"DejaVu Sans Bold", bold},
        {"fonts/DejaVuSerif.ttf", sys + "DejaVuSerif.ttf"},
        {"fonts/NoSuchFace.ttf", regular},
        {"", regular},
    };
    for (const Case& c : cases) EXPECT_EQ(FontCache::resolveFontPath(c.name), c.want) << c.name;
}

TEST(FontCache, OneFacePerFileAndSizeWithMetricsInPixels) {
    FontCache& cache = FontCache::getInstance();
    Font* a = cache.getFont("DejaVu Sans", 20);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(cache.getFont("fonts/DejaVuSans.ttf", 20), a);
    Font* b = cache.getFont("DejaVu Sans", 40);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a->getId(), b->getId());
    EXPECT_NEAR(b->getAscent(), 2 * a->getAscent(), 2);
    EXPECT_EQ(cache.getFont("DejaVu Sans", 0), nullptr);

    // The bitmap sits where the metrics say: "g" hangs below the baseline, "A" does not.
    GlyphBitmap g = a->rasterize(U'g'), cap = a->rasterize(U'A'), blank = a->rasterize(U' ');
    EXPECT_GT(g.height, g.top);
    EXPECT_EQ(cap.height, cap.top);
    // Left and top edges as the metrics give them, also for glyphs reaching left of the pen
    // (j, the combining acute) or above the ascent (A with circumflex and acute).
    for (char32_t cp : {U'A', U'g', U'j', U'T', U'\u0301', U'\u1EA4'}) {
        GlyphBitmap bmp = a->rasterize(cp);
        EXPECT_EQ(bmp.left, a->getMetrics(cp).minX) << uint32_t(cp);
        EXPECT_EQ(bmp.top, a->getMetrics(cp).maxY) << uint32_t(cp);
    }
    EXPECT_LT(a->getMetrics(U'\u0301').minX, 0);
    EXPECT_GT(a->getMetrics(U'\u1EA4').maxY, a->getAscent());
    EXPECT_EQ(blank.width, 0);
    EXPECT_GT(a->getMetrics(U' ').advance, 0);
    EXPECT_FALSE(a->getMetrics(U'\U0001D15E').provided);
}
