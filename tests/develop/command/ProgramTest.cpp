// `orvelline develop` through the real program, on a fresh data directory (installed by the
// first run) with small photos made here.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "MakePicture.h"
#include "PhotoExif.h"
#include "Program.h"
#include "TempDir.h"
#include "WebPPicture.h"
#include "engine/image/Image.h"
#include "engine/meta/Metadata.h"
#include "fxpack/Packer.h"

namespace fs = std::filesystem;

namespace {

using Outcome = testing_support::ProgramRun;

// Single quotes keep a path with spaces in one piece. A path that itself holds a single quote
// would end the quoting early.
std::string quoted(const std::string& s) { return "'" + s + "'"; }

// The data directory lies inside the test's own temporary directory, so runs within one test share
// what the first of them installed, and tests share nothing with each other.
Outcome develop(const testing_support::TempDir& dir, const std::string& args, int secondsAtMost = 0) {
    return testing_support::runOrvelline("develop " + args + " --data-dir " + quoted(dir / "data"), secondsAtMost);
}

// A file that cannot be opened gives empty bytes and no error, so callers notice it only through
// their later checks on the content.
eng::Bytes readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return eng::Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The stream is a temporary, closed at the end of the statement, so the bytes are out before the
// program is started. Opening it truncates, so a shorter file fully replaces a longer one.
void writeFile(const std::string& path, const eng::Bytes& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

struct Rgb {
    uint8_t r, g, b;
};

// Upright, a portrait picture of four coloured quarters.
const Rgb kQuarters[2][2] = {{{230, 30, 30}, {30, 200, 40}}, {{30, 40, 220}, {240, 220, 30}}}; // [top][left]

// The halves meet at w / 2 and h / 2: for 60 x 80, columns 0 to 29 are left and rows 0 to 39 are
// top.
eng::Image quarters(int w, int h) {
    return testing_support::makePicture(w, h, [w, h](int x, int y) {
        const Rgb c = kQuarters[y < h / 2 ? 0 : 1][x < w / 2 ? 0 : 1];
        return eng::Color4B{c.r, c.g, c.b, 255};
    });
}

// A JPEG photo with an EXIF block holding the camera's make and an orientation.
eng::Bytes withExif(const eng::Bytes& jpeg, int orientation, const std::string& make) {
    return testing_support::jpegWithExif(jpeg, testing_support::exifBlock(orientation, make));
}

// A failed decode is recorded with the path and the decoder's reason, but the test goes on with an
// empty image, since ASSERT cannot be used in a function that returns a value.
eng::Image decoded(const std::string& path) {
    eng::DecodeResult r = eng::decodeImage(readFile(path));
    EXPECT_TRUE(r.image) << path << ": " << r.error;
    return r.image ? *r.image : eng::Image{};
}

// Which quarter colour the pixel is nearest to, as "top-left" etc.; JPEG and the neutral film
// move colours a little, not across quarters.
std::string quarterAt(const eng::Image& image, float fx, float fy) {
    // The position is given as fractions, so one call suits a print of any size: 0.25, 0.25 in a
    // 60 x 80 picture is column 15, row 20, at four bytes a pixel.
    const uint8_t* p = image.row(int(fy * float(image.height))) + size_t(fx * float(image.width)) * 4;
    const char* names[2][2] = {{"top-left", "top-right"}, {"bottom-left", "bottom-right"}};
    std::string best;
    // Larger than any possible distance, which is at most 3 * 255 * 255 = 195075, so the first
    // quarter tried always replaces it.
    int bestDistance = 1 << 30;
    for (int t = 0; t < 2; ++t)
        for (int l = 0; l < 2; ++l) {
            const Rgb c = kQuarters[t][l];
            const int d = (p[0] - c.r) * (p[0] - c.r) + (p[1] - c.g) * (p[1] - c.g) + (p[2] - c.b) * (p[2] - c.b);
            if (d < bestDistance) bestDistance = d, best = names[t][l];
        }
    // Distances are squared, so this allows a colour to be less than 60 away. The two closest
    // quarter colours, top-left and bottom-right, are about 190 apart, so no pixel can be that
    // near to two of them; a blend or a border colour far from all four gives "none".
    return bestDistance < 60 * 60 ? best : "none";
}

TEST(DevelopProgram, WritesJpegOrPngByTheExtensionWithTheStampAndThePhotosExif) {
    testing_support::TempDir dir;
    writeFile(dir / "photo.jpg", withExif(eng::encodeJPEG(quarters(60, 80), 95), 1, "OrvelTest"));

    Outcome r = develop(dir, quoted(dir / "photo.jpg") + " -o " + quoted(dir / "out.jpg") + " --film warm --size lo");
    ASSERT_EQ(r.status, 0) << r.output;
    const eng::Bytes jpeg = readFile(dir / "out.jpg");
    // The type is read from the bytes, so a PNG written under a .jpg name would fail here.
    EXPECT_EQ(eng::detectImageType(jpeg.data(), jpeg.size()), eng::ImageType::JPEG);
    const eng::Image picture = decoded(dir / "out.jpg");
    const std::optional<eng::meta::Stamp> stamp = eng::meta::readStamp(jpeg);
    ASSERT_TRUE(stamp);
    EXPECT_EQ(stamp->film, "warm");
    // FX and border come from the preset a first run starts with, Golden Classic.
    EXPECT_EQ(stamp->fx, "vignette");
    EXPECT_EQ(stamp->border, "classic");
    EXPECT_EQ(stamp->width, picture.width);
    EXPECT_EQ(stamp->height, picture.height);
    // Asserted rather than expected, because the next lines index into the string: 10 characters
    // of date, a space and 8 of time make 19.
    ASSERT_EQ(stamp->developed.size(), 19u) << stamp->developed; // "YYYY:MM:DD HH:MM:SS"
    EXPECT_EQ(stamp->developed[4], ':');
    EXPECT_EQ(stamp->developed[10], ' ');
    const eng::meta::PhotoInfo info = eng::meta::readPhotoInfo(jpeg);
    EXPECT_EQ(info.make, "OrvelTest");
    EXPECT_EQ(info.orientation, 1);

    // The same command with only the extension changed, so the PNG must come out at the JPEG's
    // size.
    r = develop(dir, quoted(dir / "photo.jpg") + " -o " + quoted(dir / "out.png") + " --film warm --size lo");
    ASSERT_EQ(r.status, 0) << r.output;
    const eng::Bytes png = readFile(dir / "out.png");
    EXPECT_EQ(eng::detectImageType(png.data(), png.size()), eng::ImageType::PNG);
    const eng::Image lossless = decoded(dir / "out.png");
    EXPECT_EQ(lossless.width, picture.width);
    EXPECT_EQ(lossless.height, picture.height);
}

TEST(DevelopProgram, TurnsAPhotoTakenSidewaysUprightExactlyOnceInEveryFormat) {
    testing_support::TempDir dir;
    // Stored as a sideways camera keeps it: the upright picture turned a quarter to the left,
    // with orientation 6 ("turn clockwise to view").
    const eng::Image upright = quarters(60, 80);
    eng::Image stored;
    stored.width = upright.height;
    stored.height = upright.width;
    stored.pixels.resize(upright.pixels.size());
    // Stored pixel (sx, sy) takes the upright pixel in row sx, column 59 - sy. The stored top-left
    // corner therefore holds the upright picture's top-right one, and a clockwise quarter turn
    // brings it back there.
    for (int sy = 0; sy < stored.height; ++sy)
        for (int sx = 0; sx < stored.width; ++sx)
            std::memcpy(stored.row(sy) + size_t(sx) * 4, upright.row(sx) + size_t(stored.height - 1 - sy) * 4, 4);
    // One block serves all three photos, so only the container it is embedded in differs between
    // them.
    const eng::Bytes exif = testing_support::exifBlock(6, "OrvelTest");
    const struct {
        const char* name;
        eng::Bytes file;
    } photos[] = {
        {"sideways.jpg", testing_support::jpegWithExif(eng::encodeJPEG(stored, 95), exif)},
        {"sideways.png", testing_support::pngWithExif(eng::encodePNG(stored), exif)},
        {"sideways.webp", testing_support::webpWithExif(testing_support::lossyWebP(stored), stored.width, stored.height, exif)},
    };
    for (const auto& photo : photos) {
        SCOPED_TRACE(photo.name);
        writeFile(dir / photo.name, photo.file);
        // The shipped default: neutral film, clean FX, no border, whose print is portrait 3:4.
        const Outcome r = develop(dir, quoted(dir / photo.name) + " -o " + quoted(dir / "upright.jpg") + " --size lo");
        // All photos are written to the same upright.jpg. Stopping on a bad status keeps the
        // checks below from reading the picture left by the previous photo.
        ASSERT_EQ(r.status, 0) << r.output;
        const eng::Image out = decoded(dir / "upright.jpg");
        ASSERT_GT(out.height, out.width);
        // The shape alone is not enough: a picture turned by a further half turn would still be
        // portrait, but with opposite quarters swapped.
        EXPECT_EQ(quarterAt(out, 0.25f, 0.25f), "top-left");
        EXPECT_EQ(quarterAt(out, 0.75f, 0.25f), "top-right");
        EXPECT_EQ(quarterAt(out, 0.25f, 0.75f), "bottom-left");
        EXPECT_EQ(quarterAt(out, 0.75f, 0.75f), "bottom-right");
        // The pixels are already upright, so the photo's orientation 6 must not be carried over,
        // or a viewer would turn the picture a second time.
        EXPECT_EQ(eng::meta::readPhotoInfo(readFile(dir / "upright.jpg")).orientation, 1);
    }
}

TEST(DevelopProgram, DevelopsABatchIntoADirectoryAndReportsThePhotoThatFailed) {
    testing_support::TempDir dir;
    writeFile(dir / "a.jpg", eng::encodeJPEG(quarters(60, 80), 90));
    writeFile(dir / "b.png", eng::encodePNG(quarters(30, 40)));
    writeFile(dir / "c.webp", testing_support::lossyWebP(quarters(90, 120)));
    std::ofstream(dir / "d.jpg") << "not a picture";
    const Outcome r = develop(dir, quoted(dir / "a.jpg") + " " + quoted(dir / "b.png") + " " + quoted(dir / "c.webp") +
                                       " " + quoted(dir / "d.jpg") + " -o " + quoted(dir / "out") + " --size lo");
    // One bad photo makes the whole run end with 1, although the other three are still developed.
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find(dir / "d.jpg"), std::string::npos) << r.output;
    // Without --format every picture in the directory is a JPEG, so b.png and c.webp come out as
    // b.jpg and c.jpg.
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) {
        const eng::Image out = decoded(dir / (std::string("out/") + name));
        EXPECT_EQ(quarterAt(out, 0.25f, 0.25f), "top-left") << name;
    }
    // Nothing else: no picture for the bad photo, no temporary files left behind.
    size_t entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir / "out")) ++entries;
    EXPECT_EQ(entries, 3u);
}

