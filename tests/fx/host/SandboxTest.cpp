// The interpreter as a sandbox for downloaded scripts: what is out of reach, the limits on
// time and memory, objects kept past their operation, and wrong calls of the bindings.
#include <gtest/gtest.h>

#include <chrono>

#include "EffectHostFixture.h"
#include "engine/base/Log.h"
#include "fx/host/FXManager.h"
#include "fx/render/ImageManager.h"
#include "fx/render/RenderManager.h"
#include "fx/render/RenderPipe.h"

using fxhosttest::EffectHostTest;

namespace {

FXManager& host() { return FXManager::getInstance(); }
// The scripts of the current FX, or of another.
script::Interpreter& lua(const std::string& fxKey = "clean") {
    return host().scriptsOf(FXManager::Scripted::FX, fxKey);
}

std::string errorOf(const std::function<void()>& operation) {
    try {
        operation();
    } catch (const script::ScriptError& e) {
        return e.what();
    }
    return "(no error)";
}

class SandboxTest : public EffectHostTest {
protected:
    // An FX whose full-size script is `script`, run through a real FX change.
    std::string changeToFX(const std::string& key, const std::string& script) {
        packEffect("fx", key, std::map<std::string, std::string>{
                                  {"render.fs", "void main() { gl_FragColor = vec4(1.0); }"}, {"render.lua", script}});
        return errorOf([&] { host().onFXChanged(pipe, key); });
    }
    RenderManager pipe;
};

} // namespace

TEST_F(SandboxTest, OnlyTheBaseAndTableLibrariesAreThere) {
    for (const char* absent : {"dofile", "loadfile", "io", "os", "string", "math", "require", "package", "debug",
                               "coroutine", "utf8", "loadstring"})
        EXPECT_EQ(lua().evaluate(std::string("return type(") + absent + ")", "=test"), "nil") << absent;
    for (const char* present : {"table", "pairs", "pcall", "load", "setmetatable", "tostring"})
        EXPECT_NE(lua().evaluate(std::string("return type(") + present + ")", "=test"), "nil") << present;
    EXPECT_EQ(lua().evaluate("return table.concat({'a', 'b'}, '-')", "=test"), "a-b");
}

TEST_F(SandboxTest, LoadTakesTextChunksOnly) {
    // The first bytes of a precompiled chunk; the mode check refuses it before anything else.
    const char* binary = R"(local chunk = "\27LuaS\0\25\147\13\10\26\10\4\8\4\8"
        local results = {}
        local f, message = load(chunk)
        results[1] = tostring(f) .. ": " .. tostring(message)
        f, message = load(chunk, "asked for binary", "b")
        results[2] = tostring(f) .. ": " .. tostring(message)
        local given = false
        f, message = load(function() if given then return nil end given = true return chunk end)
        results[3] = tostring(f) .. ": " .. tostring(message)
        return table.concat(results, "\n"))";
    const std::string refused = lua().evaluate(binary, "=test").value_or("");
    size_t count = 0;
    for (size_t at = refused.find("attempt to load a binary chunk"); at != std::string::npos;
         at = refused.find("attempt to load a binary chunk", at + 1))
        ++count;
    EXPECT_EQ(count, 3u) << refused;
    EXPECT_EQ(refused.find("function"), std::string::npos) << refused;

    EXPECT_EQ(lua().evaluate("return tostring(load('return 40 + 2')())", "=test"), "42");
    EXPECT_EQ(lua().evaluate("return tostring(load('return x', 'env', 't', {x = 5})())", "=test"), "5");
}

TEST_F(SandboxTest, EndlessLoopsEndAsScriptErrorsAndTheNextOperationWorks) {
    host().initStructs();
    const std::string plain = changeToFX("spin", "while true do end");
    EXPECT_NE(plain.find("budget"), std::string::npos) << plain;
    // Catching the error inside the script does not let it carry on.
    const std::string caught = changeToFX("spin2", "while true do pcall(function() while true do end end) end");
    EXPECT_NE(caught.find("budget"), std::string::npos) << caught;

    EXPECT_EQ(host().luaStatus(), "Lua 5.3");
    EXPECT_EQ(changeToFX("fine", "render:setUniformFloat('uDone', 1)"), "(no error)");
    EXPECT_TRUE(lua("fine").isGlobalNil("render"));
}

TEST_F(SandboxTest, EndlessAllocationEndsAsAScriptErrorAndTheNextOperationWorks) {
    host().initStructs();
    const std::string doubling =
        changeToFX("hungry", "local keep, s = {}, '0123456789abcdef' while true do s = s .. s keep[#keep + 1] = s end");
    EXPECT_NE(doubling.find("not enough memory"), std::string::npos) << doubling;
    // Swallowing the memory errors only ends at the instruction budget.
    const std::string swallowed = changeToFX(
        "hungry2", "while true do pcall(function() local t = {} while true do t[#t + 1] = {} end end) end");
    EXPECT_NE(swallowed, "(no error)");

    EXPECT_EQ(changeToFX("fine", "local t = {} for i = 1, 1000 do t[i] = {i} end"), "(no error)");
    EXPECT_EQ(host().luaStatus(), "Lua 5.3");
}

