#pragma once
// What the audio engine asks of a sound backend. Paths are resolved full paths; ids are
// the engine's, unique for the life of the process. Main thread only.
#include <memory>
#include <string>

namespace eng {

enum class SoundState { Stopped, Playing, Paused };

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual const char* name() const = 0;

    // Opens the output device; false when there is none.
    virtual bool open() = 0;
    // Stops everything, drops every loaded sound and closes the device.
    virtual void close() = 0;

    virtual bool load(const std::string& path) = 0; // decodes and keeps the sound
    virtual void unload(const std::string& path) = 0; // stops its voices first
    virtual void unloadAll() = 0;                     // stops every voice first
    virtual bool play(int id, const std::string& path, bool loop, float volume) = 0;
    virtual void stop(int id) = 0;
    virtual void pauseAll() = 0;
    virtual void resumeAll() = 0;
    virtual void stopAll() = 0;
    virtual SoundState state(int id) const = 0;
};

// SDL2_mixer on the SDL audio device (SDL_AUDIODRIVER chooses the driver; "dummy" in tests).
std::unique_ptr<AudioBackend> makeSdlMixerBackend();
// Plays nothing: always opens, "loads" files that exist, keeps the state of every voice.
std::unique_ptr<AudioBackend> makeSilentBackend();
// "sdl" or "silent"; nullptr for another name.
std::unique_ptr<AudioBackend> makeAudioBackend(const std::string& name);

} // namespace eng
