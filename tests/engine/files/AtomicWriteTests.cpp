// The one atomic replacement every writer uses: the application, the downloader, the catalogue
// installer and the build tools. Read back with plain streams, so that nothing here depends on
// the FileUtils singleton.
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "TempDir.h"
#include "engine/files/AtomicWrite.h"

using eng::Bytes;
using eng::Durable;
using testing_support::TempDir;

namespace {

// A missing or unreadable file gives the empty string, the same as an empty file. The comparisons
// below all expect some text, so a file that has vanished fails them too.
std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Gives just the nine permission bits. A failed stat gives 0, which matches neither mode expected
// below, so a missing file cannot pass for one with the right mode.
mode_t modeOf(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 0777) : 0;
}

} // namespace

TEST(AtomicWrite, ReplacesWholeFilesKeepingTheModeAndLeavesNoTemporaryName) {
    TempDir dir;
    const std::string path = dir / "settings.json";
    for (Durable durable : {Durable::Sync, Durable::Later}) {
        // Each round has to begin with no file. Otherwise the second round would replace the file
        // left at 0600 by the first, keep that mode and fail the 0644 check.
        std::filesystem::remove(path);
        // The long text is later replaced by a single byte. A writer that overwrote in place
        // without truncating would leave 99999 old bytes behind, and the comparison with "b" would
        // show them.
        const std::string first(100000, 'a');
        ASSERT_TRUE(eng::writeFileAtomically(path, first, durable));
        EXPECT_EQ(readText(path), first);
        EXPECT_EQ(modeOf(path), 0644u);

        ::chmod(path.c_str(), 0600);
        ASSERT_TRUE(eng::writeFileAtomically(path, Bytes{'b'}, durable));
        EXPECT_EQ(readText(path), "b");
        EXPECT_EQ(modeOf(path), 0600u); // the replaced file's mode is kept
        EXPECT_EQ(testing_support::entryNames(dir.path()), std::vector<std::string>{"settings.json"});
    }
}

