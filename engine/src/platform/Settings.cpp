#include "eng/Settings.hpp"

#include "eng/Clock.hpp"
#include "eng/FileUtils.hpp"
#include "eng/Log.hpp"

#include <algorithm>
#include <climits>
#include <filesystem>
#include <mutex>
#include <sqlite3.h>
#include <string_view>

namespace eng {

namespace fs = std::filesystem;

namespace {

// One row per key; `type` says how `value` reads back, so the store can be listed and
// edited by hand with the sqlite3 tool.
constexpr const char* kSchema = "CREATE TABLE IF NOT EXISTS settings ("
                                " key TEXT PRIMARY KEY NOT NULL,"
                                " type TEXT NOT NULL CHECK (type IN ('bool','int','string')),"
                                " value NOT NULL"
                                ") WITHOUT ROWID";

struct DbClose {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct StmtFinalize {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Db = std::unique_ptr<sqlite3, DbClose>;
using Stmt = std::unique_ptr<sqlite3_stmt, StmtFinalize>;

bool isDamage(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// Resets a reused statement when it goes out of scope, whatever path leaves.
struct Resetter {
    sqlite3_stmt* stmt;
    ~Resetter() {
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
    }
};

void bindText(sqlite3_stmt* stmt, int index, std::string_view text) {
    sqlite3_bind_text64(stmt, index, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8);
}

std::string columnText(sqlite3_stmt* stmt, int column) {
    const auto* p = sqlite3_column_text(stmt, column);
    const int n = sqlite3_column_bytes(stmt, column);
    return p != nullptr ? std::string(reinterpret_cast<const char*>(p), static_cast<std::size_t>(n))
                        : std::string();
}

} // namespace

struct Settings::Impl {
    std::mutex mutex;
    Db db;
    std::string path; // empty for the in-memory fallback
    bool opened = false;
    Stmt get;
    Stmt put;
    Stmt list;
    bool writeFailureLogged = false;
    bool followsWritable = true;
    std::string target; // the file asked for, kept when only the fallback opened