TEST(DevelopProgram, RefusalsNameTheirCauseFailAndWriteNothing) {
    testing_support::TempDir dir;
    writeFile(dir / "photo.jpg", eng::encodeJPEG(quarters(60, 80), 90));
    std::ofstream(dir / "garbage.jpg") << "GIF89a, or anything else that is not a photo";
    // A PNG header promising 100000 x 100000 pixels, far over the limit, and nothing after it.
    eng::Bytes hostile = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                          0x00, 0x01, 0x86, 0xA0, 0x00, 0x01, 0x86, 0xA0, 8, 6, 0, 0, 0, 0, 0, 0, 0};
    // Width and height are both the big-endian bytes 00 01 86 A0, that is 65536 + 34464 = 100000.
    // The file is only 33 bytes long, so the size it claims has no relation to the data it holds.
    writeFile(dir / "huge.png", hostile);
    struct Case {
        const char* what;
        std::string args;
        std::string named; // what the message must name
    };
    const std::string photo = quoted(dir / "photo.jpg");
    // The message has to repeat what the user typed: the unknown name for a bad option, the full
    // path for a bad photo.
    const Case cases[] = {
        {"unknown preset", photo + " --preset no-such-preset", "no-such-preset"},
        {"unknown film", photo + " --film no-such-film", "no-such-film"},
        {"unknown border", photo + " --border no-such-border", "no-such-border"},
        {"unreadable photo", quoted(dir / "garbage.jpg"), dir / "garbage.jpg"},
        {"over the pixel limit", quoted(dir / "huge.png"), dir / "huge.png"},
        {"missing photo", quoted(dir / "missing.jpg"), dir / "missing.jpg"},
    };
    for (const Case& c : cases) {
        const Outcome r = develop(dir, c.args + " -o " + quoted(dir / "out.jpg") + " --size lo");
        EXPECT_NE(r.status, 0) << c.what;
        EXPECT_NE(r.output.find(c.named), std::string::npos) << c.what << ": " << r.output;
        EXPECT_FALSE(fs::exists(dir / "out.jpg")) << c.what;
        // This looks at the test's directory itself, where out.jpg would have gone, and not into
        // the data directory below it.
        for (const auto& e : fs::directory_iterator(dir.path()))
            EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << c.what << ": " << e.path();
    }
}

