/*
 * Checks how requests are read by one global loader in its three modes: within the read call, on a
 * loader thread, or as direct reads that complete while their owner waits alertably. A request is
 * opened, given a priority if need be, read, awaited through is_done and closed; what cannot be
 * taken up at once waits in a queue linked both ways. Named pipes hold the loader thread on one
 * request, so that a test can look at the queue and reorder it before it is served. The queue and
 * the current request are read under their locks.
 */
#include "engine/base/async_file.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "engine/base/mem.h"
#include "engine/base/res_lx.h"
#include "tests/support/temp_dir.h"
#include "tools/datagen/res_writer.h"

namespace {

// Since 7 is odd, the bytes run through all 256 values before they repeat: 3, 10, 17 and so on.
// Data read from a wrong offset therefore differs unless the error is a multiple of 256.
std::string pattern_bytes(size_t n) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) s[i] = char((i * 7 + 3) & 0xFF);
    return s;
}

// Takes the length from bytes_read, not from the size asked for, so the request has to be done,
// and not yet closed if the buffer is its own.
std::string bytes_of(const AsyncFile& r) {
    return std::string(reinterpret_cast<const char*>(r.buffer), size_t(r.bytes_read));
}

// The loader is a global: every test starts and ends with it stopped and its
// mode not chosen, and leaves the tracked heap as it found it.
class AsyncFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        reset_loader();
        blocks_at_start = mem.block_count();
    }
    void TearDown() override {
        reset_loader();
        EXPECT_EQ(mem.block_count(), blocks_at_start) << "tracked blocks left behind";
    }
    static void reset_loader() {
        async_file_loader.stop();
        async_file_loader.mode = AsyncFileLoader::MODE_NOT_CHOSEN;
    }
    // The mode has to be set before start. The check makes sure that start did not settle on
    // another one, which would have the test run the wrong path.
    void start(i32 mode) {
        async_file_loader.mode = mode;
        async_file_loader.start();
        ASSERT_EQ(async_file_loader.mode, mode);
    }

    // A named pipe: the loader thread blocks on it until the test feeds it,
    // which holds the loader on one request while others are queued.
    std::string make_fifo(const std::string& name) {
        std::string path = dir.file(name);
        EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
        return path;
    }
    // Blocks for good if the loader does not come to this pipe, so call it for a request that is
    // current or will be.
    static void feed(const char* fifo, const std::string& bytes) {
        int fd = ::open(fifo, O_WRONLY);  // waits for the loader to open it
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), ssize_t(bytes.size()));
        ::close(fd);
    }

    // The loader thread changes current, hence the lock. The answer may be out of date at once,
    // unless an unfed pipe holds the loader.
    static AsyncFile* current() {
        async_file_loader.current_lock.enter();
        AsyncFile* c = async_file_loader.current;
        async_file_loader.current_lock.leave();
        return c;
    }
    static AsyncFile* wait_for_current() {
        for (;;) {
            if (AsyncFile* c = current()) return c;
            plat::sleep_alertable(1);
        }
    }
    // The sleep has to be alertable: in MODE_DIRECT reads complete inside such waits of this
    // thread, and with a plain sleep the loop would not end.
    static void wait_done(const AsyncFile& r) {
        while (!r.is_done()) plat::sleep_alertable(1);
    }
    static std::vector<AsyncFile*> queue_front_to_back() {
        std::vector<AsyncFile*> order;
        async_file_loader.queue_lock.enter();
        for (AsyncFile* p = async_file_loader.queue_front; p; p = p->behind) order.push_back(p);
        async_file_loader.queue_lock.leave();
        return order;
    }

    TempDir dir;
    i32 blocks_at_start = 0;
};

