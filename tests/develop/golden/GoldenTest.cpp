// Golden pictures of the shipped presets. Every folder here holds a settings.txt (the preset
// and how it is developed) and expected.png; the test develops one fixed picture, made below,
// through the develop command (`presetgen develop`, which is `orvelline develop` with the
// effect host's random generator seeded, so grain, leaks and dust fall the same way every
// run) and compares the print with expected.png. README.md says how to remake the pictures.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

#include "TempDir.h"
#include "engine/image/Image.h"
#include "fxlook/Pictures.h"

namespace fs = std::filesystem;

namespace {

// --- the settings of a folder

struct Golden {
    std::string folder; // its name
    std::string preset;
    std::string size = "lo";
    int seed = 1;
    int brightness = 0;
    int contrast = 100;
};

std::string goldenRoot() { return testing_support::sourceDir() + "tests/develop/golden/"; }

// settings.txt: "key value" lines, "#" starts a comment. Unknown keys are errors, so a typo
// cannot quietly fall back to a default.
bool readSettings(const std::string& folder, Golden& out, std::string& error) {
    out = Golden{};
    out.folder = folder;
    std::ifstream in(goldenRoot() + folder + "/settings.txt");
    if (!in) {
        error = folder + ": no settings.txt";
        return false;
    }
    std::string line;
    while (std::getline(in, line)) {
        line = line.substr(0, line.find('#'));
        std::istringstream words(line);
        std::string key, value, extra;
        if (!(words >> key)) continue;
        if (!(words >> value) || (words >> extra)) {
            error = folder + ": \"" + line + "\" is not \"key value\"";
            return false;
        }
        try {
            if (key == "preset") out.preset = value;
            else if (key == "size") out.size = value;
            else if (key == "seed") out.seed = std::stoi(value);
            else if (key == "brightness") out.brightness = std::stoi(value);
            else if (key == "contrast") out.contrast = std::stoi(value);
            else {
                error = folder + ": unknown setting " + key;
                return false;
            }
        } catch (const std::exception&) {
            error = folder + ": " + key + " takes a number";
            return false;
        }
    }
    if (out.preset.empty()) error = folder + ": settings.txt names no preset";
    return !out.preset.empty();
}

std::vector<std::string> goldenFolders() {
    std::vector<std::string> folders;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(goldenRoot(), ec))
        if (entry.is_directory()) folders.push_back(entry.path().filename().string());
    std::sort(folders.begin(), folders.end());
    return folders;
}

// --- the test picture

// A photograph's worth of colour on a portrait 3 : 4 picture: hue runs once round the circle
// from left to right and lightness falls from top to bottom, over a smooth ground, with a
// neutral grey ramp down the left edge and skin tones down the right. Every border window
// keeps the full width or height of it, so every cut still shows all of it. Smooth content
// keeps the comparison about the look, not about resampling at edges.
eng::Image testPicture(int width, int height) {
    eng::Image image;
    image.width = width;
    image.height = height;
    image.pixels.resize(size_t(width) * size_t(height) * 4);
    const float pi = 3.14159265f;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const float u = (x + 0.5f) / width, v = (y + 0.5f) / height;
            const float light = 0.92f - 0.84f * v;
            float r, g, b;
            if (u < 0.1f) {
                r = g = b = light;
            } else if (u > 0.9f) {
                r = light * 1.0f, g = light * 0.78f, b = light * 0.64f; // skin, pale to deep
            } else {
                const float h = (u - 0.1f) / 0.8f * 2 * pi, chroma = 0.32f;
                r = light + chroma * std::cos(h);
                g = light + chroma * std::cos(h - 2 * pi / 3);
                b = light + chroma * std::cos(h + 2 * pi / 3);
            }
            uint8_t* p = image.row(y) + size_t(x) * 4;
            p[0] = uint8_t(std::lround(std::clamp(r, 0.0f, 1.0f) * 255));
            p[1] = uint8_t(std::lround(std::clamp(g, 0.0f, 1.0f) * 255));
            p[2] = uint8_t(std::lround(std::clamp(b, 0.0f, 1.0f) * 255));
            p[3] = 255;
        }
    return image;
}

// --- files and the program

eng::Bytes readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return eng::Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool writeFile(const std::string& path, const eng::Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out);
}

// Runs the program with the arguments (no shell), its output into `log`; the exit status.
int run(const std::vector<std::string>& args, const std::string& log) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) {
            dup2(fd, 1);
            dup2(fd, 2);
        }
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) < 0) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string readText(const std::string& path) {
    const eng::Bytes bytes = readFile(path);
    return std::string(bytes.begin(), bytes.end());
}

// --- comparing

// Prints are compared at a quarter of their size, each pixel the mean of a 4 x 4 block: the
// fixtures stay small, and what is compared is the look (colour, tone, vignette, leak, the
// frame and where the picture sits in it), not where single grains and dither dots land.
constexpr int kReduction = 4;