// Each of these once held the host until the process was killed, while `while true do end`
// failed cleanly: the work is done where no instruction is counted (library loops in C, a
// finalizer, an error handler run while hooks are off, copies of a large string, the error
// handling of deep recursion).
TEST_F(SandboxTest, RunawayScriptsEndAsScriptErrorsAndTheNextEffectWorks) {
    using namespace std::chrono_literals;
    host().initStructs();
    script::Limits limits;
    limits.time = 300ms;
    host().setScriptLimits(limits);
    const struct {
        const char* what;
        const char* script;
        const char* message;
    } cases[] = {
        {"a finalizer that loops", "setmetatable({}, {__gc = function() while true do end end}) collectgarbage()",
         "__gc"},
        // Library loops charge the instruction budget too: which limit ends them first depends
        // on the machine.
        {"a library loop over 2^40 indices", "table.move({}, 1, 1 << 40, 1)", "ran past its"},
        {"a library loop calling library functions as metamethods",
         "local t = setmetatable({}, {__index = rawlen, __newindex = rawlen}) table.move(t, 1, 1 << 40, 1)",
         "ran past its"},
        {"sorts of a large table, each a long call",
         "local t = {} for i = 1, 2000000 do t[i] = (i * 7919) % 1000003 end while true do table.sort(t) end",
         "ran past its time limit"},
        {"recursion through pcall", "local function f() pcall(f) f() end f()", "ran past its"},
        {"an error handler that loops", "xpcall(error, function() while true do end end)", "ran past its"},
        {"copies of a large string",
         "local s = 'x' for i = 1, 22 do s = s .. s end while true do local t = s .. 'y' end",
         "ran past its time limit"},
    };
    int n = 0;
    for (const auto& c : cases) {
        const auto start = std::chrono::steady_clock::now();
        const std::string message = changeToFX("runaway" + std::to_string(n++), c.script);
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_NE(message.find(c.message), std::string::npos) << c.what << ": " << message;
        // Far above the limit (the operation compiles a shader too), so that only a script that
        // outruns the limit fails here.
        EXPECT_LT(took, 5s) << c.what;
        EXPECT_EQ(changeToFX("fine", "render:setUniformFloat('uDone', 1)"), "(no error)") << c.what;
        EXPECT_EQ(host().luaStatus(), "Lua 5.3") << c.what;
    }
}

// The interpreter ends without running what a script left for its end: a finalizer that loops
// would hold lua_close, and with it the process's exit.
TEST(SandboxClose, AFinalizerLeftForTheEndCannotHoldTheClose) {
    std::string message;
    {
        script::Interpreter lua;
        lua.beginOperation();
        EXPECT_EQ(lua.tryRun("keep = setmetatable({}, {__gc = function() while true do end end})", "=test", &message),
                  script::Interpreter::Outcome::RuntimeError);
    }
    EXPECT_NE(message.find("__gc"), std::string::npos) << message;
}

// What one effect's scripts do to their world stays in it: an effect that ran before does not
// make a normal one fail.
TEST_F(SandboxTest, AnEffectCannotChangeTheWorldOfTheNext) {
    ASSERT_TRUE(ImageManager::getInstance().setRenderTexture(fxhosttest::identityLookup()));
    host().initStructs();
    auto sprite = pipe.createRenderSprite(ImageManager::getInstance().getWorkingTexture());
    script::Limits limits;
    limits.memoryBytes = size_t(16) << 20;
    host().setScriptLimits(limits);
    const struct {
        const char* what;
        const char* script;
    } cases[] = {
        {"a metatable on the globals", "setmetatable(_G, {__newindex = function() error('no globals') end})"},
        {"changeRenderSize replaced", "function changeRenderSize() error('replaced') end"},
        {"showRenderCache removed", "showRenderCache = nil"},
        {"the host object removed", "fx = nil"},
        {"the table library removed", "table = nil"},
        {"the table library changed", "table.insert = nil"},
        {"a global filling the memory cap", "hoard = {} while true do hoard[#hoard + 1] = {} end"},
    };
    // About 8 MB, half the cap: it does not fit beside what the hoard keeps.
    const char* normal = R"(
        local t = {}
        for i = 1, 100000 do t[i] = {i} end
        table.insert(t, {0})
        answer = fx:encryptString('normal')
        render:setUniformFloat('uDone', #t)
    )";
    int n = 0;
    for (const auto& c : cases) {
        changeToFX("changer" + std::to_string(n++), c.script);
        EXPECT_EQ(changeToFX("normal", normal), "(no error)") << c.what;
        EXPECT_EQ(errorOf([&] { host().changeRenderSize(pipe, "lo"); }), "(no error)") << c.what;
        EXPECT_EQ(errorOf([&] { host().onFilmChanged(pipe, n % 2 ? "warm" : "neutral"); }), "(no error)") << c.what;
    }
}

