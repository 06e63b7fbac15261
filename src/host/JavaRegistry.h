#pragma once
// The stand-in for the phone's Java side: static methods are found by class path, method
// name and JNI signature, exactly as a phone build would find them, and map to C++
// callables. A lookup that fails is a missing Java method; callers then use their default.
//
// The C++ signature of a method follows from its JNI signature, one type per letter:
//   Ljava/lang/String;   -> std::string
//   Z -> bool   I -> int   F -> float   V -> void (results only)
//   [B                   -> std::span<const uint8_t> (arguments) or eng::Bytes (results)
//   [Ljava/lang/String;  -> std::vector<std::string>
//   Landroid/graphics/Bitmap; -> java::Bitmap (arguments)
// so "(Ljava/lang/String;I)V" is void(std::string, int). Registering a callable whose C++
// signature does not match is refused, and looking one up with another C++ signature
// misses, so a mismatch can never call through the wrong type.
//
// The other direction, Java calling native code, goes through native methods: a library
// binds its functions to a class with registerNative, as JNI's RegisterNatives does, and the
// host's Java stand-ins call them through findNative. The two kinds are kept apart, so a
// fake Java method can never stand in for a native one.
#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/base/Bytes.h"

namespace java {

// The three classes of the application's Java part.
inline constexpr const char* kCameraControl = "com/zephra/orvelline/CameraControl";
inline constexpr const char* kUtils = "com/zephra/orvelline/Utils";
inline constexpr const char* kCountryDetector = "com/zephra/orvelline/CountryDetector";

// The JNI environment and the class or object every native method receives first. The
// desktop has neither and passes null; native methods here do not use them.
struct Env;
using Object = void*;

// An android.graphics.Bitmap as native code sees it once it has asked for its information and
// locked its pixels: RGBA 8888, `stride` bytes from one row's start to the next, top row first.
struct Bitmap {
    int width = 0;
    int height = 0;
    int stride = 0;
    std::span<const uint8_t> pixels;
};

template <class T> struct TypeCode; // only the mapped types have one
template <> struct TypeCode<void> { static constexpr const char* kCode = "V"; };
template <> struct TypeCode<bool> { static constexpr const char* kCode = "Z"; };
template <> struct TypeCode<int> { static constexpr const char* kCode = "I"; };
template <> struct TypeCode<float> { static constexpr const char* kCode = "F"; };
template <> struct TypeCode<std::string> { static constexpr const char* kCode = "Ljava/lang/String;"; };
template <> struct TypeCode<std::span<const uint8_t>> { static constexpr const char* kCode = "[B"; };
template <> struct TypeCode<eng::Bytes> { static constexpr const char* kCode = "[B"; };
template <> struct TypeCode<std::vector<std::string>> { static constexpr const char* kCode = "[Ljava/lang/String;"; };
template <> struct TypeCode<Bitmap> { static constexpr const char* kCode = "Landroid/graphics/Bitmap;"; };

template <class Sig> struct Signature;
template <class R, class... A> struct Signature<R(A...)> {
    static std::string text() { return std::string("(") + (std::string() + ... + TypeCode<A>::kCode) + ")" + TypeCode<R>::kCode; }
};

// The JNI signature that a C++ signature stands for: signatureOf<void(std::string, int)>()
// is "(Ljava/lang/String;I)V".
template <class Sig> std::string signatureOf() { return Signature<Sig>::text(); }

// A native method's class, name and signature together with the C++ type they stand for; the
// library that binds the method and the host that calls it name the same constant.
template <class Sig> struct NativeMethod {
    const char* classPath;
    const char* name;
    const char* signature;
};

// The native methods of CameraControl: the camera bridge binds them, the host's camera calls them.
inline constexpr NativeMethod<void(std::span<const uint8_t>, int, int)> kSendPreview{kCameraControl, "sendPreview",
                                                                                   "([BII)V"};
inline constexpr NativeMethod<void(Bitmap, int, int)> kStorePicture{kCameraControl, "storePicture",
                                                                    "(Landroid/graphics/Bitmap;II)V"};
inline constexpr NativeMethod<void()> kOnFocusStart{kCameraControl, "onFocusStart", "()V"};
inline constexpr NativeMethod<void(bool)> kOnFocusChanged{kCameraControl, "onFocusChanged", "(Z)V"};

} // namespace java

