// Sections: reading photos, the decoders, the GL thread, the encoders.
#include "develop/command/PhotoPipeline.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <new>

#include "develop/command/PhotoFile.h"
#include "engine/image/BandedJpeg.h"
#include "engine/base/PhaseTimes.h"
#include "engine/files/AtomicWrite.h"

namespace {

constexpr int kJpegQuality = 92;

// exiv2's XMP toolkit is not safe to use from several threads at once; stamping is quick
// next to encoding, so the encoders take turns.
std::mutex gStampMutex;

// The whole file, or empty with `error` set.
eng::Bytes readPhoto(const std::string& path, std::string& error) {
    eng::Bytes bytes;
    uint64_t size = 0;
    const int fd = openPhotoFile(path, size, error);
    if (fd < 0) return bytes;
    // No picture within the pixel limit codes to more than its raw pixels and some headers; a
    // larger file is refused before it is read, like a header promising too many pixels.
    const uint64_t largest = eng::imagePixelLimit() * 4 + (uint64_t(64) << 20);
    if (size > largest) {
        error = "the file is " + std::to_string(size >> 20) +
                " MB, more than any picture within the limit of " + std::to_string(eng::imagePixelLimit()) + " pixels";
        ::close(fd);
        return bytes;
    }
    try {
        // An exception leaving a decoder thread would end the whole program, so running out of
        // memory becomes this one photo's error.
        bytes.resize(size_t(size));
    } catch (const std::bad_alloc&) {
        error = "not enough memory to read it";
        ::close(fd);
        return {};
    }
    size_t got = 0;
    // One read may return fewer bytes than asked, so it repeats until the size reported at opening
    // is reached. An interrupted read is retried; a return of 0 before that size means the file
    // got shorter.
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = "cannot read it: " + (n < 0 ? errnoText(errno) : std::string("the file shrank while reading"));
            ::close(fd);
            return {};
        }
        got += size_t(n);
    }
    ::close(fd);
    if (bytes.empty()) error = "the file is empty";
    return bytes;
}

} // namespace

PhotoPipeline::Threads PhotoPipeline::threadsFor(size_t photos) {
    const int cores = std::max(1, int(std::thread::hardware_concurrency()));
    const int n = int(std::min<size_t>(photos, 64));
    Threads t;
    // An empty batch comes here too. On 8 cores a single photo gets 4 bands and keeps the defaults
    // of one decoder and one encoder.
    if (n <= 1) {
        // One photo: nothing to overlap it with, so its JPEG is split over the idle cores.
        t.bands = std::clamp(cores / 2, 1, 8);
        return t;
    }
    // The GL thread and the rasteriser's threads want a share of the machine too.
    t.decode = std::clamp(cores / 5, 1, n);
    // For 10 photos on 16 cores, 16 / 5 gives 3 decoders and 3 encoders, and 4 photos may be
    // decoded ahead. On fewer than 5 cores the clamp still leaves one of each.
    t.encode = std::clamp(cores / 5, 1, n);
    t.ahead = t.decode + 1;
    t.bands = 2;
    return t;
}

// decoded_ gets one slot per task here and is never resized, so a slot's index is its task's index
// throughout. Its size comes from the member tasks_, which is declared earlier and so already
// filled.
PhotoPipeline::PhotoPipeline(std::vector<PhotoTask> tasks, Threads threads)
    : tasks_(std::move(tasks)), threads_(threads), decoded_(tasks_.size()) {}

// Destroying a thread that is still joinable terminates the program, so the workers are joined
// here even when developing ended with an exception.
PhotoPipeline::~PhotoPipeline() { stopWorkers(); }

// The GL thread and the encoders both report here, so the lock keeps the count right. It is
// separate from mutex_, which guards the queues.
void PhotoPipeline::fail(size_t task, const std::string& message) {
    std::lock_guard<std::mutex> lock(reportMutex_);
    ++failures_;
    std::fprintf(stderr, "orvelline develop: %s: %s\n", tasks_[task].input.c_str(), message.c_str());
}

// Decoders leave at stopping_ even with tasks left, while encoders first empty their queue. The
// flags change under the mutex so that a worker about to sleep cannot miss the wake-up, and the
// joins come after it is released because the workers need it to finish. A second call finds no
// threads and does nothing.
void PhotoPipeline::stopWorkers() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        inputDone_ = true;
    }
    changed_.notify_all();
    for (std::thread& t : decoders_) t.join();
    for (std::thread& t : encoders_) t.join();
    decoders_.clear();
    encoders_.clear();
}

void PhotoPipeline::cancel() { stopWorkers(); }

// --- the decoders

void PhotoPipeline::startDecoding(std::function<void()> beforeDecoding) {
    // Stored before the first thread starts, so the decoders can read it without a lock. Several
    // of them may call it at the same time.
    beforeDecoding_ = std::move(beforeDecoding);
    for (int i = 0; i < threads_.decode; ++i) decoders_.emplace_back([this] { decodeLoop(); });
}

