// Webcams: a V4L2 device by path, PipeWire's camera, or the first camera GStreamer's device
// monitor lists. All become one DeviceSource, an element plus the modes it offers; the
// preview runs in the mode that fits the screen's window, the still in the largest.
#include <gst/gst.h>
#include <sys/stat.h>

#include <functional>

#include "host/linux/camera/CameraSource.h"
#include "host/linux/camera/GstSupport.h"
#include "host/linux/camera/device/CaptureModes.h"

namespace linuxhost {

namespace {

// Webcams adjust their exposure over the first frames after they open; a still taken from
// the first frame is often dark.
constexpr int kSettleFrames = 8;

// Takes ownership of a string GLib allocated: copies it, then frees it. Null becomes an empty
// string, and g_free accepts null too.
std::string takeText(gchar* text) {
    std::string s = text ? text : "";
    g_free(text);
    return s;
}

// A camera whose details are found only on opening: the constructor just stores the finder, and
// open() runs it to fill camera_, then modes_, then preview_. The sizes, the pipeline text and the
// still are all read from those three, so open() must have succeeded before they are used;
// stillMode and previewMode cannot work on an empty list.
class DeviceSource final : public CameraSource {
public:
    using Finder = std::function<bool(FoundCamera&, std::string& error)>;
    DeviceSource(std::string name, Finder find) : name_(std::move(name)), find_(std::move(find)) {}

