// picture.glsl: where a fragment lies in the picture as it is saved, for effects that have a
// place or a size (grain, leaks, vignettes, dust). Positions are measured from the picture's
// middle in units of its short side, x to the right and y downwards, so an effect sits in the
// same place and has the same size in the preview and at every saved size.
//
// The two pipes see the picture differently. The full-size pipe draws the cut picture upright
// and gives its pixel size in uResolution (the working size's while a save renders larger, so
// a pixel here is a pixel of the development screen's picture). The preview draws the
// camera's landscape frame, which the camera screen turns a quarter to the right, and gives
// (h, h) for the preview sprite's height h, which is the picture's width on the screen.

struct Picture {
    vec2 position;   // from the middle, in short sides
    vec2 halfExtent; // where the corners are: (0.5, 0.667) for an upright 3 : 4 picture
    float pixels;    // pixels across the short side
};

// The camera screen shows the preview in the camera's 4 : 3 frame shape, turned upright.
// Keep in step with the camera screen's preview sprite.
const float kPreviewAspect = 0.75;

Picture previewPicture(vec2 texCoord, vec2 resolution) {
    // Frame point (s, t) is the upright picture's (1 - t, s).
    vec2 upright = vec2(1.0 - texCoord.y, texCoord.x);
    Picture p;
    p.halfExtent = vec2(0.5, 0.5 / kPreviewAspect);
    p.position = (upright - 0.5) * 2.0 * p.halfExtent;
    p.pixels = resolution.y;
    return p;
}

Picture fullSizePicture(vec2 texCoord, vec2 resolution) {
    float shortSide = min(resolution.x, resolution.y);
    Picture p;
    p.halfExtent = 0.5 * resolution / shortSide;
    p.position = (texCoord - 0.5) * 2.0 * p.halfExtent;
    p.pixels = shortSide;
    return p;
}

// Texture coordinate steps of a displacement in the picture (in short sides), for the taps
// of blurs.
vec2 previewStep(vec2 displacement) {
    return vec2(displacement.y * kPreviewAspect, -displacement.x);
}

vec2 fullSizeStep(vec2 displacement, vec2 resolution) {
    return displacement * min(resolution.x, resolution.y) / resolution;
}

// 0 in the middle, 1 in the corners, whatever the picture's shape.
float cornerDistance(Picture p) {
    return length(p.position) / length(p.halfExtent);
}
