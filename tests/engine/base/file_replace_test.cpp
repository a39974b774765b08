// Replacing a player's file: the old file stands until the new one is whole
// on the device, and the order is flush the data, rename, flush the folder.
// fsync and rename are interposed here to see that order.
#include "engine/base/file_replace.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "platform/files.h"
#include "tests/support/temp_dir.h"

namespace {

// The calls may come from a replacement's own thread; the test reads them
// only once that thread is done.
std::atomic<bool> recording = false;
std::vector<std::string> calls;
// Milliseconds that each fsync takes in addition, to hold a replacement's
// thread up while the test looks at its file.
std::atomic<int> fsync_delay_ms = 0;

std::string path_of(int fd) {
    char link[64];
    char target[PATH_MAX + 1] = {};
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    ssize_t n = readlink(link, target, PATH_MAX);
    return n > 0 ? std::string(target, size_t(n)) : std::string("?");
}

// Names relative to the test's folder, so the expectations stay short.
std::string relative(const std::string& path, const std::string& base) {
    if (path == base) return ".";
    return path.rfind(base + "/", 0) == 0 ? path.substr(base.size() + 1) : path;
}

std::string real_dir(const TempDir& dir) {
    char real[PATH_MAX + 1];
    return realpath(dir.path().c_str(), real) ? std::string(real) : dir.path();
}

}  // namespace

extern "C" int fsync(int fd) {
    using Fn = int (*)(int);
    static Fn real = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, "fsync"));
    if (recording) calls.push_back("fsync " + path_of(fd));
    if (fsync_delay_ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(fsync_delay_ms.load()));
    return real(fd);
}

extern "C" int rename(const char* from, const char* to) {
    using Fn = int (*)(const char*, const char*);
    static Fn real = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, "rename"));
    if (recording) calls.push_back(std::string("rename ") + from + " " + to);
    return real(from, to);
}

namespace {

struct Recording {
    Recording() {
        calls.clear();
        recording = true;
    }
    ~Recording() { recording = false; }
    std::vector<std::string> relative_to(const std::string& base) const {
        std::vector<std::string> out;
        for (const std::string& call : calls) {
            std::string line;
            size_t start = 0;
            while (start <= call.size()) {
                size_t space = call.find(' ', start);
                if (space == std::string::npos) space = call.size();
                if (!line.empty()) line += ' ';
                line += start == 0 ? call.substr(0, space) : relative(call.substr(start, space - start), base);
                start = space + 1;
            }
            out.push_back(line);
        }
        return out;
    }
};

TEST(FileReplace, FlushesTheDataRenamesThenFlushesTheFolder) {
    TempDir dir;
    const std::string base = real_dir(dir);
    const std::string target = base + "/SAVE.DAT";
    dir.write("SAVE.DAT", "old");
    {
        Recording record;
        replace_file(target.c_str(), "new bytes", 9);
        EXPECT_EQ(record.relative_to(base),
                  (std::vector<std::string>{"fsync SAVE.DAT.TMP", "rename SAVE.DAT.TMP SAVE.DAT", "fsync ."}));
    }
    EXPECT_EQ(TempDir::read(target), "new bytes");
    EXPECT_FALSE(plat::file_exists((target + ".TMP").c_str()));
}

TEST(FileReplace, AWriterByNameIsFlushedThroughAHandleOfItsOwn) {
    TempDir dir;
    const std::string base = real_dir(dir);
    const std::string target = base + "/SHOT.BMP";
    FileReplace shot;
    ASSERT_TRUE(shot.prepare(target.c_str()));
    std::FILE* out = std::fopen(shot.temp_path(), "wb");
    ASSERT_NE(out, nullptr);
    std::fputs("picture", out);
    std::fclose(out);
    {
        Recording record;
        ASSERT_TRUE(shot.commit());
        EXPECT_EQ(record.relative_to(base),
                  (std::vector<std::string>{"fsync SHOT.BMP.TMP", "rename SHOT.BMP.TMP SHOT.BMP", "fsync ."}));
    }
    EXPECT_EQ(TempDir::read(target), "picture");
}

TEST(FileReplace, AnUnfinishedReplacementLeavesTheOldFile) {
    TempDir dir;
    const std::string target = dir.write("CONFIG.DAT", "old");
    {
        FileReplace replace;
        ASSERT_TRUE(replace.begin(target.c_str()));
        replace.file.write("half", 4);
        EXPECT_TRUE(plat::file_exists((target + ".TMP").c_str()));
    }
    EXPECT_EQ(TempDir::read(target), "old");
    EXPECT_FALSE(plat::file_exists((target + ".TMP").c_str()));

    // A temporary that was never written (the writer by name failed) cannot
    // be put in place: the old file stays.
    FileReplace failed;
    ASSERT_TRUE(failed.prepare(target.c_str()));
    EXPECT_FALSE(failed.commit());
    EXPECT_EQ(TempDir::read(target), "old");
}

// Writes gathered in the temporary's buffer that the device refuses (here
// past the process's file size limit) leave the old file standing, whether
// the file is put in place at once or later.
TEST(FileReplace, BufferedWritesThatFailLeaveTheOldFile) {
    for (bool later : {false, true}) {
        SCOPED_TRACE(later ? "later" : "at once");
        TempDir dir;
        const std::string target = dir.write("ROADS.CTR", "old");
        rlimit saved{};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
        auto* previous = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = saved;
        small.rlim_cur = 1024;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        bool committed;
        {
            FileReplace replace;
            ASSERT_TRUE(replace.prepare(target.c_str()));
            ASSERT_TRUE(replace.file.try_create(replace.temp_path(), false));
            replace.file.buffer_writes();
            const std::string bytes(4096, 'n');
            EXPECT_TRUE(replace.file.write(bytes.data(), i32(bytes.size())));
            committed = later ? replace.commit_later() : replace.commit();
        }
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previous);
        EXPECT_FALSE(committed);
        EXPECT_EQ(TempDir::read(target), "old");
        EXPECT_FALSE(plat::file_exists((target + ".TMP").c_str()));
    }
}

