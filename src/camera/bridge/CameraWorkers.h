#pragma once
// What the camera screen tells the camera bridge, and the bridge's preview state: the
// luminance and chroma textures every preview frame is uploaded into, and the preview pipe
// they are bound to. The state is the process's (the native methods that fill it have no
// object to reach); a CameraWorkers object only holds the right to clear the pipe it set.
#include "engine/gl/Texture2D.h"

class RenderPipeFX;

class CameraWorkers {
public:
    CameraWorkers() = default;
    // Forgets the pipe this object registered, when no other was registered since: frames
    // that arrive once the screen keeping this object is gone reach no pipe.
    ~CameraWorkers();
    CameraWorkers(const CameraWorkers&) = delete;
    CameraWorkers& operator=(const CameraWorkers&) = delete;

    // The pipe the frames are bound to from now on (null: none). The bridge keeps a reference
    // until another pipe is registered or this object is destroyed.
    void initPreview(RenderPipeFX* pipe);
    // The next frame recreates both textures at its size. Until then a frame of another size
    // than the textures' is dropped.
    void changePreviewSize();
    // announce: dispatches "camera_newimage_event"; otherwise nothing.
    void saveImage(bool announce);

    // The preview state, as the frames left it.
    static eng::Texture2D* textureY();  // L8, the frame's size; no storage before the first frame
    static eng::Texture2D* textureVU(); // LA88, half width and half height (rounded down)
    static RenderPipeFX* registeredPipe();
};
