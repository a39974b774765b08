/*
 * Each path joins string literals, so VANTRELLO_SOURCE_DIR must be one too.
 */
#include "tests/support/sample_source.h"

std::string sample_source_dir() { return VANTRELLO_SOURCE_DIR "/data/src"; }
std::string shader_source_dir() { return VANTRELLO_SOURCE_DIR "/platform/shaders"; }
