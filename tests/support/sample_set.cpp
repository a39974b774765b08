#include "tests/support/sample_set.h"

#include <filesystem>
#include <stdexcept>
#include <stdlib.h>
#include <unistd.h>

#include "tests/support/sample_source.h"
#include "tools/datagen/sample.h"

namespace fs = std::filesystem;

namespace {

// The build's set stands only while it is newer than every readable
// source, so a changed source is never tested through an old set.
bool built_set_is_current() {
    std::error_code ec;
    const fs::file_time_type made = fs::last_write_time(VANTRELLO_SAMPLE_SET_STAMP, ec);
    if (ec) return false;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(sample_source_dir(), ec)) {
        if (e.last_write_time(ec) > made || ec) return false;
    }
    return !ec;
}

// The process's own set, removed at its end by the process that made it:
// a death test's forked child ends through exit() too, and must not take
// its parent's set with it.
struct OwnSet {
    std::string path;
    pid_t maker = getpid();
    OwnSet() {
        std::string pattern = (fs::temp_directory_path() / "vantrello-sample-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        path = pattern;
        datagen::sample_all(sample_source_dir(), path);
    }
    ~OwnSet() {
        std::error_code ec;
        if (getpid() == maker) fs::remove_all(path, ec);
    }
};

const std::string& sample_set_dir() {
    static const std::string dir = [] {
        if (built_set_is_current()) return std::string(VANTRELLO_SAMPLE_SET_DIR);
        static OwnSet own;
        return own.path;
    }();
    return dir;
}

}  // namespace

void write_sample_set(const std::string& out) {
    fs::create_directories(out);
    fs::copy(sample_set_dir(), out, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}
