// A JVM loads the game's shared library by name and finds the music entry the same way.
#include <dlfcn.h>
#include <gtest/gtest.h>

namespace {

TEST(NativeLibrary, ExportsTheJavaHostsMusicEntry) {
    // Kept mapped after dlclose, as a JVM keeps it: unmapping would also unmap a dependency
    // (libgomp) whose start-up allocation LeakSanitizer then reports as lost.
    void* library = dlopen(LUMBRIX_NATIVE_LIBRARY, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    ASSERT_NE(library, nullptr) << dlerror();
    EXPECT_NE(dlsym(library, "Java_com_tarvolen_lumbrix_LumbrixActivity_ControlSound"), nullptr);
    dlclose(library);
}

} // namespace
