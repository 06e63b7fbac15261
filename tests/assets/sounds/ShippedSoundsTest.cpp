// The built interface sounds: every one the screens play is in the sound directory, loads
// through the engine's player, is the format its name claims, and is short, quiet and cleanly
// ended enough to sit under a touch. The samples are decoded here apart from the player
// (SDL's WAV reader, libvorbisfile), so that a sound the mixer would take by its content
// under the wrong name still fails.
#include <SDL.h>
#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "TempDir.h"
#include "app/startup/SplashScene.h"
#include "engine/audio/AudioEngine.h"
#include "engine/files/FileUtils.h"

namespace {

struct Decoded {
    bool ok = false;
    int rate = 0;
    int channels = 0;
    std::vector<int16_t> samples; // interleaved
};

Decoded decodeWav(const std::string& path) {
    Decoded d;
    SDL_AudioSpec spec;
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    if (!SDL_LoadWAV(path.c_str(), &spec, &buffer, &length)) return d;
    if (spec.format == AUDIO_S16LSB) {
        d.ok = true;
        d.rate = spec.freq;
        d.channels = spec.channels;
        d.samples.resize(length / 2);
        std::copy_n(reinterpret_cast<const int16_t*>(buffer), d.samples.size(), d.samples.data());
    }
    SDL_FreeWAV(buffer);
    return d;
}

Decoded decodeOgg(const std::string& path) {
    Decoded d;
    OggVorbis_File file;
    if (ov_fopen(path.c_str(), &file) != 0) return d;
    const vorbis_info* info = ov_info(&file, -1);
    d.rate = static_cast<int>(info->rate);
    d.channels = info->channels;
    char buffer[8192];
    int section = 0;
    long got = 0;
    // Little-endian, 16-bit, signed.
    while ((got = ov_read(&file, buffer, sizeof buffer, 0, 2, 1, &section)) > 0) {
        const auto* s = reinterpret_cast<const int16_t*>(buffer);
        d.samples.insert(d.samples.end(), s, s + got / 2);
    }
    d.ok = got == 0 && !d.samples.empty();
    ov_clear(&file);
    return d;
}

double dbfs(double amplitude) { return 20 * std::log10(std::max(amplitude, 1e-9)); }

double peakOf(const std::vector<int16_t>& s, size_t from, size_t to) {
    int peak = 0;
    for (size_t i = from; i < to; ++i) peak = std::max(peak, std::abs(static_cast<int>(s[i])));
    return peak / 32768.0;
}

// The RMS level of the loudest stretch of the given length: a fairer measure of how loud a
// sound is heard than the whole file's, which its silent tail lowers.
double loudestRms(const std::vector<int16_t>& s, size_t window) {
    window = std::min(window, s.size());
    double sum = 0, best = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        sum += double(s[i]) * s[i];
        if (i >= window) sum -= double(s[i - window]) * s[i - window];
        best = std::max(best, sum);
    }
    return std::sqrt(best / window) / 32768.0;
}

struct Expected {
    const char* name;
    float volume; // as the screens play it
    double minSeconds, maxSeconds;
};

// The lengths are what the moments they accompany allow: a click is over before the finger
// lifts; the shutter's press is over before a quick release; the focus motor before its
// result; the gear ends inside the 2 s development animation it plays over.
constexpr Expected kExpected[] = {
    {"click.wav", 1.0f, 0.01, 0.08},        {"shutter_down.wav", 1.0f, 0.03, 0.15},
    {"shutter_up.wav", 1.0f, 0.1, 0.5},     {"focus_000.ogg", 0.45f, 0.1, 0.5},
    {"focus_001.ogg", 0.45f, 0.1, 0.5},     {"focus_ok.wav", 0.4f, 0.08, 0.4},
    {"focus_bad.wav", 0.4f, 0.08, 0.4},     {"ding.wav", 1.0f, 0.5, 2.0},
    {"vesk_gear.ogg", 1.0f, 1.0, 2.0},      {"flash_charge.wav", 0.2f, 0.6, 2.0},
};

} // namespace

TEST(ShippedSounds, EverySoundTheScreensPlayIsBuiltQuietShortAndCleanlyEnded) {
    const std::string dir = testing_support::assetDir() + "sounds/";
    std::set<std::string> named(SplashScene::kInterfaceSounds.begin(), SplashScene::kInterfaceSounds.end());
    std::set<std::string> described;
    for (const Expected& e : kExpected) described.insert(e.name);
    ASSERT_EQ(named, described) << "a sound the screens play has no expectations here, or the reverse";

    ASSERT_STREQ(std::getenv("SDL_AUDIODRIVER"), "dummy");
    auto& audio = eng::AudioEngine::getInstance();
    ASSERT_EQ(audio.backendName(), "sdl");
    ASSERT_TRUE(audio.init());
    eng::FileUtils::getInstance().setSearchPaths({dir});

    for (const Expected& e : kExpected) {
        SCOPED_TRACE(e.name);
        const std::string name = e.name;
        EXPECT_TRUE(audio.preload(name)) << "the engine's player cannot load it";

        const bool ogg = name.size() > 4 && name.compare(name.size() - 4, 4, ".ogg") == 0;
        const Decoded d = ogg ? decodeOgg(dir + name) : decodeWav(dir + name);
        ASSERT_TRUE(d.ok) << "not a 16-bit " << (ogg ? "Ogg Vorbis" : "PCM WAV") << " file";
        EXPECT_EQ(d.rate, 44100);
        ASSERT_EQ(d.channels, 1);

        const double seconds = double(d.samples.size()) / d.rate;
        EXPECT_GE(seconds, e.minSeconds);
        EXPECT_LE(seconds, e.maxSeconds);

        // Well below clipping (a Vorbis decode overshoots the level it was made at by a
        // fraction of a decibel), and not so faint that it is lost.
        const double peak = dbfs(peakOf(d.samples, 0, d.samples.size()));
        EXPECT_LE(peak, -2.5);
        EXPECT_GE(peak, -12.0);

        // Heard at the volume the screen gives it, no sound stands out from the others.
        const double level = dbfs(loudestRms(d.samples, d.rate / 20) * e.volume);
        EXPECT_LE(level, -15.0) << "too loud beside the other sounds";
        EXPECT_GE(level, -32.0) << "too quiet beside the other sounds";

        // The last 5 ms are near silence: a sound cut off mid-ring ends in an audible click.
        const size_t tail = std::min(d.samples.size(), size_t(d.rate / 200));
        EXPECT_LE(dbfs(peakOf(d.samples, d.samples.size() - tail, d.samples.size())), -40.0);
    }
}
