#pragma once
// Our small binder over the Lua 5.3 C API, and the sandbox effect scripts run in. Effect
// scripts come from downloaded bundles, so the interpreter has only the base and table
// libraries (without dofile and loadfile, and with a `load` that takes text chunks only),
// every host operation runs under an instruction budget, and the interpreter's memory is
// capped. Exceeding either is an ordinary script error.
//
// Two rules keep C++ and Lua's longjmp-based errors apart:
//   - the host never calls into Lua unprotected: every call goes through lua_pcall, and a Lua
//     error comes out as script::ScriptError carrying Lua's message;
//   - functions bound for scripts (see Call.h) run their C++ body without touching Lua's
//     allocator and raise a Lua error only after every C++ object of theirs is gone.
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
    // Bytes the interpreter may hold, its own structures included.
    size_t memoryBytes = size_t(64) << 20;
};

using CFunction = int (*)(lua_State*);

struct Method {
    const char* name;
    CFunction function; // script::bound<...>
};

class Interpreter {
public:
    explicit Interpreter(Limits limits = {});
    ~Interpreter();
    Interpreter(const Interpreter&) = delete;
    Interpreter& operator=(const Interpreter&) = delete;

    // Starts a host operation: a fresh instruction budget for the chunks it runs.
    void beginOperation();
    void setLimits(Limits limits);
    const Limits& limits() const { return limits_; }
    size_t memoryInUse() const { return gauge_.used; }

    // Runs a text chunk (bytecode is refused). Throws ScriptError with Lua's message when it
    // does not compile or fails while running.
    void run(const std::string& text, const std::string& chunkName);
    // Runs a chunk and returns its first result when that is a string.
    std::optional<std::string> evaluate(const std::string& text, const std::string& chunkName);
    // Runs a chunk and reports instead of throwing; the message is Lua's.
    enum class Outcome { Ok, CompileError, RuntimeError };
    Outcome tryRun(const std::string& text, const std::string& chunkName, std::string* message);

    // A class for scripts: userdata with these methods, called as object:method(...).
    void registerClass(const char* className, const std::vector<Method>& methods);
    void setGlobalFunction(const char* name, CFunction function);

    void setGlobalString(const char* name, const std::string& value);
    void setGlobalNil(const char* name);
    // The global's value when it is a string.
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
    };
    // Calls fn(L) with `request` as its one light-userdata argument, protected. Leaves
    // `results` values on the stack; throws ScriptError on failure.
    void protect(CFunction fn, void* request, int results = 0);
    void restartBudget();
    std::string popMessage();

    Limits limits_;
    Gauge gauge_;
    uint64_t executed_ = 0;
    lua_State* L_ = nullptr;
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
