#pragma once
// Sound tests run on OpenAL Soft's null output, with no configuration of the
// machine's own, also when a test binary is started by hand rather than by
// ctest (which sets the same environment).
bool null_sound_output();
