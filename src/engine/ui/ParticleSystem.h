#pragma once
// A small particle emitter (the glow on the shop's state button). Particles live in the
// emitter's own coordinates, so they move with it (and with a page that scrolls it). Every
// random choice comes from a generator seeded from the configuration, and the system steps
// on the engine's clock, so a run repeats exactly.
//
// Angles are degrees counter-clockwise from the +x axis (90 is straight up); speeds in points
// per second, gravity in points per second squared; a value and its "Var" spread give a
// uniform choice in value ± spread.
//
// Files: a JSON object with the members of ParticleConfig under the same names; vectors as
// [x, y], colours as [r, g, b, a] from 0 to 1, "blend": "additive" or "alpha", "texture": a
// picture file name (a soft round dot when absent). Missing members keep their defaults.
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/gl/Renderer.h"
#include "engine/scene/Node.h"

namespace eng::ui {

struct ParticleConfig {
    int maxParticles = 50;
    float duration = -1;     // seconds of emission; negative: until stopped
    float emissionRate = 20; // particles per second
    float life = 1, lifeVar = 0;
    Vec2 sourcePosition;     // where particles start, in the emitter's coordinates
    Vec2 positionVar;
    float speed = 40, speedVar = 0;
    float angle = 90, angleVar = 0;
    Vec2 gravity;
    float startSize = 8, startSizeVar = 0;
    float endSize = -1, endSizeVar = 0; // negative: the start size
    Color4F startColor{1, 1, 1, 1}, startColorVar{0, 0, 0, 0};
    Color4F endColor{1, 1, 1, 0}, endColorVar{0, 0, 0, 0};
    bool additive = false;
    std::string texture;
    uint32_t seed = 1;

    // False, with `error` set, when the text is not such an object.
    static bool fromJson(const std::string& text, ParticleConfig& out, std::string* error = nullptr);
};

struct Particle {
    Vec2 position, velocity;
    float size = 0, sizeDelta = 0; // per second
    Color4F color, colorDelta;     // per second
    float remaining = 0;           // seconds left to live
};

class ParticleSystem : public Node {
public:
    static RefPtr<ParticleSystem> create(const ParticleConfig& config = {});
    // From a JSON file resolved through the search paths; null when missing or malformed.
    static RefPtr<ParticleSystem> createWithFile(const std::string& file, std::string* error = nullptr);

    // Takes effect for particles emitted after the call; the generator is seeded again by
    // resetSystem.
    void setConfig(const ParticleConfig& config);
    const ParticleConfig& getConfig() const { return config_; }

    // Starts over: no particles, the generator seeded afresh, emitting.
    void resetSystem();
    // Stops emitting; the living particles finish their lives.
    void stopSystem();
    bool isActive() const { return active_; }
    int getParticleCount() const { return int(particles_.size()); }
    const std::vector<Particle>& getParticles() const { return particles_; }

    void update(float dt) override;
    void onEnter() override;
    void draw(Renderer& renderer, const Affine& transform, Color4B color) override;
    const char* getTypeName() const override { return "ParticleSystem"; }

protected:
    ParticleSystem();

private:
    float random01();
    float spread(float value, float var) { return value + var * (random01() * 2 - 1); }
    void emit();
    Texture2D* texture();

    ParticleConfig config_;
    std::mt19937 generator_;
    std::vector<Particle> particles_;
    bool active_ = true;
    double elapsed_ = 0, emitCarry_ = 0;
    RefPtr<Texture2D> texture_;
    std::string textureName_;
};

} // namespace eng::ui
