/*
 * Turns the one picture handed over into a stamped JPEG in final/ and smaller copies in gallery/
 * and thumbnails/. The queue methods append jobs that a single worker thread runs in order, so the
 * picture must be queued first, then the final image, then the copies: a copy needs the name that
 * the final save recorded in stored_. Callers learn the outcome by asking saveState. The mutex
 * guards the job list, its counter and stored_; picture_ is outside it and belongs to the thread
 * that runs the save methods.
 */
#include "host/linux/PictureStore.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "engine/files/AtomicWrite.h"
#include "engine/meta/Metadata.h"
#include "host/JavaRegistry.h"

namespace fs = std::filesystem;

namespace {

// "IMG_" + "%Y%m%d_%H%M%S": the part of a name the clock wrote.
constexpr size_t kStampedLength = 19;
// How far the clock may have been turned back for a new name to follow the newest picture's:
// the hour that repeats when daylight saving time ends.
constexpr std::time_t kClockSetBack = 3600;

// The length check comes first, so the iterators below stay inside the string.
bool digits(const std::string& s, size_t from, size_t count) {
    if (s.size() < from + count) return false;
    return std::all_of(s.begin() + long(from), s.begin() + long(from + count),
                       [](char c) { return c >= '0' && c <= '9'; });
}

// The wall-clock moment a name was made at, counted as if it were UTC: only differences
// between names matter, and those must be taken on the local clock's own face.
std::optional<std::time_t> clockOfName(const std::string& name) {
    // Expected layout: "IMG_" at 0, eight date digits at 4, '_' at 12, six time digits at 13.
    // Anything after the 19th character, such as a suffix, is ignored.
    if (name.size() < kStampedLength || name.compare(0, 4, "IMG_") != 0 || name[12] != '_' || !digits(name, 4, 8) ||
        !digits(name, 13, 6))
        return std::nullopt;
    // The digits were checked above, so stoi cannot throw here.
    auto number = [&](size_t at, size_t count) { return std::stoi(name.substr(at, count)); };
    std::tm t{};
    t.tm_year = number(4, 4) - 1900;
    t.tm_mon = number(8, 2) - 1;
    t.tm_mday = number(10, 2);
    t.tm_hour = number(13, 2);
    t.tm_min = number(15, 2);
    t.tm_sec = number(17, 2);
    // timegm applies no time zone or daylight saving rule, and it carries fields out of range over
    // into the next unit instead of failing.
    return timegm(&t);
}

// The suffix number of `name` on `base`: 0 for the base itself, n for base + "_nnn".
std::optional<int> suffixOn(const std::string& name, const std::string& base) {
    if (name == base) return 0;
    // Exactly four more characters are accepted, '_' and three digits: "_007" gives 7, while "_7"
    // or "_0007" is not a suffix.
    if (name.size() != base.size() + 4 || name.compare(0, base.size(), base) != 0 || name[base.size()] != '_' ||
        !digits(name, base.size() + 1, 3))
        return std::nullopt;
    return std::stoi(name.substr(base.size() + 1));
}

// A name is one file name in each picture directory, never a path.
bool usableName(const std::string& name) {
    // Refusing a leading dot also rules out "." and "..".
    return !name.empty() && name.front() != '.' && name.find('/') == std::string::npos;
}

// An empty file gives empty bytes; only a file that cannot be opened gives no value.
std::optional<eng::Bytes> readWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return eng::Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

// Subdirectory names are appended to the directory as plain text, so pictureDir must end with a
// slash.
PictureStore::PictureStore(std::string pictureDir, Clock clock, std::string software)
    : dir_(std::move(pictureDir)), clock_(std::move(clock)), software_(std::move(software)) {}

// The worker leaves only once its list is empty, so jobs already queued are still carried out and
// destruction waits for them.
PictureStore::~PictureStore() {
    {
        // Set under the lock so that the worker cannot check the flag, miss the change and then
        // sleep through the notification.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    if (worker_.joinable()) worker_.join();
}

std::optional<eng::Image> PictureStore::pictureOf(std::span<const uint8_t> pixels, int byteCount, int width,
                                                  int height) {
    // The product is taken in 64 bits because 30000 x 30000 x 4 = 3600000000 no longer fits an
    // int. Surplus pixels beyond byteCount are ignored; too few are refused.
    if (width <= 0 || height <= 0 || int64_t(byteCount) != int64_t(width) * height * 4 ||
        pixels.size() < size_t(byteCount))
        return std::nullopt;
    eng::Image image;
    image.width = width, image.height = height;
    image.pixels.assign(pixels.begin(), pixels.begin() + byteCount);
    return image;
}

// Forgets the names saved for the previous picture; otherwise saveCopy could write the new picture
// under an old picture's name.
void PictureStore::keep(eng::Image picture) {
    picture_ = std::move(picture);
    std::lock_guard lock(mutex_);
    stored_.clear();
}

bool PictureStore::cacheImage(std::span<const uint8_t> pixels, int byteCount, int width, int height) {
    std::optional<eng::Image> picture = pictureOf(pixels, byteCount, width, height);
    // A refused picture also drops the previous one, so later saves fail instead of storing the
    // wrong image.
    if (!picture) {
        picture_.reset();
        std::lock_guard lock(mutex_);
        stored_.clear();
        error_ = "the picture handed over is not " + std::to_string(width) + " x " + std::to_string(height) + " RGBA";
        return false;
    }
    keep(std::move(*picture));
    return true;
}

// --- the queue

void PictureStore::queue(std::function<void()> job) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
        // Counts waiting and running jobs together, which is what waitIdle and saveState go by.
        ++unfinished_;
        // The thread starts with the first job, so a store that queues nothing has none.
        if (!worker_.joinable()) worker_ = std::thread([this] { work(); });
    }
    changed_.notify_all();
}

