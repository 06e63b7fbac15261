#pragma once
// The four native methods of the Java class CameraControl, under the names a phone's Java
// side binds them by, and their registration in JavaRegistry, through which the desktop
// host's camera reaches them without linking the application. All four must be called on
// the main thread: they upload textures and dispatch events.
#include <cstdint>
#include <span>

#include "host/JavaRegistry.h"

extern "C" {

// One NV21 frame of width x height: width * height luminance bytes, then (width * height) / 2
// bytes of V, U pairs at half resolution. Uploaded into the bridge's textures and bound to the
// registered preview pipe; dropped when the textures have not been made for its size (see
// CameraWorkers::changePreviewSize) or the array is shorter than the layout says.
void Java_com_zephra_orvelline_CameraControl_sendPreview(java::Env* env, java::Object self,
                                                          std::span<const uint8_t> frame, int width, int height);
// The picture taken, RGBA 8888 with rows of exactly 4 * width bytes: becomes ImageManager's
// render and working textures, then "camera_newimage_event" is dispatched once. A picture that
// cannot be loaded (or whose bitmap does not match width, height and that layout) is dropped
// and nothing is dispatched.
void Java_com_zephra_orvelline_CameraControl_storePicture(java::Env* env, java::Object self, java::Bitmap bitmap,
                                                           int width, int height);
// Dispatches "on_focus_started_event".
void Java_com_zephra_orvelline_CameraControl_onFocusStart(java::Env* env, java::Object self);
// Dispatches "on_focus_changed_event" with the text "successful" or "failed".
void Java_com_zephra_orvelline_CameraControl_onFocusChanged(java::Env* env, java::Object self, bool success);
}

// Binds the four as CameraControl's native methods (java::kSendPreview and the others), as
// JNI's RegisterNatives does on a phone. Called once at start-up.
void registerCameraNatives();
