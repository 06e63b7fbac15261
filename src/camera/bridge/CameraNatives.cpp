/*
 * Takes in what the camera delivers: preview frames go into the two shared textures, a taken
 * picture into ImageManager, and focus results out as custom events. Sizes are checked against the
 * buffers before anything is uploaded, and input that does not fit is dropped quietly. The
 * textures are made anew when sizeChanged is set, as CameraWorkers::changePreviewSize does.
 * registerCameraNatives wraps each entry point in a lambda that passes null for the environment
 * and the object.
 */
#include "camera/bridge/CameraNatives.h"

#include <climits>

#include "app/events/Events.h"
#include "camera/bridge/CameraWorkers.h"
#include "camera/bridge/PreviewState.h"
#include "engine/scene/Director.h"
#include "fx/render/ImageManager.h"

namespace {

void dispatch(const char* name, void* payload = events::kNoPayload) {
    eng::Director::getInstance().getEventDispatcher().dispatchCustomEvent(name, payload);
}

bool holdsFrameSize(const eng::Texture2D& texture, int width, int height) {
    return texture.getPixelsWide() == width && texture.getPixelsHigh() == height;
}

} // namespace

extern "C" {

void Java_com_zephra_orvelline_CameraControl_sendPreview(java::Env*, java::Object, std::span<const uint8_t> frame,
                                                          int width, int height) {
    // Multiplied in 64 bits and held to INT_MAX so that n cannot overflow: 65536 x 65536 could
    // wrap to 0 in 32 bits and pass the length test below.
    if (width <= 0 || height <= 0 || int64_t(width) * height > INT_MAX) return;
    // A 640 x 480 frame has n = 307200 and m = 153600, so it needs at least 460800 bytes.
    const int n = width * height, m = n / 2;
    if (frame.size() < size_t(n) + size_t(m)) return;
    camerabridge::PreviewState& state = camerabridge::previewState();
    eng::Texture2D& y = *state.textureY;
    eng::Texture2D& vu = *state.textureVU;
    // Tested after the size checks, so a malformed frame does not use up the request: the next
    // well-formed one sets the new size.
    if (state.sizeChanged) {
        y.releaseGLTexture();
        vu.releaseGLTexture();
        y.initWithData(nullptr, eng::PixelFormat::L8, width, height);
        vu.initWithData(nullptr, eng::PixelFormat::LA88, width / 2, height / 2);
        state.sizeChanged = false;
    }
    // Without a request the textures keep their size: a frame of another size would fill
    // only part of them (or not fit), so it is dropped and the pipe keeps the last good frame.
    if (!holdsFrameSize(y, width, height) || !holdsFrameSize(vu, width / 2, height / 2)) return;
    // The frame is native memory already, so the planes are uploaded straight from it; a
    // phone copies them out of the Java array first.
    if (!y.updateSubData(frame.data(), 0, 0, width, height)) return;
    // The V, U pairs start at byte n. LA88 holds one pair per texel, so 320 x 240 texels take
    // 153600 bytes, which is m for a 640 x 480 frame.
    if (!vu.updateSubData(frame.data() + n, 0, 0, width / 2, height / 2)) return;
    if (state.fx) state.fx->setTextureYUV(&y, &vu);
}

void Java_com_zephra_orvelline_CameraControl_storePicture(java::Env*, java::Object, java::Bitmap bitmap, int width,
                                                           int height) {
    // The rows must be packed because setRenderTexture is given no stride: a bitmap 100 wide has
    // to have a stride of 400.
    if (width <= 0 || height <= 0 || bitmap.width != width || bitmap.height != height ||
        int64_t(bitmap.stride) != int64_t(width) * 4 || bitmap.pixels.size() < size_t(bitmap.stride) * size_t(height))
        return;
    if (!ImageManager::getInstance().setRenderTexture(bitmap.pixels.data(), width, height)) return;
    // A temporary is enough here: its destructor clears the registered pipe only for the owner,
    // which this object is not, so the preview stays bound.
    CameraWorkers().saveImage(true);
}

void Java_com_zephra_orvelline_CameraControl_onFocusStart(java::Env*, java::Object) {
    dispatch(events::kOnFocusStartedEvent);
}

void Java_com_zephra_orvelline_CameraControl_onFocusChanged(java::Env*, java::Object, bool success) {
    // The payload is made from this local string, which stays alive until the dispatch has
    // returned.
    const std::string result = success ? events::kFocusSuccessful : events::kFocusFailed;
    dispatch(events::kOnFocusChangedEvent, events::textPayload(result));
}

} // extern "C"

void registerCameraNatives() {
    JavaRegistry& registry = JavaRegistry::getInstance();
    registry.registerNative(java::kSendPreview, std::function([](std::span<const uint8_t> frame, int width, int height) {
                                Java_com_zephra_orvelline_CameraControl_sendPreview(nullptr, nullptr, frame, width, height);
                            }));
    registry.registerNative(java::kStorePicture, std::function([](java::Bitmap bitmap, int width, int height) {
                                Java_com_zephra_orvelline_CameraControl_storePicture(nullptr, nullptr, bitmap, width, height);
                            }));
    registry.registerNative(java::kOnFocusStart, std::function([] {
                                Java_com_zephra_orvelline_CameraControl_onFocusStart(nullptr, nullptr);
                            }));
    registry.registerNative(java::kOnFocusChanged, std::function([](bool success) {
                                Java_com_zephra_orvelline_CameraControl_onFocusChanged(nullptr, nullptr, success);
                            }));
}