TEST_F(AsyncFileTest, ServesBySmallerPriorityThenArrival) {
    start(AsyncFileLoader::MODE_THREAD);
    AsyncFile hold, late, first, second;
    hold.open(make_fifo("hold").c_str(), true);
    late.open(make_fifo("late").c_str(), true);
    first.open(make_fifo("first").c_str(), true);
    second.open(make_fifo("second").c_str(), true);

    // An idle loader takes a request at once, without the queue.
    hold.read(nullptr, 0, 4, nullptr, nullptr);
    EXPECT_EQ(current(), &hold);
    EXPECT_EQ(hold.in_queue, 0);
    EXPECT_TRUE(queue_front_to_back().empty());

    // late is read before first and second but has the greater priority value, so both of them end
    // up ahead of it.
    late.set_priority(AsyncFile::TEXTURE_PRIORITY);
    late.read(nullptr, 0, 4, nullptr, nullptr);
    first.read(nullptr, 0, 5, nullptr, nullptr);
    second.read(nullptr, 0, 6, nullptr, nullptr);
    EXPECT_EQ(queue_front_to_back(), (std::vector<AsyncFile*>{&first, &second, &late}));

    std::vector<AsyncFile*> served;
    for (int i = 0; i < 4; ++i) {
        AsyncFile* c = wait_for_current();
        served.push_back(c);
        feed(c->path, std::string(size_t(c->size), char('a' + i)));
        wait_done(*c);
    }
    EXPECT_EQ(served, (std::vector<AsyncFile*>{&hold, &first, &second, &late}));
    EXPECT_EQ(bytes_of(hold), "aaaa");
    EXPECT_EQ(bytes_of(first), "bbbbb");
    EXPECT_EQ(bytes_of(second), "cccccc");
    EXPECT_EQ(bytes_of(late), "dddd");
    for (AsyncFile* r : served) {
        EXPECT_EQ(r->error, AsyncFile::ERROR_NONE);
        EXPECT_EQ(r->state, AsyncFile::DONE);
    }
}

TEST_F(AsyncFileTest, SamePriorityAgainMovesAheadOfItsEquals) {
    start(AsyncFileLoader::MODE_THREAD);
    std::string file = dir.write("plain.bin", "xyz");
    AsyncFile hold, a, b, c, d;
    hold.open(make_fifo("hold").c_str(), true);
    for (AsyncFile* r : {&a, &b, &c, &d}) r->open(file.c_str());
    hold.read(nullptr, 0, 1, nullptr, nullptr);
    a.read(nullptr, 0, -1, nullptr, nullptr);
    b.read(nullptr, 0, -1, nullptr, nullptr);
    c.set_priority(90);
    c.read(nullptr, 0, -1, nullptr, nullptr);
    d.set_priority(120);
    d.read(nullptr, 0, -1, nullptr, nullptr);
    EXPECT_EQ(queue_front_to_back(), (std::vector<AsyncFile*>{&c, &a, &b, &d}));

    // A request that enters the queue through read goes behind its equals, but one whose priority
    // is set while it waits goes ahead of them, even if the value is the one it had. So b passes
    // a, and stays behind c at 90.
    b.set_priority(100);
    EXPECT_EQ(queue_front_to_back(), (std::vector<AsyncFile*>{&c, &b, &a, &d}));
    a.set_priority(80);
    EXPECT_EQ(queue_front_to_back(), (std::vector<AsyncFile*>{&a, &c, &b, &d}));
    d.set_priority(95);
    EXPECT_EQ(queue_front_to_back(), (std::vector<AsyncFile*>{&a, &c, &d, &b}));
    EXPECT_EQ(d.priority, 95);

    feed(hold.path, "!");
    for (AsyncFile* r : {&a, &b, &c, &d}) {
        wait_done(*r);
        EXPECT_EQ(bytes_of(*r), "xyz");
    }
}

