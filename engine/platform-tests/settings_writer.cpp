// Writes settings until it is killed, acknowledging each write once its call returned:
// the parent kills it at a random moment and checks that every acknowledged write is kept.
// usage: settings-writer FILE FIRST   (writes FIRST, FIRST+1, ...; acks are 4-byte ints on stdout)
#include "eng/base/Log.hpp"
#include "eng/platform/Settings.hpp"

#include <cstdlib>
#include <string>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc != 3) {
        return 2;
    }
    eng::setLogToStderr(false);
    eng::Settings& settings = eng::Settings::instance();
    if (!settings.openFile(argv[1])) {
        return 1;
    }
    for (int i = std::atoi(argv[2]);; ++i) {
        // Nine keys in turn, alternating integer and text values, like a flush of the game.
        const std::string key = "k" + std::to_string(i % 9);
        if (i % 2 == 0) {
            settings.setInt(key, i);
        } else {
            settings.setString(key, "v" + std::to_string(i));
        }
        if (write(STDOUT_FILENO, &i, sizeof i) != static_cast<ssize_t>(sizeof i)) {
            return 1;
        }
    }
}
