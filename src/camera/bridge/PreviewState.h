#pragma once
// The bridge's process-wide preview state, shared by CameraWorkers and the native methods.
// Inside the bridge only.
#include "engine/base/Ref.h"
#include "engine/gl/Texture2D.h"
#include "fx/render/RenderPipe.h"

namespace camerabridge {

struct PreviewState {
    eng::RefPtr<eng::Texture2D> textureY = eng::Texture2D::create();
    eng::RefPtr<eng::Texture2D> textureVU = eng::Texture2D::create();
    eng::RefPtr<RenderPipeFX> fx;
    const void* fxOwner = nullptr; // the CameraWorkers that registered fx
    bool sizeChanged = false;
};

PreviewState& previewState();

} // namespace camerabridge