// Moving a request to either end of the queue keeps the links toward the
// front and toward the back in step.
TEST_F(AsyncFileTest, RequeuedToEitherEndKeepsBothDirections) {
    start(AsyncFileLoader::MODE_THREAD);
    std::string file = dir.write("plain.bin", "xyz");
    AsyncFile hold, a, b, c;
    hold.open(make_fifo("hold").c_str(), true);
    for (AsyncFile* r : {&a, &b, &c}) r->open(file.c_str());
    hold.read(nullptr, 0, 1, nullptr, nullptr);
    c.set_priority(120);
    for (AsyncFile* r : {&a, &b, &c}) r->read(nullptr, 0, -1, nullptr, nullptr);
    // Walks from the back along ahead and puts each request in front of those found so far, so the
    // result reads front to back and can be compared with the same expected order.
    auto back_to_front = [] {
        std::vector<AsyncFile*> order;
        async_file_loader.queue_lock.enter();
        for (AsyncFile* p = async_file_loader.queue_back; p; p = p->ahead) order.insert(order.begin(), p);
        async_file_loader.queue_lock.leave();
        return order;
    };
    struct Step {
        AsyncFile* request;
        i32 priority;
        std::vector<AsyncFile*> order;
    };
    // Each step begins with the order the one before it left, starting from a, b, c at 100, 100
    // and 120, so the steps cannot be swapped or run alone.
    const Step steps[] = {
        {&b, 100, {&b, &a, &c}},  // ahead of its equals, at the front
        {&c, 120, {&b, &a, &c}},  // no equal and nothing greater: the back
        {&a, 130, {&b, &c, &a}},  // behind everything
        {&c, 50, {&c, &b, &a}},   // ahead of everything
    };
    for (const Step& s : steps) {
        s.request->set_priority(s.priority);
        EXPECT_EQ(queue_front_to_back(), s.order);
        EXPECT_EQ(back_to_front(), s.order);
    }
    feed(hold.path, "!");
    // Bounded: a broken queue would leave a request that is never served.
    for (AsyncFile* r : {&a, &b, &c}) {
        for (int ms = 0; ms < 5000 && !r->is_done(); ++ms) plat::sleep_alertable(1);
        ASSERT_TRUE(r->is_done());
        EXPECT_EQ(bytes_of(*r), "xyz");
    }
}

// Passed by pointer to a thread, so it has to stay in scope until that thread has been waited for.
// It copies the path, because the request the path comes from may be closed meanwhile.
struct Feeder {
    std::string fifo;
    std::string bytes;
};

// Runs on a thread of its own and reports through the exit code: 0 if the bytes were written in
// full, 1 if not.
u32 feed_proc(void* p) {
    auto* f = static_cast<Feeder*>(p);
    int fd = ::open(f->fifo.c_str(), O_WRONLY);
    if (fd < 0) return 1;
    bool ok = ::write(fd, f->bytes.data(), f->bytes.size()) == ssize_t(f->bytes.size());
    ::close(fd);
    return ok ? 0 : 1;
}

TEST_F(AsyncFileTest, ClosingCancelsQueuedAndWaitsForTheCurrent) {
    start(AsyncFileLoader::MODE_THREAD);
    std::string file = dir.write("plain.bin", "0123456789");
    AsyncFile hold, dropped, kept;
    hold.open(make_fifo("hold").c_str(), true);
    dropped.open(file.c_str());
    kept.open(file.c_str());
    hold.read(nullptr, 0, 2, nullptr, nullptr);
    dropped.read(nullptr, 2, 3, nullptr, nullptr);
    kept.read(nullptr, 5, -1, nullptr, nullptr);

    dropped.close();
    EXPECT_EQ(dropped.state, AsyncFile::CLOSED);
    EXPECT_EQ(dropped.buffer, nullptr);
    EXPECT_EQ(queue_front_to_back(), std::vector<AsyncFile*>{&kept});

    feed(hold.path, "hi");
    wait_done(kept);
    EXPECT_EQ(bytes_of(kept), "56789");
    EXPECT_FALSE(dropped.is_done());

    // Closing the request being read returns only once its read has finished.
    AsyncFile busy;
    busy.open(make_fifo("busy").c_str(), true);
    busy.read(nullptr, 0, 3, nullptr, nullptr);
    EXPECT_EQ(current(), &busy);
    Feeder feeder{busy.path, "abc"};
    plat::Thread t;
    // The feeder starts before close, which blocks until the read is finished; with nobody to fill
    // the pipe it would wait for good.
    ASSERT_TRUE(t.start(&feed_proc, &feeder));
    busy.close();
    EXPECT_TRUE(busy.is_done());
    EXPECT_EQ(busy.bytes_read, 3);
    EXPECT_EQ(busy.error, AsyncFile::ERROR_NONE);
    EXPECT_EQ(busy.buffer, nullptr);
    EXPECT_NE(current(), &busy);
    ASSERT_EQ(t.wait(plat::INFINITE), plat::WAIT_OBJECT_0);
    EXPECT_EQ(t.exit_code(), 0u);
    t.close();
}

