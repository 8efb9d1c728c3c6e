#include <cstdlib>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    // Run without a sound card or display also when started outside ctest.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
