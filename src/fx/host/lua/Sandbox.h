#pragma once
// The world effect scripts run in, inside the interpreter (see Interpreter.h): the host's
// globals and the scripts' own, the base functions the sandbox replaces, and the table
// library's loops, bounded.
struct lua_State;

namespace script::sandbox {

// Opens the libraries and makes the two tables of globals: the body of a protected call.
int open(lua_State* L);
// Pushes the scripts' globals, the _ENV of every chunk the host runs.
void pushScriptGlobals(lua_State* L);
// Makes a global of the host's table one that scripts cannot replace.
void nameHostGlobal(lua_State* L, const char* name);
// Pushes what a stopped script raises, made in advance: a stopped script gets no memory.
void pushStopped(lua_State* L);

// Provided by the interpreter. Whether the operation's budget is spent.
bool budgetSpent(lua_State* L);
// A library loop has done `elements` more: raises once the budget is spent.
void loopStep(lua_State* L, int elements);

} // namespace script::sandbox
