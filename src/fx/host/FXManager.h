#pragma once
// The effect host: the current film, FX and border, their archives in the virtual file tree,
// and the operations that run the effects' scripts against a render pipe so they can choose
// shaders, textures and uniform values. How effects are written (entries, globals, classes,
// uniforms) is in docs/effects.md.
//
// Each FX and each border runs its scripts in an interpreter of its own, so that nothing one
// effect does to its world (its globals, the functions it replaces, the memory it keeps)
// reaches another. The host's globals ("fx", the keys, "rendersize") are the same in all of
// them. The interpreters of effects no longer current are kept, a few, for when they return.
//
// Every operation that runs scripts throws script::ScriptError when one of them fails to
// compile, raises an error or runs past its limits; the steps after it do not run, and the
// host keeps working for the next operation.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/Types.h"
#include "fx/host/lua/Interpreter.h"
#include "storage/db/Records.h"

class RenderPipeFX;
class RenderManager;

class FXManager {
public:
    // Created on first use with the optional cache-control scripts of the script directory,
    // which every effect's interpreter runs first. Throws ScriptError when one of those does
    // not compile.
    static FXManager& getInstance();
    ~FXManager();
    FXManager(const FXManager&) = delete;
    FXManager& operator=(const FXManager&) = delete;

    // The effects a missing preset and a damaged archive fall back on; the shipped catalogue
    // always has them.
    static constexpr int kFallbackFilm = 10001;
    static constexpr int kFallbackFX = 20001;
    static constexpr int kFallbackBorder = 30001;

    // The archive of an effect of a kind ("film/", "fx/", "border/") in the effects directory.
    static std::string archivePath(const char* kind, const std::string& key);
    // Why the archive of an effect cannot serve ("the effect archive PATH is missing" or "...
    // is damaged"), empty when it can. develop refuses to go on without it; the host's own
    // operations fall back on the kind's first effect instead.
    static std::string archiveProblem(const char* kind, const std::string& key);

    // The interpreter's version text ("Lua 5.3"), as a check that it works.
    std::string luaStatus();

    // Selects the effects of the preset named by the setting "preset" (the effects 10001,
    // 20001 and 30001 when there is no such preset) and mounts their archives; whether the
    // border's archive was found.
    bool initStructs();
    // The same with the given effects instead of the current preset's: a development that
    // names its effects starts with them rather than loading the preset's and replacing them.
    // Here and in the change operations below, an effect whose archive is damaged gives way to
    // its kind's first effect (10001, 20001, 30001), with a notice in the log; the records and
    // the key globals name what is applied.
    bool initStructs(const Film& film, const Fx& fx, const Border& border);
    // Mount the archive of the kind and key when the file exists and can be read; whether it
    // could be mounted.
    bool mountFilmFX(const std::string& key);
    bool mountFXFX(const std::string& key);
    bool mountBorderFX(const std::string& key);

    // The camera preview: the FX's preview shader and script, "uResolution" (h, h). The caller
    // then applies the pipe's new program to its sprite (RenderFX::updateEffect).
    void loadPreview(RenderPipeFX& pipe, eng::Size previewSize);
    // The full-size pipe for the current film, FX and border at a size name ("lo", "mid", "hi").
    void initRenderer(RenderManager& pipe, const std::string& size);
    // Switches the scripts to a size and cuts the picture again: from the working texture for
    // "lo", from the full-resolution picture otherwise.
    void changeRenderSize(RenderManager& pipe, const std::string& size);
    void onFilmChanged(RenderManager& pipe, const std::string& key);
    void onFXChanged(RenderManager& pipe, const std::string& key);
    void onBorderChanged(RenderManager& pipe, const std::string& key, bool thumbnail);
    // n / 100 into "uBrightnessAmount" / "uContrastAmount"; 0 and 100 are neutral.
    void onBrightnessChanged(RenderManager& pipe, int brightness);
    void onContrastChanged(RenderManager& pipe, int contrast);

    // --- what scripts call on "fx"
    // Puts an entry of the mounted archives into the texture cache under the key (a key
    // already there keeps its texture), decoded in the background; false when the entry is
    // missing or its header is not one of a picture.
    bool addTextureToCache(const std::string& entryName, const std::string& cacheKey);
    void removeTextureFromCache(const std::string& cacheKey);
    // encrypt(text, text): scripts form entry suffixes of other effects with it.
    std::string encryptString(const std::string& text);
    // Uniform from a to b inclusive (the bounds in either order).
    long long randomNumber(long long a, long long b);
    // The border window (fractions of the frame picture) and the frame picture's size, as
    // the border script reports them; all zero until one has.
    void setBorderRect(float x, float y, float width, float height) { borderRect_ = {x, y, width, height}; }
    void setBorderSize(float width, float height) { borderSize_ = {width, height}; }

    eng::Rect getBorderRect() const { return borderRect_; }
    eng::Size getBorderSize() const { return borderSize_; }
    const Film& getFilm() const { return film_; }
    const Fx& getFX() const { return fx_; }
    const Border& getBorder() const { return border_; }
    const Favorite& getPreset() const { return preset_; }

    // The process-wide generator behind randomNumber; reseeded for repeatable runs.
    void seedRandom(uint32_t seed) { random_.seed(seed); }
    // For every interpreter, those there are and those to come.
    void setScriptLimits(script::Limits limits);

    // The kinds of effect that have scripts.
    enum class Scripted { FX, Border };
    // The interpreter of the effect of that kind and key, made when it is first needed. A chunk
    // run on it directly counts against the budget of the operation that ran last.
    script::Interpreter& scriptsOf(Scripted kind, const std::string& key);

private:
    FXManager();
    std::unique_ptr<script::Interpreter> makeInterpreter();
    void runCacheControl(script::Interpreter& lua, const std::string& fileName, const std::string& text);
    void beginOperation();
    // A global of the host, set in every effect's interpreter; nullopt is nil.
    void share(const char* name, const std::optional<std::string>& value);
    std::optional<std::string> shared(const char* name) const;
    // A statement of the host, run by the current border and then the current FX, each with
    // its own functions.
    void runInCurrentEffects(const std::string& statement);
    std::string readEntry(const std::string& baseName, const std::string& key);
    void bindLookup(RenderManager& pipe, const std::string& filmKey);
    void bindCutResolution(RenderManager& pipe);

    struct Effect {
        std::unique_ptr<script::Interpreter> scripts;
        uint64_t lastUse = 0;
    };

    eng::Rect borderRect_;
    eng::Size borderSize_;
    script::Limits limits_;
    // One per operation, whichever interpreters it runs scripts in.
    script::Budget budget_;
    std::vector<std::pair<std::string, std::string>> cacheControl_; // file name, text
    // Runs no effect's scripts: it answers luaStatus.
    std::unique_ptr<script::Interpreter> host_;
    std::map<std::string, Effect> effects_; // by "fx/" or "border/" and the key
    uint64_t uses_ = 0;
    std::map<std::string, std::optional<std::string>> shared_;
    Film film_;
    Fx fx_;
    Border border_;
    Favorite preset_;
    std::mt19937 random_;
};
