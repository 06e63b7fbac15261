/*
 * Emits, moves and draws short-lived squares of texture from a configuration that can be read from
 * JSON. update() collects the particles due in emitCarry_, has emit() append them to particles_,
 * then ages and moves the whole list and erases the dead. draw() turns what is left into quads
 * without changing it. Each random value is drawn through spread() from one seeded generator, so
 * the order and number of those calls are part of the result. resetSystem() must follow
 * setConfig() for a new seed to count, as create() does.
 */
#include "engine/ui/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include <rapidjson/document.h>

#include "engine/files/FileUtils.h"
#include "engine/files/Json.h"
#include "engine/gl/Caches.h"

namespace eng::ui {
namespace {

// A soft round dot for systems without a picture.
Texture2D* dotTexture() {
    // Built once and then found by this key, so emitters share one dot for as long as the cache
    // holds it.
    const std::string key = "ui/particle-dot";
    if (Texture2D* t = TextureCache::getInstance().getTextureForKey(key)) return t;
    const int n = 32;
    Image img;
    img.width = img.height = n;
    img.format = PixelFormat::RGBA8888;
    img.pixels.assign(size_t(n) * n * 4, 255);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            float dx = (x + 0.5f) / n * 2 - 1, dy = (y + 0.5f) / n * 2 - 1;
            float d = std::min(1.f, std::sqrt(dx * dx + dy * dy));
            // Squaring makes the fade steep near the centre and soft at the rim. The four middle
            // pixels have d of about 0.044 and alpha 233; the corners are held to d = 1 and alpha
            // 0.
            float a = (1 - d) * (1 - d);
            img.row(y)[size_t(x) * 4 + 3] = uint8_t(std::lround(a * 255));
        }
    return TextureCache::getInstance().addImage(img, key);
}

float number(const rapidjson::Value& obj, const char* name, float fallback) {
    auto it = obj.FindMember(name);
    return it != obj.MemberEnd() && it->value.IsNumber() ? it->value.GetFloat() : fallback;
}

// A whole number in [low, high]: clamped while still a double, since converting a value out of
// the target type's range is undefined. Fractions are cut towards zero.
template <class T>
T whole(const rapidjson::Value& obj, const char* name, T fallback, double low, double high) {
    auto it = obj.FindMember(name);
    if (it == obj.MemberEnd() || !it->value.IsNumber()) return fallback;
    // With the limits 0 and 10000, 12.9 becomes 12, -3 becomes 0 and 1e300 becomes 10000.
    return T(std::clamp(std::trunc(it->value.GetDouble()), low, high));
}

Vec2 vec2(const rapidjson::Value& obj, const char* name, Vec2 fallback) {
    auto it = obj.FindMember(name);
    if (it == obj.MemberEnd() || !it->value.IsArray() || it->value.Size() != 2) return fallback;
    const auto& a = it->value;
    // One bad element drops the whole vector, so a file's x is not paired with a default y.
    if (!a[0].IsNumber() || !a[1].IsNumber()) return fallback;
    return {a[0].GetFloat(), a[1].GetFloat()};
}

Color4F color(const rapidjson::Value& obj, const char* name, Color4F fallback) {
    auto it = obj.FindMember(name);
    if (it == obj.MemberEnd() || !it->value.IsArray() || it->value.Size() != 4) return fallback;
    float c[4];
    for (unsigned i = 0; i < 4; ++i) {
        if (!it->value[i].IsNumber()) return fallback;
        c[i] = it->value[i].GetFloat();
    }
    return {c[0], c[1], c[2], c[3]};
}

uint8_t toByte(float f) { return uint8_t(std::lround(std::clamp(f, 0.f, 1.f) * 255)); }

} // namespace

