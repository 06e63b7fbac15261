/*
 * Exercises the packer end to end: a test stages small files in a temporary directory, packs them,
 * then reads the archive back and compares names, bytes or order. Some cases call the packer in
 * process, others start the built program to see its exit code, and the include cases call the
 * resolving functions directly. Archives are read back with the engine's own ZipReader and
 * FileManager, and with libzip where the stored times matter. FileManager is a singleton, so the
 * fixture sets the engine's paths before a test first touches it.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

#include <zip.h>

#include "TempDir.h"
#include "engine/files/FileUtils.h"
#include "engine/zip/ZipReader.h"
#include "fx/names/EntryNames.h"
#include "fxpack/Packer.h"
#include "fxpack/ShaderIncludes.h"
#include "storage/files/FileManager.h"

namespace fs = std::filesystem;
using fxnames::entrySuffix;

namespace {

// Creates missing parent directories first, because an ofstream can't open a file in a directory
// that isn't there. An existing file is replaced, and binary mode keeps the bytes as given. The
// stream is a temporary, so the file is flushed and closed before this returns and a packer reads
// it.
void writeText(const std::string& path, const std::string& text) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// A file that can't be opened reads as an empty string, not as an error, so tests that compare two
// archives first check that one isn't empty.
std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The arguments go through a shell as they stand, so callers put paths in single quotes. Returns
// the exit code the shell reports, or -1 if the shell itself did not exit normally. The program's
// error output is thrown away.
int runFxpack(const std::string& arguments) {
    const std::string command = "'" + testing_support::buildDir() + "fxpack' " + arguments + " 2>/dev/null";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs the packer inside the test's own process, so a change to that process, such as a new TZ,
// reaches it. The messages are dropped and only the exit code comes back.
int pack(const std::vector<std::string>& args) {
    std::ostringstream messages;
    return fxpack::run(args, messages);
}

struct ArchiveEntry {
    std::string name;
    bool directory;
};

// An archive that can't be opened gives an empty list, which then fails the caller's comparison.
// Entries stay in the reader's order, since some tests check that order.
std::vector<ArchiveEntry> entriesOf(const std::string& zipPath) {
    const std::string bytes = readText(zipPath);
    std::vector<ArchiveEntry> out;
    auto zip = eng::ZipReader::open(eng::Bytes(bytes.begin(), bytes.end()));
    if (!zip) return out;
    eng::ZipReader::Entry entry;
    for (bool more = zip->firstEntry(entry); more; more = zip->nextEntry(entry))
        out.push_back({entry.name, entry.isDirectory});
    return out;
}

// Every case is its own process: the engine points at fresh directories before the first
// FileManager::getInstance().
class Fxpack : public ::testing::Test {
protected:
    // The TempDir member is built before SetUp runs, and googletest makes a new fixture object per
    // test, so a test starts with paths of its own.
    void SetUp() override {
        eng::FileUtils::getInstance().setWritablePath(dir / "data/");
        eng::FileUtils::getInstance().setAssetRoot(dir / "assets/");
    }
    testing_support::TempDir dir;
};

// A small effect folder: a shader, a script and a picture with a zero byte in it.
const std::string kPicture("\x89PNG\r\n\x1a\n\0\0\0 fake", 17);
void writeEffect(const std::string& folder, const std::string& tag) {
    writeText(folder + "/render.fs", "void main() { /* " + tag + " */ }\n");
    writeText(folder + "/render.lua", "logger('" + tag + "')\n");
    writeText(folder + "/lut.png", kPicture);
}

} // namespace

