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

if ! out=$("$cmake" -DEXE="$probe" -DGROUP=probe -DLABEL=unit -DWORKDIR="$dir" -DOUT="$dir/suites.cmake" \
    -P "$script" 2>&1); then
    echo "FAIL: the registration refused the probe:"
    echo "$out"
    exit 1
fi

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
names=$(sed -n 's/^add_test(\[==\[\([^]]*\)\]==\].*/\1/p' "$dir/suites.cmake" | sort)
if [[ "$names" != "$(sort <<<"$expected")" ]]; then
    fail "registered names differ:"
    diff <(sort <<<"$expected") <(echo "$names")
fi

# ctest's verdict on each, through the generated file.
echo "include(suites.cmake)" >"$dir/CTestTestfile.cmake"
report=$(cd "$dir" && "$ctest" --output-on-failure 2>&1)
if [[ $? -eq 0 ]]; then fail "ctest passed a run with a failing test"; fi

verdict() {  # verdict <name> <ctest's word>
    if ! grep -Eq "Test +#[0-9]+: $1 \.+ *(\*\*\*)?$2" <<<"$report"; then fail "$1 is not reported as $2"; fi
}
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
mkdir -p "$batched"
if ! out=$("$cmake" -DEXE="$probe" -DGROUP=probe -DLABEL=unit -DWORKDIR="$batched" -DOUT="$batched/suites.cmake" \
    -DBATCH=3 -P "$script" 2>&1); then
    fail "the batched registration refused the probe: $out"
fi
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
names=$(sed -n 's/^add_test(\[==\[\([^]]*\)\]==\].*/\1/p' "$batched/suites.cmake" | sort)
if [[ "$names" != "$(sort <<<"$expected_batched")" ]]; then
    fail "batched names differ:"
    diff <(sort <<<"$expected_batched") <(echo "$names")
fi
echo "include(suites.cmake)" >"$batched/CTestTestfile.cmake"
batched_report=$(cd "$batched" && "$ctest" --output-on-failure 2>&1)
bverdict() {  # bverdict <name> <ctest's word>
    if ! grep -Eq "Test +#[0-9]+: $1 \.+ *(\*\*\*)?$2" <<<"$batched_report"; then fail "batched $1 is not reported as $2"; fi
}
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
