#pragma once
// Where the readable sources of the sample data set are: an absolute path
// fixed at build time, since tests change their working folder and a
// compiler cache may leave __FILE__ relative to the build folder.
#include <string>

// <source tree>/data/src
std::string sample_source_dir();
// The shader sources (platform/shaders) that `datagen shaders` builds into SHADER\.
std::string shader_source_dir();
