/*
 * Derives the design size and the pixel scale from the frame size, the requested size and the
 * policy, and converts window points with them.
 */
#include "engine/gl/GLView.h"

namespace eng {

void GLView::setDesignResolutionSize(float width, float height, ResolutionPolicy policy) {
    requestedDesign_ = {width, height};
    policy_ = policy;
    updateDesignResolution();
}

void GLView::updateDesignResolution() {
    if (requestedDesign_.width <= 0 || requestedDesign_.height <= 0 || frameSize_.width <= 0 ||
        frameSize_.height <= 0) {
        designSize_ = frameSize_;
        scale_ = 1;
        return;
    }
    if (policy_ == ResolutionPolicy::FixedWidth) {
        // A 540x960 frame with a requested width of 720 gives scale 0.75 and a design size of
        // 720x1280.
        scale_ = frameSize_.width / requestedDesign_.width;
        designSize_ = {requestedDesign_.width, frameSize_.height / scale_};
    } else {
        scale_ = frameSize_.height / requestedDesign_.height;
        designSize_ = {frameSize_.width / scale_, requestedDesign_.height};
    }
}

Vec2 GLView::frameToDesign(Vec2 p) const {
    return {p.x / scale_, (frameSize_.height - p.y) / scale_};
}

} // namespace eng
