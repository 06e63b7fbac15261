// The packer run as the build runs it: pictures on disk in, sheet and index on disk out.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

#include <rapidjson/document.h>

#include "MakePicture.h"
#include "TempDir.h"
#include "atlas/Atlas.h"
#include "engine/image/Image.h"

namespace {

using testing_support::TempDir;

// A picture whose every pixel differs from every other pixel of every picture of the test, so
// that a frame shifted, flipped or taken from its neighbour cannot match by chance.
eng::Image patterned(int w, int h, int seed) {
    return testing_support::makePicture(w, h, [seed](int x, int y) {
        return eng::Color4B{uint8_t(x), uint8_t(y), uint8_t(seed * 16 + (x >> 8) * 4 + (y >> 8)),
                            uint8_t(255 - ((x + y) % 7) * 20)}; // alpha must travel too
    });
}

std::string writePNG(const TempDir& dir, const std::string& name, const eng::Image& img) {
    eng::Bytes png = eng::encodePNG(img);
    EXPECT_FALSE(png.empty());
    std::ofstream(dir / name, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), png.size());
    return dir / name;
}

eng::Bytes readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return eng::Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Rect {
    int x, y, w, h;
};

std::map<std::string, Rect> readIndex(const std::string& path, std::string& texture) {
    eng::Bytes bytes = readBytes(path);
    rapidjson::Document doc;
    doc.Parse(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    std::map<std::string, Rect> frames;
    if (doc.HasParseError() || !doc.IsObject() || !doc.HasMember("texture") || !doc.HasMember("frames")) {
        ADD_FAILURE() << "not an index: " << path;
        return frames;
    }
    texture = doc["texture"].GetString();
    for (auto& m : doc["frames"].GetObject())
        frames[m.name.GetString()] = {m.value["x"].GetInt(), m.value["y"].GetInt(), m.value["w"].GetInt(),
                                      m.value["h"].GetInt()};
    return frames;
}

int runAtlas(std::vector<std::string> args, std::string* errors = nullptr) {
    std::ostringstream err;
    int rc = atlas::run(args, err);
    if (errors) *errors = err.str();
    return rc;
}

TEST(Atlas, FramesHoldExactlyTheirPicturesInsideEdgeExtendedPadding) {
    TempDir dir;
    // Sizes that exercise the packer: a single pixel, thin strips both ways, odd sizes, a wide
    // rail like the slider's and several equal buttons.
    const std::vector<std::pair<int, int>> sizes{{1, 1},   {144, 144}, {144, 144}, {144, 144}, {240, 240},
                                                 {3, 57},  {57, 3},    {300, 12},  {31, 17},   {72, 96}};
    std::map<std::string, eng::Image> sources;
    std::vector<std::string> args{"--output", dir / "sheet.json"};
    for (size_t i = 0; i < sizes.size(); ++i) {
        std::string name = "frame_" + std::to_string(i) + ".png";
        sources[name] = patterned(sizes[i].first, sizes[i].second, int(i));
        args.push_back(writePNG(dir, name, sources[name]));
    }

    std::string errors;
    ASSERT_EQ(runAtlas(args, &errors), 0) << errors;

    std::string texture;
    std::map<std::string, Rect> frames = readIndex(dir / "sheet.json", texture);
    EXPECT_EQ(texture, "sheet.png");
    ASSERT_EQ(frames.size(), sources.size());
    eng::DecodeResult sheet = eng::decodeImage(readBytes(dir / texture));
    ASSERT_TRUE(sheet.image) << sheet.error;
    const eng::Image& s = *sheet.image;
    EXPECT_LE(s.width, 2048);
    EXPECT_LE(s.height, 2048);

    const int pad = 2;
    for (const auto& [name, src] : sources) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(frames.count(name));
        const Rect r = frames[name];
        ASSERT_EQ(r.w, src.width);
        ASSERT_EQ(r.h, src.height);
        ASSERT_GE(r.x, pad);
        ASSERT_GE(r.y, pad);
        ASSERT_LE(r.x + r.w + pad, s.width);
        ASSERT_LE(r.y + r.h + pad, s.height);
        // Inside: the source itself. Padding: the nearest source pixel (edges and corners
        // repeated outwards).
        int wrong = 0;
        for (int y = -pad; y < r.h + pad; ++y)
            for (int x = -pad; x < r.w + pad; ++x) {
                const uint8_t* want = src.row(std::clamp(y, 0, r.h - 1)) + std::clamp(x, 0, r.w - 1) * 4;
                const uint8_t* got = s.row(r.y + y) + (r.x + x) * 4;
                if (!std::equal(want, want + 4, got) && wrong++ < 3)
                    ADD_FAILURE() << "pixel (" << x << ", " << y << ") of the frame differs";
            }
        EXPECT_EQ(wrong, 0);
    }

    // Padded cells must not overlap, or one frame's padding would overwrite another's pixels.
    for (const auto& [a, ra] : frames)
        for (const auto& [b, rb] : frames) {
            if (a >= b) continue;
            bool apart = ra.x + ra.w + pad <= rb.x - pad || rb.x + rb.w + pad <= ra.x - pad ||
                         ra.y + ra.h + pad <= rb.y - pad || rb.y + rb.h + pad <= ra.y - pad;
            EXPECT_TRUE(apart) << a << " and " << b << " overlap";
        }
}