// A cache is put in place on a thread of its own, in the same order of
// flushes and rename: the writer goes on at once, and a look at the file
// through the platform layer waits for it, however slow the device.
TEST(FileReplace, ACachePutInPlaceLaterIsWaitedForByItsReaders) {
    TempDir dir;
    const std::string base = real_dir(dir);
    const std::string target = base + "/S1.CTR";
    {
        Recording record;
        fsync_delay_ms = 50;
        FileReplace replace;
        ASSERT_TRUE(replace.begin(target.c_str()));
        replace.file.buffer_writes();
        replace.file.write("new cache", 9);
        ASSERT_TRUE(replace.commit_later());
        EXPECT_TRUE(plat::file_exists(target.c_str())) << "the look waited for the rename";
        fsync_delay_ms = 0;
        EXPECT_EQ(record.relative_to(base),
                  (std::vector<std::string>{"fsync S1.CTR.TMP", "rename S1.CTR.TMP S1.CTR", "fsync ."}));
    }
    EXPECT_EQ(TempDir::read(target), "new cache");
    EXPECT_FALSE(plat::file_exists((target + ".TMP").c_str()));

    // One that cannot be put in place (its folder is gone) removes its
    // temporary and leaves no file.
    const std::string temp = dir.write("LOST.TMP", "bytes");
    const std::string lost = base + "/gone/LOST";
    plat::replace_file_later(temp.c_str(), lost.c_str());
    plat::finish_replacements();
    EXPECT_FALSE(plat::file_exists(temp.c_str()));
    EXPECT_FALSE(plat::file_exists(lost.c_str()));
}

TEST(FileReplace, ATemporaryNameThatDoesNotFitIsRefused) {
    const std::string long_path(File::kMaxPath - 2, 'a');
    FileReplace replace;
    EXPECT_FALSE(replace.prepare(long_path.c_str()));
    EXPECT_FALSE(replace.commit());
}

}  // namespace
