#pragma once
// Builds zip archives in memory with libzip's writing side, for tests of the readers.
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

#include <sys/stat.h>
#include <zip.h>

#include "engine/base/Bytes.h"

namespace test_zip {

// Rewrites the uncompressed size that the named entry declares, in its local header and in
// the central directory, leaving its data and checksum as they are: the lie of a hostile zip.
inline void declareSize(eng::Bytes& archive, const std::string& name, uint32_t size) {
    auto u16 = [&](size_t at) { return size_t(archive[at]) | size_t(archive[at + 1]) << 8; };
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) archive[at + size_t(i)] = uint8_t(v >> (8 * i));
    };
    auto names = [&](size_t at, size_t lengthAt, size_t nameAt) {
        return at + nameAt + name.size() <= archive.size() && u16(at + lengthAt) == name.size() &&
               std::memcmp(&archive[at + nameAt], name.data(), name.size()) == 0;
    };
    int patched = 0;
    for (size_t at = 0; at + 46 <= archive.size(); ++at) {
        if (archive[at] != 'P' || archive[at + 1] != 'K') continue;
        if (archive[at + 2] == 3 && archive[at + 3] == 4 && names(at, 26, 30)) {
            put32(at + 22, size);
            ++patched;
        } else if (archive[at + 2] == 1 && archive[at + 3] == 2 && names(at, 28, 46)) {
            put32(at + 24, size);
            ++patched;
        }
    }
    if (patched != 2) throw std::runtime_error("declareSize: no entry " + name);
}

class ZipBuilder {
public:
    ZipBuilder() {
        zip_error_t error;
        zip_error_init(&error);
        source_ = zip_source_buffer_create(nullptr, 0, 0, &error);
        archive_ = source_ ? zip_open_from_source(source_, ZIP_TRUNCATE, &error) : nullptr;
        zip_error_fini(&error);
        if (!archive_) throw std::runtime_error("zip builder could not start");
        zip_source_keep(source_); // we read the finished bytes from it after zip_close
    }
    ~ZipBuilder() {
        if (archive_) zip_discard(archive_);
        if (source_) zip_source_free(source_);
    }
    ZipBuilder(const ZipBuilder&) = delete;
    ZipBuilder& operator=(const ZipBuilder&) = delete;

    ZipBuilder& file(const std::string& name, const std::string& content, bool compress = true) {
        const zip_int64_t index = addData(name, content);
        zip_set_file_compression(archive_, zip_uint64_t(index), compress ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0);
        return *this;
    }
    ZipBuilder& directory(const std::string& name) {
        if (zip_dir_add(archive_, name.c_str(), ZIP_FL_ENC_UTF_8) < 0) throw std::runtime_error("zip_dir_add " + name);
        return *this;
    }
    // A symbolic link: the entry's data is the link target, its unix mode says link, and the
    // system that made it is `opsys` (readers that look at it differ).
    ZipBuilder& symlink(const std::string& name, const std::string& target, zip_uint8_t opsys = ZIP_OPSYS_UNIX) {
        const zip_int64_t index = addData(name, target);
        zip_file_set_external_attributes(archive_, zip_uint64_t(index), 0, opsys, zip_uint32_t(S_IFLNK | 0777) << 16);
        return *this;
    }

    eng::Bytes bytes() {
        if (zip_close(archive_) != 0) throw std::runtime_error("zip_close");
        archive_ = nullptr;
        eng::Bytes out;
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_source_stat(source_, &st) != 0 || zip_source_open(source_) != 0) throw std::runtime_error("zip source");
        out.resize(size_t(st.size));
        const zip_int64_t n = zip_source_read(source_, out.data(), out.size());
        zip_source_close(source_);
        if (n != zip_int64_t(out.size())) throw std::runtime_error("zip source read");
        return out;
    }

private:
    zip_int64_t addData(const std::string& name, const std::string& content) {
        // libzip copies nothing until zip_close, so the bytes must outlive the builder's calls.
        // It takes no ownership of an empty buffer, so an empty entry gets none.
        char* copy = nullptr;
        if (!content.empty()) {
            copy = static_cast<char*>(std::malloc(content.size()));
            std::memcpy(copy, content.data(), content.size());
        }
        zip_source_t* data = zip_source_buffer(archive_, copy, content.size(), 1);
        const zip_int64_t index = zip_file_add(archive_, name.c_str(), data, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        if (index < 0) {
            zip_source_free(data);
            throw std::runtime_error("zip_file_add " + name);
        }
        return index;
    }

    zip_source_t* source_ = nullptr;
    zip_t* archive_ = nullptr;
};

} // namespace test_zip
