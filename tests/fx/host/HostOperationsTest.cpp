// The effect host's operations on real archives in a temporary data directory with a real
// catalogue: which effects are selected and mounted, what each operation sets on the pipes
// and in the scripts' globals, and errors raised out of the operations.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>

#include "EffectHostFixture.h"
#include "engine/base/Log.h"
#include "engine/files/FileUtils.h"
#include "engine/gl/Caches.h"
#include "fx/host/FXManager.h"
#include "fx/names/EntryNames.h"
#include "fx/render/ImageManager.h"
#include "fx/render/RenderManager.h"
#include "fx/render/RenderPipe.h"
#include "storage/db/SqLiteManager.h"
#include "storage/files/FileManager.h"

using fxhosttest::EffectHostTest;

namespace {

// Runs the host's operations one after another and checks what each leaves behind in three places:
// the globals of the scripts' interpreters, the uniforms and program state of the pipe, and the
// shared texture cache and mounted archives. The fixture supplies the data directory and the
// catalogue, to which HostTest adds a recording border and two rows without archives. Selection
// has to come before drawing: initStructs picks and mounts the effects, then loadPreview or
// initRenderer builds a pipe from them, and the change operations work on that prepared pipe.
// Host, caches and archives are reached through singletons, so successive calls within a test
// build on one another.
FXManager& host() { return FXManager::getInstance(); }
// What the scripts of an FX (by default the current one) and of a border see.
script::Interpreter& fxScripts(const std::string& key = "clean") {
    // The default is the clean FX's key, which matches the current FX only while clean is
    // selected; tests that switch to another FX pass its key.
    return host().scriptsOf(FXManager::Scripted::FX, key);
}
script::Interpreter& borderScripts(const std::string& key) {
    return host().scriptsOf(FXManager::Scripted::Border, key);
}

// Gives null for a missing state as well as for a name that is not found, so a test can assert
// absence. Callers that read a value straight through the result rely on the uniform being there.
const eng::ProgramState::Uniform* uniform(eng::ProgramState* state, const char* name) {
    return state ? state->findUniform(name) : nullptr;
}

// A missing uniform reads as (-1, -1), which no expected resolution equals, so the comparison
// fails with a message instead of dereferencing null.
eng::Vec2 vec2Of(eng::ProgramState* state, const char* name) {
    const auto* u = uniform(state, name);
    return u ? eng::Vec2(u->f[0], u->f[1]) : eng::Vec2(-1, -1);
}

// The effect's key is part of the entry's name, so this tells whose lut.png or border.lua can be
// reached, not just that some effect has one. An empty entry counts as unreadable.
bool readable(const std::string& base, const std::string& key) {
    return !FileManager::getInstance().getStringPhysFS(base + fxnames::entrySuffix(key)).empty();
}

// Tests compare the returned pointers: a different texture under the same key means the picture
// was replaced.
eng::Texture2D* cached(const char* key) { return eng::TextureCache::getInstance().getTextureForKey(key); }

// A picture of the camera's shape, as the camera bridge would hand it over.
eng::Image photo(int w, int h) {
    eng::Image img;
    img.width = w, img.height = h;
    // Four bytes for each pixel, all of them 200, so these tests can check sizes but not content.
    // The cast comes first so that the product is computed in size_t and not in int.
    img.pixels.assign(size_t(w) * h * 4, 200);
    return img;
}

// A border that records how it was run and reports a landscape window.
const char* kProbeBorder = R"(
runs = (runs or 0) + 1
seenSize = rendersize
fx:setBorderRect(0.1, 0.2, 0.8, 0.6)
fx:setBorderSize(1000, 750)
)";

class HostTest : public EffectHostTest {
protected:
    void SetUp() override {
        EffectHostTest::SetUp();
        // The ghost border gets no archive in these tests, while the broken FX is packed later,
        // once for each failing script.
        sql("INSERT INTO Borders (id, key, name) VALUES (30002, 'probe', 'Probe');"
            "INSERT INTO Borders (id, key, name) VALUES (30003, 'ghost', 'No archive');"
            "INSERT INTO Fx (id, key, name) VALUES (20002, 'broken', 'Broken');");
        packEffect("border", "probe", std::map<std::string, std::string>{{"border.lua", kProbeBorder}});
    }