TEST(DevelopProgram, AnInputThatIsNotARegularFileIsRefusedWithoutWaitingOnIt) {
    testing_support::TempDir dir;
    writeFile(dir / "photo.jpg", eng::encodeJPEG(quarters(60, 80), 90));
    // Nothing ever writes into the FIFO: whatever opens it to read waits for ever.
    ASSERT_EQ(::mkfifo((dir / "pipe.jpg").c_str(), 0600), 0);
    const std::string pipe = quoted(dir / "pipe.jpg"), photo = quoted(dir / "photo.jpg");
    struct Case {
        const char* what;
        std::string inputs, output;
        std::string developed; // the good photo's output, when there is one
    };
    // The FIFO is tried alone, before a good photo and after one, so a wait is caught whether it
    // happens at the start or midway, and the good photo must be developed in either order.
    const Case cases[] = {
        {"alone", pipe, dir / "out.jpg", ""},
        {"first of a batch", pipe + " " + photo, dir / "first/", dir / "first/photo.jpg"},
        {"later in a batch", photo + " " + pipe, dir / "later/", dir / "later/photo.jpg"},
    };
    for (const Case& c : cases) {
        // The limit of 30 seconds turns a run that waits on the FIFO into a failed test instead of
        // one that hangs the whole suite.
        const Outcome r = develop(dir, c.inputs + " -o " + quoted(c.output) + " --size lo", 30);
        ASSERT_FALSE(r.timedOut) << c.what << ": it waited on the FIFO";
        EXPECT_EQ(r.status, 1) << c.what << ": " << r.output;
        EXPECT_NE(r.output.find(dir / "pipe.jpg: it is not a regular file"), std::string::npos) << c.what << ": " << r.output;
        // Alone, the output names a file that must not exist. In a batch it names a directory,
        // which must hold the good photo's picture and none for the FIFO.
        if (c.developed.empty()) {
            EXPECT_FALSE(fs::exists(c.output)) << c.what;
        } else {
            EXPECT_FALSE(fs::exists(fs::path(c.output) / "pipe.jpg")) << c.what;
            EXPECT_TRUE(fs::exists(c.developed)) << c.what;
        }
    }
}