eng::Image reduce(const eng::Image& print) {
    eng::Image out;
    out.width = (print.width + kReduction - 1) / kReduction;
    out.height = (print.height + kReduction - 1) / kReduction;
    out.pixels.assign(size_t(out.width) * size_t(out.height) * 4, 0);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            int sum[4] = {0, 0, 0, 0}, n = 0;
            for (int sy = y * kReduction; sy < std::min(print.height, (y + 1) * kReduction); ++sy)
                for (int sx = x * kReduction; sx < std::min(print.width, (x + 1) * kReduction); ++sx, ++n)
                    for (int c = 0; c < 4; ++c) sum[c] += print.row(sy)[size_t(sx) * 4 + size_t(c)];
            for (int c = 0; c < 4; ++c) out.row(y)[size_t(x) * 4 + size_t(c)] = uint8_t((sum[c] + n / 2) / n);
        }
    return out;
}

// The fine structure the quarter-size picture averages away (grain, dust, dither): for each
// 4 x 4 block of the print, how far its pixels' luminance strays from the block's mean (the
// root mean square, in sixteenths of a level, 255 at most). A grey picture of the same size.
eng::Image texture(const eng::Image& print) {
    eng::Image out;
    out.width = (print.width + kReduction - 1) / kReduction;
    out.height = (print.height + kReduction - 1) / kReduction;
    out.pixels.assign(size_t(out.width) * size_t(out.height) * 4, 255);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            double sum = 0, squares = 0;
            int n = 0;
            for (int sy = y * kReduction; sy < std::min(print.height, (y + 1) * kReduction); ++sy)
                for (int sx = x * kReduction; sx < std::min(print.width, (x + 1) * kReduction); ++sx, ++n) {
                    const uint8_t* p = print.row(sy) + size_t(sx) * 4;
                    const double luminance = 0.2126 * p[0] + 0.7152 * p[1] + 0.0722 * p[2];
                    sum += luminance;
                    squares += luminance * luminance;
                }
            const double mean = sum / n, deviation = std::sqrt(std::max(0.0, squares / n - mean * mean));
            const uint8_t v = uint8_t(std::min(255L, std::lround(deviation * 16)));
            uint8_t* q = out.row(y) + size_t(x) * 4;
            q[0] = q[1] = q[2] = v;
        }
    return out;
}

struct Difference {
    double meanDeltaE = 0; // CIE76, over the pixels
    double shareWithin = 0; // of the pixels whose every channel (alpha too) is within kLevels
    int worst = 0;          // the largest channel difference anywhere
};

// The tolerance. The programs are deterministic: on one machine a print comes out the same
// byte for byte. Another Mesa or CPU rounds differently in the shaders and in texture
// filtering: a level here and there, more where the ordered dither tips over, and a grain or a
// speck of dust landing a pixel aside. Mesa's other software rasteriser (GALLIUM_DRIVER=
// softpipe), as far from llvmpipe as a machine gets, gives a mean colour difference of 0.12,
// leaves at most 5 blocks in 10000 more than 4 levels off and changes the fine structure of
// at most 7 blocks in 10000 by more than half a level. The limits below take that with room to
// spare and still fail a look that changed: another film or FX, brightness moved by 5, another
// leak or grain pattern (another seed) or grain or dust left out each break at least one.
constexpr double kMaxMeanDeltaE = 1.0;   // colour: mean CIE76 difference
constexpr int kLevels = 4;               // colour: a block is off by more than this in a channel
constexpr double kMinShareWithin = 0.999; // ... for at most one block in a thousand
constexpr double kMaxTextureMean = 0.25;      // fine structure: mean difference in levels
constexpr double kTextureLevels = 0.5;        // a block's structure is off by more than this
constexpr double kMinTextureShareWithin = 0.998; // ... for at most two blocks in a thousand

Difference compare(const eng::Image& a, const eng::Image& b) {
    Difference d;
    const size_t pixels = size_t(a.width) * size_t(a.height);
    size_t within = 0;
    double sum = 0;
    for (size_t i = 0; i < pixels; ++i) {
        const uint8_t* p = a.pixels.data() + i * 4;
        const uint8_t* q = b.pixels.data() + i * 4;
        int worst = 0;
        for (int c = 0; c < 4; ++c) worst = std::max(worst, std::abs(int(p[c]) - int(q[c])));
        d.worst = std::max(d.worst, worst);
        within += worst <= kLevels;
        // Colour only where there is some: the transparent parts have alpha to compare.
        if (p[3] || q[3]) sum += fxlook::deltaE(p, q);
    }
    d.meanDeltaE = sum / double(pixels);
    d.shareWithin = double(within) / double(pixels);
    return d;
}

struct TextureDifference {
    double meanLevels = 0;  // the mean difference of the blocks' deviations, in levels
    double shareWithin = 0; // of the blocks whose deviation is within kTextureLevels
};