    // The development screen's start: picture, render sprite, initRenderer at "lo".
    void openRenderer(int w = 900, int h = 1200) {
        // The picture comes first because the sprite is made from its working texture, and
        // initStructs precedes initRenderer, which needs the effects selected. A failing ASSERT
        // leaves only this helper, not the test that called it.
        ASSERT_TRUE(ImageManager::getInstance().setRenderTexture(photo(w, h)));
        host().initStructs();
        sprite = pipe.createRenderSprite(ImageManager::getInstance().getWorkingTexture());
        host().initRenderer(pipe, "lo");
    }

    // Declared before the sprite, so it is destroyed after it.
    RenderManager pipe;
    eng::RefPtr<eng::Sprite> sprite;
};

// The log names the archive and the effect applied in its place.
bool noticed(const std::string& path, const std::string& instead) {
    // Both strings have to be in the same log line, and the replacement is searched for with its
    // quotes, so a key such as none inside a longer word does not match.
    const auto& lines = eng::log::lines();
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
        return line.find(path) != std::string::npos && line.find("\"" + instead + "\"") != std::string::npos;
    });
}

} // namespace

TEST_F(HostTest, LuaStatusReportsTheInterpreter) { EXPECT_EQ(host().luaStatus(), "Lua 5.3"); }

TEST_F(HostTest, InitStructsFallsBackOnTheFirstEffectsWithoutAPreset) {
    for (const char* preset : {"", "no-such-preset"}) {
        // No favourite is called no-such-preset, so the written setting points at nothing.
        if (*preset)
            sql(std::string("INSERT OR REPLACE INTO Settings (id, value) VALUES ('preset', '") + preset + "');");
        // Falling back counts as success: the result is true although no preset was found.
        EXPECT_TRUE(host().initStructs()) << preset;
        EXPECT_EQ(host().getFilm().id, 10001) << preset;
        EXPECT_EQ(host().getFX().id, 20001) << preset;
        EXPECT_EQ(host().getBorder().id, 30001) << preset;
        EXPECT_TRUE(readable("lut.png", "neutral"));
        EXPECT_TRUE(readable("render.fs", "clean"));
        EXPECT_TRUE(readable("border.lua", "none"));
    }
}

TEST_F(HostTest, InitStructsTakesThePresetsEffectsAndRemountsByRecord) {
    // Mounts the first effects, so that the call after the insert has archives to take away.
    host().initStructs();
    sql("INSERT INTO Favorites (id, film, fx, border, name) VALUES ('mine', 10002, 20001, 30002, 'Mine');"
        "INSERT OR REPLACE INTO Settings (id, value) VALUES ('preset', 'mine');");
    EXPECT_TRUE(host().initStructs());
    // The ids resolve through the catalogue: film 10002 is warm and border 30002 is the probe
    // added in SetUp.
    EXPECT_EQ(host().getPreset().id, "mine");
    EXPECT_EQ(host().getFilm().key, "warm");
    EXPECT_EQ(host().getBorder().key, "probe");
    EXPECT_TRUE(readable("lut.png", "warm"));
    EXPECT_FALSE(readable("lut.png", "neutral")) << "the previous film's archive is unmounted";
    EXPECT_FALSE(readable("border.lua", "none"));

    // A border without an archive gives way to the first border. An id the catalogue lacks
    // keeps the record that was there.
    sql("UPDATE Favorites SET border = 30003, film = 19999 WHERE id = 'mine';");
    EXPECT_TRUE(host().initStructs());
    EXPECT_EQ(host().getBorder().key, "none");
    EXPECT_EQ(host().getFilm().key, "warm");
}

