// Paths of the checkout are compiled into this file alone, so that a checkout at another
// path compiles one file again rather than every test.
#include "EngineTest.hpp"

std::string engineTestData() {
    return ENG_TEST_DATA;
}

std::string docsFolder() {
    return ENG_DOCS;
}