    const char* name() const override { return name_.c_str(); }
    bool open(std::string& error) override {
        if (!ensureGstreamer(error) || !find_(camera_, error)) return false;
        modes_ = captureModes(camera_.caps);
        if (modes_.empty()) {
            error = "camera: " + camera_.name + " offers no picture format we read (raw video or JPEG)";
            return false;
        }
        // Until fitPreview is called the preview uses the still's mode, so width(), height() and
        // pipelineSource() already agree with each other.
        preview_ = stillMode(modes_);
        return true;
    }
    // Height and width are passed swapped because the window is upright and the camera's frame
    // lies on its side: a frame of 1280 x 720 is a window 720 wide, and the mode then has to be at
    // least 720 x 1280 as previewMode measures it.
    void fitPreview(int frameWidth, int frameHeight) override {
        preview_ = previewMode(modes_, frameHeight, frameWidth); // the screen turns the frame a quarter
    }
    int width() const override { return preview_.width; }
    int height() const override { return preview_.height; }
    std::string pipelineSource() const override { return deviceSourceText(camera_.element, preview_); }
    bool stillNeedsTheDevice() const override { return true; }
    bool facesUser() const override { return true; } // a webcam looks at the user
    // Chooses its mode afresh instead of using preview_, so a preview fitted to a small window
    // does not shrink the still. It reads the same element as the preview, which is why
    // stillNeedsTheDevice() is true.
    Still still() override {
        const CaptureMode mode = stillMode(modes_);
        return pullStill(deviceSourceText(camera_.element, mode), mode.width, mode.height, kSettleFrames);
    }

private:
    std::string name_;
    Finder find_;
    FoundCamera camera_;
    std::vector<CaptureMode> modes_;
    CaptureMode preview_;
};

// Opens the device far enough to ask what it offers.
bool probeV4l2(const std::string& path, FoundCamera& camera, std::string& error) {
    // Checking the path first separates a camera that is not there from one that exists but
    // refuses to open.
    struct stat info;
    if (stat(path.c_str(), &info) != 0) {
        error = "camera: no camera at " + path;
        return false;
    }
    GstElement* src = gst_element_factory_make("v4l2src", nullptr);
    if (!src) {
        error = "camera: " + path + " needs GStreamer's video4linux2 plug-in (Debian: gstreamer1.0-plugins-good)";
        return false;
    }
    g_object_set(src, "device", path.c_str(), nullptr);
    // A lone element has no bus of its own; this one collects the reason a device refuses.
    GstBus* bus = gst_bus_new();
    gst_element_set_bus(src, bus);
    // READY makes v4l2src open the device without streaming, so the caps query below reports what
    // this device offers and not just the element's general template. The device path has to be
    // set before this step.
    bool ok = gst_element_set_state(src, GST_STATE_READY) != GST_STATE_CHANGE_FAILURE;
    if (ok) {
        GstPad* pad = gst_element_get_static_pad(src, "src");
        GstCaps* caps = gst_pad_query_caps(pad, nullptr);
        camera = {path, "v4l2src device=" + quotedValue(path), takeText(gst_caps_to_string(caps))};
        gst_caps_unref(caps);
        gst_object_unref(pad);
    } else {
        error = "camera: " + path + ": ";
        // The pop does not wait, so it returns null when the element posted no error; the general
        // wording then takes its place.
        GstMessage* m = gst_bus_pop_filtered(bus, GST_MESSAGE_ERROR);
        if (m) {
            GError* e = nullptr;
            gst_message_parse_error(m, &e, nullptr);
            error += e ? e->message : "the device refused to open";
            if (e) g_error_free(e);
            gst_message_unref(m);
        } else {
            error += "the device refused to open";
        }
    }
    // Reached on success and failure alike: an element must be back in NULL before its last
    // reference goes, and this also closes the device again for the preview to open. The element
    // lets go of the bus before our own reference to it is dropped.
    gst_element_set_state(src, GST_STATE_NULL);
    gst_element_set_bus(src, nullptr);
    gst_object_unref(bus);
    gst_object_unref(src);
    return ok;
}

// The element text that opens the same camera as the monitor's element, or empty for kinds
// of source this host does not drive.
std::string elementText(GstElement* element) {
    // The factory's name tells the kind of element; the element's own name would carry a number,
    // as in v4l2src0.
    const std::string kind = GST_OBJECT_NAME(gst_element_get_factory(element));
    auto property = [&](const char* name) {
        // Asking GObject for a property the class lacks only logs a warning, so it is looked up
        // first. A missing property and an unset one both come back empty.
        if (!g_object_class_find_property(G_OBJECT_GET_CLASS(element), name)) return std::string();
        gchar* value = nullptr;
        g_object_get(element, name, &value, nullptr);
        return takeText(value);
    };
    if (kind == "v4l2src") {
        const std::string device = property("device");
        return device.empty() ? "" : "v4l2src device=" + quotedValue(device);
    }
    if (kind == "pipewiresrc") {
        // target-object is preferred, path is the fallback for an element that has no target set,
        // and with neither the bare element leaves the choice of camera to PipeWire.
        if (std::string target = property("target-object"); !target.empty()) return "pipewiresrc target-object=" + quotedValue(target);
        if (std::string path = property("path"); !path.empty()) return "pipewiresrc path=" + quotedValue(path);
        return "pipewiresrc";
    }
    return "";
}

} // namespace

// Asks the device monitor for video sources and keeps those that elementText can describe, in the
// monitor's order. A failed GStreamer start or monitor start gives an empty list, with no reason
// passed on.
std::vector<FoundCamera> listCameras() {
    std::vector<FoundCamera> found;
    std::string error;
    if (!ensureGstreamer(error)) return found;
    GstDeviceMonitor* monitor = gst_device_monitor_new();
    gst_device_monitor_add_filter(monitor, "Video/Source", nullptr);
    if (gst_device_monitor_start(monitor)) {
        GList* devices = gst_device_monitor_get_devices(monitor);
        for (GList* d = devices; d; d = d->next) {
            GstDevice* device = GST_DEVICE(d->data);
            // This element is never run: it is made only so that its kind and properties can be
            // read, and released straight after.
            GstElement* element = gst_device_create_element(device, nullptr);
            if (!element) continue;
            FoundCamera camera;
            camera.element = elementText(element);
            gst_object_unref(element);
            if (camera.element.empty()) continue;
            camera.name = takeText(gst_device_get_display_name(device));
            // A device that reports no caps is still listed, with its caps text left unset.
            if (GstCaps* caps = gst_device_get_caps(device)) {
                camera.caps = takeText(gst_caps_to_string(caps));
                gst_caps_unref(caps);
            }
            found.push_back(std::move(camera));
        }
        // The list holds a reference to each device, so both are released together. The found
        // cameras keep only copied text and do not depend on them.
        g_list_free_full(devices, gst_object_unref);
        gst_device_monitor_stop(monitor);
    }
    gst_object_unref(monitor);
    return found;
}

std::unique_ptr<CameraSource> makeDeviceSource(FoundCamera camera) {
    // Copied out first, because the order in which the two arguments below are evaluated is not
    // fixed and the camera is moved into the lambda in the same call.
    const std::string name = camera.name;
    return std::make_unique<DeviceSource>(name, [camera = std::move(camera)](FoundCamera& out, std::string&) {
        // A copy, not a move, so the finder gives the same camera if open() runs again.
        out = camera;
        return true;
    });
}

// Nothing is probed here; a wrong path shows up as an error from open().
std::unique_ptr<CameraSource> makeV4l2Source(const std::string& path) {
    return std::make_unique<DeviceSource>("v4l2:" + path, [path](FoundCamera& out, std::string& error) {
        return probeV4l2(path, out, error);
    });
}

std::unique_ptr<CameraSource> makePipeWireSource() {
    return std::make_unique<DeviceSource>("pipewire", [](FoundCamera& out, std::string& error) {
        // Looked up only to tell a missing plug-in from a missing camera, which would both end in
        // an empty search below.
        GstElementFactory* factory = gst_element_factory_find("pipewiresrc");
        if (!factory) {
            error = "camera: pipewire needs GStreamer's PipeWire plug-in (Debian: gstreamer1.0-pipewire)";
            return false;
        }
        gst_object_unref(factory);
        // The cameras are listed anew at each open(), and the first whose element text begins with
        // pipewiresrc is taken; those the monitor offers through v4l2src are passed over.
        for (FoundCamera& camera : listCameras())
            if (camera.element.rfind("pipewiresrc", 0) == 0) {
                out = std::move(camera);
                return true;
            }
        error = "camera: pipewire lists no camera (is the PipeWire service running?)";
        return false;
    });
}

// Takes the first camera of the given list and drops the rest. With an empty list the demo scene
// stands in, carrying a notice that says why.
std::unique_ptr<CameraSource> makeAutoSource(std::vector<FoundCamera> cameras) {
    if (!cameras.empty()) return makeDeviceSource(std::move(cameras.front()));
    return makeDemoSource("No camera found: showing the demo scene. Choose a camera with --camera "
                          "(v4l2:/dev/videoN, pipewire, file:PATH).");
}

} // namespace linuxhost