TEST_F(HostTest, LoadPreviewSetsTheFXShaderLookupAndResolution) {
    host().initStructs();
    auto preview = RenderPipeFX::create();
    host().loadPreview(*preview, {1600, 1200});
    // The pipe is a script global only for the length of the operation; nil here shows that the
    // host took it back after the script ran.
    EXPECT_TRUE(fxScripts().isGlobalNil("preview"));
    EXPECT_EQ(fxScripts().getGlobalString("filmkey"), "neutral");
    EXPECT_EQ(fxScripts().getGlobalString("fxkey"), "clean");
    EXPECT_NE(preview->getFragmentSource().find("nv21ToRgb"), std::string::npos) << "the packed preview shader";
    eng::ProgramState* state = preview->getProgramState();
    // A 1600 x 1200 frame gives 1200 for both components: a square, not the frame's shape.
    EXPECT_EQ(vec2Of(state, "uResolution"), eng::Vec2(1200, 1200));
    ASSERT_TRUE(uniform(state, "uLookup"));
    EXPECT_EQ(uniform(state, "uLookup")->texture.get(), cached("preview_lookup"));
    // Needed beside the line before, which would also hold if the uniform's texture and the cache
    // entry were both null.
    EXPECT_TRUE(cached("preview_lookup"));
}

TEST_F(HostTest, InitRendererPreparesTheFullSizePipe) {
    openRenderer();
    EXPECT_TRUE(fxScripts().isGlobalNil("render"));
    EXPECT_TRUE(borderScripts("none").isGlobalNil("render"));
    EXPECT_EQ(fxScripts().getGlobalString("rendersize"), "lo/");
    EXPECT_EQ(fxScripts().getGlobalString("borderkey"), "none");
    EXPECT_EQ(host().getBorderRect(), eng::Rect(0, 0, 1, 1));
    // The none border is 1080 x 1440 with a window covering all of it. That is 3:4 like the 900 x
    // 1200 picture, so the cut below keeps the full 900 x 1200.
    EXPECT_EQ(host().getBorderSize(), eng::Size(1080, 1440));
    EXPECT_TRUE(cached("border")) << "the border script loads its frame";

    eng::ProgramState* state = pipe.getProgramState();
    // The sprite shares the pipe's state object, so a uniform set on the pipe reaches what is
    // drawn.
    EXPECT_EQ(sprite->getProgramState(), state);
    EXPECT_NE(state->getProgram()->getFragmentSource().find("brightnessContrast"), std::string::npos);
    eng::Texture2D* cut = ImageManager::getInstance().getCuttedRenderTexture();
    // Stops here on null, since two null textures would compare equal in the next check.
    ASSERT_TRUE(cut);
    EXPECT_EQ(uniform(state, "uTexture")->texture.get(), cut);
    EXPECT_EQ(vec2Of(state, "uResolution"), eng::Vec2(900, 1200));
    EXPECT_EQ(uniform(state, "uLookupTex")->texture.get(), cached("lookupTex"));
    EXPECT_TRUE(cached("lookupTex"));
    // Zero brightness and a contrast of one are the neutral values, the same that 0 and 100 give
    // through the change operations.
    EXPECT_EQ(uniform(state, "uBrightnessAmount")->f[0], 0.f);
    EXPECT_EQ(uniform(state, "uContrastAmount")->f[0], 1.f);
}

TEST_F(HostTest, BrightnessAndContrastAreHundredths) {
    openRenderer();
    // Contrast 150 becomes 150 / 100 = 1.5 and brightness -50 becomes -0.5. The expected values
    // are exact in binary, which allows plain equality on floats.
    const struct {
        int brightness, contrast;
        float wantBrightness, wantContrast;
    } cases[] = {{-50, 150, -0.5f, 1.5f}, {0, 100, 0.f, 1.f}, {50, 50, 0.5f, 0.5f}};
    for (const auto& c : cases) {
        host().onBrightnessChanged(pipe, c.brightness);
        host().onContrastChanged(pipe, c.contrast);
        EXPECT_EQ(uniform(pipe.getProgramState(), "uBrightnessAmount")->f[0], c.wantBrightness) << c.brightness;
        EXPECT_EQ(uniform(pipe.getProgramState(), "uContrastAmount")->f[0], c.wantContrast) << c.contrast;
    }
}

