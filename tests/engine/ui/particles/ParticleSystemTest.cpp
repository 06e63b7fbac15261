// The particle emitter on the stepped clock: repeatable runs from a seed, emission rate,
// limits and duration, motion under gravity, size and colour over a life, additive blending
// as drawn, and particle files.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "../UiPixels.h"
#include "../UiTestSupport.h"
#include "TempDir.h"
#include "engine/files/FileUtils.h"
#include "engine/ui/ParticleSystem.h"

using namespace eng;
using namespace eng::ui;
using testing_support::runScene;
using ui_test::capture;
using ui_test::frame;
using ui_test::screenAt;

// Steps particle emitters on the director's clock and compares the live particles, the pixels they
// draw or the configuration read from JSON with worked-out values. In the tests that emit, a
// ParticleConfig is filled first, the emitter made from it joins the scene, and stepping frames
// then brings it to life. Results depend on the configuration, the seed and the time stepped, so
// counts can be checked exactly. The file tests need no scene, as they look at the parsed
// configuration alone.
class ParticleSystemTest : public testing_support::GLTest {};

namespace {
// Gives position, speed, angle, life, size and colour a variance, so that a different seed shows
// in many values at once. At 30 a second, the 1.5 seconds used below emit about 45 particles, well
// under the limit of 100, so the cap does not hide differences.
ParticleConfig spray(uint32_t seed) {
    ParticleConfig c;
    c.seed = seed;
    c.emissionRate = 30;
    c.maxParticles = 100;
    c.life = 2, c.lifeVar = 0.5f;
    c.positionVar = {10, 4};
    c.speed = 40, c.speedVar = 20;
    c.angle = 90, c.angleVar = 30;
    c.gravity = {0, -20};
    c.startSize = 6, c.startSizeVar = 2, c.endSize = 1;
    c.startColorVar = {0.2f, 0.2f, 0.2f, 0};
    return c;
}

// Flattens the particles into six floats apiece, in the emitter's order. Comparing two snapshots
// is therefore exact and also catches a different count or order.
std::vector<float> snapshot(const ParticleSystem& p) {
    std::vector<float> v;
    for (const Particle& q : p.getParticles())
        v.insert(v.end(), {q.position.x, q.position.y, q.size, q.color.r, q.color.a, q.remaining});
    return v;
}
} // namespace

TEST_F(ParticleSystemTest, SameSeedSameRun) {
    auto scene = runScene();
    auto a = ParticleSystem::create(spray(7));
    auto b = ParticleSystem::create(spray(7));
    auto c = ParticleSystem::create(spray(8));
    // The three emitters join the scene before the clock moves, so they are stepped through the
    // same frames.
    for (auto& p : {a, b, c}) scene->addChild(p);
    Director::getInstance().advance(1.5);
    // Guards the comparisons below: two empty snapshots would be equal and prove nothing.
    ASSERT_GT(a->getParticleCount(), 10);
    EXPECT_EQ(snapshot(*a), snapshot(*b));
    EXPECT_NE(snapshot(*a), snapshot(*c));

    // Starting over repeats the run from the beginning.
    std::vector<float> first = snapshot(*a);
    // Clears the living particles at once and restarts the random sequence from the seed. Without
    // the latter, the second run would differ from the first.
    a->resetSystem();
    EXPECT_EQ(a->getParticleCount(), 0);
    Director::getInstance().advance(1.5);
    EXPECT_EQ(snapshot(*a), first);
}

