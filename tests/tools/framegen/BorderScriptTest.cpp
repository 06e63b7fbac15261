// The shipped border scripts run in an interpreter set up as the effect host sets up its own:
// base and table libraries only, the globals "borderkey" and "rendersize", and an "fx" object
// that records what the script asks of it. The recorded calls are held against the geometry of
// the pictures that framegen draws from the same description.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <set>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include "Borders.h"
#include "fx/names/EntryNames.h"

namespace {

struct HostRecord {
    std::set<std::string> entries;     // what the archive holds
    std::map<std::string, std::string> cache; // cache key → entry
    float rect[4] = {0, 0, 0, 0};
    float size[2] = {0, 0};
    int previousSizeChanges = 0; // calls of the changeRenderSize that was there before
};

HostRecord* record(lua_State* L) {
    return static_cast<HostRecord*>(lua_touserdata(L, lua_upvalueindex(1)));
}

int addTextureToCache(lua_State* L) {
    HostRecord* r = record(L);
    std::string entry = luaL_checkstring(L, 2), key = luaL_checkstring(L, 3);
    bool found = r->entries.count(entry) > 0;
    if (found) r->cache.emplace(key, entry); // like the texture cache: an existing key stays
    lua_pushboolean(L, found);
    return 1;
}

int removeTextureFromCache(lua_State* L) {
    record(L)->cache.erase(luaL_checkstring(L, 2));
    return 0;
}

int encryptString(lua_State* L) {
    std::string text = luaL_checkstring(L, 2);
    lua_pushstring(L, fxnames::encrypt(text, text).c_str());
    return 1;
}

int setBorderRect(lua_State* L) {
    for (int i = 0; i < 4; ++i) record(L)->rect[i] = float(luaL_checknumber(L, 2 + i));
    return 0;
}

int setBorderSize(lua_State* L) {
    for (int i = 0; i < 2; ++i) record(L)->size[i] = float(luaL_checknumber(L, 2 + i));
    return 0;
}

int previousChangeRenderSize(lua_State* L) {
    ++record(L)->previousSizeChanges;
    return 0;
}

class BorderScript : public ::testing::Test {
protected:
    void SetUp() override {
        L = luaL_newstate();
        luaL_requiref(L, "_G", luaopen_base, 1);
        luaL_requiref(L, LUA_TABLIBNAME, luaopen_table, 1);
        lua_pop(L, 2);
        lua_newtable(L);
        const luaL_Reg methods[] = {{"addTextureToCache", addTextureToCache},
                                    {"removeTextureFromCache", removeTextureFromCache},
                                    {"encryptString", encryptString},
                                    {"setBorderRect", setBorderRect},
                                    {"setBorderSize", setBorderSize},
                                    {nullptr, nullptr}};
        lua_pushlightuserdata(L, &host);
        luaL_setfuncs(L, methods, 1);
        lua_setglobal(L, "fx");
        // The host's cache-control script defines changeRenderSize before any effect runs.
        lua_pushlightuserdata(L, &host);
        lua_pushcclosure(L, previousChangeRenderSize, 1);
        lua_setglobal(L, "changeRenderSize");
    }
    void TearDown() override { lua_close(L); }

    void setGlobal(const char* name, const std::string& value) {
        lua_pushstring(L, value.c_str());
        lua_setglobal(L, name);
    }

    // Runs a chunk as the host does (protected, empty chunk name); the error text when it fails.
    std::string run(const std::string& code) {
        if (luaL_loadbufferx(L, code.data(), code.size(), "", "t") != LUA_OK || lua_pcall(L, 0, 0, 0) != LUA_OK) {
            std::string error = lua_tostring(L, -1);
            lua_pop(L, 1);
            return error.empty() ? "error" : error;
        }
        return "";
    }

