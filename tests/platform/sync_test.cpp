/*
 * Exercises the platform's events, threads, completion routines, wake bits, critical section and
 * overlapped reads through the results their waits return. Most checks wait with a timeout of 0 on
 * the test's own thread, which turns the wait into a poll of the current state. Where a wait has
 * to be ended from outside, a helper routine runs on a second thread. It gets a context struct
 * through a void pointer, and that struct lives on the test's stack, so the thread must end before
 * the test returns. Completion routines write into a Log or ReadResult, which shows when and on
 * which thread they ran.
 */
#include "platform/sync.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "platform/files.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace plat;

TEST(SyncEvent, AutoResetReleasesOneWaitManualStaysSet) {
    Event autoe, manual;
    // The first argument chooses manual reset and the second the starting state. autoe therefore
    // starts set: its first wait succeeds and takes the signal, and the next one times out.
    autoe.init(false, true);
    manual.init(true, false);
    EXPECT_EQ(autoe.wait(0), WAIT_OBJECT_0);
    EXPECT_EQ(autoe.wait(0), WAIT_TIMEOUT);
    EXPECT_EQ(autoe.wait(5), WAIT_TIMEOUT);
    autoe.set();
    autoe.set();  // setting twice still releases one wait
    EXPECT_EQ(autoe.wait(0), WAIT_OBJECT_0);
    EXPECT_EQ(autoe.wait(0), WAIT_TIMEOUT);

    EXPECT_EQ(manual.wait(0), WAIT_TIMEOUT);
    manual.set();
    EXPECT_EQ(manual.wait(0), WAIT_OBJECT_0);
    EXPECT_EQ(manual.wait(0), WAIT_OBJECT_0);
    manual.reset();
    EXPECT_EQ(manual.wait(0), WAIT_TIMEOUT);

    autoe.deinit();
    // A wait after deinit reports failure, which is distinct from a timeout.
    EXPECT_EQ(autoe.wait(0), WAIT_FAILED);
    manual.deinit();
}

TEST(SyncEvent, WaitForManyAnyAndAll) {
    Event e[3];
    for (Event& x : e) x.init(false, false);
    Event* list[3] = {&e[0], &e[1], &e[2]};

    EXPECT_EQ(wait_multiple(list, 3, false, 0), WAIT_TIMEOUT);
    e[2].set();
    e[1].set();
    EXPECT_EQ(wait_multiple(list, 3, false, 0), WAIT_OBJECT_0 + 1);  // the lowest set index
    // The wait before took only event 1, so event 2 is still set and is now the lowest.
    EXPECT_EQ(wait_multiple(list, 3, false, 0), WAIT_OBJECT_0 + 2);
    EXPECT_EQ(wait_multiple(list, 3, false, 0), WAIT_TIMEOUT);

    // Waiting for all takes nothing until every event is set.
    e[0].set();
    e[1].set();
    EXPECT_EQ(wait_multiple(list, 3, true, 0), WAIT_TIMEOUT);
    // The timed-out wait for all left e[0] set, so this succeeds. It also takes the signal, which
    // is why e[0] is set again before the next wait for all.
    EXPECT_EQ(e[0].wait(0), WAIT_OBJECT_0);
    e[0].set();
    e[2].set();
    EXPECT_EQ(wait_multiple(list, 3, true, 0), WAIT_OBJECT_0);
    // The successful wait for all took all three signals together.
    EXPECT_EQ(wait_multiple(list, 3, false, 0), WAIT_TIMEOUT);

    // One entry over the limit, with each pointer naming a live event, so no entry is bad in
    // itself.
    std::vector<Event*> too_many(MAXIMUM_WAIT_OBJECTS + 1, &e[0]);
    EXPECT_EQ(wait_multiple(too_many.data(), MAXIMUM_WAIT_OBJECTS + 1, false, 0), WAIT_FAILED);
    for (Event& x : e) x.deinit();
}

// result is written before done is set, so a thread that has waited for done may read it.
struct WaiterContext {
    Event* go;
    Event* done;
    std::uint32_t result;
};

std::uint32_t wait_then_signal(void* p) {
    auto* c = static_cast<WaiterContext*>(p);
    c->result = c->go->wait(INFINITE);
    c->done->set();
    return 7;
}