TextureDifference compareTexture(const eng::Image& a, const eng::Image& b) {
    TextureDifference d;
    const size_t blocks = size_t(a.width) * size_t(a.height);
    size_t within = 0;
    double sum = 0;
    for (size_t i = 0; i < blocks; ++i) {
        const double levels = std::abs(int(a.pixels[i * 4]) - int(b.pixels[i * 4])) / 16.0;
        sum += levels;
        within += levels <= kTextureLevels;
    }
    d.meanLevels = sum / double(blocks);
    d.shareWithin = double(within) / double(blocks);
    return d;
}

std::vector<std::string> factoryPresets() {
    std::vector<std::string> ids;
    sqlite3* db = nullptr;
    const std::string path = testing_support::assetDir() + "orvelline.db";
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT id FROM Favorites WHERE factory = 1", -1, &st, nullptr) == SQLITE_OK)
            while (sqlite3_step(st) == SQLITE_ROW) ids.push_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return ids;
}

class GoldenPrint : public ::testing::TestWithParam<std::string> {};

} // namespace

TEST(GoldenPrints, EveryShippedPresetHasItsGoldenPicture) {
    const std::vector<std::string> shipped = factoryPresets();
    ASSERT_FALSE(shipped.empty()) << "no factory presets in " << testing_support::assetDir() << "orvelline.db";
    std::set<std::string> covered;
    for (const std::string& folder : goldenFolders()) {
        Golden golden;
        std::string error;
        ASSERT_TRUE(readSettings(folder, golden, error)) << error;
        covered.insert(golden.preset);
        EXPECT_TRUE(std::find(shipped.begin(), shipped.end(), golden.preset) != shipped.end())
            << folder << ": " << golden.preset << " is not a shipped preset";
    }
    for (const std::string& id : shipped)
        EXPECT_TRUE(covered.count(id)) << id << " has no folder in tests/develop/golden/";
}

TEST_P(GoldenPrint, DevelopsAsItsExpectedPicture) {
    Golden golden;
    std::string error;
    ASSERT_TRUE(readSettings(GetParam(), golden, error)) << error;

    testing_support::TempDir dir;
    ASSERT_TRUE(writeFile(dir / "picture.png", eng::encodePNG(testPicture(480, 640))));
    const int status = run({testing_support::buildDir() + "presetgen", "develop", "--seed", std::to_string(golden.seed),
                            dir / "picture.png", "-o", dir / "print.png", "--preset", golden.preset, "--size",
                            golden.size, "--brightness", std::to_string(golden.brightness), "--contrast",
                            std::to_string(golden.contrast), "--data-dir", dir / "data"},
                           dir / "log.txt");
    ASSERT_EQ(status, 0) << readText(dir / "log.txt");
    const eng::DecodeResult developed = eng::decodeImage(readFile(dir / "print.png"));
    ASSERT_TRUE(developed.image) << developed.error;
    const eng::Image print = reduce(*developed.image);
    const eng::Image fine = texture(*developed.image);

    const std::string folder = goldenRoot() + golden.folder + "/";
    const char* update = std::getenv("ORV_UPDATE_GOLDEN");
    if (update && std::string(update) == "1") {
        ASSERT_TRUE(writeFile(folder + "expected.png", eng::encodePNG(print))) << folder;
        ASSERT_TRUE(writeFile(folder + "expected-texture.png", eng::encodePNG(fine))) << folder;
        GTEST_SKIP() << "wrote " << folder << "expected.png and expected-texture.png";
    }

    // Both pictures of the folder, each of the print's size at a quarter.
    eng::Image expected[2];
    const char* names[2] = {"expected.png", "expected-texture.png"};
    const eng::Image* actual[2] = {&print, &fine};
    for (int i = 0; i < 2; ++i) {
        eng::DecodeResult decoded = eng::decodeImage(readFile(folder + names[i]));
        ASSERT_TRUE(decoded.image) << folder << names[i] << ": " << decoded.error
                                   << " (ORV_UPDATE_GOLDEN=1 makes it: see README.md)";
        expected[i] = std::move(*decoded.image);
        ASSERT_EQ(actual[i]->width, expected[i].width) << names[i] << ": the print's shape changed";
        ASSERT_EQ(actual[i]->height, expected[i].height) << names[i] << ": the print's shape changed";
    }

    const Difference colour = compare(print, expected[0]);
    EXPECT_LE(colour.meanDeltaE, kMaxMeanDeltaE) << golden.preset << ": the colours changed";
    EXPECT_GE(colour.shareWithin, kMinShareWithin)
        << golden.preset << ": parts of the print changed (the worst channel is " << colour.worst << " levels off)";
    const TextureDifference structure = compareTexture(fine, expected[1]);
    EXPECT_LE(structure.meanLevels, kMaxTextureMean) << golden.preset << ": the grain or marks changed";
    EXPECT_GE(structure.shareWithin, kMinTextureShareWithin) << golden.preset << ": the grain or marks changed";
}

INSTANTIATE_TEST_SUITE_P(Presets, GoldenPrint, ::testing::ValuesIn(goldenFolders()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string name = info.param;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });
