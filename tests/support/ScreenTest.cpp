/*
 * Prepares window, clock, time zone and assets for each case, then drives the one Director by
 * script lines or clock steps.
 */
#include "ScreenTest.h"

#include <cstdlib>
#include <ctime>

#include "ShippedScreen.h"
#include "engine/scene/Director.h"

using namespace eng;

namespace testing_support {

void ScreenTest::SetUp() {
    DefaultWindowTest::SetUp();
    // A fatal failure in the base's SetUp returns only from there, so it must be checked here.
    if (HasFatalFailure()) return;
    // The application's frame rate.
    Director::getInstance().setAnimationInterval(1.0 / 30);
    setenv("TZ", "UTC", 1);
    tzset();
    ASSERT_TRUE(installBuiltAssets(data.path()));
}

// A failing line ends only this function; the calling test goes on.
void ScreenTest::run(const std::string& line) { ASSERT_EQ(runner.runLine(line), "") << line; }

void ScreenTest::frame() { Director::getInstance().advance(Director::getInstance().getAnimationInterval()); }

void ScreenTest::advance(double seconds) { Director::getInstance().advance(seconds); }

std::string ScreenTest::running() {
    Scene* s = Director::getInstance().getRunningScene();
    // Empty when no scene runs.
    return s ? s->getName() : "";
}

RefPtr<Scene> ScreenTest::standIn(const char* name) {
    RefPtr<Scene> s = Scene::create();
    s->setName(name);
    return s;
}

} // namespace testing_support
