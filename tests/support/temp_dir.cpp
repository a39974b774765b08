/*
 * Gives a test its own folder and helpers to fill and inspect it, and switches the working folder
 * for a scope. Both the destructor and read wait for the program's pending file replacements
 * first, so neither acts on a half-finished state.
 */
#include "tests/support/temp_dir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <unistd.h>

#include "platform/files.h"

namespace fs = std::filesystem;

TempDir::TempDir() {
    std::string pattern = (fs::temp_directory_path() / "vantrello-test-XXXXXX").string();
    // mkdtemp overwrites the six X's in place, so the buffer must be writable and afterwards holds
    // the real name.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    dir = pattern;
}

TempDir::~TempDir() {
    // Files still being put in place by the program go in first.
    plat::finish_replacements();
    // With an error code, remove_all reports a failure without throwing out of the destructor.
    std::error_code ec;
    fs::remove_all(dir, ec);
}

std::string TempDir::file(const std::string& name) const { return dir + "/" + name; }

std::string TempDir::write(const std::string& name, const std::string& bytes) const {
    std::string full = file(name);
    fs::create_directories(fs::path(full).parent_path());
    std::ofstream out(full, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    return full;
}

std::string TempDir::read(const std::string& full_path) {
    plat::finish_replacements();
    std::ifstream in(full_path, std::ios::binary);
    if (!in) return {};
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The old folder is stored before the body changes it.
ScopedCwd::ScopedCwd(const std::string& dir) : old(fs::current_path().string()) { fs::current_path(dir); }

ScopedCwd::~ScopedCwd() {
    std::error_code ec;
    fs::current_path(old, ec);
}
