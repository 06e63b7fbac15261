#pragma once
// The engine's sound player: preloads and plays WAV and OGG files by name (resolved through
// FileUtils' search paths), one voice per play, and records every request it is given so
// that tests can check what the application asked for whichever backend is in use.
//
// The backend is "sdl" unless selectBackend names another ("silent"), as the application
// does for headless runs and tests do. After end(), the next preload or play opens the
// device again.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioBackend.h"

namespace eng {

enum class AudioCall { Preload, Play, Stop, PauseAll, ResumeAll, StopAll, Uncache, UncacheAll, End };

struct AudioRecord {
    AudioCall call;
    std::string name; // as the caller gave it; empty for calls without one
    bool loop = false;
    float volume = 1.0f;
    int id = -1; // the voice a play returned or a stop named
};

class AudioEngine {
public:
    static constexpr int kInvalidId = -1;

    static AudioEngine& getInstance();

    // Opens the backend's device. False when it cannot be opened; true when already open.
    bool init();
    bool isInitialised() const { return open_; }
    // Takes effect at the next init; false for an unknown name.
    bool selectBackend(const std::string& name);
    void useBackend(std::unique_ptr<AudioBackend> backend); // for tests with their own backend
    std::string backendName() const;

    // Loads a sound so that its first play does not wait for decoding. The callback, when
    // given, runs before preload returns.
    bool preload(const std::string& name, const std::function<void(bool loaded)>& callback = {});
    // Returns the voice's id, or kInvalidId when the file is missing or undecodable.
    int play(const std::string& name, bool loop = false, float volume = 1.0f);
    void stop(int id);
    void pauseAll();  // pauses every playing voice
    void resumeAll(); // resumes the voices pauseAll paused
    void stopAll();
    void uncache(const std::string& name); // stops its voices and forgets the decoded sound
    void uncacheAll();
    // Stops everything, forgets every sound and closes the device.
    void end();

    SoundState state(int id) const;

    const std::vector<AudioRecord>& records() const { return records_; }
    void clearRecords() { records_.clear(); }

private:
    AudioEngine();
    ~AudioEngine();
    AudioEngine(const AudioEngine&) = delete;
    AudioEngine& operator=(const AudioEngine&) = delete;

    bool ensureOpen();
    void record(AudioCall call, const std::string& name = {}, bool loop = false, float volume = 1.0f,
                int id = kInvalidId);

    std::unique_ptr<AudioBackend> backend_;
    bool open_ = false;
    int nextId_ = 1;
    std::vector<AudioRecord> records_;
};

} // namespace eng
