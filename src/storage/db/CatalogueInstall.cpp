#include "storage/db/CatalogueInstall.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

#include "storage/db/SqLiteManager.h"
#include "storage/db/Statement.h"

namespace fs = std::filesystem;

namespace {

// A temporary file beside the target, removed (with any journal SQLite left next to it)
// unless it was moved into place.
class TempCatalogue {
public:
    explicit TempCatalogue(const std::string& target) {
        std::string pattern = target + ".new-XXXXXX";
        int fd = mkstemp(pattern.data());
        if (fd < 0) throw std::runtime_error("cannot create a file beside " + target + ": " + std::strerror(errno));
        ::close(fd);
        path_ = pattern;
    }
    ~TempCatalogue() {
        if (path_.empty()) return;
        std::error_code ec;
        fs::remove(path_, ec);
        fs::remove(path_ + "-journal", ec);
    }
    TempCatalogue(const TempCatalogue&) = delete;
    TempCatalogue& operator=(const TempCatalogue&) = delete;

    const std::string& path() const { return path_; }

    void write(const std::vector<char>& bytes) const {
        int fd = ::open(path_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        if (fd < 0) throw std::runtime_error("cannot write " + path_ + ": " + std::strerror(errno));
        size_t done = 0;
        while (done < bytes.size()) {
            ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                std::string reason = std::strerror(errno);
                ::close(fd);
                throw std::runtime_error("cannot write " + path_ + ": " + reason);
            }
            done += size_t(n);
        }
        bool synced = ::fsync(fd) == 0;
        bool closed = ::close(fd) == 0;
        if (!synced || !closed) throw std::runtime_error("cannot write " + path_ + ": " + std::strerror(errno));
    }

    void moveTo(const std::string& target) {
        if (std::rename(path_.c_str(), target.c_str()) != 0)
            throw std::runtime_error("cannot move " + path_ + " to " + target + ": " + std::strerror(errno));
        path_.clear();
    }

private:
    std::string path_;
};

std::vector<char> readWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read the shipped catalogue " + path);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad() || bytes.empty()) throw std::runtime_error("cannot read the shipped catalogue " + path);
    return bytes;
}

// Carries the device's rows from the attached old catalogue into the new one. Explicit
// column lists, so that a catalogue of another shape fails here instead of mixing columns.
// They follow the tables of assets/catalogue/schema.sql.
void carryOver(storage::Connection& db, const std::string& oldPath) {
    {
        storage::Statement attach(db.handle(), "ATTACH DATABASE ?1 AS old");
        attach.bind(1, oldPath);
        attach.step();
    }
    const std::string effect = R"("id", "key", "name", "desc", "style", "filename", "version", "new", "bundle", "bundleimg")";
    const std::string favorite = R"("id", "film", "fx", "border", "name", "factory", "icon", "banner", "sample")";
    const std::string bundle = R"("id", "key", "name", "desc", "icon", "banner", "content", "likes", "version", )"
                               R"("liked", "installed", "version_installed")";
    auto copy = [&](const char* verb, const std::string& table, const std::string& columns, const std::string& where) {
        db.exec(std::string(verb) + " INTO main." + table + " (" + columns + ") SELECT " + columns + " FROM old." +
                table + where);
    };
    {
        storage::Transaction transaction(db.handle());
        // The user's presets win over everything; bundle presets and effects only fill in
        // what the shipped catalogue does not have.
        copy("INSERT OR REPLACE", "Favorites", favorite, " WHERE factory = 0");
        copy("INSERT OR IGNORE", "Favorites", favorite, "");
        for (const char* table : {"Films", "Fx", "Borders"}) copy("INSERT OR IGNORE", table, effect, "");
        // Whole bundle rows: liked, installed and version_installed exist only on the device.
        copy("INSERT OR REPLACE", "Bundles", bundle, "");
        copy("INSERT OR REPLACE", "Settings", R"("id", "value")", "");
        transaction.commit();
    }
    db.exec("DETACH DATABASE old");
}

} // namespace

bool installCatalogue(const std::string& shippedPath, const std::string& livePath, std::string* error) {
    try {
        const std::vector<char> shipped = readWhole(shippedPath);
        std::error_code ec;
        fs::path parent = fs::path(livePath).parent_path();
        if (!parent.empty()) fs::create_directories(parent, ec);

        TempCatalogue next(livePath);
        next.write(shipped);
        if (fs::exists(livePath)) {
            storage::Connection db(next.path(), storage::Connection::Mode::ReadWrite);
            carryOver(db, livePath);
        }
        next.moveTo(livePath);

        if (SqLiteManager::isCreated() && SqLiteManager::getInstance().path() == livePath)
            SqLiteManager::getInstance().reopen();
        return true;
    } catch (const std::exception& e) {
        if (error) *error = e.what();
        return false;
    }
}
