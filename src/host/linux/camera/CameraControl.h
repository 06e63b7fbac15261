#pragma once
// The Java class CameraControl on the desktop: the camera commands the application sends,
// answered by the host's one camera (HostCamera), whose frames, pictures and focus reports go
// back through CameraControl's native methods (java::kSendPreview and the others), found in
// JavaRegistry. Everything runs on the main thread: the commands come from the screens, the
// frames and pictures from the main queue, the focus report from the engine's scheduler.
//
// Frames are kFrameWidth x kFrameHeight, landscape as a phone sensor's: the camera screen
// turns the preview a quarter clockwise, and HostCamera turns its upright pictures a quarter
// anticlockwise to match (PreviewGeometry.h).
//
// Facing. The camera screen lays a back camera's preview out as it comes and a front camera's
// mirrored, and on start it asks for the back camera and lays the preview out for it without
// asking again. The desktop has one camera, so there is no other to switch to: whatever is
// asked, getCameraFacing answers false, the camera in use, and the view button stays on it.
// A source that looks at the user (a webcam, CameraSource::facesUser) is mirrored by the host
// itself, so the preview moves like a mirror, which is what people expect of a webcam; the
// picture taken is never mirrored, so it shows the scene as others see it.
//
// Flash: webcams have none, so a flash that is on lights the window white as the picture is
// taken (Notice.h), as phones do for their front camera. Focus: no source has auto-focus
// controls, so a focus request starts focusing at once and reports success kFocusSeconds
// later. Zoom: a centred crop of preview and picture alike, from 1x at 0 to kStrongestZoom at 1.
// What the user should know comes as a notice: a camera that fails or goes away, the demo
// standing in for a camera that was not found (once), and a request for the other camera.
#include <memory>
#include <string>

#include "engine/image/Image.h"
#include "engine/scene/Scheduler.h"
#include "host/linux/camera/CameraSource.h"
#include "host/linux/camera/HostCamera.h"

namespace linuxhost {

class CameraControl {
public:
    static constexpr int kFrameWidth = 1280, kFrameHeight = 960;
    static constexpr double kStrongestZoom = 4;
    static constexpr float kFocusSeconds = 0.6f;

    // source: what the camera shows (makeCameraSource); timers run on `scheduler`.
    CameraControl(std::unique_ptr<CameraSource> source, eng::Scheduler& scheduler);
    ~CameraControl();
    CameraControl(const CameraControl&) = delete;
    CameraControl& operator=(const CameraControl&) = delete;

    // The Java methods, as the application calls them.
    void startCamera();
    void stopCamera();
    void capturePicture();
    void setCameraFlash(bool on) { flash_ = on; }
    bool getCameraFlash() const { return flash_; }
    void setCameraFacing(bool front);
    bool getCameraFacing() const { return false; }
    void setCameraFocus(float x, float y);
    void setCameraZoom(float amount);
    void setCameraDialog(bool shown) { dialog_ = shown; }

    bool running() const { return camera_.running(); }
    float zoom() const { return zoom_; }    // as last asked, 0 to 1
    double zoomFactor() const;              // 1 to kStrongestZoom
    bool dialogShown() const { return dialog_; }
    bool mirrored() const { return source().facesUser(); }
    // What went wrong last (start or capture); empty when nothing has.
    const std::string& lastError() const { return error_; }
    const CameraSource& source() const { return camera_.source(); }
    HostCamera& camera() { return camera_; }

private:
    void deliverFrame(const PreviewFrame& frame);
    void deliverPicture(const eng::Image& picture);
    void reportError(const std::string& error);

    eng::Scheduler& scheduler_;
    HostCamera camera_;
    bool flash_ = false;
    bool dialog_ = false;
    bool fallbackTold_ = false;
    float zoom_ = 0;
    std::string error_;
};

// Registers the ten Java methods of CameraControl in JavaRegistry, answered by `control`,
// which must outlive the registration; unregisterCameraControl removes them.
void registerCameraControl(CameraControl& control);
void unregisterCameraControl();

} // namespace linuxhost