TEST_F(ParticleSystemTest, RateLimitAndDuration) {
    auto scene = runScene();
    ParticleConfig c;
    c.emissionRate = 10;
    c.life = 10;
    c.maxParticles = 15;
    auto p = ParticleSystem::create(c);
    scene->addChild(p);
    // Ten a second for one second gives 10, and with a life of 10 seconds none has died yet.
    Director::getInstance().advance(1.0);
    EXPECT_EQ(p->getParticleCount(), 10);
    // After 3 seconds 30 would be due, but the limit of 15 holds.
    Director::getInstance().advance(2.0);
    EXPECT_EQ(p->getParticleCount(), 15) << "capped";

    c.maxParticles = 100;
    c.life = 0.5f;
    c.duration = 1;
    auto once = ParticleSystem::create(c);
    scene->addChild(once);
    Director::getInstance().advance(1.0);
    // The duration of 1 second has run out, so emission is over, while particles born in the last
    // half second live on.
    EXPECT_FALSE(once->isActive());
    EXPECT_GT(once->getParticleCount(), 0) << "the last ones are still alive";
    // Longer than the life of 0.5 seconds, so even a particle born at the very end is gone.
    Director::getInstance().advance(0.6);
    EXPECT_EQ(once->getParticleCount(), 0);

    // Stopping ends emission but leaves living particles to run out. Waiting 10.1 seconds outlasts
    // the life of 10, even for one born just before the stop.
    p->stopSystem();
    Director::getInstance().advance(10.1);
    EXPECT_EQ(p->getParticleCount(), 0);

    // Rates so high that subtracting one particle at a time from what is due changes nothing
    // (a layout can ask for them) fill the room and no more, frame after frame.
    for (float rate : {1e30f, std::numeric_limits<float>::infinity()}) {
        c.emissionRate = rate;
        c.maxParticles = 5;
        c.duration = -1;
        auto flood = ParticleSystem::create(c);
        scene->addChild(flood);
        Director::getInstance().advance(0.1);
        EXPECT_EQ(flood->getParticleCount(), 5) << rate;
        // Two lifetimes of 0.5 seconds: the first five have died, so a count of 5 means that new
        // ones took their places.
        Director::getInstance().advance(1.0);
        EXPECT_EQ(flood->getParticleCount(), 5) << rate << ": the dead are replaced";
    }
}

TEST_F(ParticleSystemTest, MotionSizeAndColourOverALife) {
    auto scene = runScene();
    ParticleConfig c;
    c.emissionRate = 1000; // the first particle in the first frame
    // With room for one particle and a life longer than the time stepped, index 0 is the particle
    // from the first frame throughout.
    c.maxParticles = 1;
    c.life = 1;
    c.speed = 30, c.angle = 90;
    c.gravity = {0, -10};
    c.startSize = 10, c.endSize = 0;
    c.startColor = {1, 0, 0, 1}, c.endColor = {0, 0, 1, 0};
    auto p = ParticleSystem::create(c);
    scene->addChild(p);
    // Half of the life, so size and colour should lie midway between start and end: size 5, red
    // and blue 0.5, alpha 0.5.
    Director::getInstance().advance(0.5);
    ASSERT_EQ(p->getParticleCount(), 1);
    const Particle& q = p->getParticles()[0];
    EXPECT_NEAR(q.velocity.x, 0, 1e-4);
    // Angle 90 points straight up, so the upward speed starts at 30 and gravity takes off 10 *
    // 0.5, leaving 25.
    EXPECT_NEAR(q.velocity.y, 30 - 10 * 0.5, 1e-3);
    // The exact height is 15 - 1.25 = 13.75. The tolerance is wider than for velocity because
    // position is summed up frame by frame.
    EXPECT_NEAR(q.position.y, 30 * 0.5 - 5 * 0.25, 0.2); // stepped, close to the exact curve
    EXPECT_NEAR(q.size, 5, 1e-3);
    EXPECT_NEAR(q.color.r, 0.5f, 1e-3);
    EXPECT_NEAR(q.color.b, 0.5f, 1e-3);
    EXPECT_NEAR(q.color.a, 0.5f, 1e-3);
}

