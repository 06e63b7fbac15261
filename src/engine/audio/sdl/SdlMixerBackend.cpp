// SDL2_mixer backend: one mixer channel per voice; decoded sounds cached by path.
#include <SDL.h>
#include <SDL_mixer.h>

#include <cmath>
#include <map>
#include <vector>

#include "engine/audio/AudioBackend.h"

namespace eng {
namespace {

constexpr int channelCount = 32;

class SdlMixerBackend : public AudioBackend {
public:
    ~SdlMixerBackend() override { close(); }
    const char* name() const override { return "sdl"; }

    bool open() override {
        if (open_) return true;
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
        // The mixer marks a paused channel with the tick count, so a pause in the first
        // millisecond after SDL started would not hold. Wait out that millisecond once.
        while (SDL_GetTicks() == 0) SDL_Delay(1);
        Mix_Init(MIX_INIT_OGG);
        if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
            Mix_Quit();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return false;
        }
        Mix_AllocateChannels(channelCount);
        owners_.assign(channelCount, 0);
        open_ = true;
        return true;
    }

    void close() override {
        if (!open_) return;
        Mix_HaltChannel(-1);
        for (auto& [path, chunk] : chunks_) Mix_FreeChunk(chunk);
        chunks_.clear();
        Mix_CloseAudio();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        open_ = false;
    }

    bool load(const std::string& path) override { return chunk(path) != nullptr; }

    void unload(const std::string& path) override {
        auto it = chunks_.find(path);
        if (it == chunks_.end()) return;
        haltChannelsOf(it->second);
        Mix_FreeChunk(it->second);
        chunks_.erase(it);
    }

    void unloadAll() override {
        Mix_HaltChannel(-1);
        for (auto& [path, c] : chunks_) Mix_FreeChunk(c);
        chunks_.clear();
    }

    bool play(int id, const std::string& path, bool loop, float volume) override {
        Mix_Chunk* c = chunk(path);
        if (!c) return false;
        int channel = Mix_PlayChannel(-1, c, loop ? -1 : 0);
        if (channel < 0 || channel >= static_cast<int>(owners_.size())) return false;
        Mix_Volume(channel, static_cast<int>(std::lround(volume * MIX_MAX_VOLUME)));
        owners_[channel] = id;
        return true;
    }

    void stop(int id) override {
        if (int channel = channelOf(id); channel >= 0) Mix_HaltChannel(channel);
    }
    void pauseAll() override { Mix_Pause(-1); }
    void resumeAll() override { Mix_Resume(-1); }
    void stopAll() override { Mix_HaltChannel(-1); }

    SoundState state(int id) const override {
        int channel = channelOf(id);
        if (channel < 0 || !Mix_Playing(channel)) return SoundState::Stopped;
        return Mix_Paused(channel) ? SoundState::Paused : SoundState::Playing;
    }

private:
    Mix_Chunk* chunk(const std::string& path) {
        if (!open_) return nullptr;
        if (auto it = chunks_.find(path); it != chunks_.end()) return it->second;
        Mix_Chunk* c = Mix_LoadWAV(path.c_str()); // decodes WAV and OGG alike
        if (c) chunks_[path] = c;
        return c;
    }

    // A channel is reused once its voice ends, so an id only owns the channel it was last
    // started on.
    int channelOf(int id) const {
        for (size_t i = 0; i < owners_.size(); ++i)
            if (owners_[i] == id) return static_cast<int>(i);
        return -1;
    }

    void haltChannelsOf(Mix_Chunk* c) {
        for (int i = 0; i < static_cast<int>(owners_.size()); ++i)
            if (Mix_Playing(i) && Mix_GetChunk(i) == c) Mix_HaltChannel(i);
    }

    bool open_ = false;
    std::map<std::string, Mix_Chunk*> chunks_;
    std::vector<int> owners_;
};

} // namespace

std::unique_ptr<AudioBackend> makeSdlMixerBackend() { return std::make_unique<SdlMixerBackend>(); }

} // namespace eng
