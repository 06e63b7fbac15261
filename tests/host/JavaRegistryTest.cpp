/*
 * Checks the registry through which the host answers Java calls: a function is stored under class
 * name, method name and JNI signature, and is found again only by the same key and the same C++
 * function type. Registration compares the given signature with the one the C++ type stands for
 * and refuses a pair that disagrees. The registry is one instance for the process and some cases
 * leave entries behind, so a case that expects a key to be absent relies on a fresh process.
 */
#include "host/JavaRegistry.h"

#include <gtest/gtest.h>

TEST(JavaRegistry, CppSignaturesStandForTheirJniSignatures) {
    EXPECT_EQ(java::signatureOf<std::string()>(), "()Ljava/lang/String;");
    EXPECT_EQ(java::signatureOf<void(bool)>(), "(Z)V");
    EXPECT_EQ(java::signatureOf<void(float, float)>(), "(FF)V");
    // A byte span as parameter and eng::Bytes as result both stand for byte[], written [B, so two
    // C++ types share one JNI form.
    EXPECT_EQ((java::signatureOf<void(std::span<const uint8_t>, int, int, int)>()), "([BIII)V");
    EXPECT_EQ(java::signatureOf<std::vector<std::string>(std::string)>(), "(Ljava/lang/String;)[Ljava/lang/String;");
    EXPECT_EQ(java::signatureOf<void(std::string, std::string, std::string)>(),
              "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V");
    EXPECT_EQ(java::signatureOf<eng::Bytes(int)>(), "(I)[B");
}

TEST(JavaRegistry, FindsARegisteredMethodByClassNameAndSignature) {
    JavaRegistry& registry = JavaRegistry::getInstance();
    int calls = 0;
    // The function refers to the local calls, so the entry must be gone before this case returns;
    // the unregistering below sees to that.
    ASSERT_TRUE(registry.registerMethod<void(std::string, int)>(java::kUtils, "showSnackbar", "(Ljava/lang/String;I)V",
                                                                [&](std::string text, int duration) {
                                                                    calls += duration;
                                                                    EXPECT_EQ(text, "hello");
                                                                }));
    auto* method = registry.find<void(std::string, int)>(java::kUtils, "showSnackbar", "(Ljava/lang/String;I)V");
    ASSERT_NE(method, nullptr);
    (*method)("hello", 1200);
    // Adding up the duration checks two things at once: 1200 means one call that got its number
    // intact, 2400 would mean two calls.
    EXPECT_EQ(calls, 1200);

    // Any part of the key that differs is another method.
    EXPECT_EQ((registry.find<void(std::string, int)>(java::kCameraControl, "showSnackbar", "(Ljava/lang/String;I)V")), nullptr);
    EXPECT_EQ((registry.find<void(std::string, int)>(java::kUtils, "showSnackBar", "(Ljava/lang/String;I)V")), nullptr);
    EXPECT_EQ((registry.find<void(std::string)>(java::kUtils, "showSnackbar", "(Ljava/lang/String;)V")), nullptr);

    registry.unregisterMethod(java::kUtils, "showSnackbar", "(Ljava/lang/String;I)V");
    EXPECT_FALSE(registry.contains(java::kUtils, "showSnackbar", "(Ljava/lang/String;I)V"));
}

TEST(JavaRegistry, LookupWithAnotherCppTypeMisses) {
    JavaRegistry& registry = JavaRegistry::getInstance();
    ASSERT_TRUE(registry.registerMethod<std::string()>(java::kUtils, "getVersionCode", "()Ljava/lang/String;",
                                                       [] { return std::string("7"); }));
    // The key is right and only the C++ type differs. A null result keeps the caller from calling
    // the stored std::string() through a pointer to another type.
    EXPECT_EQ(registry.find<int()>(java::kUtils, "getVersionCode", "()Ljava/lang/String;"), nullptr);
    EXPECT_EQ(registry.find<std::string(std::string)>(java::kUtils, "getVersionCode", "()Ljava/lang/String;"), nullptr);
    ASSERT_NE(registry.find<std::string()>(java::kUtils, "getVersionCode", "()Ljava/lang/String;"), nullptr);
}

TEST(JavaRegistry, RegistrationWithAMismatchedSignatureIsRefused) {
    JavaRegistry& registry = JavaRegistry::getInstance();
    // int() stands for ()I, which is not the ()Ljava/lang/String; given.
    EXPECT_FALSE(registry.registerMethod<int()>(java::kUtils, "getVersionCode", "()Ljava/lang/String;", [] { return 1; }));
    EXPECT_FALSE(registry.registerMethod<void(bool)>(java::kCameraControl, "setCameraFlash", "(I)V", [](bool) {}));
    // Here the signature fits, but the std::function is empty and calling it would throw, so it is
    // refused at registration.
    EXPECT_FALSE(registry.registerMethod<void()>(java::kCameraControl, "startCamera", "()V", std::function<void()>()));
    EXPECT_FALSE(registry.contains(java::kUtils, "getVersionCode", "()Ljava/lang/String;"));
    EXPECT_FALSE(registry.contains(java::kCameraControl, "setCameraFlash", "(I)V"));
    EXPECT_FALSE(registry.contains(java::kCameraControl, "startCamera", "()V"));
}

TEST(JavaRegistry, NativeMethodsAreApartFromTheJavaMethods) {
    EXPECT_EQ(java::signatureOf<void(java::Bitmap, int, int)>(), java::kStorePicture.signature);
    EXPECT_EQ((java::signatureOf<void(std::span<const uint8_t>, int, int)>()), java::kSendPreview.signature);

    JavaRegistry& registry = JavaRegistry::getInstance();
    bool javaCalled = false;
    ASSERT_TRUE(registry.registerMethod<void(bool)>(java::kCameraControl, "onFocusChanged", "(Z)V",
                                                    [&](bool) { javaCalled = true; }));
    EXPECT_EQ(registry.findNative(java::kOnFocusChanged), nullptr) << "a Java method never answers for a native one";

    std::vector<bool> reports;
    ASSERT_TRUE(registry.registerNative(java::kOnFocusChanged, std::function([&](bool ok) { reports.push_back(ok); })));
    // void(int) stands for (I)V, so it is refused, and the function registered just above stays in
    // place, as the next lookup shows.
    EXPECT_FALSE(registry.registerNative<void(int)>(java::kCameraControl, "onFocusChanged", "(Z)V", [](int) {}));
    auto* native = registry.findNative(java::kOnFocusChanged);
    ASSERT_NE(native, nullptr);
    (*native)(true);
    EXPECT_EQ(reports, std::vector<bool>{true});
    EXPECT_FALSE(javaCalled);

    // The Java method is registered under this same key, and removing the native one must leave
    // it.
    registry.unregisterNative(java::kCameraControl, "onFocusChanged", "(Z)V");
    EXPECT_EQ(registry.findNative(java::kOnFocusChanged), nullptr);
    EXPECT_TRUE(registry.contains(java::kCameraControl, "onFocusChanged", "(Z)V"));
}
