#pragma once
// A screen as the application shows it, for the screens' tests: the default window at the
// application's frame rate on the stepped clock, the built assets installed into a data
// directory of the test's own (installBuiltAssets), the local time in UTC, and a script runner
// for the real input path.
#include <string>

#include "GLFixture.h"
#include "TempDir.h"
#include "engine/harness/ScriptRunner.h"

namespace testing_support {

class ScreenTest : public DefaultWindowTest {
protected:
    void SetUp() override;

    // One script line, which must succeed.
    void run(const std::string& line);
    static void frame();
    static void advance(double seconds);
    // The running scene's name.
    static std::string running();
    // A plain scene of that name, standing in for a screen the one under test leads to.
    static eng::RefPtr<eng::Scene> standIn(const char* name);
    // Whether a layer of that kind lies over `screen`.
    template <class T> static bool showing(const eng::Node* screen) {
        for (const auto& child : screen->getChildren())
            if (dynamic_cast<T*>(child.get())) return true;
        return false;
    }

    TempDir data;
    eng::ScriptRunner runner;
};

} // namespace testing_support
