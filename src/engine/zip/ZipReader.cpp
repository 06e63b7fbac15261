#include "engine/zip/ZipReader.h"

#include <sys/stat.h>
#include <zip.h>

#include <algorithm>

namespace eng {

struct ZipReader::Impl {
    Bytes data; // libzip reads straight from these bytes for the archive's whole life
    zip_t* archive = nullptr;
    zip_int64_t count = 0;

    ~Impl() {
        if (archive) zip_discard(archive);
    }

    bool describe(zip_int64_t index, Entry& entry) const {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(archive, zip_uint64_t(index), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME)) return false;
        entry.name = st.name;
        entry.isDirectory = !entry.name.empty() && entry.name.back() == '/';
        entry.size = (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
        zip_uint8_t opsys = 0;
        zip_uint32_t attributes = 0;
        // Whatever system the archive says made it: other readers (the virtual file system
        // among them) follow such an entry as a link for most of them.
        entry.isSymlink = zip_file_get_external_attributes(archive, zip_uint64_t(index), 0, &opsys, &attributes) == 0 &&
                          S_ISLNK(attributes >> 16);
        return true;
    }

    bool stream(zip_int64_t index, const ZipReader::Sink& sink, uint64_t maxSize) const {
        if (index < 0 || index >= count) return false;
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(archive, zip_uint64_t(index), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) return false;
        // The declared size is checked before anything is inflated, but it is only a claim: the
        // bytes are read in bounded pieces, so an entry that declares gigabytes and holds a few
        // bytes costs a few bytes, and no more than it declares is ever read.
        if (st.size > maxSize) return false;
        zip_file_t* file = zip_fopen_index(archive, zip_uint64_t(index), 0);
        if (!file) return false;
        bool ok = true;
        uint8_t piece[64 * 1024];
        uint64_t done = 0;
        while (ok && done < st.size) {
            const zip_int64_t n = zip_fread(file, piece, std::min<uint64_t>(sizeof piece, st.size - done));
            if (n <= 0) ok = false;
            else {
                done += uint64_t(n);
                ok = sink(piece, size_t(n));
            }
        }
        // One more read reaches the end of the entry, where libzip compares the checksum;
        // data beyond the declared size is an error too.
        if (ok) ok = zip_fread(file, piece, 1) == 0;
        ok = zip_fclose(file) == 0 && ok;
        return ok;
    }

    bool read(zip_int64_t index, Bytes& out, uint64_t maxSize) const {
        out.clear();
        const bool ok = stream(
            index,
            [&](const uint8_t* data, size_t size) {
                out.insert(out.end(), data, data + size);
                return true;
            },
            maxSize);
        if (!ok) Bytes().swap(out);
        return ok;
    }
};

std::unique_ptr<ZipReader> ZipReader::open(Bytes data) {
    if (data.empty()) return nullptr;
    auto impl = std::make_unique<Impl>();
    impl->data = std::move(data);
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(impl->data.data(), impl->data.size(), 0, &error);
    if (!source) {
        zip_error_fini(&error);
        return nullptr;
    }
    impl->archive = zip_open_from_source(source, ZIP_RDONLY, &error);
    zip_error_fini(&error);
    if (!impl->archive) {
        zip_source_free(source); // still ours when the open failed
        return nullptr;
    }
    impl->count = zip_get_num_entries(impl->archive, 0);
    if (impl->count < 0) return nullptr;
    return std::unique_ptr<ZipReader>(new ZipReader(std::move(impl)));
}

ZipReader::ZipReader(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
ZipReader::~ZipReader() = default;

int ZipReader::entryCount() const { return int(impl_->count); }

bool ZipReader::firstEntry(Entry& entry) {
    index_ = 0;
    return index_ < impl_->count && impl_->describe(index_, entry);
}

bool ZipReader::nextEntry(Entry& entry) {
    if (index_ < impl_->count) ++index_;
    return index_ < impl_->count && impl_->describe(index_, entry);
}

bool ZipReader::readCurrent(Bytes& out, uint64_t maxSize) { return impl_->read(index_, out, maxSize); }

bool ZipReader::streamCurrent(const Sink& sink, uint64_t maxSize) { return impl_->stream(index_, sink, maxSize); }

bool ZipReader::readEntry(const std::string& name, Bytes& out, uint64_t maxSize) {
    out.clear();
    const zip_int64_t index = zip_name_locate(impl_->archive, name.c_str(), 0);
    return index >= 0 && impl_->read(index, out, maxSize);
}

} // namespace eng
