#include "eng/FileUtils.hpp"

#include "eng/Log.hpp"
#include "eng/Scramble.hpp"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace eng {

namespace fs = std::filesystem;

FileUtils& FileUtils::instance() {
    static FileUtils f;
    return f;
}

void FileUtils::FreeDeleter::operator()(std::uint8_t* p) const { std::free(p); }

void FileUtils::setSearchPaths(std::vector<std::string> paths) {
    searchPaths_.clear();
    for (auto& p : paths) {
        addSearchPath(p);
    }
}

void FileUtils::addSearchPath(const std::string& path) {
    std::string p = path;
    if (!p.empty() && p.back() != '/') {
        p += '/';
    }
    searchPaths_.push_back(std::move(p));
}

std::string FileUtils::fullPathForFilename(const std::string& name) const {
    if (name.empty() || name.front() == '/') {
        return name;
    }
    for (const auto& dir : searchPaths_) {
        std::error_code ec;
        const std::string candidate = dir + name;
        if (fs::is_regular_file(candidate, ec)) {
            return candidate;
        }
    }
    return name;
}

bool FileUtils::isFileExist(const std::string& name) const {
    std::error_code ec;
    return !name.empty() && fs::is_regular_file(fullPathForFilename(name), ec);
}

std::string FileUtils::writablePath() const { return writablePath_; }

void FileUtils::setWritablePath(const std::string& dir) {
    writablePath_ = dir;
    if (!writablePath_.empty() && writablePath_.back() != '/') {
        writablePath_ += '/';
    }
    std::error_code ec;
    fs::create_directories(writablePath_, ec);
}

std::vector<std::uint8_t> FileUtils::getDataFromFile(const std::string& name) const {
    std::vector<std::uint8_t> data;
    if (name.empty()) {
        return data;
    }
    const std::string full = fullPathForFilename(name);
    std::ifstream in(full, std::ios::binary);
    if (in) {
        in.seekg(0, std::ios::end);
        const auto size = static_cast<std::size_t>(in.tellg());
        in.seekg(0);
        data.resize(size);
        in.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(size));
    }
    if (data.empty()) {
        log("Get data from file(%s) failed!", name.c_str());
        return data;
    }
    if (scramble::kindOf(full) != scramble::Kind::None) {
        scramble::unscramble(data.data(), data.size());
    }
    return data;
}

std::string FileUtils::getStringFromFile(const std::string& name) const {
    auto data = getDataFromFile(name);
    return std::string(data.begin(), data.end());
}

FileUtils::Buffer FileUtils::getFileData(const std::string& name, const char* mode,
                                         std::size_t* size) const {
    if (size != nullptr) {
        *size = 0;
    }
    std::FILE* f = std::fopen(fullPathForFilename(name).c_str(), mode);
    if (f == nullptr) {
        log("Get data from file(%s) failed!", name.c_str());
        return nullptr;
    }
    std::fseek(f, 0, SEEK_END);
    const long n = std::ftell(f);
    std::fseek(f, 0, SEEK_SET);
    Buffer buf(static_cast<std::uint8_t*>(std::malloc(n > 0 ? static_cast<std::size_t>(n) : 1)));
    const std::size_t got = std::fread(buf.get(), 1, static_cast<std::size_t>(n), f);
    std::fclose(f);
    if (size != nullptr) {
        *size = got;
    }
    return buf;
}

} // namespace eng