TEST_F(SandboxTest, APipeKeptPastItsOperationCannotBeReached) {
    host().initStructs();
    packEffect("fx", "keeper", std::map<std::string, std::string>{
                                   {"preview_android.fs", "void main() { gl_FragColor = vec4(1.0); }"},
                                   {"preview.lua", "kept = preview"}});
    sql("INSERT INTO Fx (id, key, name) VALUES (20009, 'keeper', 'Keeper');"
        "INSERT INTO Favorites (id, film, fx, border, name) VALUES ('k', 10001, 20009, 30001, 'K');"
        "INSERT OR REPLACE INTO Settings (id, value) VALUES ('preset', 'k');");
    host().initStructs();
    {
        auto preview = RenderPipeFX::create();
        host().loadPreview(*preview, {640, 480});
    }
    const std::string message = errorOf([] { lua("keeper").run("kept:setUniformFloat('uX', 1)", "=test"); });
    EXPECT_NE(message.find("no longer available"), std::string::npos) << message;
}

TEST_F(SandboxTest, WrongCallsOfTheBindingsAreScriptErrors) {
    const struct {
        const char* call;
        const char* message;
    } cases[] = {
        {"fx:setBorderRect('wide', 1, 1, 1)", "bad argument"},
        {"fx.encryptString('key')", "bad self"},
        {"fx:randomNumber(0.5, 2)", "integer expected"},
        {"fx:addTextureToCache(nil, 'k')", "string expected"},
        {"getmetatable(fx).__index = nil", "index"},
        {"error({})", "error object is a table value"},
    };
    for (const auto& c : cases) {
        const std::string message = errorOf([&] { lua().run(c.call, "=test"); });
        EXPECT_NE(message.find(c.message), std::string::npos) << c.call << ": " << message;
    }
    EXPECT_EQ(lua().evaluate("return tostring(getmetatable(fx))", "=test"), "false");
    EXPECT_EQ(lua().evaluate("return fx:encryptString('a')", "=test").has_value(), true) << "the class still works";
}

TEST_F(SandboxTest, VectorsComeAsTablesOrAsSeparateNumbers) {
    ASSERT_TRUE(ImageManager::getInstance().setRenderTexture(fxhosttest::identityLookup()));
    host().initStructs();
    auto sprite = pipe.createRenderSprite(ImageManager::getInstance().getWorkingTexture());
    EXPECT_EQ(changeToFX("vectors", R"(
        render:setUniformVec2("uTable2", {1, 2})
        render:setUniformVec2("uNumbers2", 3, 4)
        render:setUniformVec3("uTable3", {5, 6, 7})
        render:setUniformVec3("uNumbers3", 8, 9, 10)
    )"),
              "(no error)");
    eng::ProgramState* state = pipe.getProgramState();
    const auto values = [&](const char* name, int n) {
        std::vector<float> v;
        const auto* u = state->findUniform(name);
        for (int i = 0; u && i < n; ++i) v.push_back(u->f[i]);
        return v;
    };
    EXPECT_EQ(values("uTable2", 2), (std::vector<float>{1, 2}));
    EXPECT_EQ(values("uNumbers2", 2), (std::vector<float>{3, 4}));
    EXPECT_EQ(values("uTable3", 3), (std::vector<float>{5, 6, 7}));
    EXPECT_EQ(values("uNumbers3", 3), (std::vector<float>{8, 9, 10}));
    const std::string message = changeToFX("short", "render:setUniformVec2('uShort', {1})");
    EXPECT_NE(message.find("component 2"), std::string::npos) << message;
}

TEST_F(SandboxTest, CacheControlScriptThatDoesNotCompileFailsTheConstruction) {
    writeScript("render_cache_control.lua", "function changeRenderSize( end");
    EXPECT_THROW(FXManager::getInstance(), script::ScriptError);
}

TEST_F(SandboxTest, CacheControlScriptThatFailsWhileRunningIsIgnored) {
    writeScript("preview_cache_control.lua", "error('cache control failed')");
    EXPECT_EQ(host().luaStatus(), "Lua 5.3");
    EXPECT_EQ(lua().evaluate("return type(changeRenderSize)", "=test"), "function") << "the other script ran";
    EXPECT_EQ(lua().evaluate("return type(fx)", "=test"), "userdata");
}
