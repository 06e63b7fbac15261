/*
 * Builds, for each test, a disk layout the effect host can run on, out of files from the source
 * tree and pictures computed here. SetUp first points the engine at the temporary directories,
 * then fills them with scripts, the catalogue and the archives. Effects share one path: their
 * files go into a folder under `work`, fxpack turns that folder into entries and a zip, and the
 * zip lands under fx/ in `data`. packShipped and the text overload of packEffect merely prepare a
 * file map for that path. sql works on the catalogue that SetUp creates, so it has to come later.
 */
#include "EffectHostFixture.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/files/FileUtils.h"
#include "fxpack/Packer.h"
#include "storage/db/Statement.h"

namespace fs = std::filesystem;

namespace fxhosttest {

namespace {

// Binary mode passes the bytes on as they are on disk; a file that cannot be opened reads as an
// empty string.
std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeBytes(const std::string& path, const eng::Bytes& bytes) {
    // An output stream creates a file but not its folders. It replaces an old file whole, so an
    // effect can be packed again under the same key.
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Clamped before the cast, which would wrap: 260 becomes 255, not 4.
uint8_t level(double v) { return uint8_t(std::clamp(std::lround(v), 0L, 255L)); }

// Transparent frame pictures for the borderless border. Their size does not matter to the
// host (the script reports the print size), so they are small.
std::map<std::string, eng::Bytes> transparentFrames() {
    eng::Image frame;
    frame.width = 3, frame.height = 4;
    frame.pixels.assign(size_t(3 * 4 * 4), 0);
    std::map<std::string, eng::Bytes> files;
    for (const char* size : {"thumb", "lo", "mid", "hi"})
        files[std::string("frame_") + size + ".webp"] = png(frame); // read by content, not by name
    return files;
}

} // namespace

eng::Bytes bytesOf(const std::string& text) { return eng::Bytes(text.begin(), text.end()); }
eng::Bytes png(const eng::Image& image) { return eng::encodePNG(image); }

eng::Image lookupPicture(const std::function<eng::Color4B(int r, int g, int b)>& look) {
    eng::Image cube;
    cube.width = cube.height = 512;
    cube.pixels.resize(size_t(512) * 512 * 4);
    for (int b = 0; b < 64; ++b)
        for (int g = 0; g < 64; ++g)
            for (int r = 0; r < 64; ++r) {
                // Spreads 0..63 over 0..255 with both ends exact: 1 becomes 4, 32 becomes 130, 63
                // becomes 255.
                const auto in = [](int i) { return int(std::lround(i * 255.0 / 63.0)); };
                const eng::Color4B out = look(in(r), in(g), in(b));
                // For r = 3, g = 5, b = 10 the tile is column 2 of row 1, so the pixel is at x = 2
                // * 64 + 3 = 131 and y = 64 + 5 = 69.
                uint8_t* p = cube.row((b / 8) * 64 + g) + size_t((b % 8) * 64 + r) * 4;
                p[0] = out.r, p[1] = out.g, p[2] = out.b, p[3] = 255;
            }
    return cube;
}

eng::Image identityLookup() {
    return lookupPicture([](int r, int g, int b) { return eng::Color4B{uint8_t(r), uint8_t(g), uint8_t(b), 255}; });
}

eng::Image warmLookup() {
    return lookupPicture([](int r, int g, int b) {
        // `lift` is the output at level 0 and `lift + gain` the one at 255, both as fractions: red
        // runs from 10 to 255, green from 5 to 247, blue from 13 to 217.
        const auto curve = [](double v, double gamma, double lift, double gain) {
            return 255.0 * (lift + gain * std::pow(v / 255.0, gamma));
        };
        return eng::Color4B{level(curve(r, 0.85, 0.04, 0.96)), level(curve(g, 0.95, 0.02, 0.95)),
                            level(curve(b, 1.15, 0.05, 0.80)), 255};
    });
}

void EffectHostTest::SetUp() {
    GLTest::SetUp();
    testing_support::runScene();
    eng::FileUtils& files = eng::FileUtils::getInstance();
    files.setWritablePath(data.path());
    files.setAssetRoot(assets.path());

    const std::string scripts = testing_support::sourceDir() + "assets/static/scripts/";
    for (const char* name : {"preview_cache_control.lua", "render_cache_control.lua"})
        writeScript(name, readText(scripts + name));

    // SQLite creates a database file but not the folder it lies in.
    fs::create_directories(data / "data");
    {
        // The block ends this connection before the host or a test opens its own; the schema has
        // to run before the rows.
        storage::Connection db(catalogue(), storage::Connection::Mode::ReadWriteCreate);
        db.exec(readText(testing_support::sourceDir() + "assets/catalogue/schema.sql"));
        db.exec(readText(testing_support::sourceDir() + "assets/catalogue/10-fallback.sql"));
        db.exec("INSERT INTO Films (id, key, name) VALUES (10002, 'warm', 'Warm');");
    }

    packEffect("film", "neutral", {{"lut.png", png(identityLookup())}});
    packEffect("film", "warm", {{"lut.png", png(warmLookup())}});
    packShipped("fx", "clean");
    packShipped("border", "none", transparentFrames());
}

void EffectHostTest::packShipped(const std::string& kind, const std::string& key,
                                 const std::map<std::string, eng::Bytes>& extra) {
    // A source file with the same name as an extra one replaces it below.
    std::map<std::string, eng::Bytes> files = extra;
    const std::string folder = testing_support::sourceDir() + "assets/effects/" + kind + "/" + key;
    for (const fs::directory_entry& item : fs::directory_iterator(folder)) {
        const std::string name = item.path().filename().string();
        // Notes for the build are not packed (as the asset rules do).
        if (name.ends_with(".txt") || name.ends_with(".md")) continue;
        const std::string text = readText(item.path().string());
        files[name] = bytesOf(text);
    }
    packEffect(kind, key, files);
}

void EffectHostTest::packEffect(const std::string& kind, const std::string& key,
                                const std::map<std::string, eng::Bytes>& files) {
    const std::string folder = work / (kind + "/" + key);
    // Files of an earlier pack under this key must not slip into the new archive.
    fs::remove_all(folder);
    fs::create_directories(folder);
    for (const auto& [name, bytes] : files) writeBytes(folder + "/" + name, bytes);
    std::vector<fxpack::Entry> entries;
    std::string error;
    // A failed assertion leaves only this function: no archive is written, and the caller goes on.
    ASSERT_TRUE(fxpack::effectEntries(folder, key, testing_support::sourceDir() + "assets/effects/shared", entries,
                                      error))
        << error;
    eng::Bytes zip;
    ASSERT_TRUE(fxpack::zipEntries(entries, zip, error)) << error;
    writeBytes(data / ("fx/" + kind + "/" + key + ".zph"), zip);
}

void EffectHostTest::packEffect(const std::string& kind, const std::string& key,
                                const std::map<std::string, std::string>& files) {
    std::map<std::string, eng::Bytes> bytes;
    for (const auto& [name, text] : files) bytes[name] = bytesOf(text);
    packEffect(kind, key, bytes);
}

void EffectHostTest::sql(const std::string& statements) {
    storage::Connection db(catalogue(), storage::Connection::Mode::ReadWrite);
    db.exec(statements);
}

void EffectHostTest::writeScript(const std::string& name, const std::string& text) {
    writeBytes(assets / ("scripts/" + name), bytesOf(text));
}

} // namespace fxhosttest
