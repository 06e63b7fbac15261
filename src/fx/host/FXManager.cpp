// Sections: construction, status and records, mounting, the preview, the full-size pipe,
// what scripts call.
#include "fx/host/FXManager.h"

#include "engine/base/Log.h"
#include "engine/files/FileUtils.h"
#include "engine/gl/Caches.h"
#include "engine/image/Image.h"
#include "fx/host/Bindings.h"
#include "fx/names/EntryNames.h"
#include "fx/render/ImageManager.h"
#include "fx/render/RenderManager.h"
#include "fx/render/RenderPipe.h"
#include "storage/db/SqLiteManager.h"
#include "storage/files/FileManager.h"

namespace {

// One texture cache key serves whichever film is applied: bindLookup() replaces the picture under
// it, and onFXChanged() binds it again without loading anything.
constexpr const char* kLookupKey = "lookupTex";
// The host's globals.
constexpr const char* kFilmKey = "filmkey";
constexpr const char* kFXKey = "fxkey";
constexpr const char* kBorderKey = "borderkey";
// Holds the size with a trailing slash, so that "lo" is shared as "lo/".
constexpr const char* kRenderSize = "rendersize";
// The two pipe globals are set just before an effect's script runs and put back to nil after it,
// because the pipe belongs to the caller.
constexpr const char* kPreview = "preview";
constexpr const char* kRender = "render";
// Interpreters of effects kept, the current border's and FX's among them.
constexpr size_t kKeptEffects = 8;

bool mountArchive(const char* kind, const std::string& key) {
    const std::string path = FXManager::archivePath(kind, key);
    if (key.empty() || !eng::FileUtils::getInstance().isFileExist(path)) return false;
    // The file manager reports success as 0.
    return FileManager::getInstance().mountFilePhysFS(path) == 0;
}

// A nil global (nothing applied yet) and an empty key both mean that there is nothing to unmount.
void unmountArchive(const char* kind, const std::optional<std::string>& key) {
    if (key && !key->empty()) FileManager::getInstance().unmountFilePhysFS(FXManager::archivePath(kind, *key));
}

// A damaged archive (random bytes, cut short) cannot serve, nor one that is gone from the data
// directory while the catalogue still names it (a preset keeps it after its bundle went): the
// kind's first effect, which the shipped catalogue always has, takes its place, and the log
// says so. The records and the globals then name what is applied, and so does the metadata of a
// picture saved with it; without this a film lost its lookup and the camera showed near black.
template <class Record>
Record usable(const char* kind, const Record& wanted, bool (SqLiteManager::*byId)(Record&, int), int fallbackId) {
    const std::string path = FXManager::archivePath(kind, wanted.key);
    if (wanted.key.empty()) return wanted;
    const bool missing = !eng::FileUtils::getInstance().isFileExist(path);
    if (!missing && FileManager::getInstance().isArchiveReadable(path)) return wanted;
    Record fallback;
    // Without a fallback record, or when the wanted effect is itself the fallback, there is
    // nothing better to offer, so the wanted record goes back unchanged and nothing is logged.
    if (!(SqLiteManager::getInstance().*byId)(fallback, fallbackId) || fallback.key == wanted.key) return wanted;
    eng::log::info("effect host: the effect archive " + path + (missing ? " is missing" : " is damaged") + "; \"" +
                   fallback.key + "\" is applied in its place");
    return fallback;
}

Film usableFilm(const Film& film) {
    return usable("film/", film, &SqLiteManager::getFilmByID, FXManager::kFallbackFilm);
}
Fx usableFX(const Fx& fx) { return usable("fx/", fx, &SqLiteManager::getFXByID, FXManager::kFallbackFX); }
Border usableBorder(const Border& border) {
    return usable("border/", border, &SqLiteManager::getBorderByID, FXManager::kFallbackBorder);
}

// For callers that hold only a key. The temporary record has no other field filled in, which is
// enough because usable() looks at nothing but the key; only the key of the result may be used.
template <class Record>
std::string usableKey(const std::string& key, Record (*usableRecord)(const Record&)) {
    Record wanted;
    wanted.key = key;
    return usableRecord(wanted).key;
}

uint32_t freshSeed() {
    std::random_device device;
    return device();
}

} // namespace

// --- construction

FXManager& FXManager::getInstance() {
    static FXManager instance;
    return instance;
}

