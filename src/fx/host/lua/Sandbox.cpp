// Sections: the two tables of globals, the base functions the sandbox replaces, the table
// library's loops, opening.
#include "fx/host/lua/Sandbox.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

namespace script::sandbox {

namespace {

// Registry keys, by address.
char scriptGlobalsKey;
char hostNamesKey;
char stoppedKey;

// --- the two tables of globals
//
// The host's globals are the state's global table; the scripts' globals are a table of their
// own that reads through to it. Scripts reach the host's table only through theirs: the _G
// they see is their own table, and its metatable is closed to them.

// __newindex of the scripts' globals (upvalue: the set of the host's names).
int assignGlobal(lua_State* L) {
    lua_pushvalue(L, 2);
    if (lua_rawget(L, lua_upvalueindex(1)) != LUA_TNIL)
        return luaL_error(L, "'%s' belongs to the host and cannot be replaced", lua_tostring(L, 2));
    lua_pop(L, 1);
    lua_rawset(L, 1);
    return 0;
}

int refuseChange(lua_State* L) { return luaL_error(L, "the table library cannot be changed"); }

// __pairs of the read-only table library (upvalue: the library).
int pairsOfLibrary(lua_State* L) {
    lua_getglobal(L, "next");
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_pushnil(L);
    return 3;
}

// --- the base functions the sandbox replaces

// `load` takes text chunks only (precompiled bytecode can crash the virtual machine), and a
// chunk loaded without an environment gets the scripts' globals (upvalue: the base library's).
int load(lua_State* L) {
    const bool withEnvironment = !lua_isnone(L, 4);
    lua_settop(L, 4);
    lua_pushliteral(L, "t");
    lua_replace(L, 3);
    if (!withEnvironment) {
        pushScriptGlobals(L);
        lua_replace(L, 4);
    }
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, 4, LUA_MULTRET);
    return lua_gettop(L);
}

// As the base library's, without finalizers: one runs with hooks off, whenever the collector
// chooses or while the interpreter closes, and no limit could stop it. A metatable that gets
// its __gc later gives no finalizer either (Lua marks an object when its metatable is set).
int setmetatable(lua_State* L) {
    const int type = lua_type(L, 2);
    luaL_checktype(L, 1, LUA_TTABLE);
    luaL_argcheck(L, type == LUA_TNIL || type == LUA_TTABLE, 2, "nil or table expected");
    if (luaL_getmetafield(L, 1, "__metatable") != LUA_TNIL) return luaL_error(L, "cannot change a protected metatable");
    if (type == LUA_TTABLE) {
        lua_pushliteral(L, "__gc");
        if (lua_rawget(L, 2) != LUA_TNIL) return luaL_error(L, "finalizers (__gc) are not available to effect scripts");
        lua_pop(L, 1);
    }
    lua_settop(L, 2);
    lua_setmetatable(L, 1);
    return 1;
}

// The message handler of xpcall, around the script's (upvalue). Once the budget is spent the
// error comes from the hook, where hooks are off: the script's handler would run unbounded,
// so the message goes on as it is.
int handleError(lua_State* L) {
    if (budgetSpent(L)) return 1;
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, 1);
    return 1;
}

// As the base library's, with the script's handler behind handleError.
int xpcall(lua_State* L) {
    const int n = lua_gettop(L);
    luaL_checktype(L, 2, LUA_TFUNCTION);
    lua_pushvalue(L, 2);
    lua_pushcclosure(L, &handleError, 1);
    lua_replace(L, 2);
    lua_pushboolean(L, 1);
    lua_pushvalue(L, 1);
    lua_rotate(L, 3, 2); // true and the function below the function's arguments
    if (lua_pcall(L, n - 2, LUA_MULTRET, 2) != LUA_OK) {
        lua_pushboolean(L, 0);
        lua_pushvalue(L, -2);
        return 2;
    }
    return lua_gettop(L) - 2;
}

// --- the table library's loops
//
// move, insert and remove as the library has them, with a look at the budget every so many
// elements: over plain tables their loops run no instruction, call nothing and allocate
// nothing (Lua reuses one node for keys set to nil), so nothing else would stop
// table.move({}, 1, 1 << 40, 1). sort is the library's, with a comparison that is a call.

