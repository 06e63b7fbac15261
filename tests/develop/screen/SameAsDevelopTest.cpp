// The screen and `orvelline develop` share one composition: the final picture the screen saves
// is, within the final JPEG's loss, the print develop makes of the same capture with the same
// effects, brightness and contrast.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "DeltaE.h"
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

using testing_support::meanDeltaE;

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