u32 feed_when_queue_empty(void* p) {
    for (;;) {
        async_file_loader.queue_lock.enter();
        bool empty = async_file_loader.queue_front == nullptr;
        async_file_loader.queue_lock.leave();
        if (empty) break;
        plat::sleep(1);
    }
    return feed_proc(p);
}

TEST_F(AsyncFileTest, StopClosesQueuedRequestsAndWaitsForTheCurrent) {
    start(AsyncFileLoader::MODE_THREAD);
    std::string file = dir.write("plain.bin", "0123456789");
    AsyncFile hold, queued;
    hold.open(make_fifo("hold").c_str(), true);
    queued.open(file.c_str());
    hold.read(nullptr, 0, 2, nullptr, nullptr);
    queued.read(nullptr, 0, 4, nullptr, nullptr);
    // Fed only once stop has taken the queued request away, so the loader
    // cannot have reached it first.
    Feeder feeder{hold.path, "ok"};
    plat::Thread t;
    ASSERT_TRUE(t.start(&feed_when_queue_empty, &feeder));
    async_file_loader.stop();
    EXPECT_EQ(async_file_loader.started, 0);
    EXPECT_EQ(queued.state, AsyncFile::CLOSED);
    EXPECT_FALSE(queued.is_done());
    EXPECT_TRUE(hold.is_done());
    t.wait(plat::INFINITE);
    t.close();

    // Started again, it serves as before.
    async_file_loader.start();
    queued.open(file.c_str());
    queued.read(nullptr, 8, -1, nullptr, nullptr);
    wait_done(queued);
    EXPECT_EQ(bytes_of(queued), "89");
}

TEST_F(AsyncFileTest, SecondModeCompletesOnlyInsideAlertableWaits) {
    start(AsyncFileLoader::MODE_DIRECT);
    std::string data = pattern_bytes(10000);
    std::string file = dir.write("big.bin", data);
    AsyncFile r;
    r.open(file.c_str());
    // Neither 4097 nor 3000 is a multiple of 512, so the bytes asked for do not line up with disk
    // blocks.
    r.read(nullptr, 4097, 3000, nullptr, nullptr);
    EXPECT_EQ(async_file_loader.in_flight, 1);
    // However long the owner waits without being alertable, nothing completes.
    plat::sleep(2);
    plat::Event idle;
    idle.init(false, false);
    EXPECT_EQ(idle.wait(2), plat::WAIT_TIMEOUT);
    idle.deinit();
    EXPECT_FALSE(r.is_done());
    wait_done(r);
    EXPECT_EQ(r.error, AsyncFile::ERROR_NONE);
    EXPECT_EQ(bytes_of(r), data.substr(4097, 3000));
    EXPECT_EQ(async_file_loader.in_flight, 0);
    EXPECT_EQ(r.aligned_raw, nullptr);
    EXPECT_EQ(r.direct_handle, plat::INVALID_HANDLE_VALUE);

    // Beyond sixteen reads in flight the rest wait in the queue by priority.
    AsyncFile many[20];
    // The first sixteen take the places in flight at priority 100. The other four get 184, 183,
    // 182 and 181, so the last one read stands first in the queue. This loop has no alertable
    // wait, so none of the reads can complete and the count stays exact.
    for (int i = 0; i < 20; ++i) {
        many[i].open(file.c_str());
        many[i].set_priority(i >= 16 ? 200 - i : 100);
        many[i].read(nullptr, u32(i * 100), 50, nullptr, nullptr);
    }
    EXPECT_EQ(async_file_loader.in_flight, 16);
    EXPECT_EQ(queue_front_to_back(), (std::vector<AsyncFile*>{&many[19], &many[18], &many[17], &many[16]}));
    for (int i = 0; i < 20; ++i) {
        wait_done(many[i]);
        EXPECT_EQ(bytes_of(many[i]), data.substr(size_t(i) * 100, 50)) << i;
    }
    EXPECT_EQ(async_file_loader.in_flight, 0);

    // Closing a read under way waits for its completion and frees its buffers.
    AsyncFile closing;
    closing.open(file.c_str());
    closing.read(nullptr, 0, 10000, nullptr, nullptr);
    // No wait_done comes before this, so close itself has to wait alertably for the completion to
    // arrive.
    closing.close();
    EXPECT_TRUE(closing.is_done());
    EXPECT_EQ(closing.aligned_raw, nullptr);
    EXPECT_EQ(closing.buffer, nullptr);
}