    // Opens and checks a file; the error code of the first step that failed.
    int tryOpen(const std::string& file) {
        sqlite3* raw = nullptr;
        int rc = sqlite3_open_v2(file.c_str(), &raw,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                                 nullptr);
        Db candidate(raw);
        if (rc != SQLITE_OK) {
            return rc;
        }
        sqlite3_busy_timeout(raw, 2000);
        // WAL: a commit appends to the log and never rewrites pages in place, so a kill or
        // power cut leaves the old or the new value. NORMAL: no fsync per commit (a commit
        // is in the OS once the call returns, which a killed process cannot undo; a power
        // cut may lose the last commits but never corrupts).
        for (const char* sql : {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=NORMAL", kSchema}) {
            rc = sqlite3_exec(raw, sql, nullptr, nullptr, nullptr);
            if (rc != SQLITE_OK) {
                return rc;
            }
        }
        sqlite3_stmt* check = nullptr;
        rc = sqlite3_prepare_v2(raw, "PRAGMA quick_check", -1, &check, nullptr);
        Stmt checkStmt(check);
        if (rc != SQLITE_OK) {
            return rc;
        }
        rc = sqlite3_step(check);
        if (rc != SQLITE_ROW || columnText(check, 0) != "ok") {
            return SQLITE_CORRUPT;
        }
        checkStmt.reset();
        rc = prepare(raw);
        if (rc != SQLITE_OK) {
            return rc;
        }
        db = std::move(candidate);
        return SQLITE_OK;
    }

    int prepare(sqlite3* raw) {
        const auto one = [raw](const char* sql, Stmt& out) {
            sqlite3_stmt* s = nullptr;
            const int rc = sqlite3_prepare_v3(raw, sql, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr);
            out.reset(s);
            return rc;
        };
        int rc = one("SELECT type, value FROM settings WHERE key = ?1", get);
        if (rc == SQLITE_OK) {
            rc =
                one("INSERT INTO settings (key, type, value) VALUES (?1, ?2, ?3)"
                    " ON CONFLICT (key) DO UPDATE SET type = excluded.type, value = excluded.value",
                    put);
        }
        if (rc == SQLITE_OK) {
            rc = one("SELECT key, type, value FROM settings ORDER BY key", list);
        }
        return rc;
    }

    void closeDb() {
        get.reset();
        put.reset();
        list.reset();
        db.reset();
        path.clear();
        opened = false;
        writeFailureLogged = false;
    }

    // Moves a damaged store and its WAL files aside, keeping them for the player.
    static void moveAside(const std::string& file) {
        const std::string aside =
            file + ".damaged-" + std::to_string(static_cast<long long>(Clock::now()));
        for (const char* suffix : {"", "-wal", "-shm"}) {
            std::error_code ec;
            if (fs::exists(file + suffix, ec)) {
                fs::rename(file + suffix, aside + suffix, ec);
            }
        }
        logError("settings: %s is damaged; moved it to %s and starting with empty settings",
                 file.c_str(), aside.c_str());
    }

    bool openLocked(const std::string& file) {
        closeDb();
        opened = true;
        int rc = tryOpen(file);
        if (rc != SQLITE_OK && isDamage(rc)) {
            closeDb();
            opened = true;
            moveAside(file);
            rc = tryOpen(file);
        }
        if (rc == SQLITE_OK) {
            path = file;
            return true;
        }
        logError("settings: cannot open %s (%s); settings will not be kept", file.c_str(),
                 sqlite3_errstr(rc));
        closeDb();
        opened = true;
        tryOpen(":memory:");
        return false;
    }

    // The store normally lives in the writable directory and follows it when it changes
    // (tests and tools point it elsewhere); openFile pins it to one file.
    void ensureOpen() {
        if (opened && !followsWritable) {
            return;
        }
        std::string wanted = FileUtils::instance().writablePath() + kFileName;
        if (!opened || wanted != target) {
            openLocked(wanted);
            target = std::move(wanted);
        }
    }

    // The row of a key: type and the statement positioned on it; false when missing.
    template <class Read>
    auto read(const std::string& key, Read&& readRow, decltype(readRow(nullptr)) fallback) {
        std::lock_guard lock(mutex);
        ensureOpen();
        if (!get) {
            return fallback;
        }
        Resetter r{get.get()};
        bindText(get.get(), 1, key);
        if (sqlite3_step(get.get()) != SQLITE_ROW) {
            return fallback;
        }
        return readRow(get.get());
    }

    template <class Bind> void write(const std::string& key, const char* type, Bind&& bindValue) {
        std::lock_guard lock(mutex);
        ensureOpen();
        if (!put) {
            return;
        }
        Resetter r{put.get()};
        bindText(put.get(), 1, key);
        bindText(put.get(), 2, type);
        bindValue(put.get());
        const int rc = sqlite3_step(put.get());
        if (rc != SQLITE_DONE && !writeFailureLogged) {
            writeFailureLogged = true; // one line, not one a frame
            logError("settings: cannot write %s: %s", key.c_str(), sqlite3_errstr(rc));
        }
    }
};

Settings::Settings() : impl_(std::make_unique<Impl>()) {}
Settings::~Settings() = default;

Settings& Settings::instance() {
    static Settings s;
    return s;
}

bool Settings::getBool(const std::string& key, bool defaultValue) {
    return impl_->read(
        key, [](sqlite3_stmt* s) { return sqlite3_column_int64(s, 1) != 0; }, defaultValue);
}

int Settings::getInt(const std::string& key, int defaultValue) {
    // A hand-edited value beyond 32 bits reads as the nearest int, never as its low bits.
    return impl_->read(
        key,
        [](sqlite3_stmt* s) {
            return static_cast<int>(
                std::clamp<sqlite3_int64>(sqlite3_column_int64(s, 1), INT_MIN, INT_MAX));
        },
        defaultValue);
}

std::string Settings::getString(const std::string& key, const std::string& defaultValue) {
    return impl_->read(
        key, [](sqlite3_stmt* s) { return columnText(s, 1); }, defaultValue);
}

void Settings::setBool(const std::string& key, bool value) {
    impl_->write(key, "bool", [value](sqlite3_stmt* s) { sqlite3_bind_int(s, 3, value ? 1 : 0); });
}

void Settings::setInt(const std::string& key, int value) {
    impl_->write(key, "int", [value](sqlite3_stmt* s) { sqlite3_bind_int(s, 3, value); });
}

void Settings::setString(const std::string& key, const std::string& value) {
    impl_->write(key, "string", [&value](sqlite3_stmt* s) { bindText(s, 3, value); });
}

bool Settings::hasKey(const std::string& key) {
    return impl_->read(
        key, [](sqlite3_stmt*) { return true; }, false);
}

std::vector<std::pair<std::string, std::string>> Settings::dumpAll() {
    std::vector<std::pair<std::string, std::string>> out;
    std::lock_guard lock(impl_->mutex);
    impl_->ensureOpen();
    sqlite3_stmt* s = impl_->list.get();
    if (s == nullptr) {
        return out;
    }
    Resetter r{s};
    while (sqlite3_step(s) == SQLITE_ROW) {
        const std::string type = columnText(s, 1);
        std::string value;
        if (type == "bool") {
            value = sqlite3_column_int64(s, 2) != 0 ? "true" : "false";
        } else if (type == "int") {
            value = std::to_string(sqlite3_column_int64(s, 2));
        } else {
            value = columnText(s, 2);
        }
        out.emplace_back(columnText(s, 0), std::move(value));
    }
    return out;
}

std::vector<std::string> Settings::keys() {
    std::vector<std::string> out;
    for (auto& [key, value] : dumpAll()) {
        out.push_back(std::move(key));
    }
    return out;
}

bool Settings::openFile(const std::string& path) {
    std::lock_guard lock(impl_->mutex);
    const bool ok = impl_->openLocked(path);
    impl_->followsWritable = false;
    impl_->target = path;
    return ok;
}

std::string Settings::filePath() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->path;
}

void Settings::close() {
    std::lock_guard lock(impl_->mutex);
    impl_->closeDb();
    impl_->followsWritable = true;
}

} // namespace eng
