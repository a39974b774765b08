#!/usr/bin/env bash
# The test registration end to end on a probe binary of made-up suites
# (tests/runner/runner_probe.cpp): which ctest tests a listing becomes (a
# suite each; a test each for death and isolated suites; parameters, types
# and disabled suites), and what ctest then reports: the planted failure by
# its own test name, a suite of skipped tests as skipped, a suite with a skip
# beside a pass as passed; then the same probe registered in batches of
# suites. A filter that selects nothing fails the run.
# Usage: register_suites_test.sh <cmake> <ctest> <register_suites.cmake> <probe binary>
set -uo pipefail
cmake=$1
ctest=$2
script=$3
probe=$4
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
failures=0

fail() {
    echo "FAIL: $1"
    failures=$((failures + 1))
}

# Registers the probe into folder $1 (extra -D options after it) and makes
# the folder a ctest tree; stops the test if the registration refuses.
register_into() {
    local into=$1
    shift
    mkdir -p "$into"
    if ! out=$("$cmake" -DEXE="$probe" -DGROUP=probe -DLABEL=unit -DWORKDIR="$into" -DOUT="$into/suites.cmake" \
        "$@" -P "$script" 2>&1); then
        echo "FAIL: the registration refused the probe:"
        echo "$out"
        exit 1
    fi
    echo "include(suites.cmake)" >"$into/CTestTestfile.cmake"
}

# Compares the names registered in folder $1 with the list $2, in any order.
expect_names() {
    local names
    names=$(sed -n 's/^add_test(\[==\[\([^]]*\)\]==\].*/\1/p' "$1/suites.cmake" | sort)
    if [[ "$names" != "$(sort <<<"$2")" ]]; then
        fail "registered names differ in $1:"
        diff <(sort <<<"$2") <(echo "$names")
    fi
}

# verdict_in <ctest's report> <name pattern> <ctest's word>
verdict_in() {
    if ! grep -Eq "Test +#[0-9]+: $2 \.+ *(\*\*\*)?$3" <<<"$1"; then fail "$2 is not reported as $3"; fi
}

register_into "$dir"

# The names registered (in any order).
expected="probe.Passes
probe.Fails
probe.Skips
probe.Mixed
probe.ExitsDeathTest.WithThree
probe.ExitsDeathTest.WithFour
probe.ExitsDeath.WithFive
probe.StateIsolated.AloneInItsProcess
probe.DeathTestHelpers
probe.Few/Param
probe.Typed/0
probe.Typed/1
probe.TypedDeathTest/0.Exits
probe.TypedDeathTest/1.Exits
probe.DISABLED_Off
probe.PartlyOff"
expect_names "$dir" "$expected"

# ctest's verdict on each, through the generated file.
report=$(cd "$dir" && "$ctest" --output-on-failure 2>&1)
if [[ $? -eq 0 ]]; then fail "ctest passed a run with a failing test"; fi

verdict() { verdict_in "$report" "$@"; }
while read -r name; do
    case $name in
        probe.Fails) verdict "$name" Failed ;;
        probe.Skips) verdict "$name" Skipped ;;
        probe.DISABLED_Off) verdict "$name" "Not Run \(Disabled\)" ;;
        *) verdict "$name" Passed ;;
    esac
done <<<"$expected"
grep -q '^\[  FAILED  \] Fails.ThisOneFails$' <<<"$report" || fail "the failing test is not named in the output"

# A filter that selects nothing is a failure, not a quiet pass.
if none=$("$probe" --gtest_filter='NoSuchSuite.*' 2>&1); then fail "an empty selection passed"; fi
grep -q 'selects no test' <<<"$none" || fail "an empty selection is not explained: $none"

# Batched: suites gathered until they hold three tests, named after all of
# them; tests that go alone and a suite disabled whole stay as they were.
batched=$dir/batched
register_into "$batched" -DBATCH=3
expected_batched="probe.Passes,Fails
probe.Skips,Mixed
probe.DeathTestHelpers,Typed/0,Typed/1
probe.PartlyOff,Few/Param
probe.ExitsDeathTest.WithThree
probe.ExitsDeathTest.WithFour
probe.ExitsDeath.WithFive
probe.StateIsolated.AloneInItsProcess
probe.TypedDeathTest/0.Exits
probe.TypedDeathTest/1.Exits
probe.DISABLED_Off"
expect_names "$batched" "$expected_batched"
batched_report=$(cd "$batched" && "$ctest" --output-on-failure 2>&1)
bverdict() { verdict_in "$batched_report" "$@"; }
bverdict 'probe\.Passes,Fails' Failed
bverdict 'probe\.Skips,Mixed' Passed
bverdict 'probe\.PartlyOff,Few/Param' Passed
bverdict 'probe\.DISABLED_Off' "Not Run \(Disabled\)"
grep -q '^\[  FAILED  \] Fails.ThisOneFails$' <<<"$batched_report" || fail "the batched failing test is not named"
grep -q '^\[       OK \] Passes.Two ' <<<"$batched_report" || fail "a batch did not run its first suite"

if [[ $failures -ne 0 ]]; then
    echo "$report"
    echo "$batched_report"
    exit 1
fi
echo "registration and reports as expected"
