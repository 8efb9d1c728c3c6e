// The promotion server's list reply, handed to a more-games dialog the way the HTTP client
// hands it over: any body fills the list or leaves it alone, never a crash, and the log it
// costs is bounded (no line longer than a capped text, a bounded number of lines, whatever
// the reply's size). The dialog is not on screen, so nothing is bound and no icon is fetched.
#include "FuzzSupport.hpp"
#include "eng/base/Log.hpp"
#include "eng/platform/FileUtils.hpp"
#include "eng/platform/HttpClient.hpp"
#include "promo/UIDating.hpp"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

eng::RefPtr<lumbrix::UIDating> dialog;

// A capped text is 2 KB of the server's bytes, each written as at most 4 characters, and its
// size; a reply logs a few lines of its own and three for each of the first 100 records.
constexpr std::size_t kLongestLine = 4 * eng::kLoggedTextLimit + 200;
constexpr std::size_t kMostLines = 3 * 100 + 20;
std::size_t lines = 0;

void countLine(const std::string& line, void*) {
    if (line.size() > kLongestLine || ++lines > kMostLines) {
        std::abort(); // the server's text reached the log unbounded
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::quietLog();
    eng::setLogSink(countLine, nullptr);
    static std::string dir =
        (std::filesystem::temp_directory_path() / "lumbrix-fuzz-XXXXXX").string();
    if (mkdtemp(dir.data()) == nullptr) {
        std::abort();
    }
    std::atexit([] { std::filesystem::remove_all(dir); });
    eng::FileUtils::instance().setSearchPaths({LUMBRIX_FUZZ_ASSETS});
    eng::FileUtils::instance().setWritablePath(dir);
    dialog = lumbrix::UIDating::create(0);
    if (!dialog) {
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    eng::HttpResponse reply;
    reply.succeeded = true;
    reply.responseCode = 200;
    reply.body.assign(data, data + size);
    lines = 0;
    dialog->getNetAppResponse(eng::HttpClient::instance(), reply);
    return 0;
}
