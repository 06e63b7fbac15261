#pragma once
// Short test sounds written at run time: a 16-bit PCM WAV and an Ogg Vorbis file.
#include <string>

namespace audio_testing {

bool writeWav(const std::string& path, double seconds = 0.1);
bool writeOgg(const std::string& path, double seconds = 0.1);

} // namespace audio_testing