TEST(SyncThread, WaitsAcrossThreadsAndReportsItsEnd) {
    Event go, done;
    go.init(false, false);
    done.init(false, false);
    // 99 is not a result the test expects, so a routine that never stored its wait result would
    // fail the check below.
    WaiterContext ctx{&go, &done, 99};
    Thread t;
    ASSERT_TRUE(t.start(&wait_then_signal, &ctx));
    EXPECT_NE(t.id(), 0u);
    EXPECT_NE(t.id(), current_thread_id());
    // This holds whether or not the thread has run yet, since it sets done only after go.
    EXPECT_EQ(done.wait(0), WAIT_TIMEOUT);
    go.set();
    EXPECT_EQ(done.wait(INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(t.wait(INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(ctx.result, WAIT_OBJECT_0);
    EXPECT_EQ(t.exit_code(), 7u);
    // Read before close, because the queue_completion call below has to name the thread after it
    // has ended.
    std::uint32_t id = t.id();
    t.close();
    EXPECT_FALSE(t.is_open());
    // An ended thread takes no more routines.
    EXPECT_FALSE(queue_completion(
        id, [](void*) {}, nullptr));
    go.deinit();
    done.deinit();
}

// Entry i of both vectors comes from the same run of record. There is no lock, so read them on the
// thread that runs the routines or after it has ended.
struct Log {
    std::vector<int> order;
    std::vector<std::uint32_t> threads;
};

template <int N>
void record(void* p) {
    auto* log = static_cast<Log*>(p);
    log->order.push_back(N);
    log->threads.push_back(current_thread_id());
}

TEST(SyncCompletion, RunsOnlyInAlertableWaitsInPostingOrder) {
    Log log;
    Event e;
    e.init(false, false);
    std::uint32_t me = current_thread_id();
    ASSERT_TRUE(queue_completion(me, &record<1>, &log));
    ASSERT_TRUE(queue_completion(me, &record<2>, &log));
    ASSERT_TRUE(queue_completion(me, &record<3>, &log));

    // Plain waits and sleeps leave them queued.
    EXPECT_EQ(e.wait(1), WAIT_TIMEOUT);
    Event* list[1] = {&e};
    EXPECT_EQ(wait_multiple(list, 1, false, 0), WAIT_TIMEOUT);
    plat::sleep(1);
    EXPECT_TRUE(log.order.empty());

    // A set event is reported first; the routines wait for the next alertable wait.
    e.set();
    EXPECT_EQ(e.wait_alertable(0), WAIT_OBJECT_0);
    EXPECT_TRUE(log.order.empty());

    // One alertable sleep runs all three queued routines and returns once. The next sleep finds
    // nothing queued and returns 0.
    EXPECT_EQ(sleep_alertable(0), WAIT_IO_COMPLETION);
    EXPECT_EQ(log.order, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(log.threads, (std::vector<std::uint32_t>{me, me, me}));
    EXPECT_EQ(sleep_alertable(0), 0u);

    ASSERT_TRUE(queue_completion(me, &record<4>, &log));
    EXPECT_EQ(wait_alertable(list, 1, false, 0), WAIT_IO_COMPLETION);
    ASSERT_TRUE(queue_completion(me, &record<5>, &log));
    // The event was already taken above, so only the queued routine can end this infinite wait.
    EXPECT_EQ(e.wait_alertable(INFINITE), WAIT_IO_COMPLETION);
    EXPECT_EQ(log.order, (std::vector<int>{1, 2, 3, 4, 5}));
    e.deinit();
}

struct AlertableWaiter {
    Event ready;
    Log log;
    std::uint32_t result = 0;
};

std::uint32_t sleep_until_called(void* p) {
    auto* w = static_cast<AlertableWaiter*>(p);
    // Set before the sleep begins, so the post may arrive first. The routine then stays queued and
    // ends the sleep as soon as it starts.
    w->ready.set();
    w->result = sleep_alertable(INFINITE);
    return 0;
}

TEST(SyncCompletion, PostFromAnotherThreadEndsAnInfiniteAlertableSleep) {
    AlertableWaiter w;
    w.ready.init(true, false);
    Thread t;
    ASSERT_TRUE(t.start(&sleep_until_called, &w));
    ASSERT_EQ(w.ready.wait(INFINITE), WAIT_OBJECT_0);
    ASSERT_TRUE(queue_completion(t.id(), &record<1>, &w.log));
    ASSERT_EQ(t.wait(INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(w.result, WAIT_IO_COMPLETION);
    EXPECT_EQ(w.log.order, std::vector<int>{1});
    EXPECT_EQ(w.log.threads, std::vector<std::uint32_t>{t.id()});
    t.close();
    w.ready.deinit();
}

TEST(SyncWake, WakeBitsCountAsOneMoreObject) {
    Event e;
    e.init(false, false);
    Event* list[1] = {&e};
    std::uint32_t me = current_thread_id();
    // Window tests before this one may have left the message bit set on
    // this thread: take every pending bit first.
    wait_with_wake(list, 1, 0, ~0u, false);
    EXPECT_EQ(wait_with_wake(list, 1, 0, 1, false), WAIT_TIMEOUT);
    // Bit 2 stays pending through the waits that ask for bit 1, until the wait with mask 2 below
    // takes it.
    ASSERT_TRUE(wake_thread(me, 2));
    EXPECT_EQ(wait_with_wake(list, 1, 0, 1, false), WAIT_TIMEOUT);  // not in the mask
    ASSERT_TRUE(wake_thread(me, 1));
    // The list has one event at index 0, so index 1 stands for the wake bits.
    EXPECT_EQ(wait_with_wake(list, 1, INFINITE, 1, false), WAIT_OBJECT_0 + 1);
    EXPECT_EQ(wait_with_wake(list, 1, 0, 1, false), WAIT_TIMEOUT);  // taken by the wait
    EXPECT_EQ(wait_with_wake(list, 1, 0, 2, false), WAIT_OBJECT_0 + 1);
    e.set();
    ASSERT_TRUE(wake_thread(me, 1));
    // Event and bit are both ready: the event is reported first and the bit is left for the next
    // wait.
    EXPECT_EQ(wait_with_wake(list, 1, 0, 1, false), WAIT_OBJECT_0);
    EXPECT_EQ(wait_with_wake(list, 1, 0, 1, false), WAIT_OBJECT_0 + 1);
    e.deinit();
}

struct Counter {
    CriticalSection cs;
    int value = 0;
};

std::uint32_t add_many(void* p) {
    auto* c = static_cast<Counter*>(p);
    for (int i = 0; i < 20000; ++i) {
        c->cs.enter();
        c->cs.enter();  // the owner may enter again
        // Read and write are separate steps. Without the lock both threads could read the same
        // value, and the total would fall short of 2 x 20000 = 40000.
        c->value = c->value + 1;
        c->cs.leave();
        c->cs.leave();
    }
    return 0;
}

TEST(SyncCriticalSection, ExcludesOtherThreads) {
    Counter c;
    c.cs.init();
    Thread a, b;
    ASSERT_TRUE(a.start(&add_many, &c));
    ASSERT_TRUE(b.start(&add_many, &c));
    a.wait(INFINITE);
    b.wait(INFINITE);
    a.close();
    b.close();
    EXPECT_EQ(c.value, 40000);
    c.cs.enter();
    // The owner's try_enter counts as a second entry, so two leaves must follow.
    EXPECT_TRUE(c.cs.try_enter());
    c.cs.leave();
    c.cs.leave();
    c.cs.deinit();
}

// Filled on the thread that issued the read, inside its alertable sleep, so calls can be a plain
// int that await_read polls.
struct ReadResult {
    int calls = 0;
    std::uint32_t error = 0, transferred = 0, thread = 0;
    Overlapped* block = nullptr;
};

void on_read(std::uint32_t error, std::uint32_t transferred, Overlapped* ov) {
    // The event field carries a pointer to the ReadResult here, put there by the test when it
    // built the block.
    auto* r = static_cast<ReadResult*>(ov->event);
    ++r->calls;
    r->error = error;
    r->transferred = transferred;
    r->thread = current_thread_id();
    r->block = ov;
}

// Waits alertably until the read's routine ran.
void await_read(const ReadResult& r) {
    while (r.calls == 0) sleep_alertable(INFINITE);
}

TEST(SyncOverlappedRead, CompletesOnTheIssuerInsideAnAlertableWait) {
    TempDir dir;
    std::string path = dir.write("data.bin", "0123456789abcdef");
    FileHandle f = open_file(path.c_str(), FileMode::read);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);

    char buffer[32];
    std::memset(buffer, '.', sizeof buffer);
    ReadResult r;
    // Reading 8 bytes from offset 4 of the 16-byte file gives 456789ab. ov, r and buffer must stay
    // alive until the routine has run.
    Overlapped ov{4, &r};
    ASSERT_TRUE(read_file_ex(f, buffer, 8, &ov, &on_read));
    close_file(f);  // the read goes on without the caller's descriptor

    // However long it takes, a plain wait never runs the routine.
    Event never;
    never.init(false, false);
    EXPECT_EQ(never.wait(5), WAIT_TIMEOUT);
    EXPECT_EQ(r.calls, 0);
    await_read(r);
    EXPECT_EQ(r.calls, 1);
    EXPECT_EQ(r.error, 0u);
    EXPECT_EQ(r.transferred, 8u);
    EXPECT_EQ(r.thread, current_thread_id());
    EXPECT_EQ(r.block, &ov);
    // The ninth character is still the '.' from memset, so the read did not run over the 8 bytes
    // asked for.
    EXPECT_EQ(std::string(buffer, 9), "456789ab.");

    // Past the end: nothing read, the end-of-file result.
    f = open_file(path.c_str(), FileMode::read);
    ReadResult past;
    Overlapped ov2{100, &past};
    // The call itself succeeds although offset 100 is past the end; the end of file arrives
    // through the routine.
    ASSERT_TRUE(read_file_ex(f, buffer, 8, &ov2, &on_read));
    close_file(f);
    await_read(past);
    EXPECT_EQ(past.error, ERROR_HANDLE_EOF);
    EXPECT_EQ(past.transferred, 0u);

    // A bad handle, in contrast, is refused by the call itself.
    EXPECT_FALSE(read_file_ex(-1, buffer, 8, &ov2, &on_read));
    EXPECT_NE(bytes_per_sector(dir.path().c_str()), 0u);
    EXPECT_EQ(bytes_per_sector((dir.path() + "/missing/").c_str()), 0u);
    never.deinit();
}

}  // namespace
