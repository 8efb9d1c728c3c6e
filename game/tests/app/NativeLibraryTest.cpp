// A JVM loads the game's shared library by name and finds the music entry the same way.
#include <dlfcn.h>
#include <gtest/gtest.h>

namespace {

TEST(NativeLibrary, ExportsTheJavaHostsMusicEntry) {
    void* library = dlopen(LUMBRIX_NATIVE_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    EXPECT_NE(dlsym(library, "Java_com_tarvolen_lumbrix_LumbrixActivity_ControlSound"), nullptr);
    dlclose(library);
}

} // namespace