bool ParticleConfig::fromJson(const std::string& text, ParticleConfig& out, std::string* error) {
    rapidjson::Document doc;
    if (!parseJson(text, doc, error)) return false;
    if (!doc.IsObject()) {
        if (error) *error = "a particle file is a JSON object";
        return false;
    }
    // Filled apart from `out`, which is written only on success; a caller's configuration survives
    // a failed read. Members of the wrong type keep their defaults, like missing ones.
    ParticleConfig c;
    c.maxParticles = whole(doc, "maxParticles", c.maxParticles, 0, 10000);
    c.duration = number(doc, "duration", c.duration);
    // A negative rate would drive the emission carry below zero and hold back later particles.
    c.emissionRate = std::max(0.f, number(doc, "emissionRate", c.emissionRate));
    c.life = number(doc, "life", c.life), c.lifeVar = number(doc, "lifeVar", c.lifeVar);
    c.sourcePosition = vec2(doc, "sourcePosition", c.sourcePosition);
    c.positionVar = vec2(doc, "positionVar", c.positionVar);
    c.speed = number(doc, "speed", c.speed), c.speedVar = number(doc, "speedVar", c.speedVar);
    c.angle = number(doc, "angle", c.angle), c.angleVar = number(doc, "angleVar", c.angleVar);
    c.gravity = vec2(doc, "gravity", c.gravity);
    c.startSize = number(doc, "startSize", c.startSize), c.startSizeVar = number(doc, "startSizeVar", c.startSizeVar);
    c.endSize = number(doc, "endSize", c.endSize), c.endSizeVar = number(doc, "endSizeVar", c.endSizeVar);
    c.startColor = color(doc, "startColor", c.startColor);
    c.startColorVar = color(doc, "startColorVar", c.startColorVar);
    c.endColor = color(doc, "endColor", c.endColor);
    c.endColorVar = color(doc, "endColorVar", c.endColorVar);
    if (auto it = doc.FindMember("blend"); it != doc.MemberEnd() && it->value.IsString())
        c.additive = std::string(it->value.GetString()) == "additive";
    if (auto it = doc.FindMember("texture"); it != doc.MemberEnd() && it->value.IsString())
        c.texture = it->value.GetString();
    c.seed = whole(doc, "seed", c.seed, 0, double(UINT32_MAX));
    out = c;
    return true;
}

ParticleSystem::ParticleSystem() = default;

RefPtr<ParticleSystem> ParticleSystem::create(const ParticleConfig& config) {
    auto p = RefPtr<ParticleSystem>::adopt(new ParticleSystem());
    p->setConfig(config);
    p->resetSystem();
    return p;
}

RefPtr<ParticleSystem> ParticleSystem::createWithFile(const std::string& file, std::string* error) {
    std::string text = FileUtils::getInstance().getStringFromFile(file);
    // An empty file is reported the same way as a missing one.
    if (text.empty()) {
        if (error) *error = "no particle file " + file;
        return nullptr;
    }
    ParticleConfig config;
    if (!ParticleConfig::fromJson(text, config, error)) {
        if (error) *error = file + ": " + *error;
        return nullptr;
    }
    return create(config);
}

// The living particles stay, and keep the speed, size and colour changes they were given. Gravity,
// picture and blend mode are read from config_ at each step or draw, so those change for them too.
void ParticleSystem::setConfig(const ParticleConfig& config) { config_ = config; }

void ParticleSystem::resetSystem() {
    particles_.clear();
    generator_.seed(config_.seed);
    active_ = true;
    elapsed_ = emitCarry_ = 0;
}

void ParticleSystem::stopSystem() { active_ = false; }

// From the generator's raw 32-bit words, whose sequence the standard fixes, rather than a
// distribution, whose results differ between libraries.
float ParticleSystem::random01() { return float(generator_() >> 8) * (1.0f / 16777216.0f); }

// Reordering, adding or skipping a spread() call changes every later particle of a seeded run. A
// call takes a number even when its spread is 0. The pairs and colours are built in braces because
// a braced list is evaluated left to right, which function arguments are not.
void ParticleSystem::emit() {
    const ParticleConfig& c = config_;
    Particle p;
    p.remaining = std::max(0.f, spread(c.life, c.lifeVar));
    p.position = {spread(c.sourcePosition.x, c.positionVar.x), spread(c.sourcePosition.y, c.positionVar.y)};
    float angle = spread(c.angle, c.angleVar) * 3.14159265358979f / 180.f;
    float speed = spread(c.speed, c.speedVar);
    p.velocity = {std::cos(angle) * speed, std::sin(angle) * speed};
    float start = std::max(0.f, spread(c.startSize, c.startSizeVar));
    // A negative end size takes no random number, so such a particle uses 14 and others 15.
    float end = c.endSize < 0 ? start : std::max(0.f, spread(c.endSize, c.endSizeVar));
    p.size = start;
    auto chan = [&](float v, float var) { return std::clamp(spread(v, var), 0.f, 1.f); };
    p.color = {chan(c.startColor.r, c.startColorVar.r), chan(c.startColor.g, c.startColorVar.g),
               chan(c.startColor.b, c.startColorVar.b), chan(c.startColor.a, c.startColorVar.a)};
    Color4F to{chan(c.endColor.r, c.endColorVar.r), chan(c.endColor.g, c.endColorVar.g),
               chan(c.endColor.b, c.endColorVar.b), chan(c.endColor.a, c.endColorVar.a)};
    // The changes are linear over the life: size 8 to 2 in 2 seconds gives -3 per second. A life
    // of 0 would divide by zero; such a particle is erased at the end of the same update.
    if (p.remaining > 0) {
        float k = 1 / p.remaining;
        p.sizeDelta = (end - start) * k;
        p.colorDelta = {(to.r - p.color.r) * k, (to.g - p.color.g) * k, (to.b - p.color.b) * k,
                        (to.a - p.color.a) * k};
    }
    particles_.push_back(p);
}

