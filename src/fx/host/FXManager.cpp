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

constexpr const char* kLookupKey = "lookupTex";
// The effects a missing preset falls back on; the shipped catalogue always has them.
constexpr int kFallbackFilm = 10001;
constexpr int kFallbackFX = 20001;
constexpr int kFallbackBorder = 30001;

bool mountArchive(const char* kind, const std::string& key) {
    const std::string path = FXManager::archivePath(kind, key);
    if (key.empty() || !eng::FileUtils::getInstance().isFileExist(path)) return false;
    return FileManager::getInstance().mountFilePhysFS(path) == 0;
}

void unmountArchive(const char* kind, const std::optional<std::string>& key) {
    if (key && !key->empty()) FileManager::getInstance().unmountFilePhysFS(FXManager::archivePath(kind, *key));
}

bool isDamaged(const std::string& path) {
    return eng::FileUtils::getInstance().isFileExist(path) && !FileManager::getInstance().isArchiveReadable(path);
}

// A damaged archive (random bytes, cut short) cannot serve: the kind's first effect, which the
// shipped catalogue always has, takes its place, and the log says so. The records and the
// globals then name what is applied, and so does the metadata of a picture saved with it.
template <class Record>
Record usable(const char* kind, const Record& wanted, bool (SqLiteManager::*byId)(Record&, int), int fallbackId) {
    const std::string path = FXManager::archivePath(kind, wanted.key);
    if (wanted.key.empty() || !isDamaged(path)) return wanted;
    Record fallback;
    if (!(SqLiteManager::getInstance().*byId)(fallback, fallbackId) || fallback.key == wanted.key) return wanted;
    eng::log::info("effect host: the effect archive " + path + " is damaged; \"" + fallback.key +
                   "\" is applied in its place");
    return fallback;
}

Film usableFilm(const Film& film) { return usable("film/", film, &SqLiteManager::getFilmByID, kFallbackFilm); }
Fx usableFX(const Fx& fx) { return usable("fx/", fx, &SqLiteManager::getFXByID, kFallbackFX); }
Border usableBorder(const Border& border) {
    return usable("border/", border, &SqLiteManager::getBorderByID, kFallbackBorder);
}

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

FXManager::FXManager() : interpreter_(std::make_unique<script::Interpreter>()), random_(freshSeed()) {
    script::Interpreter& lua = *interpreter_;
    lua.beginOperation();
    registerFXManagerBindings(lua);
    registerPreviewManagerBindings(lua);
    registerRenderManagerBindings(lua);
    runCacheControl("preview_cache_control.lua");
    runCacheControl("render_cache_control.lua");
    self_ = lua.bindObject(this, kHostClass);
    lua.setGlobalObject("fx", self_);
}

FXManager::~FXManager() = default;

void FXManager::runCacheControl(const std::string& fileName) {
    eng::FileUtils& files = eng::FileUtils::getInstance();
    const std::string path = FileManager::getInstance().getScriptPath() + fileName;
    if (!files.isFileExist(path)) return;
    std::string message;
    switch (interpreter_->tryRun(files.getStringFromFile(path), "=" + fileName, &message)) {
    case script::Interpreter::Outcome::Ok: break;
    case script::Interpreter::Outcome::CompileError: throw script::ScriptError(message);
    case script::Interpreter::Outcome::RuntimeError:
        // Ignored, as these scripts are optional; the log keeps the reason.
        eng::log::error("effect host: " + fileName + " failed and is ignored: " + message);
        break;
    }
}

std::string FXManager::readEntry(const std::string& baseName, const std::string& key) {
    return FileManager::getInstance().getStringPhysFS(baseName + fxnames::entrySuffix(key));
}

void FXManager::runEntry(const std::string& baseName, const std::string& key) {
    interpreter_->run(readEntry(baseName, key), "=" + baseName);
}

std::optional<std::string> FXManager::global(const char* name) { return interpreter_->getGlobalString(name); }

// --- status and records

std::string FXManager::archivePath(const char* kind, const std::string& key) {
    return FileManager::getInstance().getFXPath() + kind + key + ".zph";
}

