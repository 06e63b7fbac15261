#pragma once
// Our small binder over the Lua 5.3 C API, and the sandbox effect scripts run in. Effect
// scripts come from downloaded bundles, so an interpreter has only the base and table
// libraries (without dofile and loadfile, with a `load` that takes text chunks only and a
// `setmetatable` that gives no finalizers), the interpreter's memory is capped, and every host
// operation runs under a budget of instructions and of time. Exceeding a limit is an ordinary
// script error, and once the budget is spent every further step of the scripts fails, so that
// pcall cannot carry a script on. Work that runs no instruction is bounded too: the time is
// also looked at on calls (library loops in C call metamethods), in the library's own loops
// and in the allocator (copies of large strings allocate), and finalizers, which run with
// hooks off and could not be stopped, are refused. Sandbox.cpp makes the scripts' world.
//
// The globals the host sets (its objects, functions and values, and the libraries) are the
// host's: scripts read them and cannot replace them, and the table library cannot be
// changed. What scripts define lives beside them in the scripts' own table of globals.
//
// Two rules keep C++ and Lua's longjmp-based errors apart:
//   - the host never calls into Lua unprotected: every call goes through lua_pcall, and a Lua
//     error comes out as script::ScriptError carrying Lua's message;
//   - functions bound for scripts (see Call.h) run their C++ body without touching Lua's
//     allocator and raise a Lua error only after every C++ object of theirs is gone.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

struct lua_State;

namespace script {

// A script failed to compile or run, hit a limit, or a statement's function is missing.
class ScriptError : public std::runtime_error {
public:
    explicit ScriptError(const std::string& message) : std::runtime_error(message) {}
};

struct Limits {
    // Lua instructions per host operation (all the chunks it runs together).
    uint64_t instructions = 20'000'000;
    // Time per host operation while its chunks run, the host functions they call included.
    std::chrono::milliseconds time{2000};
    // Bytes one interpreter may hold, its own structures included.
    size_t memoryBytes = size_t(64) << 20;
};

// What the chunks of one host operation may spend, shared by the interpreters it runs scripts
// in. Once spent it stays spent until the next operation begins.
class Budget {
public:
    void begin(const Limits& limits);
    // Chunks run between these; the time counts only meanwhile.
    void enter();
    void leave();
    bool running() const { return running_; }
    // Each returns whether the budget is spent.
    bool charge(uint64_t instructions);
    bool checkTime();
    bool spent() const { return spent_ != Spent::No; }
    // What was exceeded, as the end of a sentence: "ran past its time limit of 2 s".
    std::string reason() const;

private:
    using Clock = std::chrono::steady_clock;
    enum class Spent { No, Instructions, Time };
    Limits limits_;
    uint64_t executed_ = 0;
    Clock::duration elapsed_{};
    Clock::time_point entered_{};
    bool running_ = false;
    Spent spent_ = Spent::No;
};

using CFunction = int (*)(lua_State*);

struct Method {
    const char* name;
    CFunction function; // script::bound<...>
};

class Interpreter {
public:
    // With a budget of its own unless one is shared (it must outlive the interpreter).
    explicit Interpreter(Limits limits = {}, Budget* shared = nullptr);
    ~Interpreter();
    Interpreter(const Interpreter&) = delete;
    Interpreter& operator=(const Interpreter&) = delete;

    // Starts a host operation: a fresh allowance for the chunks it runs. The owner of a
    // shared budget begins that one itself.
    void beginOperation();
    void setLimits(Limits limits);
    const Limits& limits() const { return limits_; }
    size_t memoryInUse() const { return gauge_.used; }

    // Runs a text chunk (bytecode is refused) in the scripts' globals. Throws ScriptError with
    // Lua's message when it does not compile or fails while running, and one naming the limit
    // when the budget ran out.
    void run(const std::string& text, const std::string& chunkName);
    // Runs a chunk and returns its first result when that is a string.
    std::optional<std::string> evaluate(const std::string& text, const std::string& chunkName);
    // Runs a chunk and reports instead of throwing.
    enum class Outcome { Ok, CompileError, RuntimeError };
    Outcome tryRun(const std::string& text, const std::string& chunkName, std::string* message);

    // A class for scripts: userdata with these methods, called as object:method(...).
    void registerClass(const char* className, const std::vector<Method>& methods);

    // The host's globals: scripts see them and cannot replace them.
    void setGlobalFunction(const char* name, CFunction function);
    void setGlobalString(const char* name, const std::string& value);
    void setGlobalNil(const char* name);
    // A global as scripts see it (theirs, else the host's) when it is a string.
    std::optional<std::string> getGlobalString(const char* name);
    bool isGlobalNil(const char* name);

    // Objects handed to scripts. A handle stays valid until released; a script that kept the
    // object past that gets an error when it uses it, never a dangling pointer.
    uint64_t bindObject(void* object, const char* className);
    void releaseObject(uint64_t handle);
    void setGlobalObject(const char* name, uint64_t handle);
    // The object of a live handle of that class, else null.
    void* objectFor(uint64_t handle, const char* className) const;

    static Interpreter& of(lua_State* L);

private:
    struct Gauge {
        size_t used = 0;
        size_t limit = 0;
        uint32_t allocations = 0;
    };
    // Calls fn(L) with `request` as its one light-userdata argument, protected. Leaves
    // `results` values on the stack; throws ScriptError on failure.
    void protect(CFunction fn, void* request, int results = 0);
    // Runs a chunk request under the budget; Lua's status.
    int runProtected(void* request, int results);
    // From now on every instruction and call of the scripts fails.
    void stopScripts();
    std::string failureMessage(const std::string& chunkName);
    std::string popMessage();

    Limits limits_;
    Budget own_;
    Budget* budget_;
    Gauge gauge_;
    uint32_t calls_ = 0;
    lua_State* L_ = nullptr;
    // Where the scripts were when the budget ran out ("render.lua:3: "), once known.
    char where_[160] = {};
    struct Bound {
        void* object;
        const char* className;
    };
    std::unordered_map<uint64_t, Bound> objects_;
    uint64_t nextHandle_ = 1;

    friend struct InterpreterAccess;
};

// Binds an object for as long as this lives (one host operation), releasing it even when a
// script error leaves the operation early.
class ScopedObject {
public:
    ScopedObject(Interpreter& interpreter, void* object, const char* className)
        : interpreter_(interpreter), handle_(interpreter.bindObject(object, className)) {}
    ~ScopedObject() { interpreter_.releaseObject(handle_); }
    ScopedObject(const ScopedObject&) = delete;
    ScopedObject& operator=(const ScopedObject&) = delete;
    uint64_t handle() const { return handle_; }

private:
    Interpreter& interpreter_;
    uint64_t handle_;
};

} // namespace script