constexpr int kElementsPerStep = 1024;

enum Access { Read = 1, Write = 2, Length = 4 };

bool hasField(lua_State* L, const char* key, int metatable) {
    lua_pushstring(L, key);
    return lua_rawget(L, metatable) != LUA_TNIL;
}

// A table, or a value whose metatable gives the access (as the library checks).
void checkTable(lua_State* L, int arg, int access) {
    if (lua_type(L, arg) == LUA_TTABLE) return;
    const int top = lua_gettop(L);
    const bool usable = lua_getmetatable(L, arg) && (!(access & Read) || hasField(L, "__index", top + 1)) &&
                        (!(access & Write) || hasField(L, "__newindex", top + 1)) &&
                        (!(access & Length) || hasField(L, "__len", top + 1));
    lua_settop(L, top);
    if (!usable) luaL_checktype(L, arg, LUA_TTABLE);
}

lua_Integer lengthOf(lua_State* L, int arg, int access) {
    checkTable(L, arg, access | Length);
    return luaL_len(L, arg);
}

// to[toIndex] = from[fromIndex], the `done`th element of a loop.
void copyElement(lua_State* L, int from, lua_Integer fromIndex, int to, lua_Integer toIndex, lua_Integer done) {
    if (done % kElementsPerStep == kElementsPerStep - 1) loopStep(L, kElementsPerStep);
    lua_geti(L, from, fromIndex);
    lua_seti(L, to, toIndex);
}

int tableInsert(lua_State* L) {
    const lua_Integer end = lengthOf(L, 1, Read | Write) + 1; // the first empty element
    lua_Integer at = end;
    switch (lua_gettop(L)) {
    case 2: break;
    case 3:
        at = luaL_checkinteger(L, 2);
        luaL_argcheck(L, 1 <= at && at <= end, 2, "position out of bounds");
        for (lua_Integer i = end; i > at; --i) copyElement(L, 1, i - 1, 1, i, end - i);
        break;
    default: return luaL_error(L, "wrong number of arguments to 'insert'");
    }
    lua_seti(L, 1, at);
    return 0;
}

int tableRemove(lua_State* L) {
    const lua_Integer size = lengthOf(L, 1, Read | Write);
    lua_Integer at = luaL_optinteger(L, 2, size);
    if (at != size) luaL_argcheck(L, 1 <= at && at <= size + 1, 1, "position out of bounds");
    lua_geti(L, 1, at); // the result
    for (const lua_Integer first = at; at < size; ++at) copyElement(L, 1, at + 1, 1, at, at - first);
    lua_pushnil(L);
    lua_seti(L, 1, at);
    return 1;
}

int tableMove(lua_State* L) {
    const lua_Integer first = luaL_checkinteger(L, 2);
    const lua_Integer last = luaL_checkinteger(L, 3);
    const lua_Integer to = luaL_checkinteger(L, 4);
    const int destination = !lua_isnoneornil(L, 5) ? 5 : 1;
    checkTable(L, 1, Read);
    checkTable(L, destination, Write);
    if (last >= first) {
        luaL_argcheck(L, first > 0 || last < LUA_MAXINTEGER + first, 3, "too many elements to move");
        const lua_Integer n = last - first + 1;
        luaL_argcheck(L, to <= LUA_MAXINTEGER - n + 1, 4, "destination wrap around");
        if (to > last || to <= first || (destination != 1 && !lua_compare(L, 1, destination, LUA_OPEQ))) {
            for (lua_Integer i = 0; i < n; ++i) copyElement(L, 1, first + i, destination, to + i, i);
        } else {
            for (lua_Integer i = n - 1; i >= 0; --i) copyElement(L, 1, first + i, destination, to + i, n - 1 - i);
        }
    }
    lua_pushvalue(L, destination);
    return 1;
}

// sort's comparisons of plain values call nothing either, so without a function of the
// script's it gets one that compares as it would: each comparison is then a call, which the
// hook watches.
int lessThan(lua_State* L) {
    lua_pushboolean(L, lua_compare(L, 1, 2, LUA_OPLT));
    return 1;
}

