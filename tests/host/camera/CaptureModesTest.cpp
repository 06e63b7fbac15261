/*
 * Checks the path from a device's caps text to a pipeline: the text is read into a list of modes,
 * a preview mode and a still mode are chosen from such a list, and a chosen mode is written out
 * again as source text. The tests work on strings and plain values only, so they say nothing about
 * a real device. The first two are tables whose rows run under a trace that names the failing row.
 */
#include <gtest/gtest.h>

#include "host/linux/camera/device/CaptureModes.h"

using linuxhost::CaptureMode;
using linuxhost::captureModes;

namespace {

// The rate is a fraction, and these helpers fix its denominator at 1; a rate such as 60000/1001
// has to be spelled out field by field.
CaptureMode raw(int w, int h, int fps) { return {false, w, h, fps, 1}; }
CaptureMode jpeg(int w, int h, int fps) { return {true, w, h, fps, 1}; }

} // namespace

TEST(CaptureModes, ReadsRawAndJpegSizesFromADevicesCaps) {
    struct Case {
        const char* caps;
        std::vector<CaptureMode> want;
    };
    const Case cases[] = {
        // A typical webcam: raw sizes with lists of rates, JPEG beside them.
        {"video/x-raw, format=YUY2, width=640, height=480, framerate={ 30/1, 15/1 }; "
         "image/jpeg, width=1920, height=1080, framerate={ 30/1, 5/1 }",
         {raw(640, 480, 30), jpeg(1920, 1080, 30)}},
        // The same size in two raw formats is one mode at the faster rate.
        {"video/x-raw, format=YUY2, width=1280, height=720, framerate=10/1; "
         "video/x-raw, format=NV12, width=1280, height=720, framerate=30/1",
         {raw(1280, 720, 30)}},
        // Stepwise sizes and rate ranges count at their top; fractions stay exact.
        {"video/x-raw, format=I420, width=[ 16, 3840 ], height=[ 16, 2160 ], framerate=[ 1/1, 60000/1001 ]",
         {{false, 3840, 2160, 60000, 1001}}},
        // Streams we do not decode are left out; a size without a rate keeps rate 0.
        {"video/x-h264, width=1920, height=1080, framerate=30/1; video/x-raw, width=320, height=240",
         {{false, 320, 240, 0, 1}}},
        {"", {}},
        {"not caps at all ;;", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caps);
        // Comparing whole vectors also fixes the order and the count, so a repeated size left in
        // the list fails here.
        EXPECT_EQ(captureModes(c.caps), c.want);
    }
}

TEST(CaptureModes, StillTakesTheLargestAndPreviewTheSmallestFluentModeCoveringTheWindow) {
    struct Case {
        const char* what;
        std::vector<CaptureMode> modes;
        int windowWidth, windowHeight;
        CaptureMode preview, still;
    };
    // The largest size comes raw at 5 a second and as JPEG at 15, so preview and still must part
    // ways; 1280 x 960 comes in both kinds at one rate, so only the kind can break that tie.
    const std::vector<CaptureMode> webcam = {raw(640, 480, 30), raw(1280, 960, 30), raw(2592, 1944, 5),
                                             jpeg(1280, 960, 30), jpeg(2592, 1944, 15)};
    // Covering needs both sides: for the 960 x 1280 window, 1920 x 1080 is wide enough, but 1080
    // is less than 1280.
    const Case cases[] = {
        {"a small window: the smallest mode that covers it", webcam, 480, 360, raw(640, 480, 30), raw(2592, 1944, 5)},
        {"a window as large as a mode: that mode, raw before JPEG", webcam, 1280, 960, raw(1280, 960, 30),
         raw(2592, 1944, 5)},
        {"a window larger than every fluent mode: the largest fluent one, not the slow one", webcam, 2000, 1500,
         jpeg(2592, 1944, 15), raw(2592, 1944, 5)},
        {"the usual 960 x 1280 window of a landscape webcam: nothing covers it, the largest fluent",
         {raw(640, 480, 30), jpeg(1920, 1080, 30), raw(1920, 1080, 5)}, 960, 1280, jpeg(1920, 1080, 30),
         raw(1920, 1080, 5)},
        {"only slow modes: size decides", {raw(640, 480, 5), raw(1600, 1200, 2)}, 320, 240, raw(640, 480, 5),
         raw(1600, 1200, 2)},
        {"rates unknown (0) are not fluent, but still count", {raw(800, 600, 0), raw(320, 240, 0)}, 600, 800,
         raw(800, 600, 0), raw(800, 600, 0)},
        {"at equal size and kind, the faster rate", {raw(640, 480, 15), raw(640, 480, 30)}, 100, 100, raw(640, 480, 30),
         raw(640, 480, 30)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(linuxhost::previewMode(c.modes, c.windowWidth, c.windowHeight), c.preview);
        // The still ignores the window and prefers raw to JPEG at equal size, even when raw is
        // slower.
        EXPECT_EQ(linuxhost::stillMode(c.modes), c.still);
    }
}

TEST(CaptureModes, TheSourceTextHoldsTheDeviceToTheModeAndDecodesJpeg) {
    EXPECT_EQ(linuxhost::deviceSourceText("v4l2src device=\"/dev/video0\"", raw(1280, 720, 30)),
              "v4l2src device=\"/dev/video0\" ! video/x-raw,width=1280,height=720,framerate=30/1");
    EXPECT_EQ(linuxhost::deviceSourceText("pipewiresrc", jpeg(1920, 1080, 30)),
              "pipewiresrc ! image/jpeg,width=1920,height=1080,framerate=30/1 ! jpegdec");
    EXPECT_EQ(linuxhost::deviceSourceText("v4l2src", {false, 3840, 2160, 60000, 1001}),
              "v4l2src ! video/x-raw,width=3840,height=2160,framerate=60000/1001");
    // An unknown rate is left out of the filter, where 0/1 would be a demand of its own.
    EXPECT_EQ(linuxhost::deviceSourceText("v4l2src", raw(320, 240, 0)), "v4l2src ! video/x-raw,width=320,height=240");
}