TEST_F(Fxpack, EffectEntriesCarryTheKeySuffixAndReadBackThroughTheMount) {
    // "_" and "." are not in the alphabet and take the scrambling's special path.
    const std::vector<std::string> keys = {"warm", "a_b", "x", "film.2"};
    FileManager& fm = FileManager::getInstance();
    // All four archives are mounted before the first read. Checking each one right after its own
    // mount would miss a later archive hiding the entries of an earlier one.
    for (const std::string& key : keys) {
        writeEffect(dir / ("src/" + key), key);
        const std::string archive = dir / ("out/" + key + ".zph");
        ASSERT_EQ(pack({"effect", dir / ("src/" + key), key, archive}), 0) << key;
        ASSERT_EQ(fm.mountFilePhysFS(archive), 0) << key;
    }
    // All archives share one tree; the suffix keeps each effect's entries apart.
    for (const std::string& key : keys) {
        const std::string suffix = entrySuffix(key);
        EXPECT_EQ(fm.getStringPhysFS("render.lua" + suffix), "logger('" + key + "')\n") << key;
        EXPECT_EQ(fm.getStringPhysFS("render.fs" + suffix), "void main() { /* " + key + " */ }\n") << key;
        const eng::Bytes picture = fm.getBinaryPhysFS("lut.png" + suffix);
        EXPECT_EQ(std::string(picture.begin(), picture.end()), kPicture) << key;
    }
    // The plain name matches nothing in the mounted tree, and the lookup answers with an empty
    // string.
    EXPECT_EQ(fm.getStringPhysFS("render.lua"), "");
    // Three staged files give three entries, so an effect archive has no extra directory entries.
    EXPECT_EQ(entriesOf(dir / "out/warm.zph").size(), 3u);
}

TEST_F(Fxpack, RebuildsAreByteIdenticalWhateverTheFileTimesAndTheTimeZone) {
    writeEffect(dir / "src", "same");
    ASSERT_EQ(pack({"effect", dir / "src", "warm", dir / "first.zph"}), 0);

    // The contents stay the same but the times move 50 hours ahead, so a packer that copied file
    // times would now write different bytes.
    for (const char* name : {"render.fs", "render.lua", "lut.png"})
        fs::last_write_time(dir / ("src/" + std::string(name)), fs::file_time_type::clock::now() + std::chrono::hours(50));
    // Zip's classic time field holds local time without a zone, so a changed zone could change the
    // bytes. tzset() makes the C library take up the new TZ, which localtime_r() isn't required to
    // do by itself.
    setenv("TZ", "Pacific/Kiritimati", 1);
    tzset();
    ASSERT_EQ(pack({"effect", dir / "src", "warm", dir / "second.zph"}), 0);

    const std::string first = readText(dir / "first.zph");
    // Two missing archives would both read as empty strings and compare equal.
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(first, readText(dir / "second.zph"));

    // Two packs a second apart would differ if the entries carried the time of packing.
    int error = 0;
    zip_t* zip = zip_open((dir / "first.zph").c_str(), ZIP_RDONLY, &error);
    ASSERT_NE(zip, nullptr);
    for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i) {
        zip_stat_t st;
        ASSERT_EQ(zip_stat_index(zip, zip_uint64_t(i), 0, &st), 0);
        std::tm local{};
        // libzip turns the stored local time into a time_t using the current zone, so the way back
        // must use the same zone. Midnight on 1 January 1980 at UTC+14 is still 1979 in UTC, so
        // gmtime_r() could give another year.
        localtime_r(&st.mtime, &local);
        EXPECT_EQ(local.tm_year + 1900, 1980) << st.name;
    }
    zip_close(zip);
}

// render.fs asks for lookup.glsl, which itself pulls in common.glsl, so the text of common comes
// out first and that of lookup after it. The later direct include of common.glsl then adds
// nothing. Spaces before and after a directive are accepted.
TEST_F(Fxpack, ShaderIncludesAreResolvedOnceFromTheSharedFolder) {
    writeText(dir / "shared/lookup.glsl", "#include \"common.glsl\"\nvec3 lookup(vec3 c) { return c; }\n");
    // There is no newline at the end, yet the expected output has one: the resolver must add it,
    // or the next snippet's text would run on in the same line.
    writeText(dir / "shared/common.glsl", "float common_one() { return 1.0; }");
    writeText(dir / "src/render.fs",
              "precision mediump float;\n  #include \"lookup.glsl\"  \n#include \"common.glsl\"\nvoid main() {}\n");
    // Only fragment shaders are expanded; a script's text stays as written.
    writeText(dir / "src/render.lua", "-- #include \"lookup.glsl\"\n#include \"lookup.glsl\"\n");

    std::vector<fxpack::Entry> entries;
    std::string error;
    ASSERT_TRUE(fxpack::effectEntries(dir / "src", "k", dir / "shared", entries, error)) << error;
    std::map<std::string, std::string> byName;
    // operator[] yields an empty string for an absent name, so a missing entry shows up below as a
    // failed comparison.
    for (const auto& e : entries) byName[e.name] = std::string(e.data.begin(), e.data.end());
    EXPECT_EQ(byName["render.fs" + entrySuffix("k")],
              "precision mediump float;\n"
              "float common_one() { return 1.0; }\n"
              "vec3 lookup(vec3 c) { return c; }\n"
              "void main() {}\n");
    EXPECT_EQ(byName["render.lua" + entrySuffix("k")], "-- #include \"lookup.glsl\"\n#include \"lookup.glsl\"\n");
}

