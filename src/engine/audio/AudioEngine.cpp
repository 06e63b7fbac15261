/*
 * Passes sound requests by file name to one replaceable backend and keeps a record of them. The
 * device is opened late: preload and play open it when needed, while the other requests are
 * recorded but reach the backend only if it is already open. Voice ids are counted here and run on
 * through end() and a change of backend, so an old id never names a newer voice.
 */
#include "engine/audio/AudioEngine.h"

#include <algorithm>

#include "engine/files/FileUtils.h"

namespace eng {
namespace {
std::string resolve(const std::string& name) { return FileUtils::getInstance().fullPathForFilename(name); }
} // namespace

std::unique_ptr<AudioBackend> makeAudioBackend(const std::string& name) {
    if (name == "sdl") return makeSdlMixerBackend();
    if (name == "silent") return makeSilentBackend();
    return nullptr;
}

AudioEngine& AudioEngine::getInstance() {
    static AudioEngine engine;
    return engine;
}

// Only makes the backend; no device is opened yet.
AudioEngine::AudioEngine() : backend_(makeSdlMixerBackend()) {}

AudioEngine::~AudioEngine() {
    if (open_) backend_->close();
}

// A failed open leaves open_ false, so the next call tries again.
bool AudioEngine::init() {
    if (!open_) open_ = backend_->open();
    return open_;
}

// An unknown name leaves the present backend in place and open.
bool AudioEngine::selectBackend(const std::string& name) {
    auto backend = makeAudioBackend(name);
    if (!backend) return false;
    useBackend(std::move(backend));
    return true;
}

// The old device is closed before its backend is destroyed, which ends its voices. Null changes
// nothing.
void AudioEngine::useBackend(std::unique_ptr<AudioBackend> backend) {
    if (!backend) return;
    if (open_) backend_->close();
    open_ = false;
    backend_ = std::move(backend);
}

std::string AudioEngine::backendName() const { return backend_->name(); }

bool AudioEngine::ensureOpen() { return init(); }

void AudioEngine::record(AudioCall call, const std::string& name, bool loop, float volume, int id) {
    records_.push_back({call, name, loop, volume, id});
}

bool AudioEngine::preload(const std::string& name, const std::function<void(bool)>& callback) {
    record(AudioCall::Preload, name);
    const std::string path = resolve(name);
    // The tests run in this order so that a missing file never opens the device. The callback
    // hears of failure too.
    bool loaded = !path.empty() && ensureOpen() && backend_->load(path);
    if (callback) callback(loaded);
    return loaded;
}

int AudioEngine::play(const std::string& name, bool loop, float volume) {
    volume = std::clamp(volume, 0.0f, 1.0f);
    const std::string path = resolve(name);
    int id = kInvalidId;
    // The number is used up only by a successful play: if the first play fails, the next one still
    // gets id 1.
    if (!path.empty() && ensureOpen() && backend_->play(nextId_, path, loop, volume)) id = nextId_++;
    // Recorded after the attempt, unlike the other calls, because the record holds the resulting
    // id, -1 on failure, and the clamped volume.
    record(AudioCall::Play, name, loop, volume, id);
    return id;
}

// The result of a failed play may be passed in: it is recorded and goes no further.
void AudioEngine::stop(int id) {
    record(AudioCall::Stop, {}, false, 1.0f, id);
    if (open_ && id != kInvalidId) backend_->stop(id);
}

void AudioEngine::pauseAll() {
    record(AudioCall::PauseAll);
    if (open_) backend_->pauseAll();
}

void AudioEngine::resumeAll() {
    record(AudioCall::ResumeAll);
    if (open_) backend_->resumeAll();
}

void AudioEngine::stopAll() {
    record(AudioCall::StopAll);
    if (open_) backend_->stopAll();
}

void AudioEngine::uncache(const std::string& name) {
    record(AudioCall::Uncache, name);
    // The backend knows sounds by full path, so the name is resolved again as it was for loading.
    const std::string path = resolve(name);
    if (open_ && !path.empty()) backend_->unload(path);
}

void AudioEngine::uncacheAll() {
    record(AudioCall::UncacheAll);
    if (open_) backend_->unloadAll();
}

void AudioEngine::end() {
    record(AudioCall::End);
    if (open_) backend_->close();
    open_ = false;
}

SoundState AudioEngine::state(int id) const {
    return open_ && id != kInvalidId ? backend_->state(id) : SoundState::Stopped;
}

} // namespace eng
