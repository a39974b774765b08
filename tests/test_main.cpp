// The main of every test binary: GoogleTest's own, plus two lines for ctest,
// which runs a whole suite per process (see register_suites.cmake).
//
// - When every test of the run was skipped (a GL suite without an EGL
//   device, say), a line says so, and ctest reports the suite as skipped
//   rather than passed. A suite where some tests ran stays a pass or a
//   failure; GoogleTest's own summary names the skipped tests.
// - A filter that selects no test at all fails the run: a registration that
//   went stale (a suite renamed without a rebuild) must not pass unseen.
//
// GoogleTest's summary at the end names every failing test.
//
// `--vantrello_list_tests_by_file` lists the tests as --gtest_list_tests
// does, each test line followed by " @ " and the source file that defines
// it: a test program holds the tests of several folders, and the
// registration names each test after its folder (register_suites.cmake).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Every suite and test in GoogleTest's order, disabled ones included.
void list_tests_by_file() {
    const ::testing::UnitTest& unit = *::testing::UnitTest::GetInstance();
    for (int s = 0; s < unit.total_test_suite_count(); ++s) {
        const ::testing::TestSuite& suite = *unit.GetTestSuite(s);
        std::printf("%s.\n", suite.name());
        for (int t = 0; t < suite.total_test_count(); ++t) {
            const ::testing::TestInfo& test = *suite.GetTestInfo(t);
            std::printf("  %s @ %s\n", test.name(), test.file());
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    bool by_file = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--vantrello_list_tests_by_file") == 0) {
            by_file = true;
            for (int j = i; j + 1 < argc; ++j) argv[j] = argv[j + 1];
            --argc;
            break;
        }
    }
    ::testing::InitGoogleTest(&argc, argv);
    if (by_file) {
        list_tests_by_file();
        return 0;
    }
    const int result = RUN_ALL_TESTS();
    const ::testing::UnitTest& run = *::testing::UnitTest::GetInstance();
    if (GTEST_FLAG_GET(list_tests)) return result;
    if (run.test_to_run_count() == 0) {
        std::printf("vantrello-test: the filter \"%s\" selects no test\n", GTEST_FLAG_GET(filter).c_str());
        return 1;
    }
    if (result == 0 && run.skipped_test_count() == run.test_to_run_count())
        std::printf("vantrello-test: every test of this run was skipped\n");
    return result;
}
