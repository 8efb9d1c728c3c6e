// Scrambles an asset for shipping: every byte plus the engine's key, modulo 256.
// usage: lumbrix-scramble INPUT OUTPUT   (OUTPUT must end in .rekba or .rkjpg)
#include "eng/platform/Scramble.hpp"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// Exits with 2 for a wrong argument count or output name, and 1 when a file cannot be read or
// written.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s INPUT OUTPUT.rekba|OUTPUT.rkjpg\n", argv[0]);
        return 2;
    }
    const std::string out = argv[2];
    // Tested before any file is opened, so a wrong name leaves an existing output untouched.
    if (eng::scramble::kindOf(out) == eng::scramble::Kind::None) {
        std::fprintf(stderr, "%s: output name must end in .rekba (PNG) or .rkjpg (JPEG)\n",
                     argv[0]);
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[1]);
        return 1;
    }
    // The extra parentheses around the first argument keep this from being parsed as a function
    // declaration.
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    eng::scramble::scramble(reinterpret_cast<std::uint8_t*>(bytes.data()), bytes.size());
    // The input is already in memory, so truncating here loses nothing even if both names are the
    // same file.
    std::ofstream o(out, std::ios::binary | std::ios::trunc);
    o.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!o) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], out.c_str());
        return 1;
    }
    return 0;
}
