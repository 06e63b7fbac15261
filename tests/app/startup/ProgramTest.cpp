// Start-up through the real program: `orvelline --headless --script FILE` on a fresh data
// directory with the built assets, on a data directory where nothing can be written, several
// first runs at once on one data directory, and `orvelline develop` on a damaged catalogue.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "MakePicture.h"
#include "Program.h"
#include "TempDir.h"
#include "storage/db/Statement.h"

namespace {

using RunResult = testing_support::ProgramRun;
using testing_support::runHeadlessScript;

void writePhoto(const std::string& path) {
    const eng::Bytes png = eng::encodePNG(testing_support::solidPicture(30, 40, {200, 120, 60, 255}));
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
}

// `orvelline develop` of dir/photo.png into `out` on the data directory dir/data.
RunResult developInto(const testing_support::TempDir& dir, const std::string& out) {
    return testing_support::runOrvelline("develop '" + (dir / "photo.png") + "' -o '" + out + "' --size lo --data-dir '" +
                                         (dir / "data") + "'");
}

} // namespace

TEST(StartupProgram, FirstRunInstallsTheCatalogueWithTheBuildsVersion) {
    testing_support::TempDir dir;
    RunResult r = runHeadlessScript(dir / "data", dir / "script.txt",
                            "expect-scene SplashScene\n"
                            "expect-setting versioncode " BUILD_VERSION_CODE "\n");
    // Before the splash's delay there is nothing to read.
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.output.find("no catalogue at"), std::string::npos) << r.output;

    r = runHeadlessScript(dir / "data", dir / "script.txt",
                  "wait 2\n"
                  "expect-file data/orvelline.db\n"
                  "expect-setting versioncode " BUILD_VERSION_CODE "\n"
                  "expect-scene CameraScene\n");
    EXPECT_EQ(r.status, 0) << r.output;

    // The second start finds the same version and keeps the file.
    const std::string catalogue = dir / "data/data/orvelline.db";
    struct stat before {};
    ASSERT_EQ(::stat(catalogue.c_str(), &before), 0);
    r = runHeadlessScript(dir / "data", dir / "script.txt", "wait 2\nexpect-setting versioncode " BUILD_VERSION_CODE "\n");
    EXPECT_EQ(r.status, 0) << r.output;
    struct stat after {};
    ASSERT_EQ(::stat(catalogue.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
}

TEST(StartupProgram, UnwritableCatalogueEndsWithAMessageAndAFailureStatus) {
    struct Case {
        const char* what;
        void (*prepare)(const std::string& dataDir);
    };
    const Case cases[] = {
        {"\"data\" is a file", [](const std::string& d) { std::ofstream(d + "data") << "in the way"; }},
        {"read-only data directory", [](const std::string& d) { ::chmod(d.c_str(), 0555); }},
    };
    for (const Case& c : cases) {
        testing_support::TempDir dir;
        const std::string dataDir = dir / "data/";
        std::filesystem::create_directories(dataDir);
        c.prepare(dataDir);
        if (std::string(c.what) == "read-only data directory" && ::access(dataDir.c_str(), W_OK) == 0) {
            // Permission bits do not bind this user (root); the first case still covers the path.
            ::chmod(dataDir.c_str(), 0755);
            continue;
        }
        RunResult r = runHeadlessScript(dataDir, dir / "script.txt", "wait 1\nexpect-file data/orvelline.db\n");
        ::chmod(dataDir.c_str(), 0755);
        EXPECT_NE(r.status, 0) << c.what;
        EXPECT_NE(r.output.find("orvelline: cannot install the catalogue"), std::string::npos)
            << c.what << " printed: " << r.output;
        EXPECT_EQ(r.output.find("expect-file"), std::string::npos) << c.what << ": the script went on";
    }
}

TEST(StartupProgram, ConcurrentFirstRunsAllSucceedWithOneInstallation) {
    testing_support::TempDir dir;
    writePhoto(dir / "photo.png");

    // The application and seven develops on one fresh data directory, released together.
    constexpr int kRuns = 8;
    std::vector<RunResult> runs(kRuns);
    std::latch start(kRuns);
    std::vector<std::thread> threads;
    auto output = [&](int i) { return dir / ("out" + std::to_string(i) + ".jpg"); };
    for (int i = 0; i < kRuns; ++i)
        threads.emplace_back([&, i] {
            start.arrive_and_wait();
            runs[size_t(i)] =
                i == 0 ? runHeadlessScript(dir / "data", dir / "script.txt",
                                           "wait 1\nexpect-setting versioncode " BUILD_VERSION_CODE "\n")
                       : developInto(dir, output(i));
        });
    for (std::thread& t : threads) t.join();

    int installations = 0;
    for (int i = 0; i < kRuns; ++i) {
        EXPECT_EQ(runs[size_t(i)].status, 0) << "run " << i << ": " << runs[size_t(i)].output;
        if (i > 0) {
            EXPECT_TRUE(std::filesystem::is_regular_file(output(i))) << "run " << i;
        }
        for (size_t at = 0; (at = runs[size_t(i)].output.find("installed the shipped catalogue", at)) != std::string::npos;
             ++at)
            ++installations;
    }
    EXPECT_EQ(installations, 1);
}

TEST(StartupProgram, EmptyOrDamagedCatalogueIsRepairedAndTheRunGoesOn) {
    struct Case {
        const char* what;
        const char* damage; // SQL on the installed catalogue; none: cut to zero bytes
        const char* logged;
    };
    const Case cases[] = {
        {"zero bytes", nullptr, "is empty"},
        {"no Settings", "DROP TABLE Settings", "lacks the tables Settings"},
        {"no Films", "DROP TABLE Films", "lacks the tables Films"},
    };
    for (const Case& c : cases) {
        testing_support::TempDir dir;
        writePhoto(dir / "photo.png");
        RunResult r = developInto(dir, dir / "first.jpg");
        ASSERT_EQ(r.status, 0) << r.output;
        const std::string catalogue = dir / "data/data/orvelline.db";
        if (c.damage)
            storage::Connection(catalogue, storage::Connection::Mode::ReadWrite).exec(c.damage);
        else
            std::filesystem::resize_file(catalogue, 0);

        r = developInto(dir, dir / "again.jpg");
        EXPECT_EQ(r.status, 0) << c.what << ": " << r.output;
        EXPECT_NE(r.output.find(c.logged), std::string::npos) << c.what << ": " << r.output;
        EXPECT_TRUE(std::filesystem::is_regular_file(dir / "again.jpg")) << c.what;
        // Once repaired, the next run has nothing to say about the catalogue.
        r = developInto(dir, dir / "third.jpg");
        EXPECT_EQ(r.status, 0) << c.what << ": " << r.output;
        EXPECT_EQ(r.output.find("catalogue"), std::string::npos) << c.what << ": " << r.output;
    }
}
