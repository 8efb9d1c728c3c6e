#pragma once

#include <dlfcn.h>
#include <string>

namespace eng::detail {

// A shared library opened when a run first needs it rather than when the program starts
// (libcurl for the first request, SDL_mixer for a sound device): runs that never need it do
// not pay for mapping it and the libraries it depends on. It stays open for the rest of the
// run, as it may have started threads of its own.
class LoadedLibrary {
public:
    explicit LoadedLibrary(const char* file) : handle_(dlopen(file, RTLD_NOW | RTLD_LOCAL)) {
        if (handle_ == nullptr) {
            const char* why = dlerror();
            error_ = why != nullptr ? why : file;
        }
    }
    [[nodiscard]] bool isOpen() const { return handle_ != nullptr; }
    // Why it did not open.
    [[nodiscard]] const std::string& error() const { return error_; }
    // Points `function` at the library's `name`; false when it has none.
    template <typename Function> bool find(Function*& function, const char* name) const {
        function = reinterpret_cast<Function*>(dlsym(handle_, name));
        return function != nullptr;
    }

private:
    void* handle_;
    std::string error_;
};

} // namespace eng::detail