TEST_F(AsyncFileTest, ReadRulesInEveryMode) {
    std::string data = pattern_bytes(1000);
    std::string file = dir.write("data.bin", data);
    std::string empty = dir.write("empty.bin", "");
    std::string missing = dir.file("missing.bin");
    // A size of -1 asks for the rest of the file. Starting at or past the end of a file with
    // content is error 2 in the first two modes, but a read of 0 bytes without error in the third;
    // an empty file read from 0 is no error in any of them. A given size also sets the buffer's
    // size: 20 asked from 990 gives 10 bytes in a buffer of 20.
    struct Case {
        const char* what;
        const std::string* path;
        u32 offset;
        i32 size;
        u8 error;         // modes 0 and 1
        u8 direct_error;  // mode 2
        i32 bytes;
        i32 buffer_size;  // of the buffer the request allocates
    } cases[] = {
        {"rest from 100", &file, 100, -1, 0, 0, 900, 900},  {"range", &file, 10, 20, 0, 0, 20, 20},
        {"short at the end", &file, 990, 20, 0, 0, 10, 20}, {"rest from the end", &file, 1000, -1, 2, 0, 0, 0},
        {"past the end", &file, 2000, 10, 2, 0, 0, 10},     {"empty file", &empty, 0, -1, 0, 0, 0, 0},
        {"missing file", &missing, 0, 16, 1, 1, 0, 16},
    };
    for (i32 mode : {AsyncFileLoader::MODE_SYNC, AsyncFileLoader::MODE_THREAD, AsyncFileLoader::MODE_DIRECT}) {
        start(mode);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << ": " << c.what);
            AsyncFile r;
            // With true, open accepts a path that does not exist, and the failure shows as error 1
            // after the read; without it open ends the program.
            r.open(c.path->c_str(), true);
            r.read(nullptr, c.offset, c.size, nullptr, nullptr);
            if (mode == AsyncFileLoader::MODE_SYNC) {
                EXPECT_TRUE(r.is_done());
            }
            wait_done(r);
            EXPECT_EQ(r.error, mode == AsyncFileLoader::MODE_DIRECT ? c.direct_error : c.error);
            EXPECT_EQ(r.state, AsyncFile::DONE);
            if (r.error == 0) {
                EXPECT_EQ(r.bytes_read, c.bytes);
                // An offset from 1000 on is replaced by 0 because substr throws if it starts past
                // the end, as 2000 would; with 0 bytes expected the start makes no difference.
                EXPECT_EQ(bytes_of(r), data.substr(c.offset < 1000 ? c.offset : 0, size_t(c.bytes)));
            }
            if (r.buffer) {
                EXPECT_EQ(mem.get_mem_size(r.buffer), c.buffer_size);
            }
            r.close();
        }
        reset_loader();
    }
}

TEST_F(AsyncFileTest, ReadsIntoTheCallersBuffer) {
    std::string file = dir.write("data.bin", "abcdefghij");
    start(AsyncFileLoader::MODE_THREAD);
    // Seven dashes and the closing zero: four bytes land in front, and the dashes left behind show
    // that nothing was written past them.
    char mine[8] = "-------";
    int tag = 0;
    auto cb = [](void*, void*, i32) {};
    AsyncFile r;
    r.open(file.c_str());
    r.read(mine, 3, 4, cb, &tag);
    wait_done(r);
    EXPECT_EQ(std::string(mine), "defg---");
    EXPECT_EQ(r.owns_buffer, 0);
    EXPECT_EQ(r.callback, static_cast<AsyncFileCallback>(cb));
    EXPECT_EQ(r.user_data, &tag);
    r.close();
    EXPECT_EQ(std::string(mine), "defg---");  // not freed, not touched
}

