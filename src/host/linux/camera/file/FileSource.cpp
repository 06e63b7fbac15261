// A photo as the camera: decoded once by the engine and turned upright, then pushed into the
// pipeline as one RGBA picture that imagefreeze repeats, so the preview is a still that runs
// through the same conversion and scaling as a webcam's frames.
#include <gst/app/gstappsrc.h>
#include <gst/gst.h>

#include <cstring>
#include <fstream>

#include "engine/files/FileUtils.h"
#include "host/linux/camera/CameraSource.h"

namespace linuxhost {

namespace {

class FileSource final : public CameraSource {
public:
    explicit FileSource(std::string path) : path_(std::move(path)) {}
    const char* name() const override { return "file"; }

    bool open(std::string& error) override {
        const eng::Bytes bytes = eng::FileUtils::getInstance().getDataFromFile(path_);
        if (bytes.empty()) {
            error = "camera: cannot read " + path_;
            return false;
        }
        eng::DecodeResult decoded = eng::decodeImage(bytes);
        if (!decoded.image) {
            error = "camera: " + path_ + ": " + decoded.error;
            return false;
        }
        photo_ = eng::applyOrientation(*decoded.image, decoded.exifOrientation);
        return true;
    }
    int width() const override { return photo_.width; }
    int height() const override { return photo_.height; }
    std::string pipelineSource() const override {
        return "appsrc name=photo format=time caps=video/x-raw,format=RGBA,width=" + std::to_string(photo_.width) +
               ",height=" + std::to_string(photo_.height) + ",pixel-aspect-ratio=1/1,framerate=0/1 ! imagefreeze is-live=true";
    }
    bool attach(GstElement* pipeline, std::string& error) override {
        GstElement* src = gst_bin_get_by_name(GST_BIN(pipeline), "photo");
        if (!src) {
            error = "camera: the photo pipeline has no source";
            return false;
        }
        GstBuffer* buffer = gst_buffer_new_allocate(nullptr, photo_.pixels.size(), nullptr);
        gst_buffer_fill(buffer, 0, photo_.pixels.data(), photo_.pixels.size());
        GST_BUFFER_PTS(buffer) = 0;
        // The appsrc queues the picture until the pipeline plays; imagefreeze repeats it.
        const bool ok = gst_app_src_push_buffer(GST_APP_SRC(src), buffer) == GST_FLOW_OK &&
                        gst_app_src_end_of_stream(GST_APP_SRC(src)) == GST_FLOW_OK;
        gst_object_unref(src);
        if (!ok) error = "camera: the photo could not be handed to the pipeline";
        return ok;
    }
    Still still() override { return {photo_, {}}; }

private:
    std::string path_;
    eng::Image photo_;
};

} // namespace

std::unique_ptr<CameraSource> makeFileSource(const std::string& path) {
    // Only the first bytes are read to tell a picture from a video: a video may be large.
    uint8_t head[16] = {};
    std::ifstream file(path, std::ios::binary);
    file.read(reinterpret_cast<char*>(head), sizeof head);
    if (file.gcount() > 0 && eng::detectImageType(head, size_t(file.gcount())) == eng::ImageType::Unknown)
        return makeVideoSource(path);
    return std::make_unique<FileSource>(path); // a picture, or a file that is not there
}

} // namespace linuxhost