FXManager::FXManager() : random_(freshSeed()) {
    eng::FileUtils& files = eng::FileUtils::getInstance();
    // The texts are read once and kept, as makeInterpreter() runs them in every interpreter it
    // builds. A file that is not there is skipped.
    for (const char* name : {"preview_cache_control.lua", "render_cache_control.lua"}) {
        const std::string path = FileManager::getInstance().getScriptPath() + name;
        if (files.isFileExist(path)) cacheControl_.emplace_back(name, files.getStringFromFile(path));
    }
    // The budget has to be started before makeInterpreter(), which already runs the cache control
    // scripts against it.
    beginOperation();
    host_ = makeInterpreter();
}

FXManager::~FXManager() = default;

std::unique_ptr<script::Interpreter> FXManager::makeInterpreter() {
    // Every interpreter points at the same budget_, so the scripts of one operation draw on it
    // together, whichever effects they belong to.
    auto lua = std::make_unique<script::Interpreter>(limits_, &budget_);
    registerFXManagerBindings(*lua);
    registerPreviewManagerBindings(*lua);
    registerRenderManagerBindings(*lua);
    // Named from the start, so that they are the host's even while nil.
    for (const char* name : {kFilmKey, kFXKey, kBorderKey, kRenderSize}) {
        const std::optional<std::string> value = shared(name);
        // Replays the values shared so far, so that an interpreter built late starts with the same
        // globals as those already kept.
        value ? lua->setGlobalString(name, *value) : lua->setGlobalNil(name);
    }
    lua->setGlobalNil(kPreview);
    lua->setGlobalNil(kRender);
    for (const auto& [name, text] : cacheControl_) runCacheControl(*lua, name, text);
    // Bound after the cache control scripts, so they cannot reach this object while they load, and
    // a global "fx" of their own would be replaced here.
    lua->setGlobalObject("fx", lua->bindObject(this, kHostClass));
    return lua;
}

void FXManager::runCacheControl(script::Interpreter& lua, const std::string& fileName, const std::string& text) {
    std::string message;
    // The leading "=" makes Lua show the file name as it stands in error messages.
    switch (lua.tryRun(text, "=" + fileName, &message)) {
    case script::Interpreter::Outcome::Ok: break;
    // Unlike a runtime error this is not ignored: the exception leaves makeInterpreter() and
    // whoever called it, the constructor or scriptsOf().
    case script::Interpreter::Outcome::CompileError: throw script::ScriptError(message);
    case script::Interpreter::Outcome::RuntimeError:
        // Ignored, as these scripts are optional; the log keeps the reason.
        eng::log::error("effect host: " + fileName + " failed and is ignored: " + message);
        break;
    }
}

// Reaches the interpreters that exist; later ones take limits_ when they are built. The running
// budget is unchanged until the next beginOperation().
void FXManager::setScriptLimits(script::Limits limits) {
    limits_ = limits;
    host_->setLimits(limits);
    for (auto& [id, effect] : effects_) effect.scripts->setLimits(limits);
}

// Called once at the start of an entry point that runs scripts, not before each script: in
// initRenderer() the border's and the FX's scripts share one budget.
void FXManager::beginOperation() { budget_.begin(limits_); }

// Returns the effect's own interpreter, building it on first use. It is kept between calls, so
// functions and globals its scripts defined are still there when runInCurrentEffects() calls them.
script::Interpreter& FXManager::scriptsOf(Scripted kind, const std::string& key) {
    // The prefix keeps an FX and a border with the same key apart.
    const std::string id = (kind == Scripted::FX ? "fx/" : "border/") + key;
    auto it = effects_.find(id);
    if (it == effects_.end()) {
        if (effects_.size() >= kKeptEffects) {
            // The current pair is read from the shared globals, so callers share a new key before
            // they ask for its interpreter.
            const std::string current[] = {"fx/" + shared(kFXKey).value_or(""),
                                           "border/" + shared(kBorderKey).value_or("")};
            // Picks the least recently used effect that is not current. With eight kept and uses 3
            // to 10, the one at 3 goes, or the one at 4 if 3 is the current border.
            auto oldest = effects_.end();
            for (auto e = effects_.begin(); e != effects_.end(); ++e)
                if (e->first != current[0] && e->first != current[1] &&
                    (oldest == effects_.end() || e->second.lastUse < oldest->second.lastUse))
                    oldest = e;
            if (oldest != effects_.end()) effects_.erase(oldest);
        }
        // The interpreter is built before anything is inserted, so if its construction throws, no
        // empty entry is left behind.
        it = effects_.emplace(id, Effect{makeInterpreter()}).first;
    }
    // A plain counter serves as the clock: a larger number means a later use.
    it->second.lastUse = ++uses_;
    return *it->second.scripts;
}

