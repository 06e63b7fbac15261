// The interpreter: the budget, and the allocator and hook that hold scripts to it, protected
// calls from the host, and the choke point of functions bound for scripts (invoke, Call). The
// world the scripts see is made in Sandbox.cpp.
#include "fx/host/lua/Interpreter.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include "engine/base/Log.h"
#include "fx/host/lua/Call.h"
#include "fx/host/lua/Sandbox.h"

namespace script {

namespace {

// The instruction budget is charged, and the time looked at, every this many instructions.
// Some instructions take long (comparing two 16 MB strings: 1000 of those ran 0.8 s past the
// limit, 250 run 0.05 s past it); a look every 250 costs about 3 % on plain arithmetic.
constexpr int kHookInterval = 250;
// Calls (library loops in C call metamethods without running an instruction) and allocations
// between two looks at the clock; an allocation this large always looks.
constexpr uint32_t kCallsPerClockCheck = 32;
constexpr uint32_t kAllocationsPerClockCheck = 64;
constexpr size_t kLargeAllocation = size_t(64) << 10;
// The host's own work (globals, classes) may go this far beyond the scripts' cap, so that it
// can still do its steps after a script filled the interpreter up to the cap.
constexpr size_t kHostReserve = size_t(1) << 20;
constexpr size_t kMessageMax = 1024;

// Objects reach scripts as userdata holding a handle, never the pointer itself.
struct Box {
    uint64_t handle;
};

int panic(lua_State* L) {
    // Every call into Lua is protected, so this is a bug of ours; go down loudly.
    const char* message = lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : "(no message)";
    std::fprintf(stderr, "orvelline: unprotected error in the effect interpreter: %s\n", message);
    std::abort();
}

void copyMessage(char* out, const char* text) { std::snprintf(out, kMessageMax, "%s", text ? text : ""); }

struct ChunkRequest {
    const char* text;
    size_t size;
    const char* name;
    int results;
    bool compiled;
};

int runChunk(lua_State* L) {
    auto* r = static_cast<ChunkRequest*>(lua_touserdata(L, 1));
    if (luaL_loadbufferx(L, r->text, r->size, r->name, "t") != LUA_OK) return lua_error(L);
    r->compiled = true;
    // A main chunk's one upvalue is its _ENV.
    sandbox::pushScriptGlobals(L);
    lua_setupvalue(L, -2, 1);
    lua_call(L, 0, r->results);
    return r->results;
}

struct ClassRequest {
    const char* name;
    const std::vector<Method>* methods;
};

int makeClass(lua_State* L) {
    auto* r = static_cast<ClassRequest*>(lua_touserdata(L, 1));
    luaL_newmetatable(L, r->name);
    lua_createtable(L, 0, int(r->methods->size()));
    for (const Method& m : *r->methods) {
        lua_pushstring(L, m.name); // the function's name, for its error messages
        lua_pushcclosure(L, m.function, 1);
        lua_setfield(L, -2, m.name);
    }
    lua_setfield(L, -2, "__index");
    // Scripts can neither read nor replace the class's metatable.
    lua_pushboolean(L, 0);
    lua_setfield(L, -2, "__metatable");
    lua_pop(L, 1);
    return 0;
}

struct GlobalRequest {
    const char* name;
    const char* text = nullptr;
    size_t size = 0;
    enum { Nil, String, Function, Object, Read } kind = Nil;
    CFunction function = nullptr;
    uint64_t handle = 0;
    const char* className = nullptr;
};

int global(lua_State* L) {
    auto* r = static_cast<GlobalRequest*>(lua_touserdata(L, 1));
    switch (r->kind) {
    case GlobalRequest::Read:
        // The scripts' own value, else the host's; the metatable of their table is ours, so no
        // script code runs.
        sandbox::pushScriptGlobals(L);
        lua_getfield(L, -1, r->name);
        return 1;
    case GlobalRequest::Nil: lua_pushnil(L); break;
    case GlobalRequest::String: lua_pushlstring(L, r->text, r->size); break;
    case GlobalRequest::Function:
        lua_pushstring(L, r->name);
        lua_pushcclosure(L, r->function, 1);
        break;
    case GlobalRequest::Object: {
        auto* box = static_cast<Box*>(lua_newuserdata(L, sizeof(Box)));
        box->handle = r->handle;
        luaL_setmetatable(L, r->className);
        break;
    }
    }
    lua_setglobal(L, r->name);
    sandbox::nameHostGlobal(L, r->name);
    return 0;
}

int pushResults(lua_State* L, std::vector<Value>* results) {
    // A push may raise Lua's out-of-memory error. The results then leak, but the jump skips
    // nothing that has a destructor to run.
    const int n = int(results->size());
    for (const Value& v : *results) {
        switch (v.kind) {
        case Value::Kind::Nil: lua_pushnil(L); break;
        case Value::Kind::Boolean: lua_pushboolean(L, v.boolean); break;
        case Value::Kind::Integer: lua_pushinteger(L, lua_Integer(v.integer)); break;
        case Value::Kind::Number: lua_pushnumber(L, lua_Number(v.number)); break;
        case Value::Kind::String: lua_pushlstring(L, v.text.data(), v.text.size()); break;
        }
    }
    delete results;
    return n;
}

// "file:line: " of the innermost script function on the stack, without allocating.
void noteWhere(lua_State* L, char* out, size_t size) {
    lua_Debug d;
    for (int level = 0; level < 8 && lua_getstack(L, level, &d); ++level)
        if (lua_getinfo(L, "Sl", &d) && d.currentline > 0) {
            std::snprintf(out, size, "%s:%d: ", d.short_src, d.currentline);
            return;
        }
}

} // namespace

// --- the budget

void Budget::begin(const Limits& limits) {
    limits_ = limits;
    executed_ = 0;
    elapsed_ = {};
    running_ = false;
    spent_ = Spent::No;
}

void Budget::enter() {
    entered_ = Clock::now();
    running_ = true;
}

void Budget::leave() {
    elapsed_ += Clock::now() - entered_;
    running_ = false;
}

bool Budget::charge(uint64_t instructions) {
    executed_ += instructions;
    if (spent_ == Spent::No && executed_ > limits_.instructions) spent_ = Spent::Instructions;
    return spent();
}

bool Budget::checkTime() {
    if (spent_ == Spent::No && running_ && elapsed_ + (Clock::now() - entered_) > limits_.time) spent_ = Spent::Time;
    return spent();
}

std::string Budget::reason() const {
    char text[96];
    if (spent_ == Spent::Time)
        std::snprintf(text, sizeof text, "ran past its time limit of %g s", double(limits_.time.count()) / 1000.0);
    else
        std::snprintf(text, sizeof text, "ran past its budget of %llu instructions",
                      static_cast<unsigned long long>(limits_.instructions));
    return text;
}

// --- allocator and hook

struct InterpreterAccess {
    static void* allocate(void* ud, void* block, size_t oldSize, size_t newSize) {
        auto* self = static_cast<Interpreter*>(ud);
        Interpreter::Gauge& gauge = self->gauge_;
        const size_t old = block ? oldSize : 0; // without a block, oldSize is a type code
        if (newSize == 0) {
            std::free(block);
            gauge.used -= old;
            return nullptr;
        }
        if (newSize > old) {
            if (gauge.used - old + newSize > gauge.limit) return nullptr;
            // Library loops in C allocate without running an instruction, and so does a copy
            // of a large string: the time is looked at here too. Once the budget is spent the
            // scripts get no more memory, which ends such work as a memory error.
            Budget& budget = *self->budget_;
            if (budget.running()) {
                if (!budget.spent() &&
                    (newSize - old >= kLargeAllocation || ++gauge.allocations % kAllocationsPerClockCheck == 0) &&
                    budget.checkTime())
                    self->stopScripts();
                if (budget.spent()) return nullptr;
            }
        }
        void* grown = std::realloc(block, newSize);
        // Lua relies on shrinking never failing: keep the larger block then.
        if (!grown) return newSize <= old ? block : nullptr;
        gauge.used = gauge.used - old + newSize;
        return grown;
    }

