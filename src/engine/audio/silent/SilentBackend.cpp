// The silent backend: no device, no decoding; it only keeps what a real one would be doing,
// so the application runs and can be tested where there is no sound card.
#include <map>
#include <set>
#include <sys/stat.h>

#include "engine/audio/AudioBackend.h"

namespace eng {
namespace {

struct Voice {
    std::string path;
    SoundState state = SoundState::Playing;
};

class SilentBackend : public AudioBackend {
public:
    const char* name() const override { return "silent"; }
    bool open() override { return true; }
    void close() override {
        voices_.clear();
        loaded_.clear();
    }

    bool load(const std::string& path) override {
        struct stat info {};
        if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
        loaded_.insert(path);
        return true;
    }
    void unload(const std::string& path) override {
        loaded_.erase(path);
        for (auto& [id, voice] : voices_)
            if (voice.path == path) voice.state = SoundState::Stopped;
    }
    void unloadAll() override {
        loaded_.clear();
        stopAll();
    }

    // Without decoding, a voice never ends by itself; looping or not, it plays until stopped.
    bool play(int id, const std::string& path, bool, float) override {
        if (!load(path)) return false;
        voices_[id] = {path, SoundState::Playing};
        return true;
    }
    void stop(int id) override {
        if (auto it = voices_.find(id); it != voices_.end()) it->second.state = SoundState::Stopped;
    }
    void pauseAll() override {
        for (auto& [id, voice] : voices_)
            if (voice.state == SoundState::Playing) voice.state = SoundState::Paused;
    }
    void resumeAll() override {
        for (auto& [id, voice] : voices_)
            if (voice.state == SoundState::Paused) voice.state = SoundState::Playing;
    }
    void stopAll() override {
        for (auto& [id, voice] : voices_) voice.state = SoundState::Stopped;
    }
    SoundState state(int id) const override {
        auto it = voices_.find(id);
        return it == voices_.end() ? SoundState::Stopped : it->second.state;
    }

private:
    std::map<int, Voice> voices_;
    std::set<std::string> loaded_;
};

} // namespace

std::unique_ptr<AudioBackend> makeSilentBackend() { return std::make_unique<SilentBackend>(); }

} // namespace eng
