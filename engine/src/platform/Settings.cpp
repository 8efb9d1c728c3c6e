#include "eng/platform/Settings.hpp"

#include "eng/base/Clock.hpp"
#include "eng/base/Log.hpp"
#include "eng/platform/DataFolder.hpp"
#include "eng/platform/FileUtils.hpp"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <sqlite3.h>
#include <string_view>
#include <unistd.h>
#include <vector>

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
constexpr const char* kListRows = "SELECT key, type, value FROM settings ORDER BY key";

struct DbClose {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct StmtFinalize {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Db = std::unique_ptr<sqlite3, DbClose>;
using Stmt = std::unique_ptr<sqlite3_stmt, StmtFinalize>;
using Rows = std::map<std::string, Settings::Value>;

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

// Binds a value's type name and the value itself, as the table keeps them.
void bindValue(sqlite3_stmt* stmt, int typeIndex, int valueIndex, const Settings::Value& value) {
    if (const bool* b = std::get_if<bool>(&value)) {
        bindText(stmt, typeIndex, "bool");
        sqlite3_bind_int(stmt, valueIndex, *b ? 1 : 0);
    } else if (const int* i = std::get_if<int>(&value)) {
        bindText(stmt, typeIndex, "int");
        sqlite3_bind_int(stmt, valueIndex, *i);
    } else {
        bindText(stmt, typeIndex, "string");
        bindText(stmt, valueIndex, std::get<std::string>(value));
    }
}

std::string columnText(sqlite3_stmt* stmt, int column) {
    const auto* p = sqlite3_column_text(stmt, column);
    const int n = sqlite3_column_bytes(stmt, column);
    return p != nullptr ? std::string(reinterpret_cast<const char*>(p), static_cast<std::size_t>(n))
                        : std::string();
}

// A hand-edited value beyond 32 bits reads as the nearest int, never as its low bits.
int columnInt(sqlite3_stmt* stmt, int column) {
    return static_cast<int>(
        std::clamp<sqlite3_int64>(sqlite3_column_int64(stmt, column), INT_MIN, INT_MAX));
}

// A row's value as `dumpAll` prints it (booleans as true/false).
std::string rowText(sqlite3_stmt* stmt, int typeColumn, int valueColumn) {
    const std::string type = columnText(stmt, typeColumn);
    if (type == "bool") {
        return sqlite3_column_int64(stmt, valueColumn) != 0 ? "true" : "false";
    }
    if (type == "int") {
        return std::to_string(sqlite3_column_int64(stmt, valueColumn));
    }
    return columnText(stmt, valueColumn);
}

std::string joinKeys(const Rows& rows) {
    std::string out;
    for (const auto& [key, value] : rows) {
        out += (out.empty() ? "" : ", ") + key;
    }
    return out;
}

bool writable(const std::string& path) {
    return ::access(path.c_str(), W_OK) == 0;
}

// Whether this process may change the file (or create it) and its folder, where SQLite
// keeps its -wal and -shm files beside it.
bool mayWrite(const std::string& file) {
    const fs::path parent = fs::path(file).parent_path();
    const std::string dir = parent.empty() ? std::string(".") : parent.string();
    std::error_code ec;
    return writable(dir) && (!fs::exists(file, ec) || writable(file));
}

// Moves a file to a name nobody has taken: false when `to` exists.
bool moveWithoutReplacing(const std::string& from, const std::string& to) {
    if (::link(from.c_str(), to.c_str()) == 0) {
        ::unlink(from.c_str());
        return true;
    }
    if (errno == EEXIST) {
        return false;
    }
    // A file system without hard links: the name is checked just before the move.
    std::error_code ec;
    if (fs::exists(to, ec)) {
        return false;
    }
    fs::rename(from, to, ec);
    return !ec;
}

// What stands where a file was expected, for a line about it.
const char* kindOf(fs::file_type type) {
    switch (type) {
    case fs::file_type::directory:
        return "a folder";
    case fs::file_type::symlink:
        return "a link";
    case fs::file_type::fifo:
        return "a pipe";
    case fs::file_type::socket:
        return "a socket";
    case fs::file_type::block:
    case fs::file_type::character:
        return "a device";
    default:
        return "something else";
    }
}

// Moves `from` to `base` or, when that is taken, `base`-2, -3...: the name it got, or empty
// when it could not be moved.
std::string moveToFreeName(const std::string& from, const std::string& base) {
    for (int n = 1; n <= 1000; ++n) {
        std::string to = n == 1 ? base : base + "-" + std::to_string(n);
        if (moveWithoutReplacing(from, to)) {
            return to;
        }
        std::error_code ec;
        if (!fs::exists(fs::symlink_status(to, ec))) {
            return {}; // free, yet the move failed: the folder refuses it
        }
    }
    return {};
}

// A -wal, -shm or -journal that is not a file of its own (a folder, a link, a pipe) belongs
// to no store: moved aside, one line each, and the store is read as it is. A store that is
// not a file either (a link followed to its end) goes aside too, and a fresh one is made.
void setAsideWhatIsNoFile(const std::string& file) {
    const std::string seconds = std::to_string(static_cast<long long>(Clock::now()));
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        const std::string name = file + suffix;
        std::error_code ec;
        const fs::file_status found =
            *suffix == '\0' ? fs::status(name, ec) : fs::symlink_status(name, ec);
        if (!fs::exists(found) || fs::is_regular_file(found)) {
            continue;
        }
        const fs::file_type type = fs::symlink_status(name, ec).type() == fs::file_type::symlink
                                       ? fs::file_type::symlink
                                       : found.type();
        std::string base = name;
        const std::string aside = moveToFreeName(name, base.append(".aside-").append(seconds));
        const char* after =
            *suffix == '\0' ? "a fresh store is made" : "the store is read as it is";
        if (aside.empty()) {
            logError("settings: %s is %s, not a file, and cannot be moved aside", name.c_str(),
                     kindOf(type));
        } else {
            logError("settings: %s is %s, not a file; moved it to %s, %s", name.c_str(),
                     kindOf(type), aside.c_str(), after);
        }
    }
}

// What a store file holds, read from a copy so that neither the file nor its folder changes
// (SQLite would add -wal and -shm files beside it, and recover or checkpoint into it).
struct FileContents {
    bool exists = false;
    bool whole = false; // opened, checked and every row read
    std::string problem;
    Rows rows;
};

// A fresh folder under the system's temporary folder, removed with its files.
class ScratchDir {
public:
    ScratchDir() {
        std::error_code ec;
        std::string pattern = (fs::temp_directory_path(ec) / "lumbrix-settings-XXXXXX").string();
        if (!ec && ::mkdtemp(pattern.data()) != nullptr) {
            path_ = pattern;
        }
    }
    ~ScratchDir() {
        std::error_code ec;
        if (!path_.empty()) {
            fs::remove_all(path_, ec);
        }
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    [[nodiscard]] const std::string& path() const { return path_; }

private:
    std::string path_;
};

// Whether a store has its table yet: a store killed during its first launch may not.
bool hasTable(sqlite3* raw) {
    sqlite3_stmt* s = nullptr;
    const int rc = sqlite3_prepare_v2(
        raw, "SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = 'settings'", -1, &s,
        nullptr);
    Stmt query(s);
    return rc == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW;
}

// Checks an open store whole and reads every row it still can, whatever the check says.
FileContents readRows(sqlite3* raw, int rc) {
    FileContents out;
    out.exists = true;
    sqlite3_stmt* s = nullptr;
    if (rc == SQLITE_OK) {
        rc = sqlite3_prepare_v2(raw, "PRAGMA integrity_check", -1, &s, nullptr);
    }
    Stmt check(s);
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(s);
        rc = rc == SQLITE_ROW && columnText(s, 0) == "ok" ? SQLITE_OK : SQLITE_CORRUPT;
    }
    s = nullptr;
    int listed = rc == SQLITE_OK && !hasTable(raw)
                     ? SQLITE_DONE
                     : sqlite3_prepare_v2(raw, kListRows, -1, &s, nullptr);
    Stmt list(s);
    while (listed == SQLITE_OK && (listed = sqlite3_step(s)) == SQLITE_ROW) {
        const std::string type = columnText(s, 1);
        Settings::Value value;
        if (type == "bool") {
            value = sqlite3_column_int64(s, 2) != 0;
        } else if (type == "int") {
            value = columnInt(s, 2);
        } else {
            value = columnText(s, 2);
        }
        out.rows[columnText(s, 0)] = std::move(value);
        listed = SQLITE_OK;
    }
    if (rc == SQLITE_OK && listed != SQLITE_DONE) {
        rc = listed;
    }
    out.whole = rc == SQLITE_OK;
    if (!out.whole) {
        out.problem = sqlite3_errstr(rc);
    }
    return out;
}

// A file name as an SQLite URI, every character a URI gives a meaning to escaped.
std::string fileUri(const std::string& file, const char* query) {
    std::string uri = "file:";
    for (const unsigned char c : file) {
        if (std::isalnum(c) != 0 || std::strchr("/-._~", c) != nullptr) {
            uri += static_cast<char>(c);
        } else {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", c);
            uri += escaped;
        }
    }
    return uri + "?" + query;
}

// Without a temporary folder for a copy, the file itself, only read. Read-only in its place
// reads the -wal as well, but only where SQLite can create nothing (a folder this process
// may not write); "immutable" reads the file alone (its last commits may wait in the -wal)
// and never locks or creates anything.
FileContents readInPlace(const std::string& file) {
    const fs::path parent = fs::path(file).parent_path();
    std::vector<const char*> queries;
    if (!writable(parent.empty() ? std::string(".") : parent.string())) {
        queries.push_back("mode=ro");
    }
    queries.push_back("mode=ro&immutable=1");
    FileContents out;
    for (const char* query : queries) {
        sqlite3* raw = nullptr;
        const int rc =
            sqlite3_open_v2(fileUri(file, query).c_str(), &raw,
                            SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr);
        Db db(raw);
        out = readRows(raw, rc);
        if (out.whole) {
            break;
        }
    }
    return out;
}

FileContents readCopy(const std::string& file) {
    std::error_code ec;
    if (!fs::exists(file, ec)) {
        FileContents out;
        out.whole = true;
        return out;
    }
    ScratchDir scratch;
    if (scratch.path().empty()) {
        return readInPlace(file);
    }
    const std::string copy = scratch.path() + "/" + Settings::kFileName;
    for (const char* suffix : {"", "-wal"}) {
        // Only what is a file of its own: a -wal that is a folder or a link holds nothing.
        if (*suffix != '\0' && !fs::is_regular_file(fs::symlink_status(file + suffix, ec))) {
            continue;
        }
        if (!fs::copy_file(file + suffix, copy + suffix, fs::copy_options::overwrite_existing,
                           ec)) {
            FileContents out;
            out.exists = true;
            out.problem = ec.message();
            return out;
        }
        // A copy of a read-only file is read-only too, and SQLite would not read its -wal.
        fs::permissions(copy + suffix, fs::perms::owner_read | fs::perms::owner_write,
                        fs::perm_options::add, ec);
    }
    sqlite3* raw = nullptr;
    const int rc =
        sqlite3_open_v2(copy.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    Db db(raw);
    return readRows(raw, rc);
}

} // namespace

struct Settings::Impl {
    std::mutex mutex;
    Db db;
    std::string path; // empty while running in memory
    bool opened = false;
    Stmt get;
    Stmt put;
    Stmt list;
    Stmt echo;
    // Written by the game but refused by the disk so far; read back before the file.
    Rows unsaved;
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
        // A file found damaged must reach its aside name as it was found: no checkpoint
        // into it on close until it has passed.
        sqlite3_db_config(raw, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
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
        // The whole check, not the quick one: that passes a table whose keys are out of order,
        // where a value written is then never found again. The store is a few pages.
        sqlite3_stmt* check = nullptr;
        rc = sqlite3_prepare_v2(raw, "PRAGMA integrity_check", -1, &check, nullptr);
        Stmt checkStmt(check);
        if (rc != SQLITE_OK) {
            return rc;
        }
        rc = sqlite3_step(check);
        if (rc != SQLITE_ROW || columnText(check, 0) != "ok") {
            return SQLITE_CORRUPT;
        }
        checkStmt.reset();
        // SQLite opens some files read-only of its own accord (a header asking for a newer
        // writer, a file without write permission): every write would fail.
        if (sqlite3_db_readonly(raw, "main") == 1) {
            return SQLITE_READONLY;
        }
        rc = prepare(raw);
        if (rc != SQLITE_OK) {
            return rc;
        }
        sqlite3_db_config(raw, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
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
            rc = one(kListRows, list);
        }
        if (rc == SQLITE_OK) {
            // An unsaved value read back through SQLite converts exactly as a stored one.
            rc = one("SELECT ?1, ?2", echo);
        }
        return rc;
    }

