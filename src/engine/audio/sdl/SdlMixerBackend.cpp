// SDL2_mixer backend: one mixer channel per voice; decoded sounds cached by path.
//
// The mixer library is opened when sound is first wanted, not linked: linking it would load
// it and a dozen libraries of its codecs into every run, `orvelline develop` included, where
// resolving their symbols is a tenth of the run. Without the library there is no sound.
#include <SDL.h>
#include <SDL_mixer.h>
#include <dlfcn.h>

#include <cmath>
#include <map>
#include <vector>

#include "engine/audio/AudioBackend.h"

namespace eng {
namespace {

constexpr int kChannelCount = 32;

// The functions used, from the library of the version the headers describe.
struct MixerLibrary {
    int (*Init)(int);
    void (*Quit)();
    int (*OpenAudio)(int, Uint16, int, int);
    void (*CloseAudio)();
    int (*AllocateChannels)(int);
    Mix_Chunk* (*LoadWAV_RW)(SDL_RWops*, int);
    void (*FreeChunk)(Mix_Chunk*);
    int (*PlayChannelTimed)(int, Mix_Chunk*, int, int);
    int (*Volume)(int, int);
    int (*HaltChannel)(int);
    void (*Pause)(int);
    void (*Resume)(int);
    int (*Playing)(int);
    int (*Paused)(int);
    Mix_Chunk* (*GetChunk)(int);
};

template <typename F> bool resolve(void* library, const char* name, F& function) {
    function = reinterpret_cast<F>(dlsym(library, name));
    return function != nullptr;
}

// Null when the library or one of its functions is missing.
const MixerLibrary* mixerLibrary() {
    static const MixerLibrary* loaded = []() -> const MixerLibrary* {
        void* library = dlopen("libSDL2_mixer-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!library) return nullptr;
        static MixerLibrary m;
        const bool ok = resolve(library, "Mix_Init", m.Init) && resolve(library, "Mix_Quit", m.Quit) &&
                        resolve(library, "Mix_OpenAudio", m.OpenAudio) &&
                        resolve(library, "Mix_CloseAudio", m.CloseAudio) &&
                        resolve(library, "Mix_AllocateChannels", m.AllocateChannels) &&
                        resolve(library, "Mix_LoadWAV_RW", m.LoadWAV_RW) &&
                        resolve(library, "Mix_FreeChunk", m.FreeChunk) &&
                        resolve(library, "Mix_PlayChannelTimed", m.PlayChannelTimed) &&
                        resolve(library, "Mix_Volume", m.Volume) &&
                        resolve(library, "Mix_HaltChannel", m.HaltChannel) &&
                        resolve(library, "Mix_Pause", m.Pause) && resolve(library, "Mix_Resume", m.Resume) &&
                        resolve(library, "Mix_Playing", m.Playing) && resolve(library, "Mix_Paused", m.Paused) &&
                        resolve(library, "Mix_GetChunk", m.GetChunk);
        return ok ? &m : nullptr;
    }();
    return loaded;
}

// Only reached once open() has found the library.
const MixerLibrary& mix() { return *mixerLibrary(); }

class SdlMixerBackend : public AudioBackend {
public:
    ~SdlMixerBackend() override { close(); }
    const char* name() const override { return "sdl"; }

    bool open() override {
        if (open_) return true;
        if (!mixerLibrary()) return false;
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
        // The mixer marks a paused channel with the tick count, so a pause in the first
        // millisecond after SDL started would not hold. Wait out that millisecond once.
        while (SDL_GetTicks() == 0) SDL_Delay(1);
        mix().Init(MIX_INIT_OGG);
        if (mix().OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
            mix().Quit();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return false;
        }
        mix().AllocateChannels(kChannelCount);
        owners_.assign(kChannelCount, 0);
        open_ = true;
        return true;
    }

    void close() override {
        if (!open_) return;
        mix().HaltChannel(-1);
        for (auto& [path, chunk] : chunks_) mix().FreeChunk(chunk);
        chunks_.clear();
        mix().CloseAudio();
        mix().Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        open_ = false;
    }

    bool load(const std::string& path) override { return chunk(path) != nullptr; }

    void unload(const std::string& path) override {
        auto it = chunks_.find(path);
        if (it == chunks_.end()) return;
        haltChannelsOf(it->second);
        mix().FreeChunk(it->second);
        chunks_.erase(it);
    }

    void unloadAll() override {
        mix().HaltChannel(-1);
        for (auto& [path, c] : chunks_) mix().FreeChunk(c);
        chunks_.clear();
    }

    bool play(int id, const std::string& path, bool loop, float volume) override {
        Mix_Chunk* c = chunk(path);
        if (!c) return false;
        int channel = mix().PlayChannelTimed(-1, c, loop ? -1 : 0, -1);
        if (channel < 0 || channel >= static_cast<int>(owners_.size())) return false;
        mix().Volume(channel, static_cast<int>(std::lround(volume * MIX_MAX_VOLUME)));
        owners_[channel] = id;
        return true;
    }

    void stop(int id) override {
        if (int channel = channelOf(id); channel >= 0) mix().HaltChannel(channel);
    }
    void pauseAll() override { mix().Pause(-1); }
    void resumeAll() override { mix().Resume(-1); }
    void stopAll() override { mix().HaltChannel(-1); }

    SoundState state(int id) const override {
        int channel = channelOf(id);
        if (channel < 0 || !mix().Playing(channel)) return SoundState::Stopped;
        return mix().Paused(channel) ? SoundState::Paused : SoundState::Playing;
    }

private:
    Mix_Chunk* chunk(const std::string& path) {
        if (!open_) return nullptr;
        if (auto it = chunks_.find(path); it != chunks_.end()) return it->second;
        Mix_Chunk* c = mix().LoadWAV_RW(SDL_RWFromFile(path.c_str(), "rb"), 1); // decodes WAV and OGG alike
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
            if (mix().Playing(i) && mix().GetChunk(i) == c) mix().HaltChannel(i);
    }

    bool open_ = false;
    std::map<std::string, Mix_Chunk*> chunks_;
    std::vector<int> owners_;
};

} // namespace

std::unique_ptr<AudioBackend> makeSdlMixerBackend() { return std::make_unique<SdlMixerBackend>(); }

} // namespace eng
