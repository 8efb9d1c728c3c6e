// The promotion server's list reply, handed to a more-games dialog the way the HTTP client
// hands it over: any body fills the list or leaves it alone, never a crash. The dialog is not
// on screen, so nothing is bound and no icon is fetched.
#include "FuzzSupport.hpp"
#include "eng/FileUtils.hpp"
#include "eng/HttpClient.hpp"
#include "promo/UIDating.hpp"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

eng::RefPtr<lumbrix::UIDating> dialog;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::quietLog();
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
    dialog->getNetAppResponse(eng::HttpClient::instance(), reply);
    return 0;
}