    // Writes every unsaved value in one transaction; on failure they stay unsaved.
    bool commitUnsaved() {
        if (unsaved.empty()) {
            return true;
        }
        if (!put) {
            return false;
        }
        sqlite3* raw = db.get();
        int rc = sqlite3_exec(raw, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        for (auto it = unsaved.begin(); rc == SQLITE_OK && it != unsaved.end(); ++it) {
            Resetter r{put.get()};
            bindText(put.get(), 1, it->first);
            bindValue(put.get(), 2, 3, it->second);
            rc = sqlite3_step(put.get());
            rc = rc == SQLITE_DONE ? SQLITE_OK : rc;
        }
        if (rc == SQLITE_OK) {
            rc = sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr);
        }
        if (rc != SQLITE_OK) {
            if (sqlite3_get_autocommit(raw) == 0) {
                sqlite3_exec(raw, "ROLLBACK", nullptr, nullptr, nullptr);
            }
            if (!writeFailureLogged) {
                writeFailureLogged = true; // one line while it lasts, not one a frame
                logError("settings: cannot write %s: %s; keeping them to write later",
                         joinKeys(unsaved).c_str(), sqlite3_errstr(rc));
            }
            return false;
        }
        if (writeFailureLogged) {
            writeFailureLogged = false;
            log("settings: wrote the %zu settings kept since the last failure", unsaved.size());
        }
        unsaved.clear();
        return true;
    }