void FXManager::share(const char* name, const std::optional<std::string>& value) {
    // Recorded as well as set, since makeInterpreter() reads it for interpreters that do not exist
    // yet.
    shared_[name] = value;
    for (auto& [id, effect] : effects_)
        value ? effect.scripts->setGlobalString(name, *value) : effect.scripts->setGlobalNil(name);
}

// The result is empty both for a name never shared and for one shared as nil.
std::optional<std::string> FXManager::shared(const char* name) const {
    auto it = shared_.find(name);
    return it == shared_.end() ? std::nullopt : it->second;
}

void FXManager::runInCurrentEffects(const std::string& statement) {
    scriptsOf(Scripted::Border, shared(kBorderKey).value_or("")).run(statement, "");
    scriptsOf(Scripted::FX, shared(kFXKey).value_or("")).run(statement, "");
}

std::string FXManager::readEntry(const std::string& baseName, const std::string& key) {
    // Entries carry a suffix derived from the effect's key, so the same base name, such as
    // "render.lua", leads to a different entry for each effect.
    return FileManager::getInstance().getStringPhysFS(baseName + fxnames::entrySuffix(key));
}

// --- status and records

std::string FXManager::archivePath(const char* kind, const std::string& key) {
    // Kind "film/" with key "abc" gives "film/abc.zph" under the FX path; the slash has to come
    // with the kind.
    return FileManager::getInstance().getFXPath() + kind + key + ".zph";
}

// An empty result means that the archive can be used; otherwise it is a message that tells a
// missing file from an unreadable one.
std::string FXManager::archiveProblem(const char* kind, const std::string& key) {
    const std::string path = archivePath(kind, key);
    if (key.empty() || !eng::FileUtils::getInstance().isFileExist(path)) return "the effect archive " + path + " is missing";
    if (!FileManager::getInstance().isArchiveReadable(path))
        return "the effect archive " + path + " is damaged: it is not an archive that can be read";
    return {};
}

std::string FXManager::luaStatus() {
    beginOperation();
    return host_->evaluate("return _VERSION", "").value_or("");
}

bool FXManager::initStructs() {
    SqLiteManager& db = SqLiteManager::getInstance();
    const std::string presetId = db.getKeyValue("Settings", "preset");
    Favorite preset;
    // A record that cannot be found keeps its previous content.
    Film film = film_;
    // Starting from the current records is what keeps them when a lookup fails.
    Fx fx = fx_;
    Border border = border_;
    if (db.getFavoriteByID(preset, presetId)) {
        preset_ = preset;
        db.getFilmByID(film, preset.film);
        db.getFXByID(fx, preset.fx);
        db.getBorderByID(border, preset.border);
    } else {
        // No preset was found: the three first effects are used and preset_ stays as it was.
        db.getFilmByID(film, kFallbackFilm);
        db.getFXByID(fx, kFallbackFX);
        db.getBorderByID(border, kFallbackBorder);
    }
    return initStructs(film, fx, border);
}

bool FXManager::initStructs(const Film& film, const Fx& fx, const Border& border) {
    // Unmounting needs the old keys, so it comes before the records are overwritten.
    unmountArchive("film/", film_.key);
    unmountArchive("fx/", fx_.key);
    unmountArchive("border/", border_.key);
    film_ = usableFilm(film);
    fx_ = usableFX(fx);
    border_ = usableBorder(border);
    // Mounts by the stored records, not the arguments, because a fallback may have taken an
    // effect's place. The globals are not touched here; loadPreview() and initRenderer() share
    // them.
    mountFilmFX(film_.key);
    mountFXFX(fx_.key);
    // Only the border's result is reported; whether the film and the FX were mounted is not.
    return mountBorderFX(border_.key);
}

// --- mounting

bool FXManager::mountFilmFX(const std::string& key) { return mountArchive("film/", key); }
bool FXManager::mountFXFX(const std::string& key) { return mountArchive("fx/", key); }
bool FXManager::mountBorderFX(const std::string& key) { return mountArchive("border/", key); }

// --- the preview

