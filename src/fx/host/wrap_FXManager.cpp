// Script glue of the host object "fx" (class "fxmanager") and the global "logger".
#include <cstdio>

extern "C" {
#include <lua.h>
}

#include "engine/base/Log.h"
#include "fx/host/Bindings.h"
#include "fx/host/FXManager.h"
#include "fx/host/lua/Call.h"

namespace {

// Lets effect scripts call an FXManager and write to the log. Each method wrapper finds its object
// through host(), reads the script's arguments from the script::Call and passes on any result,
// while logger needs no object. script::bound turns the wrappers into functions Lua can call, and
// registerFXManagerBindings hands those to an interpreter.
FXManager& host(script::Call& call) { return call.self<FXManager>(kHostClass); }

// Script arguments start at 2, because object:method(...) passes the object itself as argument 1.
void addTextureToCache(script::Call& call) {
    call.returnBoolean(host(call).addTextureToCache(call.string(2), call.string(3)));
}

void removeTextureFromCache(script::Call& call) { host(call).removeTextureFromCache(call.string(2)); }

void encryptString(script::Call& call) { call.returnString(host(call).encryptString(call.string(2))); }

void randomNumber(script::Call& call) { call.returnInteger(host(call).randomNumber(call.integer(2), call.integer(3))); }

void setBorderRect(script::Call& call) {
    host(call).setBorderRect(float(call.number(2)), float(call.number(3)), float(call.number(4)),
                             float(call.number(5)));
}

void setBorderSize(script::Call& call) { host(call).setBorderSize(float(call.number(2)), float(call.number(3))); }

// logger(text): numbers and booleans are written as Lua would print them.
void logger(script::Call& call) {
    lua_State* L = call.state();
    // Switches on the actual type, so the string "10" is logged unchanged and a number is
    // formatted here, as Lua's own conversion to a string would allocate.
    switch (lua_type(L, 1)) {
    case LUA_TSTRING: eng::log::info(call.string(1)); break;
    case LUA_TNUMBER: {
        char text[64];
        // Integers need their own format: %.14g would turn 123456789012345678 into
        // 1.2345678901235e+17.
        if (lua_isinteger(L, 1))
            std::snprintf(text, sizeof text, "%lld", call.integer(1));
        else
            std::snprintf(text, sizeof text, "%.14g", call.number(1));
        eng::log::info(text);
        break;
    }
    case LUA_TBOOLEAN: eng::log::info(call.boolean(1) ? "true" : "false"); break;
    // Other values give only their type: a table logs "(table)", and logger() without an argument
    // logs "(no value)".
    default: eng::log::info(std::string("(") + lua_typename(L, lua_type(L, 1)) + ")"); break;
    }
}

} // namespace

void registerFXManagerBindings(script::Interpreter& interpreter) {
    // The class name must be the one host() asks for, kHostClass.
    interpreter.registerClass(kHostClass, {
                                              {"addTextureToCache", script::bound<&addTextureToCache>},
                                              {"removeTextureFromCache", script::bound<&removeTextureFromCache>},
                                              {"encryptString", script::bound<&encryptString>},
                                              {"randomNumber", script::bound<&randomNumber>},
                                              {"setBorderRect", script::bound<&setBorderRect>},
                                              {"setBorderSize", script::bound<&setBorderSize>},
                                          });
    interpreter.setGlobalFunction("logger", script::bound<&logger>);
}