TEST_F(HostTest, FilmChangeWithTheCurrentKeyDoesNothing) {
    openRenderer();
    // Replaces the script function with a counter in the clean FX's interpreter, so each call the
    // host makes to it can be counted.
    fxScripts().run("shown = 0 function showRenderCache() shown = shown + 1 end", "=test");
    // A marker in the pipe's global: an operation that handed the pipe to the script and cleared
    // it afterwards would wipe this out. It is still there after the change to warm, so a film
    // change does not go that way.
    fxScripts().setGlobalString("render", "untouched");
    eng::Texture2D* neutral = cached("lookupTex");

    host().onFilmChanged(pipe, "neutral");
    EXPECT_EQ(fxScripts().evaluate("return tostring(shown)", "=test"), "0");
    EXPECT_EQ(cached("lookupTex"), neutral);

    host().onFilmChanged(pipe, "warm");
    EXPECT_EQ(fxScripts().evaluate("return tostring(shown)", "=test"), "1");
    EXPECT_EQ(fxScripts().getGlobalString("filmkey"), "warm");
    EXPECT_NE(cached("lookupTex"), neutral);
    EXPECT_EQ(uniform(pipe.getProgramState(), "uLookupTex")->texture.get(), cached("lookupTex"));
    EXPECT_FALSE(readable("lut.png", "neutral"));
    EXPECT_EQ(fxScripts().getGlobalString("render"), "untouched");

    // A film without an archive gives way to the first film.
    eng::Texture2D* warm = cached("lookupTex");
    host().onFilmChanged(pipe, "ghost");
    // Warm was current, so giving way to neutral is a real change: a new lookup is loaded and the
    // counter goes from 1 to 2.
    EXPECT_NE(cached("lookupTex"), warm);
    EXPECT_EQ(fxScripts().getGlobalString("filmkey"), "neutral");
    EXPECT_EQ(fxScripts().evaluate("return tostring(shown)", "=test"), "2");
}

TEST_F(HostTest, BorderChangeRunsTheBorderScriptAndCutsAgain) {
    openRenderer();
    host().onBorderChanged(pipe, "probe", false);
    EXPECT_TRUE(borderScripts("probe").isGlobalNil("render"));
    // One run, followed by the size the script saw while it ran: 1 and lo/ joined.
    EXPECT_EQ(borderScripts("probe").evaluate("return tostring(runs) .. seenSize", "=test"), "1lo/");
    EXPECT_EQ(host().getBorderRect(), eng::Rect(0.1f, 0.2f, 0.8f, 0.6f));
    EXPECT_FALSE(readable("border.lua", "none"));
    // An 800 x 450 window on the 900 x 1200 working picture: its shape, filled by the picture's
    // full width (the middle rows).
    eng::Texture2D* cut = ImageManager::getInstance().getCuttedRenderTexture();
    EXPECT_EQ(cut->getPixelsWide(), 900);
    // The window is 0.8 x 1000 = 800 by 0.6 x 750 = 450, and 900 x 450 / 800 = 506.25, which comes
    // out as 506 whole rows.
    EXPECT_EQ(cut->getPixelsHigh(), 506);
    EXPECT_EQ(vec2Of(pipe.getProgramState(), "uResolution"), eng::Vec2(900, 506));

    // The current border without the thumbnail flag: "lo/" and nothing else.
    borderScripts("probe").setGlobalString("rendersize", "mid/");
    host().onBorderChanged(pipe, "probe", false);
    // The planted mid/ is overwritten although the script does not run again, so the size is reset
    // even when the key is unchanged.
    EXPECT_EQ(borderScripts("probe").getGlobalString("rendersize"), "lo/");
    EXPECT_EQ(borderScripts("probe").evaluate("return tostring(runs)", "=test"), "1");
    EXPECT_EQ(ImageManager::getInstance().getCuttedRenderTexture(), cut);

    // With the flag the script runs again at the thumbnail size; "lo/" afterwards.
    host().onBorderChanged(pipe, "probe", true);
    // The second run saw thumb/, while the global is back at lo/ by the time the operation
    // returns. A script that needs the thumbnail size has to read it while it runs.
    EXPECT_EQ(borderScripts("probe").evaluate("return tostring(runs) .. seenSize", "=test"), "2thumb/");
    EXPECT_EQ(borderScripts("probe").getGlobalString("rendersize"), "lo/");
}

