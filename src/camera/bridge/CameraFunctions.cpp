/*
 * Forwards each camera command to a static Java method and keeps no state, so a getter asks the
 * Java side at every call. The signature text has to agree with the C++ arguments: "(FF)V" stands
 * for two floats and no result.
 */
#include "camera/bridge/CameraFunctions.h"

#include "host/JavaRegistry.h"

using java::callStatic;
using java::callStaticVoid;
using java::kCameraControl;

CameraFunctions& CameraFunctions::getInstance() {
    static CameraFunctions instance;
    return instance;
}

void CameraFunctions::startCamera() { callStaticVoid(kCameraControl, "startCamera", "()V"); }

void CameraFunctions::stopCamera() { callStaticVoid(kCameraControl, "stopCamera", "()V"); }

void CameraFunctions::capturePicture() { callStaticVoid(kCameraControl, "capturePicture", "()V"); }

void CameraFunctions::setCameraFlash(bool on) { callStaticVoid(kCameraControl, "setCameraFlash", "(Z)V", on); }

bool CameraFunctions::getCameraFlash() { return callStatic<bool>(kCameraControl, "getCameraFlash", "()Z", false); }

void CameraFunctions::setCameraFacing(bool front) { callStaticVoid(kCameraControl, "setCameraFacing", "(Z)V", front); }

bool CameraFunctions::getCameraFacing() { return callStatic<bool>(kCameraControl, "getCameraFacing", "()Z", false); }

// Swapped coordinates would still fit "(FF)V", so the argument order here is all that keeps x and
// y apart.
void CameraFunctions::setCameraFocus(float x, float y) { callStaticVoid(kCameraControl, "setCameraFocus", "(FF)V", x, y); }

void CameraFunctions::setCameraZoom(float amount) { callStaticVoid(kCameraControl, "setCameraZoom", "(F)V", amount); }

void CameraFunctions::setCameraDialog(bool shown) { callStaticVoid(kCameraControl, "setCameraDialog", "(Z)V", shown); }
