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
// so "(Ljava/lang/String;I)V" is void(std::string, int). Registering a callable whose C++
// signature does not match is refused, and looking one up with another C++ signature
// misses, so a mismatch can never call through the wrong type.
#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "engine/base/Bytes.h"

namespace java {

// The three classes of the application's Java part.
inline constexpr const char* kCameraControl = "com/zephra/orvelline/CameraControl";
inline constexpr const char* kUtils = "com/zephra/orvelline/Utils";
inline constexpr const char* kCountryDetector = "com/zephra/orvelline/CountryDetector";

template <class T> struct TypeCode; // only the mapped types have one
template <> struct TypeCode<void> { static constexpr const char* kCode = "V"; };
template <> struct TypeCode<bool> { static constexpr const char* kCode = "Z"; };
template <> struct TypeCode<int> { static constexpr const char* kCode = "I"; };
template <> struct TypeCode<float> { static constexpr const char* kCode = "F"; };
template <> struct TypeCode<std::string> { static constexpr const char* kCode = "Ljava/lang/String;"; };
template <> struct TypeCode<std::span<const uint8_t>> { static constexpr const char* kCode = "[B"; };
template <> struct TypeCode<eng::Bytes> { static constexpr const char* kCode = "[B"; };
template <> struct TypeCode<std::vector<std::string>> { static constexpr const char* kCode = "[Ljava/lang/String;"; };

template <class Sig> struct Signature;
template <class R, class... A> struct Signature<R(A...)> {
    static std::string text() { return std::string("(") + (std::string() + ... + TypeCode<A>::kCode) + ")" + TypeCode<R>::kCode; }
};

// The JNI signature that a C++ signature stands for: signatureOf<void(std::string, int)>()
// is "(Ljava/lang/String;I)V".
template <class Sig> std::string signatureOf() { return Signature<Sig>::text(); }

} // namespace java

class JavaRegistry {
public:
    static JavaRegistry& getInstance();

    // Registers (or replaces) a static method. False, and nothing registered, when the C++
    // signature Sig does not stand for the JNI signature.
    template <class Sig>
    bool registerMethod(const std::string& classPath, const std::string& method, const std::string& signature,
                        std::function<Sig> callable) {
        if (!callable || java::signatureOf<Sig>() != signature) return false;
        methods_[{classPath, method, signature}] = std::move(callable);
        return true;
    }

    // The method, or nullptr when it is missing or was registered with another C++ type.
    template <class Sig>
    const std::function<Sig>* find(const std::string& classPath, const std::string& method,
                                   const std::string& signature) const {
        auto it = methods_.find({classPath, method, signature});
        if (it == methods_.end()) return nullptr;
        return std::any_cast<std::function<Sig>>(&it->second);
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
    JavaRegistry() = default;
    std::map<std::tuple<std::string, std::string, std::string>, std::any> methods_;
};
