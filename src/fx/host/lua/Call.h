#pragma once
// Writing functions for scripts. A bound function is a plain C++ function taking a Call:
//
//     void setUniformFloat(script::Call& call) {
//         call.self<RenderPipeFX>("previewmanager").setUniformFloat(call.string(2), float(call.number(3)));
//     }
//     ... { "setUniformFloat", script::bound<&setUniformFloat> } ...
//
// The Call reads arguments without raising Lua errors (a wrong argument throws ArgumentError,
// a C++ exception) and collects results; bound<> is the one choke point that runs the body,
// turns any C++ exception into a Lua error once the body's objects are gone, and pushes the
// results.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/base/Types.h"
#include "fx/host/lua/Interpreter.h"

namespace script {

class ArgumentError : public std::runtime_error {
public:
    explicit ArgumentError(const std::string& message) : std::runtime_error(message) {}
};

struct Value {
    enum class Kind { Nil, Boolean, Integer, Number, String } kind = Kind::Nil;
    bool boolean = false;
    long long integer = 0;
    double number = 0;
    std::string text;
};

class Call {
public:
    Call(lua_State* L, const char* functionName, std::vector<Value>& results)
        : L_(L), name_(functionName), results_(results) {}

    int count() const;
    // Argument 1 of a method call: the object itself, of the class registered as className.
    template <class T> T& self(const char* className) const { return *static_cast<T*>(selfObject(className)); }
    // Arguments by stack position (1 is the object in a method call).
    std::string string(int index) const;
    double number(int index) const;
    long long integer(int index) const;
    bool boolean(int index) const;
    // A vector given as a table {x, y} (or {x, y, z}) at index, or as separate numbers from
    // index on.
    eng::Vec2 vec2(int index) const;
    eng::Vec3 vec3(int index) const;

    void returnBoolean(bool v);
    void returnInteger(long long v);
    void returnNumber(double v);
    void returnString(std::string v);

    lua_State* state() const { return L_; }

private:
    void* selfObject(const char* className) const;
    [[noreturn]] void fail(int index, const std::string& expected) const;
    double component(int table, int n) const;

    lua_State* L_;
    const char* name_;
    std::vector<Value>& results_;
};

using Body = void (*)(Call&);

// The choke point; see the file's head. Defined in Interpreter.cpp.
int invoke(lua_State* L, Body body);

template <Body B> int bound(lua_State* L) { return invoke(L, B); }

} // namespace script
