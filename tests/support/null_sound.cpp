#include "tests/support/null_sound.h"

#include <cstdlib>

namespace {
// Before any test touches OpenAL.
const bool null_output = [] {
    setenv("ALSOFT_DRIVERS", "null", 1);
    setenv("ALSOFT_CONF", "/dev/null", 1);
    return true;
}();
}  // namespace

bool null_sound_output() { return null_output; }
