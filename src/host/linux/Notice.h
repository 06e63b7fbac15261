#pragma once
// What the desktop shows over the screens on behalf of the Java side: the snackbar's short
// notice and the white of a flash. Both live on the director's overlay, so they stay over
// scene changes and transitions and take no touches.
#include <functional>
#include <string>

namespace linuxhost {

inline constexpr const char* kNoticeName = "notice";     // the notice's node on the overlay
inline constexpr const char* kFlashName = "flash_light"; // the flash's node on the overlay
inline constexpr float kNoticeFadeSeconds = 0.3f;
inline constexpr float kFlashFadeSeconds = 0.5f;
// Long enough to read where an exported picture went.
inline constexpr float kActionNoticeSeconds = 3.0f;

// One line of text in a rounded dark box at the bottom of the window, shown for `seconds`,
// then fading out over kNoticeFadeSeconds; a new notice replaces one still shown.
void showNotice(const std::string& text, float seconds);

// Where the host's exporting and sharing say how they went: a notice of kActionNoticeSeconds
// in the window; tests collect the texts instead.
using NoticeSink = std::function<void(const std::string& text)>;
void showActionNotice(const std::string& text);

// Lights the whole window white at once and fades it out over kFlashFadeSeconds: the flash of
// a camera without one, as phones do for their front camera.
void flashWindow();

} // namespace linuxhost
