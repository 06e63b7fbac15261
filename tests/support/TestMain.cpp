// The main of every test program. The programs hold process-wide state (the application's
// managers), so a case sees fresh state only in a process of its own: ctest starts one per
// case, and this main refuses to run more than one case, or one case twice, in a process.
#include <cstdio>
#include <cstdlib>

#include <gtest/gtest.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) // clang's spelling of GCC's __SANITIZE_ADDRESS__
#define __SANITIZE_ADDRESS__ 1
#endif
#endif

#if defined(__SANITIZE_ADDRESS__)
// LeakSanitizer finds a block reachable when a loaded library's globals point at it. Mesa
// unloads its GL driver when a view's display is terminated, and what the driver's globals held
// then looks leaked, from frames that no longer have a name a suppression could match. So a
// test process keeps every library loaded until it exits: the sanitizer build exports this
// definition from the test programs (orv_test), and it stands in for the C library's.
extern "C" int dlclose(void*) {
    return 0;
}
#endif

namespace {

class OneCasePerProcess : public testing::EmptyTestEventListener {
public:
    explicit OneCasePerProcess(const char* program) : program_(program) {}

    void OnTestIterationStart(const testing::UnitTest& unitTest, int iteration) override {
        const int cases = unitTest.test_to_run_count();
        if (cases <= 1 && iteration == 0)
            return;
        if (iteration > 0)
            std::fprintf(stderr, "%s: --gtest_repeat runs a case twice in one process", program_);
        else
            std::fprintf(stderr, "%s: %d cases are selected", program_, cases);
        std::fprintf(stderr,
                     ", but the cases share process-wide state and each must run in a process of its "
                     "own.\n"
                     "Run them all through ctest (`./test`, or `./test -R NAME` for those whose name "
                     "matches), or one case here with --gtest_filter=SUITE.CASE; --gtest_list_tests "
                     "lists the cases.\n");
        std::fflush(stderr);
        std::_Exit(2);
    }

private:
    const char* program_;
};

} // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // Ahead of the printer, so that a refused run prints nothing but why.
    testing::TestEventListeners& listeners = testing::UnitTest::GetInstance()->listeners();
    testing::TestEventListener* printer = listeners.Release(listeners.default_result_printer());
    listeners.Append(new OneCasePerProcess(argv[0]));
    if (printer)
        listeners.Append(printer);
    return RUN_ALL_TESTS();
}