void PhotoPipeline::decodeLoop() {
    for (;;) {
        size_t index;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            // The limit counts photos being decoded as well as finished ones. With ahead = 4 and
            // nothing consumed, tasks 0 to 3 may start; task 4 waits until the GL thread has taken
            // task 0.
            changed_.wait(lock, [&] {
                return stopping_ || nextDecode_ >= tasks_.size() || nextDecode_ < consumed_ + size_t(threads_.ahead);
            });
            if (stopping_ || nextDecode_ >= tasks_.size()) return;
            index = nextDecode_++;
        }
        Decoded d;
        const PhotoTask& task = tasks_[index];
        if (!task.refusal.empty()) {
            // A refused task still fills its slot, so its message comes out in input order with
            // the others.
            d.error = task.refusal;
        } else {
            d.file = readPhoto(task.input, d.error);
            phases::mark("read", task.input);
            if (d.error.empty()) {
                if (beforeDecoding_) beforeDecoding_();
                eng::DecodeResult result = eng::decodeImage(d.file);
                phases::mark("decoded", task.input);
                if (result.image) {
                    d.photo = std::move(result.image);
                    d.orientation = result.exifOrientation;
                } else if (result.error.rfind("image too large", 0) == 0) {
                    d.error = result.error + " (more than the limit of " + std::to_string(eng::imagePixelLimit()) +
                              " pixels)";
                } else {
                    d.error = "not a photo that can be read: " + result.error;
                }
            }
            // A good photo's file bytes travel on to the encoder for stamping; a failed one has no
            // further use for them.
            if (!d.error.empty()) d.file.clear();
        }
        // Set on failure as well: the GL thread waits for this very slot and would otherwise never
        // get past it.
        d.ready = true;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            decoded_[index] = std::move(d);
        }
        // Decoders, encoders and the GL thread wait on one condition variable for different
        // things, so waking just one could pick a thread that cannot go on.
        changed_.notify_all();
    }
}

// --- the GL thread

void PhotoPipeline::developAll(const Develop& develop, eng::meta::Stamp stamp) {
    // One picture for each encoder and one to develop into: 3 encoders make 4. When all are in use
    // the GL thread waits, which bounds the memory held by finished pictures.
    const size_t pool = size_t(std::max(1, threads_.encode)) + 1;
    for (size_t i = 0; i < std::min(pool, tasks_.size()); ++i) {
        pictures_.push_back(std::make_unique<eng::Image>());
        freePictures_.push_back(pictures_.back().get());
    }
    for (int i = 0; i < threads_.encode; ++i) encoders_.emplace_back([this, stamp] { encodeLoop(stamp); });

    for (size_t index = 0; index < tasks_.size(); ++index) {
        Decoded d;
        eng::Image* picture = nullptr;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            changed_.wait(lock, [&] { return decoded_[index].ready; });
            d = std::move(decoded_[index]);
            // Counted before developing starts, so a decoder can begin another photo while this
            // one is on the GPU.
            consumed_ = index + 1;
        }
        changed_.notify_all();
        if (!d.error.empty()) {
            fail(index, d.error);
            continue;
        }
        {
            std::unique_lock<std::mutex> lock(mutex_);
            changed_.wait(lock, [&] { return !freePictures_.empty(); });
            picture = freePictures_.back();
            freePictures_.pop_back();
        }
        std::string error;
        if (!develop(*d.photo, d.orientation, *picture, error)) {
            fail(index, error);
            // The picture must go back, or repeated failures would drain the pool and the wait
            // above would never end. No wake-up is needed, as only this thread takes pictures.
            std::lock_guard<std::mutex> lock(mutex_);
            freePictures_.push_back(picture);
            continue;
        }
        d.photo.reset();
        phases::mark("developed", tasks_[index].input);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // From here the picture belongs to the encoder, until it is put back among the free
            // ones.
            encodeQueue_.push_back({index, picture, std::move(d.file)});
        }
        changed_.notify_all();
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        inputDone_ = true;
    }
    changed_.notify_all();
    // Returning only after the join is what guarantees that the last pictures are written and
    // their failures counted.
    for (std::thread& t : encoders_) t.join();
    encoders_.clear();
}

// --- the encoders

void PhotoPipeline::encodeLoop(const eng::meta::Stamp& stamp) {
    for (;;) {
        Encoding job;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            changed_.wait(lock, [&] { return !encodeQueue_.empty() || inputDone_; });
            // Testing the queue rather than inputDone_ makes the encoders finish what is still
            // queued after the last photo.
            if (encodeQueue_.empty()) return;
            job = std::move(encodeQueue_.front());
            encodeQueue_.pop_front();
        }
        writePicture(job, stamp);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Reached after a failed write too, since writePicture reports its own errors and
            // returns normally.
            freePictures_.push_back(job.picture);
        }
        changed_.notify_all();
    }
}

// Either encoder signals failure with an empty result, which the check before writing catches. PNG
// output gets no metadata stamp.
void PhotoPipeline::writePicture(const Encoding& job, const eng::meta::Stamp& stamp) {
    const PhotoTask& task = tasks_[job.task];
    const eng::Image& picture = *job.picture;
    eng::Bytes bytes;
    if (task.format == PictureFormat::PNG) {
        bytes = eng::encodePNG(picture);
    } else {
        const eng::Bytes jpeg = eng::encodeJpegInBands(picture, kJpegQuality, threads_.bands);
        phases::mark("encoded", task.output);
        if (!jpeg.empty()) {
            eng::meta::Stamp s = stamp;
            s.developed = eng::meta::exifNow();
            s.width = picture.width;
            s.height = picture.height;
            std::string error;
            // Taken only after the encoding, which can therefore overlap between encoders, and
            // released at the end of this block, before the file is written.
            std::lock_guard<std::mutex> lock(gStampMutex);
            bytes = eng::meta::stampJpeg(jpeg, &job.source, s, &error);
            phases::mark("stamped", task.output);
            if (bytes.empty()) {
                fail(job.task, "cannot add the metadata: " + error);
                return;
            }
        }
    }
    if (bytes.empty()) {
        fail(job.task, "cannot encode the developed picture");
        return;
    }
    // Like other programs that convert pictures, this one does not wait for the disk: a photo
    // that fails still leaves no file, and the system writes the rest in its own time.
    if (!eng::writeFileAtomically(task.output, bytes, eng::Durable::Later))
        fail(job.task, "cannot write " + task.output);
    phases::mark("written", task.output);
}