// Upvalue: the library's sort.
int tableSort(lua_State* L) {
    checkTable(L, 1, Read | Write | Length);
    if (!lua_isnoneornil(L, 2)) luaL_checktype(L, 2, LUA_TFUNCTION);
    lua_settop(L, 2);
    if (lua_isnil(L, 2)) {
        lua_pushcfunction(L, &lessThan);
        lua_replace(L, 2);
    }
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, 2, 0);
    return 0;
}

} // namespace

void pushScriptGlobals(lua_State* L) { lua_rawgetp(L, LUA_REGISTRYINDEX, &scriptGlobalsKey); }

void nameHostGlobal(lua_State* L, const char* name) {
    lua_rawgetp(L, LUA_REGISTRYINDEX, &hostNamesKey);
    lua_pushboolean(L, 1);
    lua_setfield(L, -2, name);
    lua_pop(L, 1);
}

void pushStopped(lua_State* L) { lua_rawgetp(L, LUA_REGISTRYINDEX, &stoppedKey); }

// --- opening

int open(lua_State* L) {
    luaL_requiref(L, "_G", luaopen_base, 1);
    lua_pop(L, 1);
    luaL_requiref(L, LUA_TABLIBNAME, luaopen_table, 1);
    const luaL_Reg bounded[] = {{"insert", &tableInsert}, {"remove", &tableRemove}, {"move", &tableMove}, {}};
    luaL_setfuncs(L, bounded, 0);
    lua_getfield(L, -1, "sort");
    lua_pushcclosure(L, &tableSort, 1);
    lua_setfield(L, -2, "sort");
    lua_pop(L, 1);
    // Files stay out of reach.
    lua_pushnil(L);
    lua_setglobal(L, "dofile");
    lua_pushnil(L);
    lua_setglobal(L, "loadfile");
    lua_getglobal(L, "load");
    lua_pushcclosure(L, &load, 1);
    lua_setglobal(L, "load");
    lua_pushcfunction(L, &setmetatable);
    lua_setglobal(L, "setmetatable");
    lua_pushcfunction(L, &xpcall);
    lua_setglobal(L, "xpcall");

    // The table library behind a table that cannot be changed.
    lua_newtable(L);
    lua_createtable(L, 0, 4);
    lua_getglobal(L, LUA_TABLIBNAME);
    lua_setfield(L, -2, "__index");
    lua_pushcfunction(L, &refuseChange);
    lua_setfield(L, -2, "__newindex");
    lua_getglobal(L, LUA_TABLIBNAME);
    lua_pushcclosure(L, &pairsOfLibrary, 1);
    lua_setfield(L, -2, "__pairs");
    lua_pushboolean(L, 0);
    lua_setfield(L, -2, "__metatable");
    lua_setmetatable(L, -2);
    lua_setglobal(L, LUA_TABLIBNAME);

    // Every name there is now is the host's, and so is _G.
    lua_newtable(L);
    const int names = lua_gettop(L);
    lua_pushglobaltable(L);
    lua_pushnil(L);
    while (lua_next(L, -2) != 0) {
        lua_pop(L, 1);
        lua_pushvalue(L, -1);
        lua_pushboolean(L, 1);
        lua_rawset(L, names);
    }
    lua_pop(L, 1);
    lua_rawsetp(L, LUA_REGISTRYINDEX, &hostNamesKey);

    lua_newtable(L); // the scripts' globals
    lua_createtable(L, 0, 3);
    lua_pushglobaltable(L);
    lua_setfield(L, -2, "__index");
    lua_rawgetp(L, LUA_REGISTRYINDEX, &hostNamesKey);
    lua_pushcclosure(L, &assignGlobal, 1);
    lua_setfield(L, -2, "__newindex");
    lua_pushboolean(L, 0);
    lua_setfield(L, -2, "__metatable");
    lua_setmetatable(L, -2);
    lua_pushvalue(L, -1);
    lua_setglobal(L, "_G");
    lua_rawsetp(L, LUA_REGISTRYINDEX, &scriptGlobalsKey);

    lua_pushliteral(L, "the script was stopped");
    lua_rawsetp(L, LUA_REGISTRYINDEX, &stoppedKey);
    return 0;
}

} // namespace script::sandbox