TEST(Atlas, TheSheetDoesNotDependOnTheOrderOfThePictures) {
    TempDir dir;
    std::vector<std::string> paths;
    // Equal sizes included: their places must then follow from the names alone.
    const std::vector<std::pair<int, int>> sizes{{30, 30}, {30, 30}, {30, 30}, {64, 20}, {12, 50}};
    for (size_t i = 0; i < sizes.size(); ++i)
        paths.push_back(writePNG(dir, "p" + std::to_string(i) + ".png", patterned(sizes[i].first, sizes[i].second, int(i))));
    std::vector<std::string> forward{"--output", dir / "a.json"}, backward{"--output", dir / "b.json"};
    forward.insert(forward.end(), paths.begin(), paths.end());
    backward.insert(backward.end(), paths.rbegin(), paths.rend());
    ASSERT_EQ(runAtlas(forward), 0);
    ASSERT_EQ(runAtlas(backward), 0);

    std::string ta, tb;
    auto fa = readIndex(dir / "a.json", ta), fb = readIndex(dir / "b.json", tb);
    ASSERT_EQ(fa.size(), 5u);
    for (const auto& [name, r] : fa) {
        EXPECT_EQ(r.x, fb[name].x) << name;
        EXPECT_EQ(r.y, fb[name].y) << name;
    }
    EXPECT_EQ(readBytes(dir / "a.png"), readBytes(dir / "b.png"));
}

TEST(Atlas, RefusesWithoutWritingWhatCannotBeMadeRight) {
    TempDir dir;
    const std::string big = writePNG(dir, "big.png", patterned(100, 100, 1));
    std::filesystem::create_directories(dir / "other");
    const std::string big2 = writePNG(dir, "other/big.png", patterned(10, 10, 2));
    std::ofstream(dir / "broken.png") << "not a picture";
    struct Case {
        const char* what;
        std::vector<std::string> args;
        const char* reason;
    };
    // A frame of 100 pixels plus padding fits a 104-pixel limit; two of them do not.
    const std::string twin = writePNG(dir, "twin.png", patterned(100, 100, 3));
    const std::vector<Case> cases{
        {"too many for the size limit", {"--max-size", "104", big, twin}, "do not fit"},
        {"one larger than the limit", {"--max-size", "103", big}, "larger than"},
        {"two frames of one name", {big, big2}, "same name"},
        {"a file that is no picture", {big, dir / "broken.png"}, "broken.png"},
        {"a missing file", {dir / "missing.png"}, "cannot read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> args{"--output", dir / "out.json"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        std::string errors;
        EXPECT_NE(runAtlas(args, &errors), 0);
        EXPECT_NE(errors.find(c.reason), std::string::npos) << errors;
        EXPECT_FALSE(std::ifstream(dir / "out.json").good());
        EXPECT_FALSE(std::ifstream(dir / "out.png").good());
    }
}

// The index cannot replace a directory of its name: the run fails, the sheet it wrote before
// stays a finished sheet, and no temporary file is left beside either.
TEST(Atlas, AFailedWriteIsReportedAndLeavesNoTemporaryFile) {
    TempDir dir;
    const std::string pic = writePNG(dir, "pic.png", patterned(8, 8, 1));
    std::filesystem::create_directories(dir / "out/out.json");
    std::string errors;
    EXPECT_EQ(runAtlas({"--output", dir / "out/out.json", pic}, &errors), 1);
    EXPECT_NE(errors.find("out.json"), std::string::npos) << errors;
    EXPECT_EQ(testing_support::entryNames(dir / "out"), (std::vector<std::string>{"out.json", "out.png"}));
    EXPECT_TRUE(std::filesystem::is_empty(dir / "out/out.json"));
}

} // namespace
