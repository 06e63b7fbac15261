// What a run plays to: a headless run has the headless view and the silent sound backend,
// whatever sound driver the environment names.
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/shell/App.h"
#include "app/shell/Options.h"
#include "engine/audio/AudioEngine.h"
#include "engine/scene/Director.h"

TEST(Outputs, AHeadlessRunPlaysToTheSilentBackend) {
    // A desktop session's choice, which a headless run must not follow to a sound card.
    ::setenv("SDL_AUDIODRIVER", "pulseaudio", 1);
    Options o;
    o.headless = true;
    o.script = "unused.txt";
    auto view = openOutputs(o);
    ASSERT_TRUE(view);
    EXPECT_TRUE(view->isHeadless());
    eng::AudioEngine& audio = eng::AudioEngine::getInstance();
    EXPECT_EQ(audio.backendName(), "silent");
    EXPECT_TRUE(audio.init());
    // The view goes where a run puts it, and is taken down as a run takes it down.
    eng::Director::getInstance().setOpenGLView(std::move(view));
    eng::Director::getInstance().shutdown();
}
