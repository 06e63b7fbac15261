// The command line: which values are taken, and which file each photo goes into.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "TempDir.h"
#include "develop/command/DevelopOptions.h"
#include "develop/command/OutputPlan.h"

namespace {

// The first row is the smallest command that is taken. Each refused row drops or spoils one thing
// in it: a value just out of range, an unknown word, an option with nothing after it, or a missing
// input or output.
TEST(DevelopCommandLine, TakesTheEditPanelsRangesAndKnownSizesOnly) {
    struct Case {
        std::vector<std::string> args;
        bool ok;
    };
    // Brightness -50 and contrast 150 lie on the edge and pass, while 51 and 49 are one step
    // outside and fail. "100x" starts with a number in range, so a parser that stopped at the
    // first non-digit would wrongly take it.
    const Case cases[] = {
        {{"a.jpg", "-o", "b.jpg"}, true},
        {{"a.jpg", "-o", "b.jpg", "--brightness", "-50", "--contrast", "150", "--size", "mid"}, true},
        {{"a.jpg", "-o", "b.jpg", "--brightness", "51"}, false},
        {{"a.jpg", "-o", "b.jpg", "--contrast", "49"}, false},
        {{"a.jpg", "-o", "b.jpg", "--contrast", "100x"}, false},
        {{"a.jpg", "-o", "b.jpg", "--size", "huge"}, false},
        {{"a.jpg", "-o", "b.jpg", "--format", "gif"}, false},
        {{"a.jpg", "-o", "b.jpg", "--film"}, false},
        {{"a.jpg", "-o", "b.jpg", "--sharpen", "2"}, false},
        {{"a.jpg"}, false},
        {{"-o", "b.jpg"}, false},
    };
    for (const Case& c : cases) {
        // Fresh options for every row keep a value parsed in one row from showing up in the next.
        DevelopOptions o;
        std::string error;
        std::string joined;
        for (const std::string& a : c.args) joined += a + " ";
        EXPECT_EQ(parseDevelopOptions(c.args, o, error), c.ok) << joined << error;
        if (!c.ok) {
            EXPECT_FALSE(error.empty()) << joined;
        }
    }
    DevelopOptions o;
    std::string error;
    ASSERT_TRUE(parseDevelopOptions({"a.jpg", "b.png", "-o", "out", "--preset", "p1", "--fx", "clean"}, o, error));
    EXPECT_EQ(o.inputs, (std::vector<std::string>{"a.jpg", "b.png"}));
    EXPECT_EQ(o.preset, "p1");
    EXPECT_EQ(o.fx, "clean");
    // Size, brightness and contrast were not on this command line, so these three values are the
    // defaults.
    EXPECT_EQ(o.size, "hi");
    EXPECT_EQ(o.brightness, 0);
    EXPECT_EQ(o.contrast, 100);
}

// The parse has to succeed even when expectOk is false, so an expected refusal can only come from
// planOutputs. EXPECT is used because ASSERT cannot return from a function that returns a value.
OutputPlan plan(const std::vector<std::string>& args, bool expectOk = true) {
    DevelopOptions o;
    std::string error;
    EXPECT_TRUE(parseDevelopOptions(args, o, error)) << error;
    OutputPlan p;
    EXPECT_EQ(planOutputs(o, p, error), expectOk) << error;
    return p;
}

TEST(DevelopOutputs, OnePhotoGoesIntoTheNamedFileInTheFormatOfItsExtension) {
    testing_support::TempDir dir;
    struct Case {
        const char* output;
        bool ok;
        PictureFormat format;
    };
    // In the refused rows the format is only a filler: the loop goes on to the next row before
    // reading it.
    const Case cases[] = {
        {"x.jpg", true, PictureFormat::JPEG},
        {"x.JPEG", true, PictureFormat::JPEG},
        {"x.png", true, PictureFormat::PNG},
        {"x.webp", false, PictureFormat::JPEG},
        {"x", false, PictureFormat::JPEG},
    };
    for (const Case& c : cases) {
        OutputPlan p = plan({"in.jpg", "-o", dir / c.output}, c.ok);
        if (!c.ok) continue;
        ASSERT_EQ(p.tasks.size(), 1u);
        EXPECT_EQ(p.tasks[0].output, dir / c.output);
        EXPECT_EQ(p.tasks[0].format, c.format) << c.output;
        EXPECT_TRUE(p.directory.empty());
    }
    // Both formats are known, but --format contradicts the extension, and that alone is refused.
    plan({"in.jpg", "-o", dir / "x.png", "--format", "jpg"}, false);
}

TEST(DevelopOutputs, SeveralPhotosGoIntoADirectoryUnderTheirOwnNames) {
    testing_support::TempDir dir;
    OutputPlan p = plan({"a/one.jpg", "b/two.webp", "-o", dir / "out", "--format", "png"});
    EXPECT_EQ(p.directory, dir / "out");
    ASSERT_EQ(p.tasks.size(), 2u);
    EXPECT_EQ(p.tasks[0].output, dir / "out/one.png");
    EXPECT_EQ(p.tasks[1].output, dir / "out/two.png");
    EXPECT_EQ(p.tasks[1].format, PictureFormat::PNG);

    // An existing directory takes even a single photo.
    std::filesystem::create_directories(dir / "existing");
    // No --format is given here, so three.png becomes three.jpg: inside a directory the format
    // falls back to JPEG, whatever the photo's own type.
    p = plan({"c/three.png", "-o", dir / "existing"});
    ASSERT_EQ(p.tasks.size(), 1u);
    EXPECT_EQ(p.tasks[0].output, dir / "existing/three.jpg");

    // Several photos cannot share one file.
    std::ofstream(dir / "file.jpg") << "x";
    plan({"a.jpg", "b.jpg", "-o", dir / "file.jpg"}, false);
    plan({"a.jpg", "b.jpg", "-o", dir / "new.jpg"}, false);
}

TEST(DevelopOutputs, APhotoIsNeverWrittenOverAnotherOrItself) {
    testing_support::TempDir dir;
    std::ofstream(dir / "same.jpg") << "a photo";
    // The first two photos both come to x.jpg, and the third would land on itself. The plan as a
    // whole still succeeds, because such clashes are kept in each task's refusal.
    OutputPlan p = plan({"a/x.jpg", "b/x.png", dir / "same.jpg", "-o", dir.path()});
    ASSERT_EQ(p.tasks.size(), 3u);
    EXPECT_TRUE(p.tasks[0].refusal.empty());
    EXPECT_NE(p.tasks[1].refusal.find("a/x.jpg"), std::string::npos) << p.tasks[1].refusal;
    EXPECT_FALSE(p.tasks[2].refusal.empty());

    p = plan({dir / "same.jpg", "-o", dir / "same.jpg"});
    EXPECT_FALSE(p.tasks[0].refusal.empty());
}

} // namespace