std::string FXManager::archiveProblem(const char* kind, const std::string& key) {
    const std::string path = archivePath(kind, key);
    if (key.empty() || !eng::FileUtils::getInstance().isFileExist(path)) return "the effect archive " + path + " is missing";
    if (!FileManager::getInstance().isArchiveReadable(path))
        return "the effect archive " + path + " is damaged: it is not an archive that can be read";
    return {};
}

std::string FXManager::luaStatus() {
    interpreter_->beginOperation();
    return interpreter_->evaluate("return _VERSION", "").value_or("");
}

bool FXManager::initStructs() {
    SqLiteManager& db = SqLiteManager::getInstance();
    const std::string presetId = db.getKeyValue("Settings", "preset");
    Favorite preset;
    // A record that cannot be found keeps its previous content.
    Film film = film_;
    Fx fx = fx_;
    Border border = border_;
    if (db.getFavoriteByID(preset, presetId)) {
        preset_ = preset;
        db.getFilmByID(film, preset.film);
        db.getFXByID(fx, preset.fx);
        db.getBorderByID(border, preset.border);
    } else {
        db.getFilmByID(film, kFallbackFilm);
        db.getFXByID(fx, kFallbackFX);
        db.getBorderByID(border, kFallbackBorder);
    }
    return initStructs(film, fx, border);
}

bool FXManager::initStructs(const Film& film, const Fx& fx, const Border& border) {
    unmountArchive("film/", film_.key);
    unmountArchive("fx/", fx_.key);
    unmountArchive("border/", border_.key);
    film_ = usableFilm(film);
    fx_ = usableFX(fx);
    border_ = usableBorder(border);
    mountFilmFX(film_.key);
    mountFXFX(fx_.key);
    return mountBorderFX(border_.key);
}

// --- mounting

bool FXManager::mountFilmFX(const std::string& key) { return mountArchive("film/", key); }
bool FXManager::mountFXFX(const std::string& key) { return mountArchive("fx/", key); }
bool FXManager::mountBorderFX(const std::string& key) { return mountArchive("border/", key); }

// --- the preview

void FXManager::loadPreview(RenderPipeFX& pipe, eng::Size previewSize) {
    script::Interpreter& lua = *interpreter_;
    lua.beginOperation();
    script::ScopedObject preview(lua, &pipe, kPreviewClass);
    lua.setGlobalObject("preview", preview.handle());
    lua.setGlobalString("filmkey", film_.key);
    lua.setGlobalString("fxkey", fx_.key);
    pipe.setGLProgram(readEntry("preview_android.fs", fx_.key));
    runEntry("preview.lua", fx_.key);
    pipe.setUniformVec2("uResolution", {previewSize.height, previewSize.height});
    lua.run("preview = nil", "");
}

// --- the full-size pipe

void FXManager::bindLookup(RenderManager& pipe, const std::string& filmKey) {
    removeTextureFromCache(kLookupKey);
    addTextureToCache("lut.png" + fxnames::entrySuffix(filmKey), kLookupKey);
    pipe.setUniformTexture("uLookupTex", kLookupKey);
}

void FXManager::bindCutResolution(RenderManager& pipe) {
    eng::Texture2D* cut = ImageManager::getInstance().getCuttedRenderTexture();
    pipe.setUniformVec2("uResolution", cut ? eng::Vec2(float(cut->getPixelsWide()), float(cut->getPixelsHigh()))
                                           : eng::Vec2());
}

void FXManager::initRenderer(RenderManager& pipe, const std::string& size) {
    script::Interpreter& lua = *interpreter_;
    lua.beginOperation();
    script::ScopedObject render(lua, &pipe, kRenderClass);
    lua.setGlobalObject("render", render.handle());
    lua.setGlobalString("filmkey", film_.key);
    lua.setGlobalString("fxkey", fx_.key);
    lua.setGlobalString("borderkey", border_.key);
    lua.setGlobalString("rendersize", size + "/");
    pipe.setGLProgram(readEntry("render.fs", fx_.key));
    bindLookup(pipe, film_.key);
    runEntry("border.lua", border_.key);
    runEntry("render.lua", fx_.key);
    pipe.setUniformTextureCutted("uTexture", true, borderRect_, borderSize_);
    bindCutResolution(pipe);
    pipe.setUniformFloat("uBrightnessAmount", 0.0f);
    pipe.setUniformFloat("uContrastAmount", 1.0f);
    lua.run("render = nil", "");
}