TEST_F(AsyncFileTest, ContainerRecords) {
    std::string path = dir.file("MODELS.RES");
    datagen::write_res_lx(path, {{"first", "one"}, {"second", pattern_bytes(300)}, {"third", "3333"}});
    start(AsyncFileLoader::MODE_THREAD);
    ResLX container;
    container.open(path.c_str(), false, false);

    AsyncFile whole, part;
    // Record indexes start at 1, so 2 is second. Offsets and a size of -1 count within the record:
    // the read stops after its 300 bytes, not at the end of the container.
    whole.file_open_from_res_index(&container, 2);
    EXPECT_EQ(whole.kind, AsyncFile::KIND_RES_RECORD);
    EXPECT_EQ(whole.record_size, 300);
    whole.read(nullptr, 0, -1, nullptr, nullptr);
    part.file_open_from_res_index(&container, 3);
    part.read(nullptr, 1, 2, nullptr, nullptr);
    wait_done(whole);
    wait_done(part);
    EXPECT_EQ(bytes_of(whole), pattern_bytes(300));
    EXPECT_EQ(mem.get_mem_size(whole.buffer), 300);
    EXPECT_EQ(bytes_of(part), "33");
    container.close();

    AsyncFile by_name;
    EXPECT_EQ(by_name.open_from_res(path.c_str(), "first"), 1);
    by_name.read(nullptr, 0, -1, nullptr, nullptr);
    wait_done(by_name);
    EXPECT_EQ(bytes_of(by_name), "one");
    AsyncFile none;
    // A name not found gives 0 and the program goes on, unlike a container that cannot be opened.
    EXPECT_EQ(none.open_from_res(path.c_str(), "fourth"), 0);
}

TEST_F(AsyncFileTest, FramedBlocksReadOneAfterAnother) {
    // Two blocks: total length, 8 header bytes, body.
    std::string image = std::string(
                            "\x0d\x00"
                            "HEADER01"
                            "abc",
                            13) +
                        std::string(
                            "\x0b\x00"
                            "HEADER02"
                            "z",
                            11) +
                        std::string("\x05\x00", 2);
    // A length counts its own 2 bytes, low byte first, and the 8 header bytes: 2 + 8 + 3 = 13 and
    // 2 + 8 + 1 = 11. The sizes given to std::string are needed because the literals hold zero
    // bytes, at which the plain constructor would stop.
    std::string file = dir.write("framed.bin", image);
    AsyncFile r;
    r.open(file.c_str());
    ASSERT_EQ(r.read_framed(nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(bytes_of(r), image.substr(0, 13));
    // frame_end is where the next block starts: 13, then 13 + 11 = 24. The bytes can be compared
    // without a wait, as the read is complete when read_framed returns.
    EXPECT_EQ(r.frame_end, 13);
    ASSERT_EQ(r.read_framed(nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(bytes_of(r), image.substr(13, 11));
    EXPECT_EQ(r.frame_end, 24);
    // A length too small for its own header ends the blocks.
    EXPECT_EQ(r.read_framed(nullptr, nullptr, nullptr), 0);
    r.close();
}

TEST_F(AsyncFileTest, OpeningFailuresAreFatal) {
    // In this style the child process runs the test binary anew up to the statement under test,
    // since threads of the parent would not survive a plain fork. The temporary path may differ
    // there, and the patterns match its end alone.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::string missing = dir.file("nothing.bin");
    AsyncFile r;
    EXPECT_EXIT(r.open(missing.c_str()), ::testing::ExitedWithCode(254), "Cannot open .*nothing\\.bin");
    EXPECT_EXIT(r.open_from_res(missing.c_str(), "x"), ::testing::ExitedWithCode(254), "Cannot open .*nothing\\.bin");
    EXPECT_EXIT(r.file_open_from_res_index(nullptr, 1), ::testing::ExitedWithCode(254),
                "null pointer resourceFile in AsyncFile::file_open_from_res_index");
    std::string path = dir.file("ONE.RES");
    datagen::write_res_lx(path, {{"only", "x"}});
    ResLX container;
    container.open(path.c_str(), false, false);
    EXPECT_EXIT(r.file_open_from_res_index(&container, 2), ::testing::ExitedWithCode(254), "ONE\\.RES");
    container.close();
}

}  // namespace