TEST(AtomicWrite, FailuresAreReportedKeepTheOldFileAndRemoveTheTemporary) {
    TempDir dir;
    writeText(dir / "old.txt", "old contents");
    std::filesystem::create_directories(dir / "taken");
    writeText(dir / "taken/inside.txt", "inside");

    // Adapts a body without parameters to the filler's signature, dropping the descriptor and the
    // temporary name. The body is copied into the returned closure, so it outlives this call.
    auto fillWith = [](std::function<bool()> body) {
        return [body](int, const std::string&) { return body(); };
    };
    struct Case {
        const char* what;
        std::string path;
        eng::FileFiller fill;
        const char* reason; // part of the error message
    };
    const std::string data(1000, 'x');
    // This filler succeeds whenever it is run, so in the first three cases the failure has to come
    // from the path and not from the data.
    auto writeData = [&](int fd, const std::string&) { return eng::writeAll(fd, data.data(), data.size()); };
    const std::vector<Case> cases{
        {"the target is a directory", dir / "taken", writeData, "cannot move"},
        {"the name ends in a slash", dir / "taken/", writeData, "not a file name"},
        {"the directory is missing", dir / "missing/file.txt", writeData, "cannot create a file beside"},
        {"the filler gives up", dir / "old.txt", fillWith([] { return false; }), "cannot write"},
        {"the write fails half-way", dir / "old.txt",
         [](int fd, const std::string&) {
             // A file size limit stops the write (and binds root too).
             std::signal(SIGXFSZ, SIG_IGN);
             struct rlimit saved, small;
             getrlimit(RLIMIT_FSIZE, &saved);
             small = saved;
             // Only the soft limit is lowered. The hard limit stays as it was, so the process may
             // raise the soft one again without privileges.
             small.rlim_cur = 4096;
             setrlimit(RLIMIT_FSIZE, &small);
             // 65536 bytes against a limit of 4096: the file can take the first 4096, then a
             // further write fails with EFBIG, whose text is the "File too large" expected in the
             // message. Without the ignored SIGXFSZ the signal would end the test program instead.
             const std::string big(65536, 'n');
             const bool written = eng::writeAll(fd, big.data(), big.size());
             // The limit holds for the whole process, so it is put back before returning;
             // otherwise later writes to files by this program would fail as well.
             setrlimit(RLIMIT_FSIZE, &saved);
             return written;
         },
         "File too large"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        EXPECT_FALSE(eng::replaceFile(c.path, c.fill, {}, &error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        // The same state is checked after every case, whichever path it used: both old files
        // intact and no extra name in either directory. The cases can share one directory because
        // none of them may change it.
        EXPECT_EQ(readText(dir / "old.txt"), "old contents");
        EXPECT_EQ(readText(dir / "taken/inside.txt"), "inside");
        EXPECT_EQ(testing_support::entryNames(dir.path()), (std::vector<std::string>{"old.txt", "taken"}));
        EXPECT_EQ(testing_support::entryNames(dir / "taken"), std::vector<std::string>{"inside.txt"});
    }

    // An exception from the filler goes on to the caller, after the same cleaning up.
    EXPECT_THROW(eng::replaceFile(dir / "old.txt", [](int, const std::string&) -> bool { throw std::runtime_error("x"); }),
                 std::runtime_error);
    // The exception must leave what a filler returning false leaves: the old text and no temporary
    // file.
    EXPECT_EQ(readText(dir / "old.txt"), "old contents");
    EXPECT_EQ(testing_support::entryNames(dir.path()), (std::vector<std::string>{"old.txt", "taken"}));
}

// Writers that open the file themselves get its name; with a suffix the name is the one the
// caller asked for.
TEST(AtomicWrite, FillersCanWriteByNameUnderAGivenTemporaryName) {
    TempDir dir;
    const std::string path = dir / "bundle.zip";
    std::string seen;
    eng::ReplaceOptions options;
    options.temporarySuffix = ".tmp";
    // The filler ignores the descriptor and opens the temporary file by its name. Its result is
    // the directory check, so a stray or differently named file makes it return false and the
    // replacement fail.
    ASSERT_TRUE(eng::replaceFile(
        path,
        [&](int, const std::string& temporary) {
            seen = temporary;
            std::ofstream(temporary, std::ios::binary) << "written by name";
            return testing_support::entryNames(dir.path()) == std::vector<std::string>{"bundle.zip.tmp"};
        },
        options));
    EXPECT_EQ(seen, path + ".tmp");
    EXPECT_EQ(readText(path), "written by name");
    EXPECT_EQ(testing_support::entryNames(dir.path()), std::vector<std::string>{"bundle.zip"});
}

TEST(AtomicWrite, TheUnfinishedFilesHiddenNameIsRecognisedAndOthersAreNot) {
    TempDir dir;
    std::vector<std::string> during;
    // The directory is listed from inside the filler, the one moment at which the unfinished file
    // exists under its hidden name.
    ASSERT_TRUE(eng::replaceFile(dir / "IMG_20240305_140709.zph", [&](int fd, const std::string&) {
        during = testing_support::entryNames(dir.path());
        return eng::writeAll(fd, "x", 1);
    }));
    // Guards the index below, and shows that the target's own name does not appear until the
    // filler is done.
    ASSERT_EQ(during.size(), 1u);
    EXPECT_TRUE(eng::isTemporaryFileName(during[0])) << during[0];
    EXPECT_FALSE(eng::isTemporaryFileName("IMG_20240305_140709.zph"));

    // Near misses of the hidden form, a dot, the file name, ".tmp-" and six characters: no leading
    // dot, five or seven characters at the end, a slash among the six, an empty file name, and no
    // ending at all.
    for (const char* name : {"IMG_1.zph", ".hidden", "IMG_1.zph.tmp-a1B2c3", ".IMG_1.zph.tmp-a1B2c", ".IMG_1.zph.tmp-a1B2c3d",
                             ".IMG_1.zph.tmp-a1B2/3", "..tmp-a1B2c3", ".IMG_1.zph.tmp"})
        EXPECT_FALSE(eng::isTemporaryFileName(name)) << name;
}