TEST(DevelopProgram, ADamagedEffectArchiveFailsTheRunNamingItAndWritesNothing) {
    testing_support::TempDir dir;
    writeFile(dir / "photo.jpg", eng::encodeJPEG(quarters(60, 80), 90));
    const std::string photo = quoted(dir / "photo.jpg");
    // The first run installs the shipped effects; later runs find them in place.
    ASSERT_EQ(develop(dir, photo + " -o " + quoted(dir / "first.jpg") + " --size lo").status, 0);
    struct Case {
        const char* what;
        const char* archive; // below the effects directory
        bool cut;            // cut in half, else replaced by random bytes of the same length
    };
    // Each archive belongs to an effect the command below asks for by name, so every damaged file
    // is one that the run has to use.
    const Case cases[] = {
        {"film, random bytes", "film/warm.zph", false},
        {"FX, cut short", "fx/grain.zph", true},
        {"border, cut short", "border/classic.zph", true},
    };
    // The fixed seed makes the random bytes the same on every run, so a failure can be repeated.
    std::mt19937 random(9);
    for (const Case& c : cases) {
        const std::string archive = dir / "data/fx/" + c.archive;
        const eng::Bytes original = readFile(archive);
        // An archive that could not be read would come back empty, and damaging it would then
        // prove nothing.
        ASSERT_GT(original.size(), 1000u) << c.what;
        // The first half of the archive is kept as it was. For the random case the buffer grows
        // back to full length and every byte is overwritten, so only the length still matches.
        eng::Bytes damaged(original.begin(), original.begin() + ptrdiff_t(original.size() / 2));
        if (!c.cut) {
            damaged.resize(original.size());
            for (uint8_t& b : damaged) b = uint8_t(random());
        }
        writeFile(archive, damaged);
        // Removing a file that is not there is no error, so this works on the first round too, and
        // it ensures that an out.jpg found afterwards was written by this run.
        fs::remove(dir / "out.jpg");
        const Outcome r =
            develop(dir, photo + " -o " + quoted(dir / "out.jpg") + " --film warm --fx grain --border classic --size lo");
        EXPECT_EQ(r.status, 1) << c.what << ": " << r.output;
        EXPECT_NE(r.output.find(archive + " is damaged"), std::string::npos) << c.what << ": " << r.output;
        EXPECT_FALSE(fs::exists(dir / "out.jpg")) << c.what;
        // Put back before the next case, so that only one archive is damaged at a time and the
        // message can be tied to it.
        writeFile(archive, original);
    }
    // Mended, the same run goes through.
    EXPECT_EQ(develop(dir, photo + " -o " + quoted(dir / "out.jpg") + " --film warm --fx grain --border classic --size lo")
                  .status,
              0);
}

