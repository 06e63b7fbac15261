/*
 * Keeps the link between the camera screens and incoming frames in one PreviewState shared by all
 * CameraWorkers objects. initPreview records the pipe and its owner, changePreviewSize asks for
 * new textures at the next well-formed frame, and saveImage announces a picture.
 */
#include "camera/bridge/CameraWorkers.h"

#include "app/events/Events.h"
#include "camera/bridge/PreviewState.h"
#include "engine/scene/Director.h"

namespace camerabridge {

PreviewState& previewState() {
    // Kept to process exit: its textures must not be deleted after the GL context is gone.
    static PreviewState* state = new PreviewState();
    return *state;
}

} // namespace camerabridge

using camerabridge::previewState;

CameraWorkers::~CameraWorkers() {
    camerabridge::PreviewState& state = previewState();
    // Another object may have registered its own pipe since, and that one must survive this
    // object's end.
    if (state.fxOwner != this) return;
    state.fx = nullptr;
    state.fxOwner = nullptr;
}

void CameraWorkers::initPreview(RenderPipeFX* pipe) {
    camerabridge::PreviewState& state = previewState();
    state.fx = pipe;
    // A null pipe gives up ownership too, leaving the destructor nothing to clear.
    state.fxOwner = pipe ? this : nullptr;
}

void CameraWorkers::changePreviewSize() { previewState().sizeChanged = true; }

void CameraWorkers::saveImage(bool announce) {
    if (announce) eng::Director::getInstance().getEventDispatcher().dispatchCustomEvent(events::kCameraNewimageEvent);
}

eng::Texture2D* CameraWorkers::textureY() { return previewState().textureY.get(); }

eng::Texture2D* CameraWorkers::textureVU() { return previewState().textureVU.get(); }

RenderPipeFX* CameraWorkers::registeredPipe() { return previewState().fx.get(); }
