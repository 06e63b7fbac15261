#pragma once
// The Java side's picture store on the desktop: keeps the composed picture that saving hands
// over and writes it as the saved picture set, P + "final/" NAME ".jpg", P + "gallery/" NAME
// ".zph" and P + "thumbnails/" NAME ".zph", and reads a final picture's information back.
//
// Every file appears whole under its name or not at all (temporary file, rename; directories
// made as needed), so a failed save leaves nothing the gallery would list.
//
// A save never replaces an earlier picture. Names come from the local clock, which repeats:
// two saves within one second, and the hour that repeats when daylight saving time ends. The
// gallery orders names newest first by descending byte comparison, so a new picture's name
// must compare above every earlier one: a name in use, or one at most an hour behind the
// newest picture (the clock was turned back), takes the newest such name with the next suffix
// "_001", "_002", ... ("IMG_20241027_023000_001" > "IMG_20241027_023000").
//
// The Java side's calls (registerPictureStore) do not wait for the encoding and writing: they
// are queued, in the order they came, and run on the store's own thread, so the screen goes on
// drawing while a large picture is written. saveState says when a set is done. The direct
// calls below run on the caller's thread; a caller uses one way or the other, not both.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <ctime>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/image/Image.h"

class PictureStore {
public:
    using Clock = std::function<std::time_t()>;

    // pictureDir ends in "/". software goes into the final picture's EXIF; the clock gives
    // its date.
    PictureStore(std::string pictureDir, Clock clock, std::string software);
    // Finishes what is queued first.
    ~PictureStore();
    PictureStore(const PictureStore&) = delete;
    PictureStore& operator=(const PictureStore&) = delete;

    static constexpr int kJpegQuality = 92;
    static constexpr int kGalleryLongSide = 1440;
    static constexpr int kThumbnailLongSide = 480;
    static constexpr int kMaxSuffix = 999;

    // Keeps a copy of the picture (RGBA 8888, rows top to bottom) for the saves that follow
    // and starts a new set. False, and nothing kept, when byteCount is not 4 * width * height
    // or pixels holds fewer bytes.
    bool cacheImage(std::span<const uint8_t> pixels, int byteCount, int width, int height);

    // Writes the final picture (JPEG with EXIF date and software and the effect keys of
    // `effects`, "film|fx|border") under `name` or, when that may not be used, the name the
    // rules above give. False when nothing is kept or the file could not be written.
    bool saveFinalImage(const std::string& name, const std::string& effects);
    // The gallery copy and the thumbnail of the set whose final picture was saved under
    // `name`, shrunk to their long side, as JPEG. False, and nothing written, without that
    // final picture: a thumbnail alone would list a picture that cannot be opened.
    bool saveGalleryImage(const std::string& name);
    bool saveThumbImage(const std::string& name);

    // The name the set saved under `name` was written with; empty when none was.
    std::string storedName(const std::string& name) const;

    // Of P + "final/" + name + ".jpg": date ("YYYY-MM-DD HH:MM:SS", local time), width,
    // height, film key, FX key, border key. Empty when there is no such picture.
    std::vector<std::string> infoImage(const std::string& name) const;

    // The name a new picture asked for as `requested` gets among the names in use.
    static std::optional<std::string> freeName(const std::string& requested, const std::vector<std::string>& inUse);

    const std::string& lastError() const { return error_; }

    // --- the queued calls of the Java side. The pixels are copied before queueCacheImage
    // returns; the rest only names what to write.
    void queueCacheImage(std::span<const uint8_t> pixels, int byteCount, int width, int height);
    void queueFinalImage(const std::string& name, const std::string& effects);
    void queueGalleryImage(const std::string& name);
    void queueThumbImage(const std::string& name);
    // "saving" while anything queued has not run, then "saved" when the final picture of the
    // set asked for as `name` is on disk, "failed" when it is not. (The words of Utils'
    // kSaving, kSaved and kFailed: change both together.)
    std::string saveState(const std::string& name) const;
    // Returns once everything queued has run.
    void waitIdle();

private:
    // A picture that is 4 * width * height bytes of RGBA, or nothing.
    static std::optional<eng::Image> pictureOf(std::span<const uint8_t> pixels, int byteCount, int width, int height);
    void keep(eng::Image picture);
    void queue(std::function<void()> job);
    void work();
    bool saveCopy(const std::string& name, const char* dir, int longSide);
    bool write(const std::string& dir, const std::string& fileName, const eng::Bytes& bytes);
    std::vector<std::string> namesInUse() const;

    std::string dir_;
    Clock clock_;
    std::string software_;
    std::optional<eng::Image> picture_;
    std::map<std::string, std::string> stored_; // requested name -> written name, this set
    std::string error_;

    mutable std::mutex mutex_; // guards stored_ and the queue
    std::condition_variable changed_;
    std::deque<std::function<void()>> jobs_;
    int unfinished_ = 0; // queued or running
    bool stopping_ = false;
    std::thread worker_; // started with the first queued call
};

// Registers the store's methods of Utils (cacheImage, saveFinalImage, saveGalleryImage,
// saveThumbImage, infoImage) in JavaRegistry, bound to `store`, which must outlive them;
// unregisterPictureStore removes them again.
void registerPictureStore(PictureStore& store);
void unregisterPictureStore();