void PictureStore::work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        if (jobs_.empty()) return; // stopping, with nothing left to do
        std::function<void()> job = std::move(jobs_.front());
        jobs_.pop_front();
        // The job runs unlocked because jobs lock the same mutex themselves, for example in keep;
        // holding it here would deadlock, and callers of queue would be blocked for the whole
        // save.
        lock.unlock();
        job();
        lock.lock();
        // Lowered only after the job has finished, so a save in progress still counts as
        // unfinished.
        --unfinished_;
        changed_.notify_all();
    }
}

// Must not be called from within a job: that job counts as unfinished, so the wait would never
// end.
void PictureStore::waitIdle() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return unfinished_ == 0; });
}

void PictureStore::queueCacheImage(std::span<const uint8_t> pixels, int byteCount, int width, int height) {
    // The pixels are copied on the caller's thread, before the job is queued, so the job does not
    // depend on the span staying valid.
    std::optional<eng::Image> picture = pictureOf(pixels, byteCount, width, height);
    // A picture refused is still a new set: what follows must not write the previous one.
    auto kept = std::make_shared<std::optional<eng::Image>>(std::move(picture));
    // The shared pointer keeps the job copyable, as std::function requires, without copying the
    // pixels. For a refused picture the empty span is refused again, which clears the old state
    // and sets the error on the worker.
    queue([this, kept, byteCount, width, height] {
        if (*kept) keep(std::move(**kept));
        else cacheImage({}, byteCount, width, height);
    });
}

// Name and effects are captured by value, since the job may run after the caller's strings are
// gone.
void PictureStore::queueFinalImage(const std::string& name, const std::string& effects) {
    queue([this, name, effects] { saveFinalImage(name, effects); });
}

void PictureStore::queueGalleryImage(const std::string& name) {
    queue([this, name] { saveGalleryImage(name); });
}

void PictureStore::queueThumbImage(const std::string& name) {
    queue([this, name] { saveThumbImage(name); });
}

std::string PictureStore::saveState(const std::string& name) const {
    std::string stored;
    {
        std::lock_guard lock(mutex_);
        // Any unfinished job gives "saving", even one for another name.
        if (unfinished_ > 0) return "saving";
        auto it = stored_.find(name);
        // Also the answer for a name that was never saved, or whose picture has since been
        // replaced.
        if (it == stored_.end()) return "failed";
        stored = it->second;
    }
    std::error_code ec;
    // Only the final picture is looked at; a gallery or thumbnail copy that failed does not change
    // the answer. The file is checked after the lock is released.
    return fs::is_regular_file(dir_ + "final/" + stored + ".jpg", ec) ? "saved" : "failed";
}

// Picks a name that none of inUse has, in two steps: choose the base, then add a suffix if the
// base is taken. Names that do not follow the clock pattern skip the first step.
std::optional<std::string> PictureStore::freeName(const std::string& requested, const std::vector<std::string>& inUse) {
    std::string base = requested;
    if (auto asked = clockOfName(requested)) {
        std::string newest;
        for (const std::string& n : inUse)
            if (clockOfName(n) && n.compare(0, kStampedLength, newest) > 0) newest = n.substr(0, kStampedLength);
        if (!newest.empty()) {
            // If the newest name reads 02:59:50 and the request 02:00:10, ahead is 3580 seconds,
            // so the new picture continues on the newest stamp and sorts after it. A negative
            // difference means the request is already newer; more than an hour keeps the request
            // as it is.
            const std::time_t ahead = *clockOfName(newest) - *asked;
            if (ahead >= 0 && ahead <= kClockSetBack) base = newest;
        }
    }
    // -1 means that the base is free. The base alone counts as 0 and leads to "_001"; with "_003"
    // as the highest the next is "_004", and gaps are not filled.
    int highest = -1;
    for (const std::string& n : inUse)
        if (auto suffix = suffixOn(n, base)) highest = std::max(highest, *suffix);
    if (highest < 0) return base;
    if (highest >= kMaxSuffix) return std::nullopt;
    char suffix[8];
    std::snprintf(suffix, sizeof suffix, "_%03d", highest + 1);
    return base + suffix;
}

