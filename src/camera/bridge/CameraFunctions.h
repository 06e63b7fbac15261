#pragma once
// The camera commands to the Java class CameraControl. Each command looks its method up anew
// by class, name and signature; when the method is missing the command does nothing and a
// getter answers false.
class CameraFunctions {
public:
    static CameraFunctions& getInstance();
    virtual ~CameraFunctions() = default;

    // Preview frames start arriving through the native method sendPreview.
    void startCamera();
    // No frame arrives after this until the next startCamera.
    void stopCamera();
    // The picture arrives later through the native method storePicture.
    void capturePicture();
    void setCameraFlash(bool on);
    bool getCameraFlash();
    // front: the camera that faces the user.
    void setCameraFacing(bool front);
    bool getCameraFacing();
    // The point to focus on, each 0 to 1 from the bottom-left of the frame in the camera's own
    // orientation; focusing is reported through onFocusStart and onFocusChanged.
    void setCameraFocus(float x, float y);
    // 0 the widest view, 1 the strongest zoom.
    void setCameraZoom(float amount);
    // true just before every startCamera; false before the camera screen is covered or left.
    void setCameraDialog(bool shown);

    CameraFunctions(const CameraFunctions&) = delete;
    CameraFunctions& operator=(const CameraFunctions&) = delete;

private:
    CameraFunctions() = default;
};