    void closeDb() {
        if (!unsaved.empty() && !commitUnsaved()) {
            logError("settings: %zu settings could not be written and are lost: %s", unsaved.size(),
                     joinKeys(unsaved).c_str());
        }
        unsaved.clear();
        get.reset();
        put.reset();
        list.reset();
        echo.reset();
        db.reset();
        path.clear();
        opened = false;
        writeFailureLogged = false;
    }

    // Runs on an in-memory store holding `rows`.
    void startInMemory(Rows rows) {
        tryOpen(":memory:");
        unsaved = std::move(rows);
        commitUnsaved();
    }

    // Moves a damaged store and its -wal aside, keeping them for the player, under a name no
    // earlier damaged store has taken. Returns the aside name of the file. The -shm is only an
    // index of the -wal, and an empty -wal holds nothing: those are removed.
    static std::string moveAside(const std::string& file) {
        std::error_code ec;
        fs::remove(file + "-shm", ec);
        if (fs::exists(file + "-wal", ec) && fs::file_size(file + "-wal", ec) == 0) {
            fs::remove(file + "-wal", ec);
        }
        const std::string base =
            file + ".damaged-" + std::to_string(static_cast<long long>(Clock::now()));
        const auto candidate = [&base](int n) {
            return n == 1 ? base : base + "-" + std::to_string(n);
        };
        int n = 1;
        while (fs::exists(candidate(n), ec) || fs::exists(candidate(n) + "-wal", ec)) {
            ++n;
        }
        for (const char* suffix : {"", "-wal"}) {
            if (!fs::exists(file + suffix, ec)) {
                continue;
            }
            // Another process may take the name meanwhile: then the next free one.
            int m = n;
            while (!moveWithoutReplacing(file + suffix, candidate(m) + suffix) && m < n + 1000) {
                ++m;
            }
        }
        return candidate(n);
    }