void ParticleSystem::update(float dt) {
    if (active_) {
        elapsed_ += dt;
        // The fraction is carried between steps: at 20 per second a step of 0.125 s makes 2.5 due,
        // emits 2 and keeps 0.5.
        emitCarry_ += double(dt) * config_.emissionRate;
        // What is due beyond the room left is dropped, in one step: at huge rates taking one
        // particle at a time off the carry would not change it.
        const double due = std::floor(emitCarry_);
        if (due >= 1) {
            // Living particles can outnumber maxParticles after setConfig() lowers it, hence the
            // floor at 0.
            const int room = std::max(0, config_.maxParticles - int(particles_.size()));
            // `due` is converted only when below `room`, so a huge value cannot overflow the int.
            const int count = due < room ? int(due) : room;
            for (int i = 0; i < count; ++i) emit();
            // Infinity minus infinity is not a number, and a carry like that would fail the test
            // above from then on.
            emitCarry_ = std::isfinite(emitCarry_) ? emitCarry_ - due : 0;
        }
        // Tested after emitting, so the step that reaches the duration still emits its full share,
        // and a duration of 0 emits for one step.
        if (config_.duration >= 0 && elapsed_ >= config_.duration) active_ = false;
    }
    for (Particle& p : particles_) {
        p.remaining -= dt;
        // Velocity changes before position, so this step's move already includes gravity.
        // Particles emitted above take the full step as well.
        p.velocity = p.velocity + config_.gravity * dt;
        p.position = p.position + p.velocity * dt;
        p.size = std::max(0.f, p.size + p.sizeDelta * dt);
        p.color = {p.color.r + p.colorDelta.r * dt, p.color.g + p.colorDelta.g * dt, p.color.b + p.colorDelta.b * dt,
                   p.color.a + p.colorDelta.a * dt};
    }
    std::erase_if(particles_, [](const Particle& p) { return p.remaining <= 0; });
}

void ParticleSystem::onEnter() {
    Node::onEnter();
    scheduleUpdate(); // again after a clean-up dropped it
}

Texture2D* ParticleSystem::texture() {
    if (config_.texture.empty()) return dotTexture();
    // Loaded again only when the name changes or no picture is held. After a failed load that
    // means another try at each call, with the dot shown meanwhile.
    if (!texture_ || textureName_ != config_.texture) {
        textureName_ = config_.texture;
        texture_ = TextureCache::getInstance().addImage(config_.texture);
    }
    return texture_ ? texture_.get() : dotTexture();
}

void ParticleSystem::draw(Renderer& r, const Affine& t, Color4B node) {
    // Leaving here also puts off loading the picture until something is to be seen.
    if (particles_.empty() || node.a == 0) return;
    Texture2D* tex = texture();
    BlendMode blend = config_.additive ? BlendMode::Additive : BlendMode::Alpha;
    for (const Particle& p : particles_) {
        float h = p.size / 2;
        // toByte() clamps first, since the linear steps can carry a channel slightly outside 0 to
        // 1.
        Color4B c{uint8_t(toByte(p.color.r) * node.r / 255), uint8_t(toByte(p.color.g) * node.g / 255),
                  uint8_t(toByte(p.color.b) * node.b / 255), uint8_t(toByte(p.color.a) * node.a / 255)};
        auto vert = [&](float x, float y, float u, float v) {
            Vec2 q = t.apply({p.position.x + x, p.position.y + y});
            return Vertex{q.x, q.y, c, u, v};
        };
        // The lower corners take v = 1 because texture rows run downwards while y runs up.
        r.drawQuad({vert(-h, -h, 0, 1), vert(h, -h, 1, 1), vert(-h, h, 0, 0), vert(h, h, 1, 0)}, tex, nullptr, blend);
    }
}

} // namespace eng::ui
