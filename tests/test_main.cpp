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
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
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
