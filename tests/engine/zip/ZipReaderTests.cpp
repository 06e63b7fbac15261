/*
 * Builds small zip archives in memory, sometimes edits their raw bytes, and checks what the reader
 * makes of them. Each test opens its bytes with ZipReader::open, then reads either by walking a
 * cursor (firstEntry, readCurrent, nextEntry) or by name with readEntry. Failed reads must return
 * false and leave the output buffer empty. No files on disk are needed, and each test builds its
 * own archive and reader.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>

#include "ZipBuilder.h"
#include "engine/zip/ZipReader.h"

using eng::Bytes;
using eng::ZipReader;
using test_zip::ZipBuilder;
using test_zip::declareSize;

namespace {
std::string text(const Bytes& b) { return std::string(b.begin(), b.end()); }

// Offset of `needle` in the archive's bytes (the stored data of an uncompressed entry).
size_t find(const Bytes& hay, const std::string& needle) {
    // Gives the first match. A miss throws, because the end offset would make a caller that
    // patches the byte write past the archive.
    const auto it = std::search(hay.begin(), hay.end(), needle.begin(), needle.end());
    if (it == hay.end()) throw std::runtime_error("not found: " + needle);
    return size_t(it - hay.begin());
}
} // namespace

TEST(ZipReader, WalksEntriesInArchiveOrder) {
    std::string big;
    for (int i = 0; i < 20000; ++i) big += char('a' + i % 26);
    ZipBuilder zip;
    zip.directory("fx/").file("fx/script.lua", "return 1").symlink("fx/link", "/etc/passwd").file("empty", "")
        .file("big.txt", big).symlink("fx/odd-link", "..", 131); // a link "made" by a system of no known number
    const auto reader = ZipReader::open(zip.bytes());
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->entryCount(), 6);

    struct Expected {
        std::string name;
        bool isDirectory, isSymlink;
        std::string content;
    };
    const std::vector<Expected> expected = {
        {"fx/", true, false, ""},
        {"fx/script.lua", false, false, "return 1"},
        {"fx/link", false, true, "/etc/passwd"},
        {"empty", false, false, ""},
        {"big.txt", false, false, big},
        {"fx/odd-link", false, true, ".."},
    };
    ZipReader::Entry entry;
    bool more = reader->firstEntry(entry);
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.name);
        ASSERT_TRUE(more);
        EXPECT_EQ(entry.name, e.name);
        EXPECT_EQ(entry.isDirectory, e.isDirectory);
        EXPECT_EQ(entry.isSymlink, e.isSymlink);
        EXPECT_EQ(entry.size, e.content.size());
        // Filled beforehand so that a read which succeeds without touching the buffer is caught,
        // above all for the entries with no content.
        Bytes data = {'s', 't', 'a', 'l', 'e'};
        ASSERT_TRUE(reader->readCurrent(data));
        EXPECT_EQ(text(data), e.content);
        more = reader->nextEntry(entry);
    }
    EXPECT_FALSE(more);
    // Asking again after the end must still say there is nothing more.
    EXPECT_FALSE(reader->nextEntry(entry));

    Bytes data;
    EXPECT_TRUE(reader->readEntry("fx/script.lua", data));
    EXPECT_EQ(text(data), "return 1");
    EXPECT_FALSE(reader->readEntry("fx/missing.lua", data));
    // The buffer still held "return 1" from the read before, so this shows that a miss clears it.
    EXPECT_TRUE(data.empty());
}

TEST(ZipReader, RefusesWhatIsNotAZip) {
    Bytes archive = ZipBuilder().file("a.txt", "hello").bytes();
    // A zip's directory and end record sit at its tail, so the first half has lost them.
    const Bytes cut(archive.begin(), archive.begin() + std::ptrdiff_t(archive.size() / 2));
    const Bytes garbage(200, 0x5A);
    for (const Bytes& bytes : {Bytes{}, garbage, cut}) EXPECT_FALSE(ZipReader::open(bytes));
}

TEST(ZipReader, SizeLimitIsCheckedBeforeReading) {
    const auto reader = ZipReader::open(ZipBuilder().file("data.bin", std::string(1000, 'z')).bytes());
    ASSERT_TRUE(reader);
    ZipReader::Entry entry;
    ASSERT_TRUE(reader->firstEntry(entry));
    Bytes data;
    // The limit is inclusive: 1000 bytes are refused at 999 and accepted at 1000 below. The
    // refusal leaves the entry current, so it can be read again.
    EXPECT_FALSE(reader->readCurrent(data, 999));
    EXPECT_TRUE(data.empty());
    EXPECT_FALSE(reader->readEntry("data.bin", data, 999));
    EXPECT_TRUE(reader->readCurrent(data, 1000));
    EXPECT_EQ(data.size(), 1000u);
}

TEST(ZipReader, ChecksumMismatchFailsTheRead) {
    // Stored, not deflated, so the content can be found in the archive and changed without
    // breaking a compressed stream.
    Bytes archive = ZipBuilder().file("good.txt", "GOOD-CONTENT", false).file("bad.txt", "BAD-CONTENT!", false).bytes();
    archive[find(archive, "BAD-CONTENT!")] = 'X'; // same length, wrong CRC
    const auto reader = ZipReader::open(archive);
    ASSERT_TRUE(reader);
    Bytes data;
    EXPECT_TRUE(reader->readEntry("good.txt", data));
    EXPECT_EQ(text(data), "GOOD-CONTENT");
    EXPECT_FALSE(reader->readEntry("bad.txt", data));
    EXPECT_TRUE(data.empty());
}

namespace {

// A high-water mark in KiB on Linux. It does not fall when memory is freed, so a difference shows
// only growth beyond the earlier peak.
long peakResidentKiB() {
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace

// An entry may declare any size; only the bytes that arrive take memory. The sizes are
// below the reader's limit, so only reading in pieces keeps them from being allocated.
TEST(ZipReader, DeclaredSizesThatLieCostOnlyTheBytesThatArrive) {
    Bytes archive = ZipBuilder().file("small.txt", std::string(1000, 's')).file("big.bin", std::string(1000, 'b')).bytes();
    declareSize(archive, "big.bin", 1800u * 1000 * 1000);
    declareSize(archive, "small.txt", 10);
    // Holds only if the repeated letters were deflated, since either entry stored plainly would
    // take 1000 bytes.
    ASSERT_LT(archive.size(), 1000u);
    const auto reader = ZipReader::open(archive);
    ASSERT_TRUE(reader);
    const long before = peakResidentKiB();
    Bytes data;
    EXPECT_FALSE(reader->readEntry("big.bin", data));
    EXPECT_TRUE(data.empty());
    // Allocating the declared size and filling it would add about 1,757,800 KiB, far over the
    // 65,536 allowed here.
    EXPECT_LT(peakResidentKiB() - before, 64 * 1024) << "KiB more at the peak";
    // Declaring less than it holds is refused too: nothing beyond the declared size is read.
    EXPECT_FALSE(reader->readEntry("small.txt", data));
    EXPECT_TRUE(data.empty());
}
