/*
 * Turns the application's camera commands into calls on the host camera and passes its results
 * back through native methods looked up in JavaRegistry. The constructor hands the camera three
 * callbacks, for frames, pictures and errors; frames are forwarded as they come, while pictures
 * are first cropped to the zoom. Failures from a start or from the camera itself meet in one
 * place, which stores, logs and shows them. The registration functions at the end connect the Java
 * method names to one control object.
 */
#include "host/linux/camera/CameraControl.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "host/JavaRegistry.h"
#include "host/linux/Notice.h"
#include "host/linux/camera/PreviewGeometry.h"

namespace linuxhost {

namespace {
// Names the pending focus report, so that stopCamera can cancel it by the same key and target.
constexpr const char* kFocusTimer = "camera_focus";
constexpr float kNoticeSeconds = 3;
} // namespace

CameraControl::CameraControl(std::unique_ptr<CameraSource> source, eng::Scheduler& scheduler)
    : scheduler_(scheduler),
      camera_(
          std::move(source), [this](const PreviewFrame& frame) { deliverFrame(frame); },
          [this](const eng::Image& picture) { deliverPicture(picture); },
          [this](const std::string& error) { reportError(error); }) {
    // Has to follow the construction of camera_, since mirrored() asks the source that camera_ now
    // owns.
    camera_.setView(1, mirrored());
}

CameraControl::~CameraControl() { scheduler_.unscheduleAllForTarget(this); }

void CameraControl::startCamera() {
    // A failed start returns before fallbackTold_ is set, so the fallback notice is still shown at
    // the first start that succeeds.
    if (!camera_.start(kFrameWidth, kFrameHeight)) return reportError(camera_.error());
    if (!fallbackTold_ && !source().fallbackNotice().empty()) showNotice(source().fallbackNotice(), kNoticeSeconds);
    fallbackTold_ = true;
}

void CameraControl::stopCamera() {
    camera_.stop();
    // A report after the stop would reach the next screen, which asked for nothing.
    scheduler_.unschedule(kFocusTimer, this);
}

void CameraControl::capturePicture() {
    // The window must light up before the capture is requested, or the picture would miss the
    // light.
    if (flash_) flashWindow();
    camera_.capture();
}

void CameraControl::setCameraFacing(bool front) {
    // The screen asks for the front camera when the user wants the other one.
    if (front) showNotice("Only one camera: the view stays on it", kNoticeSeconds);
}

// The position is ignored. The start is reported within this call, the success by a timer that
// looks its handler up again when it fires.
void CameraControl::setCameraFocus(float x, float y) {
    (void)x, (void)y;
    JavaRegistry& registry = JavaRegistry::getInstance();
    if (auto* started = registry.findNative(java::kOnFocusStart)) (*started)();
    scheduler_.scheduleOnce(
        [](float) {
            if (auto* changed = JavaRegistry::getInstance().findNative(java::kOnFocusChanged)) (*changed)(true);
        },
        this, kFocusSeconds, kFocusTimer);
}

void CameraControl::setCameraZoom(float amount) {
    zoom_ = std::clamp(amount, 0.f, 1.f);
    camera_.setView(zoomFactor(), mirrored());
}

// Linear in the clamped amount: 0.5 gives 1 + 0.5 * 3 = 2.5, and a request of 1.7 is held at 1 and
// gives 4.
double CameraControl::zoomFactor() const { return 1 + zoom_ * (kStrongestZoom - 1); }

void CameraControl::deliverFrame(const PreviewFrame& frame) {
    if (auto* sendPreview = JavaRegistry::getInstance().findNative(java::kSendPreview))
        (*sendPreview)(frame.nv21, frame.width, frame.height);
}

void CameraControl::deliverPicture(const eng::Image& picture) {
    // The crop uses the zoom in force when the picture arrives, and no mirroring is applied here.
    const eng::Image taken = zoomCrop(picture, zoomFactor());
    java::Bitmap bitmap{taken.width, taken.height, int(taken.rowBytes()), taken.pixels};
    if (auto* storePicture = JavaRegistry::getInstance().findNative(java::kStorePicture))
        (*storePicture)(bitmap, taken.width, taken.height);
}

void CameraControl::reportError(const std::string& error) {
    // Kept until the next error replaces it; a later successful start does not clear it.
    error_ = error;
    eng::log::error(error);
    showNotice(error, kNoticeSeconds);
}

namespace {

// Each method with its signature, once: registration and removal read the same table.
struct Method {
    const char* name;
    const char* signature;
};
// registerCameraControl picks rows by index, so a row moved or inserted here would bind names to
// the wrong handlers unless the indices there change too.
constexpr Method kMethods[] = {
    {"startCamera", "()V"},     {"stopCamera", "()V"},      {"capturePicture", "()V"},
    {"setCameraFlash", "(Z)V"}, {"getCameraFlash", "()Z"},  {"setCameraFacing", "(Z)V"},
    {"getCameraFacing", "()Z"}, {"setCameraFocus", "(FF)V"}, {"setCameraZoom", "(F)V"},
    {"setCameraDialog", "(Z)V"},
};

} // namespace

void registerCameraControl(CameraControl& c) {
    JavaRegistry& r = JavaRegistry::getInstance();
    const char* k = java::kCameraControl;
    r.registerMethod<void()>(k, kMethods[0].name, kMethods[0].signature, [&c] { c.startCamera(); });
    r.registerMethod<void()>(k, kMethods[1].name, kMethods[1].signature, [&c] { c.stopCamera(); });
    r.registerMethod<void()>(k, kMethods[2].name, kMethods[2].signature, [&c] { c.capturePicture(); });
    r.registerMethod<void(bool)>(k, kMethods[3].name, kMethods[3].signature, [&c](bool on) { c.setCameraFlash(on); });
    r.registerMethod<bool()>(k, kMethods[4].name, kMethods[4].signature, [&c] { return c.getCameraFlash(); });
    r.registerMethod<void(bool)>(k, kMethods[5].name, kMethods[5].signature, [&c](bool f) { c.setCameraFacing(f); });
    r.registerMethod<bool()>(k, kMethods[6].name, kMethods[6].signature, [&c] { return c.getCameraFacing(); });
    r.registerMethod<void(float, float)>(k, kMethods[7].name, kMethods[7].signature,
                                         [&c](float x, float y) { c.setCameraFocus(x, y); });
    r.registerMethod<void(float)>(k, kMethods[8].name, kMethods[8].signature, [&c](float z) { c.setCameraZoom(z); });
    r.registerMethod<void(bool)>(k, kMethods[9].name, kMethods[9].signature, [&c](bool s) { c.setCameraDialog(s); });
}

void unregisterCameraControl() {
    // Walks the whole table, so a row added to it is removed here without further change, while
    // registering it needs its own line above.
    for (const Method& m : kMethods) JavaRegistry::getInstance().unregisterMethod(java::kCameraControl, m.name, m.signature);
}

} // namespace linuxhost
