// A test binary of made-up suites for the test registration's own test
// (tests/scripts/register_suites_test.sh): each suite stands for one case of
// how suites are registered with ctest and how a run's end is reported. It is
// run only by that test, which expects the failures below.
#include <gtest/gtest.h>

#include <cstdlib>

// Run as one process each, reported by their own outcome.
TEST(Passes, One) { EXPECT_EQ(1 + 1, 2); }
TEST(Passes, Two) { EXPECT_NE(1, 2); }
TEST(Fails, ThisOnePasses) { EXPECT_TRUE(true); }
TEST(Fails, ThisOneFails) { EXPECT_EQ(1, 2) << "the probe's planted failure"; }
TEST(Skips, First) { GTEST_SKIP() << "nothing to run here"; }
TEST(Skips, Second) { GTEST_SKIP() << "nor here"; }
TEST(Mixed, Skipped) { GTEST_SKIP() << "skipped beside a pass"; }
TEST(Mixed, Passes) { EXPECT_TRUE(true); }

// A process per test.
TEST(ExitsDeathTest, WithThree) { EXPECT_EXIT(std::exit(3), ::testing::ExitedWithCode(3), ""); }
TEST(ExitsDeathTest, WithFour) { EXPECT_EXIT(std::exit(4), ::testing::ExitedWithCode(4), ""); }
TEST(ExitsDeath, WithFive) { EXPECT_EXIT(std::exit(5), ::testing::ExitedWithCode(5), ""); }
TEST(StateIsolated, AloneInItsProcess) { EXPECT_TRUE(true); }
// Only the end of the name counts.
TEST(DeathTestHelpers, StayTogether) { EXPECT_TRUE(true); }

// Parameters and types show in the names.
class Param : public ::testing::TestWithParam<int> {};
TEST_P(Param, IsSmall) { EXPECT_LT(GetParam(), 10); }
INSTANTIATE_TEST_SUITE_P(Few, Param, ::testing::Values(1, 2));

template <typename T>
class Typed : public ::testing::Test {};
using Types = ::testing::Types<int, char>;
TYPED_TEST_SUITE(Typed, Types);
TYPED_TEST(Typed, IsSmall) { EXPECT_LE(sizeof(TypeParam), 4u); }

template <typename T>
class TypedDeathTest : public ::testing::Test {};
TYPED_TEST_SUITE(TypedDeathTest, Types);
TYPED_TEST(TypedDeathTest, Exits) {
    EXPECT_EXIT(std::exit(int(sizeof(TypeParam))), ::testing::ExitedWithCode(int(sizeof(TypeParam))), "");
}

// Disabled: a whole suite is registered as disabled; a disabled test leaves
// its suite registered as usual.
TEST(DISABLED_Off, Never) { FAIL() << "a disabled suite ran"; }
TEST(PartlyOff, Runs) { EXPECT_TRUE(true); }
TEST(PartlyOff, DISABLED_Never) { FAIL() << "a disabled test ran"; }