TEST_F(Fxpack, FaultyIncludesAreErrorsThatNameTheSnippet) {
    writeText(dir / "shared/a.glsl", "#include \"b.glsl\"\n");
    writeText(dir / "shared/b.glsl", "#include \"a.glsl\"\n");
    // This file exists, so a resolver that followed "../outside.glsl" would find it and succeed,
    // which the test would notice.
    writeText(dir / "outside.glsl", "float secret;\n");
    struct Case {
        std::string shader, shared, mentions;
    };
    // a.glsl and b.glsl include each other, so resolving a leads to b and back to a, which must
    // end in an error and not in endless recursion.
    const Case cases[] = {
        {"#include \"missing.glsl\"\n", dir / "shared", "missing.glsl"},
        {"#include \"a.glsl\"\n", dir / "shared", "cycle"},
        {"#include \"../outside.glsl\"\n", dir / "shared", "bare file name"},
        {"#include \"sub/a.glsl\"\n", dir / "shared", "bare file name"},
        {"#include \"a.glsl\"\n", "", "no shared folder"},
    };
    for (const Case& c : cases) {
        std::string out, error;
        EXPECT_FALSE(fxpack::resolveIncludes(c.shader, c.shared, out, error)) << c.shader;
        // The message is checked as well as the result, so a case that fails for a different
        // reason doesn't pass.
        EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
    }
}

// Long lines cost their length, not a stack frame a character: a line that opens an include
// and never closes it is shader text, a closed one names a snippet that is not there.
TEST_F(Fxpack, IncludeLinesOfAnyLengthAreReadWithoutCrashing) {
    writeText(dir / "shared/a.glsl", "float a;\n");
    const std::string longName(50000, 'n');
    std::string out, error;
    // Without a closing quote the line is no directive: it must come out unchanged, and the
    // include on the next line must still be expanded.
    const std::string unclosed = "#include \"" + longName + "\n";
    ASSERT_TRUE(fxpack::resolveIncludes(unclosed + "#include \"a.glsl\"\n", dir / "shared", out, error)) << error;
    EXPECT_EQ(out, unclosed + "float a;\n");
    // The name is 50,005 characters long, far beyond the usual limit of 255 for a file name, so it
    // can't be opened.
    EXPECT_FALSE(fxpack::resolveIncludes("  #include \"" + longName + ".glsl\"\n", dir / "shared", out, error));
    EXPECT_NE(error.find("cannot read"), std::string::npos) << error.substr(0, 200);
}

TEST_F(Fxpack, AFailedPackLeavesThePreviousArchive) {
    writeEffect(dir / "src", "good");
    const std::string archive = dir / "out/warm.zph";
    // The / binds tighter than the +, so dir / "src" becomes a path before the quotes are put
    // around it. This archive is the one the failing runs below must leave alone.
    ASSERT_EQ(runFxpack("effect '" + dir / "src" + "' warm '" + archive + "'"), 0);
    const std::string good = readText(archive);
    ASSERT_FALSE(good.empty());

    writeText(dir / "src/render.fs", "#include \"gone.glsl\"\n");
    // The shared folder is the source folder itself, which holds no gone.glsl.
    EXPECT_EQ(runFxpack("effect '" + dir / "src" + "' warm '" + archive + "' --shared '" + dir / "src" + "'"), 1);
    fs::create_directories(dir / "src/sub");
    EXPECT_EQ(runFxpack("effect '" + dir / "src" + "' warm '" + archive + "'"), 1);
    // This folder is never created, which counts as a failed pack (1), while the missing archive
    // argument on the next call is a usage error (2).
    EXPECT_EQ(runFxpack("effect '" + dir / "empty" + "' warm '" + archive + "'"), 1);
    EXPECT_EQ(runFxpack("effect '" + dir / "src" + "' warm"), 2);

    EXPECT_EQ(readText(archive), good);
    std::vector<std::string> left;
    for (const auto& item : fs::directory_iterator(dir / "out")) left.push_back(item.path().filename());
    EXPECT_EQ(left, std::vector<std::string>{"warm.zph"}); // no temporary file stays behind
}