    // A damaged file, or one that takes no writes although this process may write it and its
    // folder: kept aside, and its readable values carried into a fresh store.
    bool rebuild(const std::string& file) {
        closeDb();
        opened = true;
        FileContents contents = readCopy(file);
        const std::string aside = moveAside(file);
        const int rc = tryOpen(file);
        if (rc != SQLITE_OK) {
            logError(
                "settings: %s is damaged and a fresh store cannot be made there (%s); moved it "
                "to %s and playing with its %zu readable settings, changes will not be kept",
                file.c_str(), sqlite3_errstr(rc), aside.c_str(), contents.rows.size());
            startInMemory(std::move(contents.rows));
            return false;
        }
        path = file;
        logError("settings: %s is damaged; moved it to %s and kept its %zu readable settings",
                 file.c_str(), aside.c_str(), contents.rows.size());
        unsaved = std::move(contents.rows);
        commitUnsaved();
        return true;
    }

    // A store that is a link out of its folder is never written through: its values (read
    // through the link) go into a store of its own in place of the link; the file the link
    // pointed at stays as it is.
    bool replaceLink(const std::string& file) {
        std::error_code ec;
        const std::string pointsAt = fs::read_symlink(file, ec).string();
        const std::string real = fs::canonical(file, ec).string();
        FileContents contents = ec ? FileContents{} : readCopy(real);
        const int rc = ::unlink(file.c_str()) == 0 ? tryOpen(file) : SQLITE_CANTOPEN;
        if (rc != SQLITE_OK) {
            logError("settings: %s is a link to %s, outside its folder, and no store can be made "
                     "in its place (%s); playing with its %zu settings, changes will not be kept",
                     file.c_str(), pointsAt.c_str(), sqlite3_errstr(rc), contents.rows.size());
            startInMemory(std::move(contents.rows));
            return false;
        }
        path = file;
        logError("settings: %s was a link to %s, outside its folder; the store is a file of its "
                 "own now, with its %zu settings",
                 file.c_str(), pointsAt.c_str(), contents.rows.size());
        unsaved = std::move(contents.rows);
        commitUnsaved();
        return true;
    }

