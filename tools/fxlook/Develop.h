#pragma once
// Pictures through the effects the host has selected, along the application's two roads:
// the camera screen's preview (a camera frame through the preview pipe on its turned sprite)
// and the development screen's full-size picture (the full-size pipe at a render size).
// Both throw script::ScriptError when an effect script fails.
#include <string>

#include "engine/image/Image.h"
#include "fxlook/Pictures.h"

namespace fxlook {

// The development screen's brightness and contrast controls (0 and 100 are neutral).
struct Tone {
    int brightness = 0;
    int contrast = 100;
};

// What the full-size pipe's sprite shows of `photo`, pixel for pixel at the cut's size: the
// picture becomes the taken picture (and its 900-point working copy), the pipe is set up as the
// development screen sets it up ("lo"), then switched to `size` as saving does. Empty when the
// picture cannot be loaded.
eng::Image developFullSize(const eng::Image& photo, const std::string& size = "lo", Tone tone = {});

// What the camera screen shows of a frame: the preview sprite in the frame's shape,
// `shortSide` points high before it is turned a quarter to the right, drawn through the
// preview pipe after loadPreview; the result is upright, shortSide wide.
eng::Image developPreview(const Frame& frame, int shortSide);

// The same, kept for frame after frame of one size: the camera screen's state between frames.
class PreviewStage {
public:
    PreviewStage(int frameWidth, int frameHeight, int shortSide);
    ~PreviewStage();
    PreviewStage(const PreviewStage&) = delete;
    PreviewStage& operator=(const PreviewStage&) = delete;

    // False when the textures, the pipe or the sprite could not be made.
    bool ready() const;
    // The host loads the current FX's preview into the pipe (loadPreview, updateEffect).
    void load();
    // Uploads the frame as the camera bridge does and draws the sprite; empty on failure.
    eng::Image draw(const Frame& frame);

private:
    struct Parts;
    Parts* parts_;
};

} // namespace fxlook