TEST_F(Fxpack, FxZipListsEveryDirectoryBeforeTheFilesInsideIt) {
    const std::string stage = dir / "stage/";
    writeText(stage + "film/warm.zph", "w");
    writeText(stage + "fx/clean.zph", "c");
    writeText(stage + "icons/icons/film_warm.png", "i");
    writeText(stage + "icons/icons/new.webp", "n");
    writeText(stage + "presets/icons/plain_icon.png", "p");
    writeText(stage + "presets/.keep", ""); // hidden files are not content
    // No border in the stage: fx.zip still makes the directory the application lists.
    ASSERT_EQ(runFxpack("fxzip '" + stage + "' '" + dir / "fx.zip" + "'"), 0);

    const std::vector<ArchiveEntry> entries = entriesOf(dir / "fx.zip");
    std::vector<std::string> names;
    for (const auto& e : entries) names.push_back(e.name);
    // The stage has neither border nor icons/banners, and both are still expected. The names are
    // in sorted order, which puts film/ right before film/warm.zph.
    const std::vector<std::string> expected = {
        "border/", "film/", "film/warm.zph", "fx/", "fx/clean.zph", "icons/", "icons/banners/", "icons/icons/",
        "icons/icons/film_warm.png", "icons/icons/new.webp", "presets/", "presets/icons/",
        "presets/icons/plain_icon.png"};
    EXPECT_EQ(names, expected);
    for (size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].directory, entries[i].name.back() == '/') << entries[i].name;
        // The search starts at size - 2 to step over a directory's own trailing slash:
        // "icons/icons/" has 12 characters, the slash is found at 5, and the parent is "icons/".
        // For "border/" nothing is found, and npos + 1 wraps to 0, which gives an empty parent.
        const std::string parent = entries[i].name.substr(0, entries[i].name.rfind('/', entries[i].name.size() - 2) + 1);
        if (parent.empty()) continue;
        bool before = false;
        for (size_t j = 0; j < i; ++j) before = before || entries[j].name == parent;
        EXPECT_TRUE(before) << entries[i].name << " comes before " << parent;
    }
}

TEST_F(Fxpack, FxZipUnpacksToTheStagedTree) {
    const std::string stage = dir / "stage/";
    writeText(stage + "film/warm.zph", "warm archive");
    writeText(stage + "icons/icons/film_warm.png", kPicture);
    writeText(stage + "presets/samples/plain_sample.jpg", "jpeg");
    ASSERT_EQ(pack({"fxzip", stage, dir / "assets/fx.zip"}), 0);

    const std::string target = dir / "data/fx/";
    ASSERT_TRUE(FileManager::getInstance().extractZipFile(dir / "assets/", target, "fx.zip", false));
    EXPECT_EQ(readText(target + "film/warm.zph"), "warm archive");
    // The picture contains zero bytes, so text handling that stops at the first one would show
    // here.
    EXPECT_EQ(readText(target + "icons/icons/film_warm.png"), kPicture);
    EXPECT_EQ(readText(target + "presets/samples/plain_sample.jpg"), "jpeg");
    // Checks the directories themselves, whether or not the stage put a file in them.
    for (const std::string& d : fxpack::kFxZipDirectories) EXPECT_TRUE(fs::is_directory(target + d)) << d;
}

// Unlike fxzip, no directories are added beyond those that hold the staged files. The order comes
// from the names: sql is staged first but listed last.
TEST_F(Fxpack, BundleTakesTheTreeAsItIs) {
    const std::string stage = dir / "bundle/";
    writeText(stage + "sql/film_aaa_starter.json", "[]");
    writeText(stage + "film/aaa.zph", "a");
    ASSERT_EQ(pack({"bundle", stage, dir / "aaa_starter.zph"}), 0);
    std::vector<std::string> names;
    for (const auto& e : entriesOf(dir / "aaa_starter.zph")) names.push_back(e.name);
    // The outer parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(names, (std::vector<std::string>{"film/", "film/aaa.zph", "sql/", "sql/film_aaa_starter.json"}));
}