TEST_F(ParticleSystemTest, AdditiveParticlesAddUp) {
    // The picture is plain white, so the drawn colour comes from the particle's own colour.
    ui_test::addPicture("spark.png", 4, 4, {255, 255, 255, 255});
    for (bool additive : {false, true}) {
        auto scene = runScene();
        ParticleConfig c;
        c.texture = "spark.png";
        c.emissionRate = 1000;
        c.maxParticles = 2; // both in the same spot
        c.life = 100;
        c.speed = 0;
        c.startSize = 20, c.endSize = -1;
        c.startColor = c.endColor = {0.4f, 0, 0, 1};
        c.additive = additive;
        auto p = ParticleSystem::create(c);
        p->setPosition(32, 32);
        scene->addChild(p);
        frame();
        frame();
        // A red of 0.4 is 102 of 255. Two overlapping particles give 204 when added, and 102 when
        // the opaque upper one replaces the lower.
        int red = screenAt(capture(), 32, 32).r;
        if (additive) EXPECT_NEAR(red, 204, 2) << "0.4 + 0.4";
        else EXPECT_NEAR(red, 102, 2) << "the upper one covers the lower";
        // 18 points from the emitter on both axes, beyond the 10-point half size of a particle.
        EXPECT_EQ(screenAt(capture(), 50, 50).r, 0);
    }
}

TEST_F(ParticleSystemTest, ConfigurationFromAFile) {
    testing_support::TempDir dir;
    std::string file = dir / "blubber.json";
    ASSERT_TRUE(FileUtils::getInstance().writeStringToFile(
        R"({"maxParticles": 12, "emissionRate": 6, "life": 1.5, "positionVar": [20, 2], "gravity": [0, 15],
            "startColor": [0.2, 0.6, 1, 1], "blend": "additive", "texture": "spark.png", "seed": 42,
            "speed": "fast"})",
        file));
    auto p = ParticleSystem::createWithFile(file);
    ASSERT_TRUE(p);
    const ParticleConfig& c = p->getConfig();
    EXPECT_EQ(c.maxParticles, 12);
    EXPECT_EQ(c.emissionRate, 6);
    EXPECT_EQ(c.life, 1.5f);
    EXPECT_EQ(c.positionVar, Vec2(20, 2));
    EXPECT_EQ(c.gravity, Vec2(0, 15));
    EXPECT_EQ(c.startColor, (Color4F{0.2f, 0.6f, 1, 1}));
    EXPECT_TRUE(c.additive);
    EXPECT_EQ(c.texture, "spark.png");
    EXPECT_EQ(c.seed, 42u);
    EXPECT_EQ(c.speed, ParticleConfig{}.speed) << "a member of the wrong type keeps its default";

    std::string error;
    // Empty text, a top-level array and an object that breaks off must be refused as a whole,
    // unlike the single member of the wrong type above, which is skipped.
    for (const char* bad : {"", "[1, 2]", "{\"maxParticles\": "}) {
        ParticleConfig out;
        EXPECT_FALSE(ParticleConfig::fromJson(bad, out, &error)) << bad;
    }
    EXPECT_FALSE(ParticleSystem::createWithFile(dir / "missing.json", &error));
    EXPECT_FALSE(error.empty());
}

TEST_F(ParticleSystemTest, WholeNumbersOutOfRangeAreClamped) {
    // Beyond what an int or a seed holds, where a plain conversion is undefined (on x86 it
    // gave no particles at all).
    struct Case {
        const char* json;
        int maxParticles;
        uint32_t seed;
    };
    // maxParticles is held to 0 through 10000 and the seed to the range of uint32_t. The seed
    // 4294967296 is one past the largest value and must become 4294967295, where wrapping round
    // would give 0. The fraction in 7.9 is cut off, giving 7, not rounded to 8.
    for (const Case& c : {Case{R"({"maxParticles": 1e40, "seed": 1e40})", 10000, 4294967295u},
                          Case{R"({"maxParticles": -1e40, "seed": -1e40})", 0, 0u},
                          Case{R"({"maxParticles": 3e9, "seed": 4294967296})", 10000, 4294967295u},
                          Case{R"({"maxParticles": 7.9, "seed": 4294967295})", 7, 4294967295u}}) {
        ParticleConfig out;
        // A number out of range is no parse error: loading succeeds with the clamped value.
        ASSERT_TRUE(ParticleConfig::fromJson(c.json, out)) << c.json;
        EXPECT_EQ(out.maxParticles, c.maxParticles) << c.json;
        EXPECT_EQ(out.seed, c.seed) << c.json;
    }
}
