#pragma once
// A small painted outdoor scene: sky with the sun (highlights), dark trees (shadows), meadow
// with grass and flowers and hills (greens and blues, fine detail), a figure with a face and
// a red shirt (skin and a strong colour). Through a film it shows at a glance what the film
// does: the films' and presets' icons and banners paint it still, the demo camera paints it
// live with clouds drifting over. Drawn from geometry, so it is the same at every size and in
// every build.
#include <cstdint>
#include <vector>

#include "engine/image/Image.h"

namespace eng {

// An RGBA picture of the scene; wider pictures show more of it to the sides.
Image paintScene(int width, int height);

// The scene alive: the same picture with clouds drifting across the sky, a cloud now and then
// passing the sun. The slow painting happens once, here; each frame only composites the sky,
// the clouds and what stands in front of them, so frames are cheap enough for 30 a second on
// one core. Immutable once made: frames may be asked for from any thread.
class LiveScene {
public:
    LiveScene(int width, int height);
    int width() const { return width_; }
    int height() const { return height_; }
    // The scene `seconds` after it began into `rgba` (width x height x 4 bytes, rows top to
    // bottom, opaque).
    void frame(double seconds, uint8_t* rgba) const;
    Image frame(double seconds) const;

    struct Cloud {
        Image sprite;           // straight alpha
        int top = 0;            // its first row in the scene
        double start = 0;       // its left edge at 0 s, in pixels
        double speed = 0;       // pixels a second, to the right
    };

private:
    // Without the still scene at hand every row is composited whole; with it, only the rows
    // a cloud crosses.
    void composite(double seconds, const std::vector<Cloud>& clouds, uint8_t* rgba) const;

    int width_, height_;
    std::vector<uint8_t> sky_;   // the sky's colour; alpha carries the lens' fall-off
    std::vector<uint8_t> front_; // what stands before the sky, premultiplied, fall-off applied;
                                 // alpha is how much sky shows through
    std::vector<uint8_t> still_; // the scene without clouds, composited
    std::vector<Cloud> clouds_;
};

} // namespace eng
