// The game's own saving under SIGKILL, for scripts/settings-kill-test.sh.
//
//   settings-flusher flush DIR
//     Launches the game state on the store in DIR (a first launch when there is none), then
//     flushes numbered states for ever: flush n sets every flushed field from n. After the
//     launch and after each flush returns it writes the state's number, one line each, to
//     stdout (0 is the first launch's state).
//   settings-flusher check DIR BEFORE ACKED
//     Checks the store a kill left in DIR straight through SQLite (the store's own open would
//     repair what it finds): the whole integrity check, then that the stored values are
//     exactly one numbered state, none missing, no key of another state. BEFORE is the state
//     found after the previous round (-1: the round began without a store), ACKED the last
//     number the killed flusher wrote (-1: none). The stored state must be ACKED or the one
//     in flight after it, or BEFORE when nothing was acknowledged. Prints the number found
//     (-1: no store yet); exits 1 on a damaged store or a lost or torn state.
#include "eng/base/Log.hpp"
#include "eng/platform/FileUtils.hpp"
#include "eng/platform/Settings.hpp"
#include "state/GameData.hpp"

#include <charconv>
#include <cstdio>
#include <map>
#include <sqlite3.h>
#include <string>
#include <string_view>
#include <unistd.h>

namespace {

using Values = std::map<std::string, std::string>;

// The flushed fields of state n, each from n, as --print-settings would show them.
Values state(int n) {
    if (n == 0) { // the first launch's values
        return {{"isFirstTime", "false"}, {"taskFinished", "1"},     {"highScore", "0"},
                {"lastLoadDate", ""},     {"continueLoginDay", "0"}, {"backGroundMusic", "true"},
                {"sound", "true"},        {"data_lvl", "0"},         {"data_curr_lvl", "0"}};
    }
    const std::string number = std::to_string(n);
    return {{"isFirstTime", "false"},
            {"taskFinished", number},
            {"highScore", number},
            {"lastLoadDate", "flush " + number},
            {"continueLoginDay", number},
            {"backGroundMusic", n % 2 == 1 ? "true" : "false"},
            {"sound", n % 3 != 0 ? "true" : "false"},
            {"data_lvl", std::to_string(n % 61)},
            {"data_curr_lvl", number}};
}

void ack(int n) {
    const std::string line = std::to_string(n) + "\n";
    if (write(STDOUT_FILENO, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
        _exit(1);
    }
}

int flush(const std::string& dir) {
    eng::setLogToStderr(false);
    eng::FileUtils::instance().setWritablePath(dir);
    GameData* data = GameData::sharedGameData();
    int n = data->highScore;
    ack(n);
    for (;;) {
        ++n;
        const std::string number = std::to_string(n);
        data->taskFinished = n;
        data->highScore = n;
        data->lastLoadDate = "flush " + number;
        data->continueLoginDay = n;
        data->backGroundMusic = n % 2 == 1;
        data->sound = n % 3 != 0;
        data->data_lvl = n % 61;
        data->data_curr_lvl = n;
        data->Doflush();
        ack(n);
    }
}

int fail(const char* what, const std::string& detail) {
    std::fprintf(stderr, "settings-flusher: %s%s\n", what, detail.c_str());
    return 1;
}

int check(const std::string& dir, int before, int acked) {
    const std::string file = dir + "/" + eng::Settings::kFileName;
    if (access(file.c_str(), F_OK) != 0) {
        // Killed before the first launch made its store.
        if (before != -1 || acked != -1) {
            return fail("the store is gone: ", file);
        }
        std::printf("-1\n");
        return 0;
    }
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return fail("cannot open ", file);
    }
    Values stored;
    std::string integrity;
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &s, nullptr) == SQLITE_OK) {
        while (sqlite3_step(s) == SQLITE_ROW) {
            integrity += reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        }
    }
    sqlite3_finalize(s);
    // The first launch may be killed before it made the table.
    const char* list = "SELECT key, CASE type WHEN 'bool' THEN iif(value, 'true', 'false')"
                       " ELSE CAST(value AS TEXT) END FROM settings";
    bool hasTable = false;
    if (sqlite3_prepare_v2(db, list, -1, &s, nullptr) == SQLITE_OK) {
        hasTable = true;
        while (sqlite3_step(s) == SQLITE_ROW) {
            stored[reinterpret_cast<const char*>(sqlite3_column_text(s, 0))] =
                reinterpret_cast<const char*>(sqlite3_column_text(s, 1));
        }
    }
    sqlite3_finalize(s);
    sqlite3_close(db);
    if (integrity != "ok") {
        return fail("damaged store: ", integrity);
    }
    if (!hasTable || stored.empty()) {
        if (before != -1 || acked != -1) {
            return fail("the saved state is gone", "");
        }
        std::printf("-1\n");
        return 0;
    }
    int found = -1;
    const std::string& high = stored["highScore"];
    std::from_chars(high.data(), high.data() + high.size(), found);
    if (found < 0 || stored != state(found)) {
        std::string text;
        for (const auto& [key, value] : stored) {
            text.append(" ").append(key).append("=").append(value);
        }
        return fail("torn state:", text);
    }
    const bool expected = acked == -1 ? (found == before || (before == -1 && found == 0))
                                      : (found == acked || found == acked + 1);
    if (!expected) {
        return fail("lost state: ", "stored " + std::to_string(found) + ", acknowledged " +
                                        std::to_string(acked) + ", before " +
                                        std::to_string(before));
    }
    std::printf("%d\n", found);
    return 0;
}

bool number(std::string_view text, int& out) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc{} && end == text.data() + text.size();
}

} // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "flush" && argc == 3) {
        return flush(argv[2]);
    }
    int before = 0;
    int acked = 0;
    if (mode == "check" && argc == 5 && number(argv[3], before) && number(argv[4], acked)) {
        return check(argv[2], before, acked);
    }
    std::fprintf(stderr, "usage: settings-flusher flush DIR | check DIR BEFORE ACKED\n");
    return 2;
}
