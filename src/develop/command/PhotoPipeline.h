#pragma once
// The batch: photos are read and decoded on worker threads ahead of the GL thread, which
// develops them one at a time in input order, and the developed pictures are encoded, stamped
// and written on other workers while the GL thread goes on with the next photo. Buffers of
// developed pictures are pooled, so a batch of equal photos allocates them once.
//
// Every output is written to a temporary name and renamed: a photo that fails leaves no file.
#include <condition_variable>
#include <deque>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "develop/command/OutputPlan.h"
#include "engine/base/Bytes.h"
#include "engine/image/Image.h"
#include "engine/meta/Metadata.h"

class PhotoPipeline {
public:
    struct Threads {
        int decode = 1;
        int encode = 1;
        // Decoded photos waiting for the GL thread, at most.
        int ahead = 1;
        // Threads one JPEG is encoded on (see engine/image/BandedJpeg.h).
        int bands = 1;
    };
    // A sensible split of the machine for `photos` photos.
    static Threads threadsFor(size_t photos);

    // The GL thread's part: develops a decoded photo (rows as stored, with its EXIF
    // orientation) into `out`; false with `error` set. It may take the photo's pixels as
    // soon as it no longer needs them, so their memory serves what follows.
    using Develop = std::function<bool(eng::Image& photo, int orientation, eng::Image& out, std::string& error)>;

    PhotoPipeline(std::vector<PhotoTask> tasks, Threads threads);
    ~PhotoPipeline();
    PhotoPipeline(const PhotoPipeline&) = delete;
    PhotoPipeline& operator=(const PhotoPipeline&) = delete;

    // Starts reading and decoding; the GL side may still be setting up meanwhile. Each
    // decoder calls `beforeDecoding` (if given) between reading a file and decoding it.
    void startDecoding(std::function<void()> beforeDecoding = {});
    // Stops the workers without developing anything (the effects could not be set up).
    void cancel();
    // Develops every photo in order on the calling thread and returns once every picture is
    // written. `stamp` carries the effect keys and the software; the date and size are each
    // picture's own. Each encoder keeps its own copy: should `develop` throw, the encoders
    // still running must not read the caller's stamp after it is gone.
    void developAll(const Develop& develop, eng::meta::Stamp stamp);

    // Photos that were not developed; each has been reported on standard error.
    size_t failures() const { return failures_; }

private:
    struct Decoded {
        bool ready = false;
        eng::Bytes file;
        std::optional<eng::Image> photo;
        int orientation = 1;
        std::string error;
    };
    struct Encoding {
        size_t task;
        eng::Image* picture;
        eng::Bytes source;
    };

    void decodeLoop();
    void encodeLoop(const eng::meta::Stamp& stamp);
    void writePicture(const Encoding& job, const eng::meta::Stamp& stamp);
    void fail(size_t task, const std::string& message);
    void stopWorkers();

    std::vector<PhotoTask> tasks_;
    Threads threads_;
    std::function<void()> beforeDecoding_;

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Decoded> decoded_;
    size_t nextDecode_ = 0;
    size_t consumed_ = 0;
    bool stopping_ = false;

    std::vector<std::unique_ptr<eng::Image>> pictures_; // the pool's storage
    std::vector<eng::Image*> freePictures_;
    std::deque<Encoding> encodeQueue_;
    bool inputDone_ = false;

    std::vector<std::thread> decoders_, encoders_;
    std::mutex reportMutex_;
    size_t failures_ = 0;
};