    bool openLocked(const std::string& file, Access access) {
        closeDb();
        opened = true;
        if (access == Access::ReadOnly) {
            FileContents contents = readCopy(file);
            startInMemory(std::move(contents.rows));
            if (!contents.whole) {
                logError("settings: cannot read %s whole (%s); left it as it is", file.c_str(),
                         contents.problem.c_str());
            }
            return contents.whole;
        }
        const fs::path folder = fs::path(file).parent_path();
        setAsideWhatIsNoFile(file);
        if (linkLeadsOut(file, folder.empty() ? std::string(".") : folder.string())) {
            return replaceLink(file);
        }
        const int rc = tryOpen(file);
        if (rc == SQLITE_OK) {
            path = file;
            return true;
        }
        std::error_code ec;
        const bool refusesWrites =
            ((rc & 0xff) == SQLITE_READONLY || (rc & 0xff) == SQLITE_CANTOPEN) &&
            fs::exists(file, ec);
        if (isDamage(rc) || (refusesWrites && mayWrite(file))) {
            return rebuild(file);
        }
        // Not ours to write (a read-only folder or file): play with what it holds.
        closeDb();
        opened = true;
        FileContents contents = readCopy(file);
        if (contents.exists && !contents.rows.empty()) {
            logError(
                "settings: cannot write %s (%s); playing with its %zu stored settings, changes "
                "will not be kept",
                file.c_str(), mayWrite(file) ? sqlite3_errstr(rc) : "no write permission",
                contents.rows.size());
        } else {
            logError("settings: cannot open %s (%s); settings will not be kept", file.c_str(),
                     sqlite3_errstr(rc));
        }
        startInMemory(std::move(contents.rows));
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
            openLocked(wanted, Access::ReadWrite);
            target = std::move(wanted);
        }
    }