void FXManager::loadPreview(RenderPipeFX& pipe, eng::Size previewSize) {
    beginOperation();
    share(kFilmKey, film_.key);
    share(kFXKey, fx_.key);
    script::Interpreter& lua = scriptsOf(Scripted::FX, fx_.key);
    script::ScopedObject preview(lua, &pipe, kPreviewClass);
    lua.setGlobalObject(kPreview, preview.handle());
    // Uniform values belong to a program, so it is set before the script and the line below give
    // it any.
    pipe.setGLProgram(readEntry("preview_android.fs", fx_.key));
    lua.run(readEntry("preview.lua", fx_.key), "=preview.lua");
    pipe.setUniformVec2("uResolution", {previewSize.height, previewSize.height});
    lua.setGlobalNil(kPreview);
}

// --- the full-size pipe

void FXManager::bindLookup(RenderManager& pipe, const std::string& filmKey) {
    // The key is the same for every film, so the previous film's picture must go before the new
    // one is added under it.
    removeTextureFromCache(kLookupKey);
    addTextureToCache("lut.png" + fxnames::entrySuffix(filmKey), kLookupKey);
    pipe.setUniformTexture("uLookupTex", kLookupKey);
}

void FXManager::bindCutResolution(RenderManager& pipe) {
    // The size is in pixels of the cut picture, so this has to follow whatever changes the cut.
    // Without a cut picture a default Vec2 is sent.
    eng::Texture2D* cut = ImageManager::getInstance().getCuttedRenderTexture();
    pipe.setUniformVec2("uResolution", cut ? eng::Vec2(float(cut->getPixelsWide()), float(cut->getPixelsHigh()))
                                           : eng::Vec2());
}

void FXManager::initRenderer(RenderManager& pipe, const std::string& size) {
    beginOperation();
    share(kFilmKey, film_.key);
    share(kFXKey, fx_.key);
    share(kBorderKey, border_.key);
    share(kRenderSize, size + "/");
    // All keys are shared by now, which makes both effects current. That protects this reference:
    // the next call may drop an old interpreter to make room, but never a current one.
    script::Interpreter& border = scriptsOf(Scripted::Border, border_.key);
    script::Interpreter& fx = scriptsOf(Scripted::FX, fx_.key);
    script::ScopedObject borderRender(border, &pipe, kRenderClass), fxRender(fx, &pipe, kRenderClass);
    border.setGlobalObject(kRender, borderRender.handle());
    fx.setGlobalObject(kRender, fxRender.handle());
    pipe.setGLProgram(readEntry("render.fs", fx_.key));
    bindLookup(pipe, film_.key);
    border.run(readEntry("border.lua", border_.key), "=border.lua");
    fx.run(readEntry("render.lua", fx_.key), "=render.lua");
    // The border's script can reach this object through "fx", so the border rectangle and size are
    // read only after it has run.
    pipe.setUniformTextureCutted("uTexture", true, borderRect_, borderSize_);
    bindCutResolution(pipe);
    // Neutral values: the same as onBrightnessChanged() with 0 and onContrastChanged() with 100.
    pipe.setUniformFloat("uBrightnessAmount", 0.0f);
    pipe.setUniformFloat("uContrastAmount", 1.0f);
    border.setGlobalNil(kRender);
    fx.setGlobalNil(kRender);
}

void FXManager::changeRenderSize(RenderManager& pipe, const std::string& size) {
    beginOperation();
    // Shared before the scripts are called, so that their changeRenderSize() already sees the new
    // size.
    share(kRenderSize, size + "/");
    runInCurrentEffects("changeRenderSize()");
    pipe.setUniformTextureCutted("uTexture", size == "lo", borderRect_, borderSize_);
}

void FXManager::onFilmChanged(RenderManager& pipe, const std::string& wantedKey) {
    // Resolved before the comparison below: when two unusable films both fall back to the first
    // one, changing between them does nothing.
    const std::string key = usableKey(wantedKey, usableFilm);
    beginOperation();
    const std::optional<std::string> current = shared(kFilmKey);
    if (current == key) return;
    // Uses the key read before share() replaces it; afterwards the old archive could no longer be
    // named.
    unmountArchive("film/", current);
    share(kFilmKey, key);
    // When even the first film's archive is gone, the previous lookup picture stays in place.
    if (mountFilmFX(key)) bindLookup(pipe, key);
    // Runs even when the mount failed, and after the new key is shared, so the scripts see the
    // film that is now current.
    runInCurrentEffects("showRenderCache()");
}