TEST_F(HostTest, FXChangeWithTheCurrentKeyRebuildsTheShader) {
    openRenderer();
    // Gives the old program a brightness value, so that its absence at the end proves the state is
    // new.
    host().onBrightnessChanged(pipe, 20);
    eng::ProgramState* before = pipe.getProgramState();
    host().onFXChanged(pipe, "clean");
    eng::ProgramState* after = pipe.getProgramState();
    EXPECT_NE(after, before);
    EXPECT_EQ(sprite->getProgramState(), after);
    EXPECT_TRUE(fxScripts().isGlobalNil("render"));
    EXPECT_TRUE(readable("render.fs", "clean")) << "unmounted and mounted again";
    EXPECT_EQ(uniform(after, "uTexture")->texture.get(), ImageManager::getInstance().getCuttedRenderTexture());
    EXPECT_EQ(uniform(after, "uLookupTex")->texture.get(), cached("lookupTex"));
    EXPECT_EQ(vec2Of(after, "uResolution"), eng::Vec2(900, 1200));
    // Whoever changes the FX has to send the brightness again afterwards; the picture, lookup and
    // resolution checked above are set by the host.
    EXPECT_EQ(uniform(after, "uBrightnessAmount"), nullptr) << "a new program starts without the callers' values";
}

TEST_F(HostTest, ChangeRenderSizeCutsFromTheFullPictureExceptAtLo) {
    // Larger than the working picture, which is 900 wide. With the default 900 x 1200 photo the
    // cuts at mid and lo would have the same size and the test could not tell them apart.
    openRenderer(1200, 1600);
    eng::Texture2D* frame = cached("border");
    host().changeRenderSize(pipe, "mid");
    EXPECT_EQ(fxScripts().getGlobalString("rendersize"), "mid/");
    EXPECT_NE(cached("border"), frame) << "the frame picture of the new size";
    EXPECT_EQ(ImageManager::getInstance().getCuttedRenderTexture()->getPixelsWide(), 1200);
    EXPECT_EQ(ImageManager::getInstance().getCuttedRenderTexture()->getPixelsHigh(), 1600);
    EXPECT_EQ(uniform(pipe.getProgramState(), "uTexture")->texture.get(),
              ImageManager::getInstance().getCuttedRenderTexture());

    host().changeRenderSize(pipe, "lo");
    EXPECT_EQ(fxScripts().getGlobalString("rendersize"), "lo/");
    EXPECT_EQ(ImageManager::getInstance().getCuttedRenderTexture()->getPixelsWide(), 900);
}

// Each effect keeps its own interpreter: the current border's and FX's are never let go, and
// one that was current is still there when it comes back, whatever came between.
TEST_F(HostTest, TheCurrentEffectsKeepTheirInterpretersWhileOthersComeAndGo) {
    openRenderer();
    // The probe stays the current border through all the FX changes below, so its run count shows
    // whether its interpreter was kept.
    host().onBorderChanged(pipe, "probe", false);
    for (int i = 0; i < 12; ++i) {
        const std::string key = "fx" + std::to_string(i);
        packEffect("fx", key, std::map<std::string, std::string>{
                                  {"render.fs", "void main() { gl_FragColor = vec4(1.0); }"},
                                  {"render.lua", "mine = (mine or '') .. '" + key + "'"}});
        host().onFXChanged(pipe, key);
    }
    // By now fx11 is current, so this returns to an effect that has been replaced once.
    host().onFXChanged(pipe, "fx10");
    EXPECT_EQ(borderScripts("probe").evaluate("return tostring(runs)", "=test"), "1");
    // The script appends its key to a global. A kept interpreter holds fx10 from the first run and
    // adds another; a fresh one would give fx10 once.
    EXPECT_EQ(fxScripts("fx10").evaluate("return mine", "=test"), "fx10fx10");
    EXPECT_EQ(fxScripts("fx11").evaluate("return mine", "=test"), "fx11");
}