// An FX whose full-size script would run for hours in a library loop: the run fails on the
// script's limits instead, and writes nothing.
TEST(DevelopProgram, ARunawayEffectScriptFailsTheRunAndWritesNothing) {
    testing_support::TempDir dir;
    writeFile(dir / "photo.jpg", eng::encodeJPEG(quarters(60, 80), 90));
    const std::string photo = quoted(dir / "photo.jpg");
    // This run installs the shipped effects, so the repacked archive further down replaces an
    // installed one and is in place before the run that must fail.
    ASSERT_EQ(develop(dir, photo + " -o " + quoted(dir / "first.jpg") + " --size lo").status, 0);
    // The installed clean FX, packed again with a render script of its own.
    const std::string source = dir / "clean";
    // Without the recursive option, only the files directly in the folder are copied, not those in
    // subfolders.
    fs::copy(testing_support::sourceDir() + "assets/effects/fx/clean", source);
    // This replaces any render.lua that was copied. The script asks for 1 << 40 moves, about 1.1
    // million million, inside one library call. The table is empty, so only nil is moved and it
    // does not grow: the run cannot end early by filling memory.
    std::ofstream(source + "/render.lua") << "table.move({}, 1, 1 << 40, 1)\n";
    std::vector<fxpack::Entry> entries;
    eng::Bytes zip;
    std::string error;
    // Packing is tried only once the entries are gathered. Both steps report through the same
    // error string, so the message printed comes from the one that failed.
    ASSERT_TRUE(fxpack::effectEntries(source, "clean", testing_support::sourceDir() + "assets/effects/shared", entries,
                                      error) &&
                fxpack::zipEntries(entries, zip, error))
        << error;
    writeFile(dir / "data/fx/fx/clean.zph", zip);

    // The effect is named explicitly so that the run uses the replaced archive, whatever the
    // starting preset would choose.
    const Outcome r = develop(dir, photo + " -o " + quoted(dir / "out.jpg") + " --fx clean --size lo");
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find("render.lua"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("ran past its"), std::string::npos) << r.output; // its time or its instructions
    EXPECT_FALSE(fs::exists(dir / "out.jpg"));
}

} // namespace
