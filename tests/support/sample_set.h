#pragma once
// The whole sample data set, as datagen::sample_all writes it from
// data/src, put into a test's folder. Writing the set costs seconds in the
// sanitized build and dozens of tests start from it, so it is written once
// (by the build, or else once per process) and each test gets a copy of its
// own to read, damage or save into.
#include <string>

// Copies the sample data set into `out` (made when missing).
void write_sample_set(const std::string& out);