TEST_F(HostTest, RandomNumbersStayWithinTheirBounds) {
    // A fixed seed repeats the same sequence, so the check that both ends occur does not vary
    // between runs.
    host().seedRandom(20240305);
    fxScripts().run(R"(
        outside, zeros, ones = 0, 0, 0
        for i = 1, 2000 do
          local v = fx:randomNumber(0, 1)
          if v == 0 then zeros = zeros + 1 elseif v == 1 then ones = ones + 1 else outside = outside + 1 end
        end
        same = fx:randomNumber(7, 7)
        reversed = fx:randomNumber(3, -2)
    )", "=test");
    // Both bounds are inclusive: between 0 and 1 nothing but these two whole numbers may come out.
    EXPECT_EQ(fxScripts().evaluate("return tostring(outside)", "=test"), "0");
    EXPECT_EQ(fxScripts().evaluate("return tostring(zeros > 0 and ones > 0)", "=test"), "true");
    EXPECT_EQ(fxScripts().evaluate("return tostring(same)", "=test"), "7");
    // Bounds in the wrong order are accepted and still limit the result to -2 through 3. Floor
    // division by 1 leaves a number unchanged only if it is whole.
    EXPECT_EQ(fxScripts().evaluate("return tostring(reversed >= -2 and reversed <= 3 and reversed // 1 == reversed)",
                             "=test"),
              "true");
}

