/*
 * Drives the AudioEngine singleton with small sound files and checks the returned ids, the state
 * of voices and the list of recorded requests. A test first builds a Sounds, so that bare names
 * resolve, and then calls the engine; two tests repeat the same steps on the "sdl" and "silent"
 * backends to show that both behave alike. The engine keeps its backend, device and records
 * between calls. The first test therefore counts on "sdl" being selected from the start, and the
 * last one on an engine that has neither opened a device nor recorded a request in this process.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "SoundFiles.h"
#include "TempDir.h"
#include "engine/audio/AudioEngine.h"
#include "engine/files/FileUtils.h"

using eng::AudioCall;
using eng::AudioEngine;
using eng::SoundState;

namespace {

// The test environment names the dummy driver; set it here too (keeping any explicit choice)
// so that a run of this program by hand never reaches for a real sound card.
const bool dummyDriver = [] { return setenv("SDL_AUDIODRIVER", "dummy", 0) == 0; }();

// Sounds in a temporary folder that bare names are looked up in, as the sound folder is.
class Sounds {
public:
    // Uses EXPECT rather than ASSERT because a fatal assertion returns from the function, which a
    // constructor does not allow.
    Sounds() {
        EXPECT_TRUE(audio_testing::writeWav(dir_ / "click.wav"));
        EXPECT_TRUE(audio_testing::writeOgg(dir_ / "focus_000.ogg"));
        // The text starts with a RIFF tag but holds no usable chunks, so loading has to fail in
        // decoding and not in finding the file. The unnamed stream is closed at the end of the
        // statement, before the engine reads the file.
        std::ofstream(dir_ / "broken.wav") << "RIFF but not really a sound";
        eng::FileUtils::getInstance().setSearchPaths({dir_.path()});
    }

private:
    testing_support::TempDir dir_;
};

// Turns a record into one line that can be compared as text: a play of click.wav, not looping, at
// 0.5 with id 3 becomes "play click.wav once 0.50 #3". A record without a name leaves two spaces
// in a row, which the expected lines below repeat.
std::string describe(const eng::AudioRecord& r) {
    // Indexed by the numeric value of the call, so the order must match the AudioCall enumerators;
    // a new enumerator in the middle would shift the names after it.
    static const char* names[] = {"preload", "play", "stop", "pauseAll", "resumeAll", "stopAll", "uncache", "uncacheAll", "end"};
    char volume[16];
    std::snprintf(volume, sizeof volume, "%.2f", r.volume);
    return std::string(names[static_cast<int>(r.call)]) + " " + r.name + (r.loop ? " loop " : " once ") + volume +
           " #" + std::to_string(r.id);
}

} // namespace

TEST(AudioEngine, OpensTheDummyDeviceAndDecodesWavAndOgg) {
    ASSERT_TRUE(dummyDriver);
    // setenv without overwriting also succeeds when the variable already has another value, so the
    // value itself is checked before a device is opened.
    ASSERT_STREQ(std::getenv("SDL_AUDIODRIVER"), "dummy");
    Sounds sounds;
    auto& audio = AudioEngine::getInstance();
    EXPECT_EQ(audio.backendName(), "sdl");
    ASSERT_TRUE(audio.init());

    struct Case {
        const char* name;
        bool loads;
    };
    // The two bad names fail in different ways, one in decoding and one in lookup, yet both must
    // give kInvalidId, and asking for the state of that id must answer Stopped.
    for (const Case& c : {Case{"click.wav", true}, Case{"focus_000.ogg", true}, Case{"broken.wav", false},
                          Case{"missing.wav", false}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(audio.preload(c.name), c.loads);
        // Looping keeps the 0.1 second sound from ending before its state is read.
        int id = audio.play(c.name, true, 0.5f);
        EXPECT_EQ(id != AudioEngine::kInvalidId, c.loads);
        EXPECT_EQ(audio.state(id), c.loads ? SoundState::Playing : SoundState::Stopped);
    }
}

TEST(AudioEngine, RecordsEveryRequestWhateverTheBackend) {
    for (const char* backend : {"sdl", "silent"}) {
        SCOPED_TRACE(backend);
        Sounds sounds;
        auto& audio = AudioEngine::getInstance();
        ASSERT_TRUE(audio.selectBackend(backend));
        // Starts from an empty list, so that the comparison below covers just the calls of this
        // pass.
        audio.clearRecords();

        bool reported = false;
        // The flag is checked on the next line without waiting, so the callback has to run before
        // preload returns.
        audio.preload("click.wav", [&](bool loaded) { reported = loaded; });
        EXPECT_TRUE(reported);
        int once = audio.play("click.wav", false, 0.5f);
        int loop = audio.play("focus_000.ogg", true, 0.25f);
        audio.play("missing.wav", false, 1.7f);
        audio.stop(loop);
        audio.pauseAll();
        audio.resumeAll();
        audio.uncache("click.wav");
        audio.end();
        ASSERT_NE(once, AudioEngine::kInvalidId);
        ASSERT_NE(loop, AudioEngine::kInvalidId);
        EXPECT_NE(once, loop);

        std::vector<std::string> got;
        for (const auto& r : audio.records()) got.push_back(describe(r));
        // The ids come from the engine's own answers, so the test does not depend on how they are
        // numbered, just on their being different.
        const std::string l = std::to_string(loop), o = std::to_string(once);
        // Fields that a call does not use show their defaults: once, 1.00 and -1. The stop line
        // has an id but no name, and the failed play is recorded like the others with id -1. The
        // records are read after end(), so end() must not clear them.
        EXPECT_EQ(got, (std::vector<std::string>{
                           "preload click.wav once 1.00 #-1",
                           "play click.wav once 0.50 #" + o,
                           "play focus_000.ogg loop 0.25 #" + l,
                           "play missing.wav once 1.00 #-1", // volume clamped to the valid range
                           "stop  once 1.00 #" + l,
                           "pauseAll  once 1.00 #-1",
                           "resumeAll  once 1.00 #-1",
                           "uncache click.wav once 1.00 #-1",
                           "end  once 1.00 #-1",
                       }));
    }
}

// Follows three voices through pause and resume: one stays live, one is stopped while paused and
// one is stopped before the pause.
TEST(AudioEngine, PauseAllAndResumeAllAffectOnlyLiveVoices) {
    for (const char* backend : {"sdl", "silent"}) {
        SCOPED_TRACE(backend);
        Sounds sounds;
        auto& audio = AudioEngine::getInstance();
        ASSERT_TRUE(audio.selectBackend(backend));
        // Looping, so that no voice can end by itself while the test looks at it.
        int a = audio.play("click.wav", true);
        int b = audio.play("focus_000.ogg", true);
        int c = audio.play("click.wav", true);
        // Stopped before the pause, so neither pauseAll nor resumeAll may change its state again.
        audio.stop(c);

        audio.pauseAll();
        EXPECT_EQ(audio.state(a), SoundState::Paused);
        EXPECT_EQ(audio.state(b), SoundState::Paused);
        EXPECT_EQ(audio.state(c), SoundState::Stopped);

        // Stops a voice that is paused; resumeAll must not bring it back.
        audio.stop(b);
        audio.resumeAll();
        EXPECT_EQ(audio.state(a), SoundState::Playing);
        EXPECT_EQ(audio.state(b), SoundState::Stopped);
        EXPECT_EQ(audio.state(c), SoundState::Stopped);

        // Dropping a cached sound also ends the voices that play it, here the first one, which was
        // playing a moment ago.
        audio.uncache("click.wav");
        EXPECT_EQ(audio.state(a), SoundState::Stopped);
        audio.end();
    }
}

TEST(AudioEngine, PlayAfterEndOpensTheDeviceAgain) {
    Sounds sounds;
    auto& audio = AudioEngine::getInstance();
    ASSERT_TRUE(audio.preload("click.wav"));
    int before = audio.play("click.wav", true);
    audio.end();
    EXPECT_FALSE(audio.isInitialised());
    EXPECT_EQ(audio.state(before), SoundState::Stopped);

    // No init() comes before this play, so play has to open the device itself. The new id must
    // differ from the old one, or a caller still holding the old id would control the new voice.
    int after = audio.play("click.wav", true);
    EXPECT_TRUE(audio.isInitialised());
    EXPECT_NE(after, AudioEngine::kInvalidId);
    EXPECT_NE(after, before);
    EXPECT_EQ(audio.state(after), SoundState::Playing);
}

TEST(AudioEngine, WithoutADeviceInitFailsAndRequestsAreStillRecorded) {
    // Overwrites this time, because the initialiser at the top has already put a value there. It
    // must come before init(), which looks for the driver.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    Sounds sounds;
    auto& audio = AudioEngine::getInstance();
    EXPECT_FALSE(audio.init());
    EXPECT_FALSE(audio.preload("click.wav"));
    EXPECT_EQ(audio.play("click.wav"), AudioEngine::kInvalidId);
    audio.pauseAll();
    // Three records for preload, play and pauseAll: the failed init() leaves none of its own.
    ASSERT_EQ(audio.records().size(), 3u);
    EXPECT_EQ(audio.records()[0].call, AudioCall::Preload);
    EXPECT_EQ(audio.records()[1].call, AudioCall::Play);
    EXPECT_EQ(audio.records()[2].call, AudioCall::PauseAll);

    EXPECT_FALSE(audio.selectBackend("no-such-backend"));
    // The variable still names a driver that does not exist, so init() succeeding here shows that
    // the silent backend does not need one. The refused name before it must not prevent this
    // choice.
    EXPECT_TRUE(audio.selectBackend("silent"));
    EXPECT_TRUE(audio.init());
}
