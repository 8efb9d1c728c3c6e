// The shared library's own translation unit: the game's code comes in whole from the
// game library, so every exported entry point (the Java host's sound control among them)
// is present in the .so.
#include "app/AppDelegate.hpp"