TEST_F(HostTest, ScriptsReachTheHostsHelpers) {
    host().initStructs();
    EXPECT_EQ(fxScripts().evaluate("return fx:encryptString('clean')", "=test"), fxnames::encrypt("clean", "clean"));
    // Three outcomes: a picture that loads, an entry that exists but holds text, and a name that
    // is not there. The last two report false instead of raising an error. The FX's script can
    // load the film's lut.png because mounted archives are not separated by effect.
    EXPECT_EQ(fxScripts().evaluate(R"(
        return tostring(fx:addTextureToCache("lut.png$" .. fx:encryptString("neutral"), "mine")) .. " " ..
               tostring(fx:addTextureToCache("render.lua$" .. fx:encryptString("clean"), "text")) .. " " ..
               tostring(fx:addTextureToCache("nothing-here", "none"))
    )", "=test"), "true false false");
    EXPECT_TRUE(cached("mine"));
    fxScripts().run("fx:removeTextureFromCache('mine')", "=test");
    EXPECT_FALSE(cached("mine"));

    fxScripts().run("logger('from a script') logger(42) logger(true)", "=test");
    const auto& lines = eng::log::lines();
    // The lines are addressed from the end, and with fewer than three the unsigned subtraction
    // below would wrap around.
    ASSERT_GE(lines.size(), 3u);
    EXPECT_NE(lines[lines.size() - 3].find("from a script"), std::string::npos);
    EXPECT_NE(lines[lines.size() - 2].find("42"), std::string::npos);
    EXPECT_NE(lines.back().find("true"), std::string::npos);
}

TEST_F(HostTest, AFailingScriptRaisesOutOfTheOperationAndTheHostGoesOn) {
    openRenderer();
    const struct {
        const char* what;
        const char* script;
        const char* message;
    } cases[] = {
        {"error raised", "error('the effect broke')", "the effect broke"},
        {"does not compile", "this is not lua", "syntax error"},
        {"calls what does not exist", "render:noSuchMethod()", "noSuchMethod"},
        {"bad argument", "render:setUniformFloat('uX', 'much')", "number expected"},
    };
    for (const auto& c : cases) {
        // Packs the same key anew for each case, so every pass must load the new archive to raise
        // its own message.
        packEffect("fx", "broken", std::map<std::string, std::string>{
                                       {"render.fs", "void main() { gl_FragColor = vec4(1.0); }"},
                                       {"render.lua", c.script}});
        try {
            host().onFXChanged(pipe, "broken");
            ADD_FAILURE() << c.what << ": no error";
        } catch (const script::ScriptError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.what << ": " << e.what();
        }
        // After a successful change this global is nil. Clearing it is one of the steps after the
        // script, so a script error leaves the pipe in the failed FX's globals.
        EXPECT_FALSE(fxScripts("broken").isGlobalNil("render")) << "the steps after the failing script do not run";
        EXPECT_EQ(host().luaStatus(), "Lua 5.3") << c.what;
    }
    host().onFXChanged(pipe, "clean");
    EXPECT_TRUE(fxScripts().isGlobalNil("render"));

    // A statement whose function is missing.
    fxScripts().run("changeRenderSize = nil", "=test");
    // The size change calls the script function of that name in the current FX's interpreter.
    // Clean is current again, so removing the function there makes this call fail.
    EXPECT_THROW(host().changeRenderSize(pipe, "lo"), script::ScriptError);
}

TEST_F(HostTest, ADamagedArchiveGivesWayToTheKindsFirstEffectWithANotice) {
    // The film replaced by random bytes, the probe border cut short.
    const std::string film = data / "fx/film/warm.zph", border = data / "fx/border/probe.zph";
    // The seed is fixed and the engine's sequence is set by the C++ standard, so the noise is the
    // same on every run.
    std::mt19937 random(5);
    std::string noise(2000, 0);
    for (char& c : noise) c = char(random());
    eng::FileUtils::getInstance().writeStringToFile(noise, film);
    const std::string probe = eng::FileUtils::getInstance().getStringFromFile(border);
    // Makes sure there is a real archive to cut, so that half of it is a truncated file and not an
    // almost empty one.
    ASSERT_GT(probe.size(), 100u);
    std::filesystem::resize_file(border, probe.size() / 2);

    SqLiteManager& db = SqLiteManager::getInstance();
    Film warm;
    Fx clean;
    Border probeBorder;
    ASSERT_TRUE(db.getFilmByKey(warm, "warm") && db.getFXByKey(clean, "clean") && db.getBorderByKey(probeBorder, "probe"));
    // This overload takes the records directly instead of reading the preset. It returns true
    // although two of the three effects were replaced.
    EXPECT_TRUE(host().initStructs(warm, clean, probeBorder));
    // What the records name is what is applied, so a picture's metadata tells the truth.
    EXPECT_EQ(host().getFilm().key, "neutral");
    EXPECT_EQ(host().getFX().key, "clean");
    EXPECT_EQ(host().getBorder().key, "none");
    EXPECT_TRUE(readable("lut.png", "neutral"));
    EXPECT_TRUE(readable("border.lua", "none"));
    EXPECT_TRUE(noticed(film, "neutral"));
    EXPECT_TRUE(noticed(border, "none"));

    // The screens' changes give way too: the probe border's script never runs.
    openRenderer();
    host().onBorderChanged(pipe, "probe", false);
    host().onFilmChanged(pipe, "warm");
    EXPECT_EQ(fxScripts().getGlobalString("borderkey"), "none");
    EXPECT_EQ(fxScripts().getGlobalString("filmkey"), "neutral");
    // The probe's script is what sets runs, so nil shows that it did not run in the interpreter of
    // the border that took its place.
    EXPECT_TRUE(borderScripts("none").isGlobalNil("runs"));
}

// An archive taken away from the data directory would leave the camera without its film's
// lookup: it gives way like a damaged one.
TEST_F(HostTest, AMissingArchiveGivesWayToTheKindsFirstEffectWithANotice) {
    const std::string film = data / "fx/film/warm.zph";
    // Fails if the archive was not there to begin with, since the test would then not show the
    // effect of taking it away.
    ASSERT_TRUE(std::filesystem::remove(film));
    SqLiteManager& db = SqLiteManager::getInstance();
    Film warm;
    Fx clean;
    Border none;
    ASSERT_TRUE(db.getFilmByKey(warm, "warm") && db.getFXByKey(clean, "clean") && db.getBorderByKey(none, "none"));
    EXPECT_TRUE(host().initStructs(warm, clean, none));
    EXPECT_EQ(host().getFilm().key, "neutral");
    EXPECT_TRUE(readable("lut.png", "neutral"));
    EXPECT_TRUE(noticed(film, "neutral"));

    openRenderer();
    // openRenderer selects from the catalogue again, so this checks the change operation's own
    // fallback apart from the one in initStructs.
    host().onFilmChanged(pipe, "warm");
    EXPECT_EQ(fxScripts().getGlobalString("filmkey"), "neutral");
}