    // The value of a key through `readRow` (type in column 0, value in 1), or `fallback`.
    template <class Read>
    auto read(const std::string& key, Read&& readRow, decltype(readRow(nullptr)) fallback) {
        std::lock_guard lock(mutex);
        ensureOpen();
        if (!get) {
            return fallback;
        }
        if (const auto it = unsaved.find(key); it != unsaved.end()) {
            Resetter r{echo.get()};
            bindValue(echo.get(), 1, 2, it->second);
            return sqlite3_step(echo.get()) == SQLITE_ROW ? readRow(echo.get()) : fallback;
        }
        Resetter r{get.get()};
        bindText(get.get(), 1, key);
        if (sqlite3_step(get.get()) != SQLITE_ROW) {
            return fallback;
        }
        return readRow(get.get());
    }

    void write(const std::vector<std::pair<std::string, Value>>& values) {
        std::lock_guard lock(mutex);
        ensureOpen();
        for (const auto& [key, value] : values) {
            unsaved[key] = value;
        }
        commitUnsaved();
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
    return impl_->read(
        key, [](sqlite3_stmt* s) { return columnInt(s, 1); }, defaultValue);
}

std::string Settings::getString(const std::string& key, const std::string& defaultValue) {
    return impl_->read(
        key, [](sqlite3_stmt* s) { return columnText(s, 1); }, defaultValue);
}

void Settings::setBool(const std::string& key, bool value) {
    impl_->write({{key, value}});
}

void Settings::setInt(const std::string& key, int value) {
    impl_->write({{key, value}});
}

void Settings::setString(const std::string& key, const std::string& value) {
    impl_->write({{key, value}});
}

void Settings::setValues(const std::vector<std::pair<std::string, Value>>& values) {
    impl_->write(values);
}

bool Settings::hasKey(const std::string& key) {
    return impl_->read(
        key, [](sqlite3_stmt*) { return true; }, false);
}

std::vector<std::pair<std::string, std::string>> Settings::dumpAll() {
    std::lock_guard lock(impl_->mutex);
    impl_->ensureOpen();
    std::map<std::string, std::string> rows;
    if (sqlite3_stmt* s = impl_->list.get(); s != nullptr) {
        Resetter r{s};
        while (sqlite3_step(s) == SQLITE_ROW) {
            rows[columnText(s, 0)] = rowText(s, 1, 2);
        }
    }
    if (sqlite3_stmt* s = impl_->echo.get(); s != nullptr) {
        for (const auto& [key, value] : impl_->unsaved) {
            Resetter r{s};
            bindValue(s, 1, 2, value);
            if (sqlite3_step(s) == SQLITE_ROW) {
                rows[key] = rowText(s, 0, 1);
            }
        }
    }
    return {rows.begin(), rows.end()};
}

std::vector<std::string> Settings::keys() {
    std::vector<std::string> out;
    for (auto& [key, value] : dumpAll()) {
        out.push_back(std::move(key));
    }
    return out;
}

bool Settings::openFile(const std::string& path, Access access) {
    std::lock_guard lock(impl_->mutex);
    const bool ok = impl_->openLocked(path, access);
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
