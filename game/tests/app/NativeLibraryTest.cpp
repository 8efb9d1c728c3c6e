// A JVM loads the game's shared library by name and finds its entries the same way; nothing
// else of the game is visible from outside.
#include <algorithm>
#include <array>
#include <cstdio>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace {

TEST(NativeLibrary, ExportsTheJavaHostsMusicEntry) {
    // Kept mapped after dlclose, as a JVM keeps it: unmapping would also unmap a dependency
    // (libgomp) whose start-up allocation LeakSanitizer then reports as lost.
    void* library = dlopen(LUMBRIX_NATIVE_LIBRARY, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    ASSERT_NE(library, nullptr) << dlerror();
    EXPECT_NE(dlsym(library, "Java_com_tarvolen_lumbrix_LumbrixActivity_ControlSound"), nullptr);
    dlclose(library);
}

// The names `nm -D --defined-only` lists for the library.
std::vector<std::string> definedDynamicSymbols() {
    const std::string command =
        std::string(LUMBRIX_NM) + " -D --defined-only " + LUMBRIX_NATIVE_LIBRARY;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        ADD_FAILURE() << "cannot run " << command;
        return {};
    }
    std::string out;
    std::array<char, 4096> buffer{};
    for (std::size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;) {
        out.append(buffer.data(), n);
    }
    EXPECT_EQ(pclose(pipe), 0) << command;
    std::vector<std::string> names;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        names.push_back(line.substr(line.find_last_of(' ') + 1)); // address, type, name
    }
    return names;
}

TEST(NativeLibrary, ExportsOnlyTheJvmHooksAndTheJavaEntries) {
    const std::vector<std::string> names = definedDynamicSymbols();
    ASSERT_FALSE(names.empty());
    for (const std::string& name : names) {
        EXPECT_TRUE(name == "JNI_OnLoad" || name == "JNI_OnUnload" || name.starts_with("Java_"))
            << name;
    }
    const auto has = [&names](const char* name) {
        return std::find(names.begin(), names.end(), name) != names.end();
    };
    EXPECT_TRUE(has("Java_com_tarvolen_lumbrix_LumbrixActivity_ControlSound"));
#ifdef LUMBRIX_JAVA_HOST
    EXPECT_TRUE(has("JNI_OnLoad"));
    EXPECT_TRUE(has("JNI_OnUnload"));
    EXPECT_TRUE(has("Java_com_tarvolen_lumbrix_engine_EngineBridge_nativeStart"));
#endif
}

} // namespace
