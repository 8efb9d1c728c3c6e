// The promoted-app list and the more-games button's host answers live for the whole
// process, as they do in the game, so every test needs a process of its own. ctest starts
// one per test; run without a filter, this program does the same by starting itself once
// per test.

#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

int runChildScenario(const char* dataDir);

namespace {

int runEachTestAlone(const char* self) {
    int failed = 0;
    int total = 0;
    const auto& unit = *testing::UnitTest::GetInstance();
    for (int i = 0; i < unit.total_test_suite_count(); ++i) {
        const auto& suite = *unit.GetTestSuite(i);
        for (int j = 0; j < suite.total_test_count(); ++j) {
            const std::string name = std::string(suite.name()) + "." + suite.GetTestInfo(j)->name();
            if (name.find("DISABLED_") != std::string::npos) {
                continue;
            }
            ++total;
            const std::string filter = "--gtest_filter=" + name;
            const pid_t pid = fork();
            if (pid == 0) {
                execl(self, self, filter.c_str(), static_cast<char*>(nullptr));
                _exit(127);
            }
            int status = 0;
            waitpid(pid, &status, 0);
            if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
                ++failed;
                std::printf("FAILED: %s\n", name.c_str());
            }
        }
    }
    std::printf("%d of %d tests passed, each in its own process\n", total - failed, total);
    return failed == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    if (const char* child = std::getenv("LUMBRIX_PROMO_CHILD_DATA")) {
        return runChildScenario(child);
    }
    testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(filter) == "*" && !GTEST_FLAG_GET(list_tests)) {
        return runEachTestAlone("/proc/self/exe");
    }
    return RUN_ALL_TESTS();
}