std::vector<std::string> PictureStore::namesInUse() const {
    std::vector<std::string> names;
    // All three directories count, so a name is not reused while only a copy of it remains. The
    // same name may be listed several times, which does not matter to freeName.
    for (auto [dir, extension] : {std::pair{"final/", ".jpg"}, std::pair{"gallery/", ".zph"}, std::pair{"thumbnails/", ".zph"}}) {
        std::error_code ec;
        // A directory that is missing or cannot be read sets ec and is skipped.
        for (fs::directory_iterator it(dir_ + dir, ec), end; !ec && it != end; it.increment(ec)) {
            const std::string file = it->path().filename().string();
            // Both extensions are four characters long, which the fixed 4 relies on; a longer one
            // would need this changed.
            if (file.size() > 4 && file.front() != '.' && file.compare(file.size() - 4, 4, extension) == 0)
                names.push_back(file.substr(0, file.size() - 4));
        }
    }
    return names;
}

bool PictureStore::write(const std::string& dir, const std::string& fileName, const eng::Bytes& bytes) {
    std::error_code ec;
    // An existing directory is not an error, so this can run before every write.
    fs::create_directories(dir_ + dir, ec);
    if (ec) {
        error_ = "cannot create " + dir_ + dir + ": " + ec.message();
        return false;
    }
    std::string error;
    if (!eng::writeFileAtomically(dir_ + dir + fileName, bytes, eng::Durable::Sync, &error)) {
        error_ = "cannot write " + dir_ + dir + fileName + ": " + error;
        return false;
    }
    return true;
}

bool PictureStore::saveFinalImage(const std::string& name, const std::string& effects) {
    if (!picture_ || !usableName(name)) {
        error_ = picture_ ? "unusable picture name \"" + name + "\"" : "no picture handed over";
        return false;
    }
    // The name on disk may differ from the requested one; stored_ links the two after a successful
    // write.
    const std::optional<std::string> stored = freeName(name, namesInUse());
    if (!stored) {
        error_ = "every name for " + name + " is in use";
        return false;
    }
    eng::meta::Stamp stamp;
    // Splits "film|fx|border": for "a|b|c" the bars are at 1 and 3, giving "a", "b" and "c".
    // Without a bar the whole text is the film; with only one, fx runs to the end and border stays
    // empty.
    const size_t first = effects.find('|');
    const size_t second = first == std::string::npos ? std::string::npos : effects.find('|', first + 1);
    stamp.film = effects.substr(0, first);
    if (first != std::string::npos) stamp.fx = effects.substr(first + 1, second - (first + 1));
    if (second != std::string::npos) stamp.border = effects.substr(second + 1);
    stamp.developed = eng::meta::exifTime(clock_());
    stamp.width = picture_->width;
    stamp.height = picture_->height;
    stamp.software = software_;
    const eng::Bytes jpeg = eng::encodeJPEG(*picture_, kJpegQuality);
    std::string error;
    // An empty JPEG means that encoding failed; stamping is then skipped and the check below
    // reports it.
    const eng::Bytes stamped = jpeg.empty() ? eng::Bytes() : eng::meta::stampJpeg(jpeg, nullptr, stamp, &error);
    if (stamped.empty()) {
        error_ = "cannot encode the final picture" + (error.empty() ? std::string() : ": " + error);
        return false;
    }
    if (!write("final/", *stored + ".jpg", stamped)) return false;
    std::lock_guard lock(mutex_);
    // Recorded only once the file is written, so that copies and saveState do not build on a
    // failed save.
    stored_[name] = *stored;
    return true;
}