void FXManager::changeRenderSize(RenderManager& pipe, const std::string& size) {
    script::Interpreter& lua = *interpreter_;
    lua.beginOperation();
    lua.setGlobalString("rendersize", size + "/");
    lua.run("changeRenderSize()", "");
    pipe.setUniformTextureCutted("uTexture", size == "lo", borderRect_, borderSize_);
}

void FXManager::onFilmChanged(RenderManager& pipe, const std::string& wantedKey) {
    const std::string key = usableKey(wantedKey, usableFilm);
    script::Interpreter& lua = *interpreter_;
    lua.beginOperation();
    const std::optional<std::string> current = global("filmkey");
    if (current == key) return;
    unmountArchive("film/", current);
    lua.setGlobalString("filmkey", key);
    // A film whose archive is missing leaves the previous lookup picture in place.
    if (mountFilmFX(key)) bindLookup(pipe, key);
    lua.run("showRenderCache()", "");
}

void FXManager::onFXChanged(RenderManager& pipe, const std::string& wantedKey) {
    const std::string key = usableKey(wantedKey, usableFX);
    script::Interpreter& lua = *interpreter_;
    lua.beginOperation();
    const std::optional<std::string> previous = global("fxkey");
    script::ScopedObject render(lua, &pipe, kRenderClass);
    lua.setGlobalObject("render", render.handle());
    lua.setGlobalString("fxkey", key);
    lua.setGlobalString("rendersize", "lo/");
    unmountArchive("fx/", previous);
    mountFXFX(key);
    pipe.setGLProgram(readEntry("render.fs", key));
    // The new program starts without uniform values.
    pipe.setUniformTextureTex("uTexture", ImageManager::getInstance().getCuttedRenderTexture());
    pipe.setUniformTexture("uLookupTex", kLookupKey);
    bindCutResolution(pipe);
    runEntry("render.lua", key);
    lua.run("render = nil", "");
}

void FXManager::onBorderChanged(RenderManager& pipe, const std::string& wantedKey, bool thumbnail) {
    const std::string key = usableKey(wantedKey, usableBorder);
    script::Interpreter& lua = *interpreter_;
    lua.beginOperation();
    lua.setGlobalString("rendersize", "lo/");
    const std::optional<std::string> previous = global("borderkey");
    if (thumbnail)
        lua.setGlobalString("rendersize", "thumb/");
    else if (previous == key)
        return;
    script::ScopedObject render(lua, &pipe, kRenderClass);
    lua.setGlobalObject("render", render.handle());
    lua.setGlobalString("borderkey", key);
    unmountArchive("border/", previous);
    mountBorderFX(key);
    runEntry("border.lua", key);
    lua.setGlobalString("rendersize", "lo/");
    pipe.setUniformTextureCutted("uTexture", true, borderRect_, borderSize_);
    bindCutResolution(pipe);
    lua.run("render = nil", "");
}

void FXManager::onBrightnessChanged(RenderManager& pipe, int brightness) {
    pipe.setUniformFloat("uBrightnessAmount", float(brightness) / 100.0f);
}

void FXManager::onContrastChanged(RenderManager& pipe, int contrast) {
    pipe.setUniformFloat("uContrastAmount", float(contrast) / 100.0f);
}

// --- what scripts call

bool FXManager::addTextureToCache(const std::string& entryName, const std::string& cacheKey) {
    eng::Bytes bytes = FileManager::getInstance().getBinaryPhysFS(entryName);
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
    if (a > b) std::swap(a, b);
    return std::uniform_int_distribution<long long>(a, b)(random_);
}