    static std::string script(const std::string& key) {
        std::ifstream in(testing_support::sourceDir() + "assets/effects/border/" + key + "/border.lua");
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    // The archive of a border as framegen fills it.
    void packArchive(const std::string& key) {
        for (const framegen::SizeKey& s : framegen::sizeKeys())
            host.entries.insert(framegen::frameFileName(s.name) + fxnames::entrySuffix(key));
    }

    lua_State* L = nullptr;
    HostRecord host;
};

// Each render size loads its own frame picture under "border" and reports the window and the
// frame's size as they are in that picture; the script is the file framegen writes.
TEST_F(BorderScript, ReportsWhatThePictureOfEachSizeHolds) {
    auto specs = framegen_test::shippedBorders();
    ASSERT_FALSE(specs.empty());
    for (const framegen::FrameSpec& spec : specs) {
        if (spec.borderless) continue; // its script is the effect host's
        SCOPED_TRACE(spec.key);
        std::string source = script(spec.key);
        ASSERT_FALSE(source.empty()) << "no border.lua";
        EXPECT_EQ(source, framegen::borderScript(spec)) << "border.lua is not what framegen writes from frames.json";
        packArchive(spec.key);
        setGlobal("borderkey", spec.key);
        for (const framegen::SizeKey& size : framegen::sizeKeys()) {
            SCOPED_TRACE(size.name);
            setGlobal("rendersize", std::string(size.name) + "/");
            ASSERT_EQ(run(source), "");
            framegen::Geometry g = framegen::geometryFor(spec, size.longSide);
            ASSERT_EQ(host.cache.count("border"), 1u);
            EXPECT_EQ(host.cache["border"], framegen::frameFileName(size.name) + fxnames::entrySuffix(spec.key));
            EXPECT_EQ(host.size[0], float(g.width));
            EXPECT_EQ(host.size[1], float(g.height));
            EXPECT_FLOAT_EQ(host.rect[0], float(g.windowX));
            EXPECT_FLOAT_EQ(host.rect[1], float(g.windowY));
            EXPECT_FLOAT_EQ(host.rect[2], float(g.windowWidth));
            EXPECT_FLOAT_EQ(host.rect[3], float(g.windowHeight));
            // In pixels of the picture the reported window is the millimetre window, to within
            // a pixel, with y from the bottom.
            double s = g.pixelsPerMm;
            EXPECT_NEAR(host.rect[0] * g.width, spec.windowLeft * s, 1.0);
            EXPECT_NEAR(host.rect[1] * g.height, (spec.cardHeight - spec.windowTop - spec.windowHeight) * s, 1.0);
            EXPECT_NEAR(host.rect[2] * g.width, spec.windowWidth * s, 1.0);
            EXPECT_NEAR(host.rect[3] * g.height, spec.windowHeight * s, 1.0);
        }
    }
}

// Saving switches sizes through changeRenderSize() alone: the border's frame of the new size
// must come in, and what the host's own function does must still happen.
TEST_F(BorderScript, SizeChangesLoadTheFrameOfTheNewSize) {
    packArchive("classic");
    setGlobal("borderkey", "classic");
    setGlobal("rendersize", "lo/");
    ASSERT_EQ(run(script("classic")), "");
    ASSERT_EQ(run(script("classic")), ""); // run again, as every border change does

    setGlobal("rendersize", "hi/");
    ASSERT_EQ(run("changeRenderSize()"), "");
    EXPECT_EQ(host.cache["border"], "frame_hi.webp" + fxnames::entrySuffix("classic"));
    EXPECT_EQ(host.previousSizeChanges, 1) << "the function that was there before runs once";

    setGlobal("rendersize", "lo/");
    ASSERT_EQ(run("changeRenderSize()"), "");
    EXPECT_EQ(host.cache["border"], "frame_lo.webp" + fxnames::entrySuffix("classic"));

    // A border that does not use these scripts takes over: the frame is left to it.
    host.cache.clear();
    setGlobal("borderkey", "none");
    ASSERT_EQ(run("changeRenderSize()"), "");
    EXPECT_EQ(host.cache.count("border"), 0u);
    EXPECT_EQ(host.previousSizeChanges, 3);
}

TEST_F(BorderScript, UnknownSizeFallsBackToLo) {
    packArchive("mini");
    setGlobal("borderkey", "mini");
    setGlobal("rendersize", "huge/");
    ASSERT_EQ(run(script("mini")), "");
    EXPECT_EQ(host.cache["border"], "frame_lo.webp" + fxnames::entrySuffix("mini"));
}

// A frame picture missing from the archive is an error of the script, not a border that
// silently keeps the previous border's picture.
TEST_F(BorderScript, MissingFramePictureIsAnError) {
    setGlobal("borderkey", "wide");
    setGlobal("rendersize", "mid/");
    std::string error = run(script("wide"));
    EXPECT_NE(error.find("frame_mid.webp"), std::string::npos) << error;
    EXPECT_EQ(host.cache.count("border"), 0u);
}

} // namespace