class JavaRegistry {
public:
    static JavaRegistry& getInstance();

    // Registers (or replaces) a static method. False, and nothing registered, when the C++
    // signature Sig does not stand for the JNI signature.
    template <class Sig>
    bool registerMethod(const std::string& classPath, const std::string& method, const std::string& signature,
                        std::function<Sig> callable) {
        return add(methods_, classPath, method, signature, std::move(callable));
    }

    // The method, or nullptr when it is missing or was registered with another C++ type.
    template <class Sig>
    const std::function<Sig>* find(const std::string& classPath, const std::string& method,
                                   const std::string& signature) const {
        return lookUp<Sig>(methods_, classPath, method, signature);
    }

    // A native method of a Java class, bound (or re-bound) as RegisterNatives does; refused like
    // registerMethod when Sig does not stand for the signature.
    template <class Sig>
    bool registerNative(const std::string& classPath, const std::string& method, const std::string& signature,
                        std::function<Sig> callable) {
        return add(natives_, classPath, method, signature, std::move(callable));
    }

    // The native method the Java side calls; nullptr when no library has bound it.
    template <class Sig>
    const std::function<Sig>* findNative(const std::string& classPath, const std::string& method,
                                         const std::string& signature) const {
        return lookUp<Sig>(natives_, classPath, method, signature);
    }
    template <class Sig> bool registerNative(const java::NativeMethod<Sig>& m, std::function<Sig> callable) {
        return registerNative<Sig>(m.classPath, m.name, m.signature, std::move(callable));
    }
    template <class Sig> const std::function<Sig>* findNative(const java::NativeMethod<Sig>& m) const {
        return findNative<Sig>(m.classPath, m.name, m.signature);
    }
    void unregisterNative(const std::string& classPath, const std::string& method, const std::string& signature) {
        natives_.erase({classPath, method, signature});
    }

    bool contains(const std::string& classPath, const std::string& method, const std::string& signature) const {
        return methods_.count({classPath, method, signature}) > 0;
    }
    void unregisterMethod(const std::string& classPath, const std::string& method, const std::string& signature) {
        methods_.erase({classPath, method, signature});
    }

    JavaRegistry(const JavaRegistry&) = delete;
    JavaRegistry& operator=(const JavaRegistry&) = delete;

private:
    using Table = std::map<std::tuple<std::string, std::string, std::string>, std::any>;

    template <class Sig>
    static bool add(Table& table, const std::string& classPath, const std::string& method,
                    const std::string& signature, std::function<Sig> callable) {
        if (!callable || java::signatureOf<Sig>() != signature) return false;
        table[{classPath, method, signature}] = std::move(callable);
        return true;
    }
    template <class Sig>
    static const std::function<Sig>* lookUp(const Table& table, const std::string& classPath,
                                            const std::string& method, const std::string& signature) {
        auto it = table.find({classPath, method, signature});
        if (it == table.end()) return nullptr;
        return std::any_cast<std::function<Sig>>(&it->second);
    }

    JavaRegistry() = default;
    Table methods_;
    Table natives_;
};

namespace java {

// A call of a static Java method: looked up anew each time, as the phone's wrappers do; a
// missing method returns the fallback (callStatic) or does nothing (callStaticVoid).
template <class R, class... A>
R callStatic(const char* classPath, const char* method, const char* signature, R fallback, A&&... args) {
    auto* callable = JavaRegistry::getInstance().find<R(std::decay_t<A>...)>(classPath, method, signature);
    return callable ? (*callable)(std::forward<A>(args)...) : fallback;
}

template <class... A> void callStaticVoid(const char* classPath, const char* method, const char* signature, A&&... args) {
    auto* callable = JavaRegistry::getInstance().find<void(std::decay_t<A>...)>(classPath, method, signature);
    if (callable) (*callable)(std::forward<A>(args)...);
}

} // namespace java
