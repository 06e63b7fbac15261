// The screen and `orvelline develop` share one composition: the final picture the screen saves
// is, within the final JPEG's loss, the print develop makes of the same capture with the same
// effects, brightness and contrast.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>

#include "Program.h"
#include "ScreenFixture.h"
#include "app/events/Events.h"
#include "engine/files/AtomicWrite.h"
#include "engine/image/Image.h"
#include "engine/scene/Director.h"
#include "storage/db/SqLiteManager.h"

using namespace eng;
using screentest::RenderSceneTest;

namespace {

Bytes readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Lab {
    double l, a, b;
};

// sRGB (D65) to CIE L*a*b*.
Lab toLab(const uint8_t* p) {
    auto linear = [](uint8_t v) {
        const double c = v / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    const double r = linear(p[0]), g = linear(p[1]), b = linear(p[2]);
    const double x = (0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047;
    const double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
    const double z = (0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883;
    auto f = [](double t) { return t > 216.0 / 24389 ? std::cbrt(t) : (24389.0 / 27 * t + 16) / 116; };
    return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

// The mean CIE76 colour difference of two pictures of one size.
double meanDeltaE(const Image& one, const Image& other) {
    double sum = 0;
    for (int y = 0; y < one.height; ++y)
        for (int x = 0; x < one.width; ++x) {
            const Lab p = toLab(one.row(y) + size_t(x) * 4), q = toLab(other.row(y) + size_t(x) * 4);
            sum += std::sqrt((p.l - q.l) * (p.l - q.l) + (p.a - q.a) * (p.a - q.a) + (p.b - q.b) * (p.b - q.b));
        }
    return sum / (double(one.width) * one.height);
}

} // namespace

TEST_F(RenderSceneTest, TheSavedPictureIsWhatDevelopMakesOfTheCapture) {
    const Image shot = screentest::capture(640, 480);
    const std::string photo = data / "capture.png";
    ASSERT_TRUE(writeFileAtomically(photo, encodePNG(shot)));
    open();
    EventDispatcher& events = Director::getInstance().getEventDispatcher();
    events.dispatchCustomEvent(events::kEditlayerBrightnessEvent, events::numberPayload(10));
    events.dispatchCustomEvent(events::kEditlayerContrastEvent, events::numberPayload(120));
    advance(2.5);
    saveAt("button_mid");
    ASSERT_TRUE(scene->isSaved());

    Film film;
    Fx fx;
    Border border;
    ASSERT_TRUE(SqLiteManager::getInstance().getFavoriteEffects("tmp", film, fx, border));
    const std::string print = data / "print.png";
    const testing_support::ProgramRun run = testing_support::runOrvelline(
        "develop '" + photo + "' -o '" + print + "' --film " + film.key + " --fx " + fx.key + " --border " +
            border.key + " --size mid --brightness 10 --contrast 120 --data-dir '" + data.path() + "'",
        120);
    ASSERT_EQ(run.status, 0) << run.output;

    DecodeResult saved = decodeImage(readFile(pictures() + "final/IMG_20240305_140709.jpg"));
    DecodeResult developed = decodeImage(readFile(print));
    ASSERT_TRUE(saved.image && developed.image) << saved.error << developed.error;
    ASSERT_EQ(saved.image->width, developed.image->width);
    ASSERT_EQ(saved.image->height, developed.image->height);
    const double difference = meanDeltaE(*saved.image, *developed.image);
    // Below 1 a difference is not seen side by side; the final picture's JPEG is most of it.
    EXPECT_LT(difference, 1.0);
    // A print with other effects is far from it, so the bound tells the two apart.
    const std::string other = data / "other.png";
    ASSERT_EQ(testing_support::runOrvelline("develop '" + photo + "' -o '" + other +
                                                "' --film cool --fx " + fx.key + " --border " + border.key +
                                                " --size mid --brightness 10 --contrast 120 --data-dir '" +
                                                data.path() + "'",
                                            120)
                  .status,
              0);
    DecodeResult otherPrint = decodeImage(readFile(other));
    ASSERT_TRUE(otherPrint.image);
    EXPECT_GT(meanDeltaE(*saved.image, *otherPrint.image), 2.0);
}
