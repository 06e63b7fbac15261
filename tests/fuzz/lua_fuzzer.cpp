// Effect scripts come from downloaded bundles: whatever a script does, it must end (or fail)
// as an ordinary script error within the interpreter's limits, and the host must keep working
// after it. The script sees a small bound class, as effect scripts see the host's, and an
// object released before it ran.
#include <chrono>
#include <cstdlib>
#include <string>

#include "fx/host/lua/Call.h"
#include "fx/host/lua/Interpreter.h"

namespace {

struct Probe {
    long long calls = 0;
};

constexpr const char* kProbeClass = "probe";

Probe& probe(script::Call& call) {
    Probe& p = call.self<Probe>(kProbeClass);
    ++p.calls;
    return p;
}

void echo(script::Call& call) {
    probe(call);
    call.returnString(call.string(2));
}
void add(script::Call& call) {
    probe(call);
    call.returnInteger(call.integer(2) + call.integer(3));
}
void scale(script::Call& call) {
    probe(call);
    const eng::Vec2 v = call.vec2(2);
    call.returnNumber(double(v.x) * call.number(3));
}
void flag(script::Call& call) {
    probe(call);
    call.returnBoolean(!call.boolean(2));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    script::Limits limits;
    // Small enough for many runs a second; large enough for loops, recursion and memory to
    // reach their limits.
    limits.instructions = 300'000;
    limits.time = std::chrono::milliseconds(50);
    limits.memoryBytes = size_t(8) << 20;
    script::Interpreter lua(limits);
    lua.registerClass(kProbeClass, {{"echo", script::bound<&echo>},
                                    {"add", script::bound<&add>},
                                    {"scale", script::bound<&scale>},
                                    {"flag", script::bound<&flag>}});
    Probe live, gone;
    lua.setGlobalObject("probe", lua.bindObject(&live, kProbeClass));
    const uint64_t stale = lua.bindObject(&gone, kProbeClass);
    lua.setGlobalObject("stale", stale);
    lua.releaseObject(stale);

    lua.beginOperation();
    std::string message;
    const std::string script(reinterpret_cast<const char*>(data), size);
    lua.tryRun(script, "=fuzz", &message);
    if (gone.calls != 0) std::abort(); // a released object was reached

    // The next operation starts afresh and works.
    lua.beginOperation();
    try {
        if (lua.evaluate("local t = {} for i = 1, 100 do t[i] = i end return 'ok' .. #t", "=after") != "ok100")
            std::abort();
    } catch (const script::ScriptError&) {
        std::abort();
    }
    return 0;
}