bool PictureStore::saveCopy(const std::string& name, const char* dir, int longSide) {
    // Empty unless saveFinalImage succeeded for this name since the last picture was handed over,
    // which enforces the order of the saves.
    const std::string stored = storedName(name);
    if (!picture_ || stored.empty()) {
        error_ = "no final picture was saved as " + name;
        return false;
    }
    // Scaled from the picture in memory, not from the final JPEG, so the copy is not compressed
    // twice.
    const eng::Bytes jpeg = eng::encodeJPEG(eng::shrinkToFit(*picture_, longSide), kJpegQuality);
    if (jpeg.empty()) {
        error_ = "cannot encode the copy in " + std::string(dir);
        return false;
    }
    // The content is an ordinary JPEG in spite of the extension, and it carries no stamp.
    return write(dir, stored + ".zph", jpeg);
}

bool PictureStore::saveGalleryImage(const std::string& name) { return saveCopy(name, "gallery/", kGalleryLongSide); }

bool PictureStore::saveThumbImage(const std::string& name) { return saveCopy(name, "thumbnails/", kThumbnailLongSide); }

std::string PictureStore::storedName(const std::string& name) const {
    std::lock_guard lock(mutex_);
    auto it = stored_.find(name);
    return it == stored_.end() ? std::string() : it->second;
}

// Takes the name as it is on disk, suffix included, and does not look it up in stored_. The result
// is empty on failure, otherwise six strings in fixed order: date, width, height, film, fx,
// border.
std::vector<std::string> PictureStore::infoImage(const std::string& name) const {
    if (!usableName(name)) return {};
    const std::optional<eng::Bytes> file = readWhole(dir_ + "final/" + name + ".jpg");
    int width = 0, height = 0;
    if (!file || !eng::readImageSize(file->data(), file->size(), width, height)) return {};
    // A picture without a readable stamp still reports its size, with the stamp's fields at their
    // defaults.
    const eng::meta::Stamp stamp = eng::meta::readStamp(*file).value_or(eng::meta::Stamp{});
    std::string date = stamp.developed; // EXIF's "YYYY:MM:DD HH:MM:SS"
    // Only the two colons of the date become dashes; those of the time stay.
    if (date.size() >= 10 && date[4] == ':' && date[7] == ':') date[4] = date[7] = '-';
    return {date, std::to_string(width), std::to_string(height), stamp.film, stamp.fx, stamp.border};
}

// The callables hold a reference to the store, so call unregisterPictureStore before the store is
// destroyed. The save methods only queue work and return, while getSaveState and infoImage answer
// on the calling thread.
void registerPictureStore(PictureStore& store) {
    JavaRegistry& registry = JavaRegistry::getInstance();
    registry.registerMethod<void(std::span<const uint8_t>, int, int, int)>(
        java::kUtils, "cacheImage", "([BIII)V",
        [&store](std::span<const uint8_t> pixels, int bytes, int w, int h) { store.queueCacheImage(pixels, bytes, w, h); });
    // The Java methods return nothing: the screen learns how a save ended from getSaveState.
    registry.registerMethod<void(std::string, std::string)>(
        java::kUtils, "saveFinalImage", "(Ljava/lang/String;Ljava/lang/String;)V",
        [&store](std::string name, std::string effects) { store.queueFinalImage(name, effects); });
    registry.registerMethod<void(std::string)>(java::kUtils, "saveGalleryImage", "(Ljava/lang/String;)V",
                                               [&store](std::string name) { store.queueGalleryImage(name); });
    registry.registerMethod<void(std::string)>(java::kUtils, "saveThumbImage", "(Ljava/lang/String;)V",
                                               [&store](std::string name) { store.queueThumbImage(name); });
    registry.registerMethod<std::string(std::string)>(java::kUtils, "getSaveState",
                                                      "(Ljava/lang/String;)Ljava/lang/String;",
                                                      [&store](std::string name) { return store.saveState(name); });
    registry.registerMethod<std::vector<std::string>(std::string)>(
        java::kUtils, "infoImage", "(Ljava/lang/String;)[Ljava/lang/String;",
        [&store](std::string name) { return store.infoImage(name); });
}

// The signature is part of the registry's key, so each text here must match the one used in
// registerPictureStore or the entry stays behind.
void unregisterPictureStore() {
    JavaRegistry& registry = JavaRegistry::getInstance();
    registry.unregisterMethod(java::kUtils, "cacheImage", "([BIII)V");
    registry.unregisterMethod(java::kUtils, "saveFinalImage", "(Ljava/lang/String;Ljava/lang/String;)V");
    registry.unregisterMethod(java::kUtils, "saveGalleryImage", "(Ljava/lang/String;)V");
    registry.unregisterMethod(java::kUtils, "saveThumbImage", "(Ljava/lang/String;)V");
    registry.unregisterMethod(java::kUtils, "getSaveState", "(Ljava/lang/String;)Ljava/lang/String;");
    registry.unregisterMethod(java::kUtils, "infoImage", "(Ljava/lang/String;)[Ljava/lang/String;");
}
