/*
 * Reduces a camera's caps text to a list of distinct modes, picks one of them for the still or the
 * preview, and writes a mode back as pipeline text. captureModes flattens fields that may be
 * values, ranges or lists, so the later steps compare plain numbers. No state is kept between
 * calls. Both choosers read an element of the list unconditionally, so captureModes has to have
 * found something before either is called.
 */
#include "host/linux/camera/device/CaptureModes.h"

#include <gst/gst.h>

#include <algorithm>
#include <cstdint>
#include <tuple>

#include "host/linux/camera/GstSupport.h"

namespace linuxhost {

namespace {

// The largest integer a field allows: a plain value, the top of a range or of a list.
int largestInt(const GValue* v) {
    if (!v) return 0;
    if (G_VALUE_HOLDS_INT(v)) return g_value_get_int(v);
    if (GST_VALUE_HOLDS_INT_RANGE(v)) return gst_value_get_int_range_max(v);
    int best = 0;
    // Entries go through the same function, so a range inside a list counts at its top: { 640, [
    // 800, 1280 ] } gives 1280. A field of any other type stays at 0.
    if (GST_VALUE_HOLDS_LIST(v))
        for (guint i = 0; i < gst_value_list_get_size(v); ++i) best = std::max(best, largestInt(gst_value_list_get_value(v, i)));
    return best;
}

// The fastest rate a framerate field allows, as a fraction; 0/1 when absent.
std::pair<int, int> fastestRate(const GValue* v) {
    std::pair<int, int> best{0, 1};
    if (!v) return best;
    auto consider = [&](int n, int d) {
        // Cross-multiplied in 64 bits, so nothing is rounded or overflows: 30/1 stays ahead of
        // 30000/1001 because 30000 * 1 is below 30 * 1001.
        if (d > 0 && int64_t(n) * best.second > int64_t(best.first) * d) best = {n, d};
    };
    if (GST_VALUE_HOLDS_FRACTION(v)) {
        consider(gst_value_get_fraction_numerator(v), gst_value_get_fraction_denominator(v));
    } else if (GST_VALUE_HOLDS_FRACTION_RANGE(v)) {
        const GValue* top = gst_value_get_fraction_range_max(v);
        consider(gst_value_get_fraction_numerator(top), gst_value_get_fraction_denominator(top));
    } else if (GST_VALUE_HOLDS_LIST(v)) {
        for (guint i = 0; i < gst_value_list_get_size(v); ++i) {
            const auto [n, d] = fastestRate(gst_value_list_get_value(v, i));
            consider(n, d);
        }
    }
    return best;
}

int64_t area(const CaptureMode& m) { return int64_t(m.width) * m.height; }

// Compares rates exactly, without rounding the fractions.
bool faster(const CaptureMode& a, const CaptureMode& b) { return int64_t(a.fpsNum) * b.fpsDen > int64_t(b.fpsNum) * a.fpsDen; }

} // namespace

std::vector<CaptureMode> captureModes(const std::string& text) {
    std::vector<CaptureMode> modes;
    std::string error;
    if (!ensureGstreamer(error)) return modes;
    GstCaps* caps = gst_caps_from_string(text.c_str());
    if (!caps) return modes;
    for (guint i = 0; i < gst_caps_get_size(caps); ++i) {
        const GstStructure* s = gst_caps_get_structure(caps, i);
        CaptureMode m;
        if (gst_structure_has_name(s, "image/jpeg")) m.jpeg = true;
        else if (!gst_structure_has_name(s, "video/x-raw")) continue;
        m.width = largestInt(gst_structure_get_value(s, "width"));
        m.height = largestInt(gst_structure_get_value(s, "height"));
        std::tie(m.fpsNum, m.fpsDen) = fastestRate(gst_structure_get_value(s, "framerate"));
        // A size field that was absent or of an unread type came back as 0, and such a mode could
        // not be requested.
        if (m.width <= 0 || m.height <= 0) continue;
        // A size offered in several raw formats is one mode, at its fastest rate.
        auto same = std::find_if(modes.begin(), modes.end(), [&](const CaptureMode& o) {
            return o.jpeg == m.jpeg && o.width == m.width && o.height == m.height;
        });
        if (same == modes.end()) modes.push_back(m);
        else if (faster(m, *same)) *same = m;
    }
    gst_caps_unref(caps);
    return modes;
}

CaptureMode stillMode(const std::vector<CaptureMode>& modes) {
    // The comparison answers "is a worse than b", as max_element expects, so returning a.jpeg
    // ranks the JPEG mode lower. Rate comes last: raw at 5 frames a second beats JPEG of the same
    // size at 30.
    return *std::max_element(modes.begin(), modes.end(), [](const CaptureMode& a, const CaptureMode& b) {
        if (area(a) != area(b)) return area(a) < area(b);
        if (a.jpeg != b.jpeg) return a.jpeg; // raw wins
        return faster(b, a);
    });
}

CaptureMode previewMode(const std::vector<CaptureMode>& modes, int windowWidth, int windowHeight) {
    const bool anyFluent = std::any_of(modes.begin(), modes.end(), [](const CaptureMode& m) { return m.fps() >= 15; });
    auto covers = [&](const CaptureMode& m) { return m.width >= windowWidth && m.height >= windowHeight; };
    // True when a is the better preview.
    auto better = [&](const CaptureMode& a, const CaptureMode& b) {
        if (anyFluent && (a.fps() >= 15) != (b.fps() >= 15)) return a.fps() >= 15;
        if (covers(a) != covers(b)) return covers(a);
        // Both cover the window or neither does by now, so testing a is enough. For a 1000 x 700
        // window 1280x720 beats 1920x1080, while 800x600 beats 640x480 because neither covers it.
        if (area(a) != area(b)) return covers(a) ? area(a) < area(b) : area(a) > area(b);
        if (a.jpeg != b.jpeg) return !a.jpeg;
        return faster(a, b);
    };
    // A later mode must be strictly better to replace this one, so the earlier of two equals
    // stays.
    CaptureMode best = modes.front();
    for (const CaptureMode& m : modes)
        if (better(m, best)) best = m;
    return best;
}

std::string deviceSourceText(const std::string& element, const CaptureMode& mode) {
    std::string text = element + (mode.jpeg ? " ! image/jpeg" : " ! video/x-raw") + ",width=" + std::to_string(mode.width) +
                       ",height=" + std::to_string(mode.height);
    // An unknown rate is left out of the caps, since asking for 0/1 would demand that exact rate
    // instead of leaving it to negotiation.
    if (mode.fpsNum > 0) text += ",framerate=" + std::to_string(mode.fpsNum) + "/" + std::to_string(mode.fpsDen);
    if (mode.jpeg) text += " ! jpegdec";
    return text;
}

} // namespace linuxhost