    // On instruction counts and on calls.
    static void hook(lua_State* L, lua_Debug* ar) {
        Interpreter& self = Interpreter::of(L);
        Budget& budget = *self.budget_;
        if (!budget.running()) return; // the host's own steps
        if (!budget.spent()) {
            const bool spent = ar->event == LUA_HOOKCOUNT
                                   ? budget.charge(kHookInterval) || budget.checkTime()
                                   : ++self.calls_ % kCallsPerClockCheck == 0 && budget.checkTime();
            if (!spent) return;
        }
        stop(L);
    }

    [[noreturn]] static void stop(lua_State* L) {
        Interpreter& self = Interpreter::of(L);
        self.stopScripts();
        if (!self.where_[0]) noteWhere(L, self.where_, sizeof self.where_);
        sandbox::pushStopped(L);
        lua_error(L);
        std::abort(); // not reached: lua_error jumps
    }

    static Budget& budget(lua_State* L) { return *Interpreter::of(L).budget_; }
};

bool sandbox::budgetSpent(lua_State* L) { return InterpreterAccess::budget(L).spent(); }

void sandbox::loopStep(lua_State* L, int elements) {
    Budget& budget = InterpreterAccess::budget(L);
    if (budget.charge(uint64_t(elements)) || budget.checkTime()) InterpreterAccess::stop(L);
}

// --- the interpreter

Interpreter::Interpreter(Limits limits, Budget* shared) : limits_(limits), budget_(shared ? shared : &own_) {
    own_.begin(limits_);
    gauge_.limit = limits_.memoryBytes + kHostReserve;
    L_ = lua_newstate(&InterpreterAccess::allocate, this);
    if (!L_) throw ScriptError("cannot create the Lua interpreter");
    *static_cast<Interpreter**>(lua_getextraspace(L_)) = this;
    lua_atpanic(L_, &panic);
    try {
        protect(&sandbox::open, nullptr);
    } catch (...) {
        lua_close(L_);
        throw;
    }
}

// Scripts can leave no finalizers, so closing runs no script code.
Interpreter::~Interpreter() { lua_close(L_); }

Interpreter& Interpreter::of(lua_State* L) { return **static_cast<Interpreter**>(lua_getextraspace(L)); }

void Interpreter::beginOperation() { budget_->begin(limits_); }

void Interpreter::setLimits(Limits limits) {
    limits_ = limits;
    gauge_.limit = limits_.memoryBytes + kHostReserve;
}

void Interpreter::stopScripts() { lua_sethook(L_, &InterpreterAccess::hook, LUA_MASKCOUNT | LUA_MASKCALL, 1); }

std::string Interpreter::popMessage() {
    std::string message;
    char number[64];
    switch (lua_type(L_, -1)) {
    case LUA_TSTRING: {
        size_t size = 0;
        const char* text = lua_tolstring(L_, -1, &size);
        message.assign(text, size);
        break;
    }
    case LUA_TNUMBER: // read without lua_tolstring, which would allocate unprotected
        if (lua_isinteger(L_, -1))
            std::snprintf(number, sizeof number, "%lld", static_cast<long long>(lua_tointeger(L_, -1)));
        else
            std::snprintf(number, sizeof number, "%.14g", double(lua_tonumber(L_, -1)));
        message = number;
        break;
    default: message = std::string("(error object is a ") + luaL_typename(L_, -1) + " value)"; break;
    }
    lua_pop(L_, 1);
    return message;
}

std::string Interpreter::failureMessage(const std::string& chunkName) {
    // Whatever the script made of the failure (a memory error, its own message from a
    // handler), the budget is the cause. Stopped by the allocator, it is known by chunk only.
    popMessage();
    std::string where = where_;
    if (where.empty() && chunkName.size() > 1 && (chunkName[0] == '=' || chunkName[0] == '@'))
        where = chunkName.substr(1) + ": ";
    return where + "the script " + budget_->reason();
}

void Interpreter::protect(CFunction fn, void* request, int results) {
    lua_pushcfunction(L_, fn);
    lua_pushlightuserdata(L_, request);
    if (lua_pcall(L_, 1, results, 0) != LUA_OK) throw ScriptError(popMessage());
}

int Interpreter::runProtected(void* request, int results) {
    if (budget_->spent()) {
        stopScripts(); // by an earlier chunk of this operation
    } else {
        where_[0] = '\0';
        lua_sethook(L_, &InterpreterAccess::hook, LUA_MASKCOUNT | LUA_MASKCALL, kHookInterval);
    }
    lua_pushcfunction(L_, &runChunk);
    lua_pushlightuserdata(L_, request);
    gauge_.limit = limits_.memoryBytes;
    budget_->enter();
    const int status = lua_pcall(L_, 1, results, 0);
    budget_->leave();
    gauge_.limit = limits_.memoryBytes + kHostReserve;
    return status;
}

Interpreter::Outcome Interpreter::tryRun(const std::string& text, const std::string& chunkName, std::string* message) {
    ChunkRequest request{text.data(), text.size(), chunkName.c_str(), 0, false};
    if (runProtected(&request, 0) == LUA_OK) return Outcome::Ok;
    std::string reported = budget_->spent() ? failureMessage(chunkName) : popMessage();
    if (message) *message = reported;
    return request.compiled ? Outcome::RuntimeError : Outcome::CompileError;
}

void Interpreter::run(const std::string& text, const std::string& chunkName) {
    std::string message;
    if (tryRun(text, chunkName, &message) != Outcome::Ok) throw ScriptError(message);
}

std::optional<std::string> Interpreter::evaluate(const std::string& text, const std::string& chunkName) {
    ChunkRequest request{text.data(), text.size(), chunkName.c_str(), 1, false};
    if (runProtected(&request, 1) != LUA_OK)
        throw ScriptError(budget_->spent() ? failureMessage(chunkName) : popMessage());
    std::optional<std::string> result;
    if (lua_type(L_, -1) == LUA_TSTRING) {
        size_t size = 0;
        const char* s = lua_tolstring(L_, -1, &size);
        result = std::string(s, size);
    }
    lua_pop(L_, 1);
    return result;
}

void Interpreter::registerClass(const char* className, const std::vector<Method>& methods) {
    ClassRequest request{className, &methods};
    protect(&makeClass, &request);
}

void Interpreter::setGlobalFunction(const char* name, CFunction function) {
    GlobalRequest request;
    request.name = name;
    request.kind = GlobalRequest::Function;
    request.function = function;
    protect(&global, &request);
}

void Interpreter::setGlobalString(const char* name, const std::string& value) {
    GlobalRequest request;
    request.name = name;
    request.kind = GlobalRequest::String;
    request.text = value.data();
    request.size = value.size();
    protect(&global, &request);
}

void Interpreter::setGlobalNil(const char* name) {
    GlobalRequest request;
    request.name = name;
    request.kind = GlobalRequest::Nil;
    protect(&global, &request);
}

std::optional<std::string> Interpreter::getGlobalString(const char* name) {
    GlobalRequest request;
    request.name = name;
    request.kind = GlobalRequest::Read;
    protect(&global, &request, 1);
    std::optional<std::string> value;
    if (lua_type(L_, -1) == LUA_TSTRING) {
        size_t size = 0;
        const char* s = lua_tolstring(L_, -1, &size);
        value = std::string(s, size);
    }
    lua_pop(L_, 1);
    return value;
}

bool Interpreter::isGlobalNil(const char* name) {
    GlobalRequest request;
    request.name = name;
    request.kind = GlobalRequest::Read;
    protect(&global, &request, 1);
    const bool isNil = lua_isnil(L_, -1);
    lua_pop(L_, 1);
    return isNil;
}

uint64_t Interpreter::bindObject(void* object, const char* className) {
    const uint64_t handle = nextHandle_++;
    objects_[handle] = Bound{object, className};
    return handle;
}

void Interpreter::releaseObject(uint64_t handle) { objects_.erase(handle); }

void Interpreter::setGlobalObject(const char* name, uint64_t handle) {
    auto it = objects_.find(handle);
    if (it == objects_.end()) throw ScriptError(std::string("no live object for the global '") + name + "'");
    GlobalRequest request;
    request.name = name;
    request.kind = GlobalRequest::Object;
    request.handle = handle;
    request.className = it->second.className;
    protect(&global, &request);
}

void* Interpreter::objectFor(uint64_t handle, const char* className) const {
    auto it = objects_.find(handle);
    if (it == objects_.end() || std::strcmp(it->second.className, className) != 0) return nullptr;
    return it->second.object;
}

// --- the choke point of bound functions

int invoke(lua_State* L, Body body) {
    // Only trivially destructible objects live in this frame when lua_error jumps out of it.
    char message[kMessageMax];
    message[0] = '\0';
    bool failed = false;
    std::vector<Value>* results = nullptr;
    {
        const char* name = lua_type(L, lua_upvalueindex(1)) == LUA_TSTRING ? lua_tostring(L, lua_upvalueindex(1)) : "?";
        try {
            auto owned = std::make_unique<std::vector<Value>>();
            Call call(L, name, *owned);
            body(call);
            results = owned.release();
        } catch (const std::exception& e) {
            failed = true;
            copyMessage(message, e.what());
        } catch (...) {
            failed = true;
            copyMessage(message, "unknown C++ exception");
        }
    }
    if (failed) {
        luaL_where(L, 1);
        lua_pushstring(L, message);
        lua_concat(L, 2);
        return lua_error(L);
    }
    return pushResults(L, results);
}

// --- Call

int Call::count() const { return lua_gettop(L_); }

void* Call::selfObject(const char* className) const {
    auto* box = static_cast<Box*>(luaL_testudata(L_, 1, className));
    if (!box)
        throw ArgumentError(std::string("calling '") + name_ + "' on bad self (a " + className +
                            " expected: call it as object:" + name_ + "(...))");
    void* object = Interpreter::of(L_).objectFor(box->handle, className);
    if (!object)
        throw ScriptError(std::string("'") + name_ + "': this " + className +
                          " is no longer available (it is valid only during the host operation that set it)");
    return object;
}

void Call::fail(int index, const std::string& expected) const {
    throw ArgumentError("bad argument #" + std::to_string(index) + " to '" + name_ + "' (" + expected +
                        " expected, got " + lua_typename(L_, lua_type(L_, index)) + ")");
}

std::string Call::string(int index) const {
    if (lua_type(L_, index) != LUA_TSTRING) fail(index, "string");
    size_t size = 0;
    const char* text = lua_tolstring(L_, index, &size);
    return std::string(text, size);
}

double Call::number(int index) const {
    int isNumber = 0;
    const lua_Number v = lua_tonumberx(L_, index, &isNumber);
    if (!isNumber) fail(index, "number");
    return double(v);
}

long long Call::integer(int index) const {
    int isInteger = 0;
    const lua_Integer v = lua_tointegerx(L_, index, &isInteger);
    if (!isInteger) fail(index, "integer");
    return static_cast<long long>(v);
}

bool Call::boolean(int index) const { return lua_toboolean(L_, index) != 0; }

double Call::component(int table, int n) const {
    lua_rawgeti(L_, table, n); // raw: no metamethod runs
    int isNumber = 0;
    const lua_Number v = lua_tonumberx(L_, -1, &isNumber);
    lua_pop(L_, 1);
    if (!isNumber)
        throw ArgumentError("bad argument #" + std::to_string(table) + " to '" + name_ + "' (component " +
                            std::to_string(n) + " of the vector is not a number)");
    return double(v);
}

eng::Vec2 Call::vec2(int index) const {
    if (lua_type(L_, index) == LUA_TTABLE) return {float(component(index, 1)), float(component(index, 2))};
    return {float(number(index)), float(number(index + 1))};
}

eng::Vec3 Call::vec3(int index) const {
    if (lua_type(L_, index) == LUA_TTABLE)
        return {float(component(index, 1)), float(component(index, 2)), float(component(index, 3))};
    return {float(number(index)), float(number(index + 1)), float(number(index + 2))};
}

void Call::returnBoolean(bool v) {
    Value value;
    value.kind = Value::Kind::Boolean;
    value.boolean = v;
    results_.push_back(std::move(value));
}

void Call::returnInteger(long long v) {
    Value value;
    value.kind = Value::Kind::Integer;
    value.integer = v;
    results_.push_back(std::move(value));
}

void Call::returnNumber(double v) {
    Value value;
    value.kind = Value::Kind::Number;
    value.number = v;
    results_.push_back(std::move(value));
}

void Call::returnString(std::string v) {
    Value value;
    value.kind = Value::Kind::String;
    value.text = std::move(v);
    results_.push_back(std::move(value));
}

} // namespace script