// There is no early return for an unchanged key: choosing the same FX again loads its program and
// runs its script anew.
void FXManager::onFXChanged(RenderManager& pipe, const std::string& wantedKey) {
    const std::string key = usableKey(wantedKey, usableFX);
    beginOperation();
    const std::optional<std::string> previous = shared(kFXKey);
    share(kFXKey, key);
    share(kRenderSize, "lo/");
    script::Interpreter& lua = scriptsOf(Scripted::FX, key);
    script::ScopedObject render(lua, &pipe, kRenderClass);
    lua.setGlobalObject(kRender, render.handle());
    // Unmount first, then mount. With an unchanged key the reverse order would leave the archive
    // unmounted and the reads below would find nothing.
    unmountArchive("fx/", previous);
    mountFXFX(key);
    pipe.setGLProgram(readEntry("render.fs", key));
    // The new program starts without uniform values.
    pipe.setUniformTextureTex("uTexture", ImageManager::getInstance().getCuttedRenderTexture());
    // The film has not changed, so its picture is still in the cache and is only bound to the new
    // program.
    pipe.setUniformTexture("uLookupTex", kLookupKey);
    bindCutResolution(pipe);
    lua.run(readEntry("render.lua", key), "=render.lua");
    lua.setGlobalNil(kRender);
}

void FXManager::onBorderChanged(RenderManager& pipe, const std::string& wantedKey, bool thumbnail) {
    const std::string key = usableKey(wantedKey, usableBorder);
    beginOperation();
    // Done before the early return below, so choosing the current border again still sets the size
    // to "lo/".
    share(kRenderSize, "lo/");
    const std::optional<std::string> previous = shared(kBorderKey);
    // A thumbnail runs the script even for the current border, because the size it sees differs:
    // "thumb/" while border.lua runs, then "lo/" again.
    if (thumbnail)
        share(kRenderSize, "thumb/");
    else if (previous == key)
        return;
    share(kBorderKey, key);
    script::Interpreter& lua = scriptsOf(Scripted::Border, key);
    script::ScopedObject render(lua, &pipe, kRenderClass);
    lua.setGlobalObject(kRender, render.handle());
    // The same order as in onFXChanged(), and needed for the same reason: a thumbnail of the
    // current border unmounts and mounts one and the same archive.
    unmountArchive("border/", previous);
    mountBorderFX(key);
    lua.run(readEntry("border.lua", key), "=border.lua");
    share(kRenderSize, "lo/");
    // Comes after the script, as in initRenderer(), and before the resolution, which is taken from
    // the cut picture.
    pipe.setUniformTextureCutted("uTexture", true, borderRect_, borderSize_);
    bindCutResolution(pipe);
    lua.setGlobalNil(kRender);
}

void FXManager::onBrightnessChanged(RenderManager& pipe, int brightness) {
    // Hundredths around zero: 25 becomes 0.25, -50 becomes -0.5, and 0 changes nothing from
    // initRenderer().
    pipe.setUniformFloat("uBrightnessAmount", float(brightness) / 100.0f);
}

void FXManager::onContrastChanged(RenderManager& pipe, int contrast) {
    // A percentage: 100 becomes 1.0, the starting value, and 150 becomes 1.5.
    pipe.setUniformFloat("uContrastAmount", float(contrast) / 100.0f);
}

// --- what scripts call

bool FXManager::addTextureToCache(const std::string& entryName, const std::string& cacheKey) {
    eng::Bytes bytes = FileManager::getInstance().getBinaryPhysFS(entryName);
    // An entry that cannot be read, or is empty, adds nothing to the cache, and the caller gets
    // false.
    if (bytes.empty()) return false;
    // Frame pictures at print size take long to decode: the pipe goes on meanwhile, and the
    // picture is waited for where it is first drawn.
    return eng::TextureCache::getInstance().addImageInBackground(std::move(bytes), cacheKey) != nullptr;
}

void FXManager::removeTextureFromCache(const std::string& cacheKey) {
    eng::TextureCache::getInstance().removeTextureForKey(cacheKey);
}

std::string FXManager::encryptString(const std::string& text) { return fxnames::encrypt(text, text); }

long long FXManager::randomNumber(long long a, long long b) {
    // The distribution requires its lower bound first. Both ends are included, so (6, 1) draws
    // from 1 to 6 just as (1, 6) does.
    if (a > b) std::swap(a, b);
    return std::uniform_int_distribution<long long>(a, b)(random_);
}
