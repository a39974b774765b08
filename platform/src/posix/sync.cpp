/*
 * Implements Win32-style waits, alertable completion routines, threads and overlapped file reads
 * on top of POSIX and the C++ library. Events, wake bits and queued completions meet in wait_core,
 * which tests them under the lock from state() and sleeps on the calling thread's own condition
 * variable. Setters change state under that lock and then notify, so a change cannot slip between
 * a waiter's test and its sleep. Asynchronous reads run on a detached worker that posts results
 * with queue_completion, and the callback runs when the issuing thread next makes an alertable
 * wait that reaches its queue.
 */
#include "platform/sync.h"

#include <fcntl.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>

#include "platform/files.h"

namespace plat {

namespace {

struct Completion {
    CompletionRoutine routine;
    void* context;
};

// What one thread needs to be woken and to receive completion routines.
struct ThreadState {
    std::uint32_t id = 0;
    std::condition_variable cv;
    std::deque<Completion> completions;
    // Bits accumulate here until a wait whose mask covers them takes them, so a wake sent before
    // the thread waits is not lost.
    std::uint32_t wake_bits = 0;
    // The events of the wait in progress (count 0 when not waiting on any).
    Event* const* waiting_on = nullptr;
    std::uint32_t waiting_count = 0;
};

// One lock guards every event and every thread's queue, so a wait can test
// several events and its queue as one step. Never destroyed: globals may
// still wait on events while the program ends.
struct SyncState {
    std::mutex lock;
    std::unordered_map<std::uint32_t, ThreadState*> threads;
    // Ids start at 1, which leaves 0 for Thread::id() to report a handle without a thread.
    std::uint32_t next_id = 1;
};

SyncState& state() {
    static SyncState* s = new SyncState;
    return *s;
}

thread_local ThreadState* this_thread = nullptr;

// The caller must hold s.lock, since this changes the id counter and the thread map.
ThreadState* register_thread_locked(SyncState& s) {
    ThreadState* t = new ThreadState;
    t->id = s.next_id++;
    s.threads[t->id] = t;
    return t;
}

// Takes the lock itself, so it must not be called with it held. Erasing the map entry first means
// no other thread can look the state up once it is deleted.
void unregister_thread(ThreadState* t) {
    SyncState& s = state();
    {
        std::lock_guard<std::mutex> guard(s.lock);
        s.threads.erase(t->id);
    }
    delete t;
}

// Threads not started through Thread get their state on first use and drop it
// when they end. The main thread keeps its state: globals use it while the
// program ends, after thread-local objects are gone.
struct ForeignThreadGuard {
    ~ForeignThreadGuard() {
        if (this_thread) unregister_thread(this_thread);
        this_thread = nullptr;
    }
};

// Returns the calling thread's state, registering the thread on first use. Threads started through
// Thread already have this_thread set by thread_entry and take the early return, so the guard
// below is not set up for them.
ThreadState* self() {
    if (this_thread) return this_thread;
    SyncState& s = state();
    {
        std::lock_guard<std::mutex> guard(s.lock);
        this_thread = register_thread_locked(s);
    }
    // On Linux the main thread's id equals the process id. Other threads construct the guard here,
    // and its destructor unregisters them when they end.
    if (::syscall(SYS_gettid) != ::getpid()) {
        static thread_local ForeignThreadGuard guard;
        (void)guard;
    }
    return this_thread;
}

}  // namespace

// Lets the wait code see an event's private state.
struct EventAccess {
    static bool& signaled(Event& e) { return e.signaled; }
    static bool manual(const Event& e) { return e.manual; }
    static bool live(const Event& e) { return e.live; }

    // Wakes every thread waiting on the event, even an auto-reset one: the first to get the lock
    // takes the signal, and the others find it clear and sleep again. One notification per thread
    // is enough, hence the break when an event is listed twice.
    static void notify_waiters_locked(SyncState& s, Event* e) {
        for (auto& [id, t] : s.threads) {
            for (std::uint32_t i = 0; i < t->waiting_count; ++i) {
                if (t->waiting_on[i] == e) {
                    t->cv.notify_one();
                    break;
                }
            }
        }
    }

    // WAIT_OBJECT_0 + index when the wait is satisfied (taking auto-reset
    // events), else WAIT_TIMEOUT.
    static std::uint32_t try_take_locked(Event* const* events, std::uint32_t count, bool wait_all) {
        // Two passes make this all or nothing: no auto-reset event is cleared unless every event
        // is signaled.
        if (wait_all) {
            if (count == 0) return WAIT_TIMEOUT;
            for (std::uint32_t i = 0; i < count; ++i)
                if (!events[i]->signaled) return WAIT_TIMEOUT;
            for (std::uint32_t i = 0; i < count; ++i)
                if (!events[i]->manual) events[i]->signaled = false;
            return WAIT_OBJECT_0;
        }
        // The lowest signaled index wins and later events stay untouched. With events clear, set,
        // set the result is WAIT_OBJECT_0 + 1, and the third remains set.
        for (std::uint32_t i = 0; i < count; ++i) {
            if (events[i]->signaled) {
                if (!events[i]->manual) events[i]->signaled = false;
                return WAIT_OBJECT_0 + i;
            }
        }
        return WAIT_TIMEOUT;
    }
};

namespace {

// Runs every pending routine of this thread, the lock released around each.
void run_completions(std::unique_lock<std::mutex>& lock, ThreadState* me) {
    // Each routine is copied and popped before the unlock, so it may itself wait, set events or
    // queue more work, which would deadlock with this non-recursive mutex held. Routines queued
    // meanwhile run in the same loop.
    while (!me->completions.empty()) {
        Completion c = me->completions.front();
        me->completions.pop_front();
        lock.unlock();
        c.routine(c.context);
        lock.lock();
    }
}

// Shared core of all the event waits. Each pass tests events first, then wake bits, then
// completions, and only then the timeout, so a call with ms 0 still collects whatever is ready.
std::uint32_t wait_core(Event* const* events, std::uint32_t count, bool wait_all, std::uint32_t ms, bool alertable,
                        std::uint32_t wake_mask) {
    if (count > MAXIMUM_WAIT_OBJECTS || (count && !events)) return WAIT_FAILED;
    for (std::uint32_t i = 0; i < count; ++i)
        if (!events[i] || !EventAccess::live(*events[i])) return WAIT_FAILED;
    ThreadState* me = self();
    SyncState& s = state();
    // Fixed once before the loop, so wakeups that satisfy nothing do not lengthen the wait.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    std::unique_lock<std::mutex> lock(s.lock);
    for (;;) {
        std::uint32_t r = EventAccess::try_take_locked(events, count, wait_all);
        if (r != WAIT_TIMEOUT) return r;
        // Only bits in the mask are consumed: wake_bits 5 with mask 1 leaves 4 for a later wait.
        // The result is one past the last event index, so with two events a wake gives
        // WAIT_OBJECT_0 + 2.
        if (me->wake_bits & wake_mask) {
            me->wake_bits &= ~wake_mask;
            return WAIT_OBJECT_0 + count;
        }
        if (alertable && !me->completions.empty()) {
            run_completions(lock, me);
            return WAIT_IO_COMPLETION;
        }
        if (ms == 0) return WAIT_TIMEOUT;
        if (ms != INFINITE && std::chrono::steady_clock::now() >= deadline) return WAIT_TIMEOUT;
        // Published under the lock that the wait releases, so a setter sees the full list. The
        // caller's array must stay valid until the wait returns.
        me->waiting_on = events;
        me->waiting_count = count;
        if (ms == INFINITE)
            me->cv.wait(lock);
        else
            me->cv.wait_until(lock, deadline);
        // Cleared once the lock is held again, so notify_waiters_locked cannot follow a pointer to
        // an array whose wait has ended.
        me->waiting_on = nullptr;
        me->waiting_count = 0;
    }
}

}  // namespace

// ---- CriticalSection ----

void CriticalSection::init() {
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    // Recursive, so the owning thread can enter again without blocking; it must leave once for
    // each enter.
    pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(&mutex, &attr);
    pthread_mutexattr_destroy(&attr);
    live = true;
}

void CriticalSection::deinit() {
    if (!live) return;
    pthread_mutex_destroy(&mutex);
    live = false;
}

void CriticalSection::enter() { pthread_mutex_lock(&mutex); }

void CriticalSection::leave() { pthread_mutex_unlock(&mutex); }

bool CriticalSection::try_enter() { return pthread_mutex_trylock(&mutex) == 0; }

// ---- Event ----

void Event::init(bool manual_reset, bool initially_set) {
    std::lock_guard<std::mutex> guard(state().lock);
    manual = manual_reset;
    signaled = initially_set;
    live = true;
}

void Event::deinit() {
    std::lock_guard<std::mutex> guard(state().lock);
    live = false;
    signaled = false;
}

void Event::set() {
    SyncState& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    // Setting an event that is not live does nothing, so it stays unsignaled.
    if (!live) return;
    signaled = true;
    EventAccess::notify_waiters_locked(s, this);
}

void Event::reset() {
    std::lock_guard<std::mutex> guard(state().lock);
    signaled = false;
}

std::uint32_t Event::wait(std::uint32_t ms) {
    Event* self_ptr = this;
    return wait_core(&self_ptr, 1, false, ms, false, 0);
}

std::uint32_t Event::wait_alertable(std::uint32_t ms) {
    Event* self_ptr = this;
    return wait_core(&self_ptr, 1, false, ms, true, 0);
}

// ---- Waits ----

std::uint32_t wait_multiple(Event* const* events, std::uint32_t count, bool wait_all, std::uint32_t ms) {
    return wait_core(events, count, wait_all, ms, false, 0);
}

std::uint32_t wait_alertable(Event* const* events, std::uint32_t count, bool wait_all, std::uint32_t ms) {
    return wait_core(events, count, wait_all, ms, true, 0);
}

std::uint32_t wait_with_wake(Event* const* events, std::uint32_t count, std::uint32_t ms, std::uint32_t wake_mask,
                             bool alertable) {
    return wait_core(events, count, false, ms, alertable, wake_mask);
}

// Waits on no events, so only the timeout or a completion can end it; a timeout is reported as 0.
std::uint32_t sleep_alertable(std::uint32_t ms) {
    std::uint32_t r = wait_core(nullptr, 0, false, ms, true, 0);
    return r == WAIT_IO_COMPLETION ? WAIT_IO_COMPLETION : 0;
}

// Unlike sleep_alertable, this neither runs queued completions nor ends early on wake_thread.
void sleep(std::uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

std::uint32_t current_thread_id() { return self()->id; }

// Returns false when the thread is not registered or the routine is null; the context then stays
// the caller's to free.
bool queue_completion(std::uint32_t thread_id, CompletionRoutine routine, void* context) {
    SyncState& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    auto it = s.threads.find(thread_id);
    if (it == s.threads.end() || !routine) return false;
    it->second->completions.push_back({routine, context});
    it->second->cv.notify_one();
    return true;
}

bool wake_thread(std::uint32_t thread_id, std::uint32_t bits) {
    SyncState& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    auto it = s.threads.find(thread_id);
    if (it == s.threads.end()) return false;
    it->second->wake_bits |= bits;
    it->second->cv.notify_one();
    return true;
}

// ---- Thread ----

// Shared by the handle and the running thread; the last one to let go frees it.
struct Thread::Shared {
    ThreadProc proc;
    void* context;
    ThreadState* thread_state;
    std::uint32_t id;
    std::uint32_t exit_code = 0;
    Event ended;
    // One reference for the Thread handle and one for the running thread.
    int refs = 2;

    // The count drops under the lock, so exactly one caller sees zero. The cleanup runs after the
    // lock is released because ended.deinit() takes it again.
    void release() {
        bool last;
        {
            std::lock_guard<std::mutex> guard(state().lock);
            last = --refs == 0;
        }
        if (last) {
            ended.deinit();
            delete this;
        }
    }
};

namespace {

void* thread_entry(void* arg) {
    auto* shared = static_cast<Thread::Shared*>(arg);
    this_thread = shared->thread_state;
    std::uint32_t code = shared->proc(shared->context);
    // Unregistering comes before ended is set, so whoever sees the thread as ended can no longer
    // queue completions or wakes to its id.
    unregister_thread(this_thread);
    this_thread = nullptr;
    // Stored before the event is set, so a caller whose wait on the thread succeeds reads the
    // final code.
    shared->exit_code = code;
    shared->ended.set();
    shared->release();
    return nullptr;
}

}  // namespace

bool Thread::start(ThreadProc proc, void* context) {
    if (shared) close();
    auto* sh = new Shared;
    sh->proc = proc;
    sh->context = context;
    // Manual-reset, so any number of waits succeed after the end, and the test in close() does not
    // use the signal up.
    sh->ended.init(true, false);
    {
        SyncState& s = state();
        std::lock_guard<std::mutex> guard(s.lock);
        // Registered before the thread exists, so its id is known and completions can be queued to
        // it as soon as start() returns.
        sh->thread_state = register_thread_locked(s);
        sh->id = sh->thread_state->id;
    }
    if (pthread_create(&handle, nullptr, &thread_entry, sh) != 0) {
        // The thread never ran, so both references are dropped at once by undoing the setup here.
        unregister_thread(sh->thread_state);
        sh->ended.deinit();
        delete sh;
        return false;
    }
    shared = sh;
    return true;
}

std::uint32_t Thread::id() const { return shared ? shared->id : 0; }

std::uint32_t Thread::wait(std::uint32_t ms) {
    if (!shared) return WAIT_FAILED;
    return shared->ended.wait(ms);
}

std::uint32_t Thread::exit_code() const { return shared ? shared->exit_code : 0; }

void Thread::close() {
    if (!shared) return;
    // A thread that has signaled its end is joined, which takes little time; one still running is
    // detached, so close() does not wait for its procedure.
    if (shared->ended.wait(0) == WAIT_OBJECT_0)
        pthread_join(handle, nullptr);
    else
        pthread_detach(handle);
    shared->release();
    shared = nullptr;
}

// ---- Reads completing through the completion queue ----

namespace {

struct ReadJob {
    int fd;
    void* buffer;
    std::uint32_t length;
    Overlapped* overlapped;
    OverlappedCompletion done;
    std::uint32_t issuer;
    std::uint32_t error;
    std::uint32_t transferred;
};

// One worker thread stands in for the device: it reads the jobs in the order
// they were issued and posts each completion to its issuer. It ends when it
// runs out of jobs, so no thread lingers between bursts of reads.
struct ReadWorker {
    std::mutex lock;
    std::deque<ReadJob*> jobs;
    // Changes only under lock, together with the queue, so a new job is either seen by the current
    // worker or starts another.
    bool running = false;
};

ReadWorker& read_worker() {
    static ReadWorker* w = new ReadWorker;
    return *w;
}

// Runs on the issuing thread as a completion routine and frees the job after the callback.
void deliver_read(void* context) {
    auto* job = static_cast<ReadJob*>(context);
    job->done(job->error, job->transferred, job->overlapped);
    delete job;
}

// Repeats short reads until the buffer is full, the file ends or an error occurs. For length 100
// at offset 50, a first read of 60 bytes makes the next ask for 40 at offset 110.
void perform_read(ReadJob* job) {
    std::uint32_t got = 0;
    std::uint32_t error = 0;
    auto* out = static_cast<unsigned char*>(job->buffer);
    while (got < job->length) {
        ssize_t n = ::pread(job->fd, out + got, job->length - got, off_t(job->overlapped->offset + got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = ERROR_READ_FAULT;
            break;
        }
        if (n == 0) break;
        got += std::uint32_t(n);
    }
    // End of file is an error only when nothing was read; a partial read succeeds with its shorter
    // count, and so does a request for zero bytes.
    if (!error && got == 0 && job->length > 0) error = ERROR_HANDLE_EOF;
    ::close(job->fd);
    job->error = error;
    job->transferred = got;
}

void read_worker_loop() {
    ReadWorker& w = read_worker();
    for (;;) {
        ReadJob* job;
        {
            std::lock_guard<std::mutex> guard(w.lock);
            if (w.jobs.empty()) {
                w.running = false;
                return;
            }
            job = w.jobs.front();
            w.jobs.pop_front();
        }
        perform_read(job);
        // Once queued, the job belongs to the issuer and may already be deleted, so it is not
        // touched again. If the issuer has ended, the callback is skipped and the job freed here.
        if (!queue_completion(job->issuer, &deliver_read, job)) delete job;
    }
}

}  // namespace

// Returns once the read is queued. The buffer and overlapped must stay valid until done runs,
// because the worker uses both. False means done will not be called.
bool read_file_ex(int file, void* buffer, std::uint32_t length, Overlapped* overlapped, OverlappedCompletion done) {
    if (!overlapped || !done || (length && !buffer)) return false;
    // The worker reads through its own descriptor, so the issuer may close
    // the file while the read is under way.
    int fd = ::fcntl(file, F_DUPFD_CLOEXEC, 3);
    if (fd < 0) return false;
    // current_thread_id() also registers the calling thread if needed, so the completion has a
    // queue to go to.
    auto* job = new ReadJob{fd, buffer, length, overlapped, done, current_thread_id(), 0, 0};
    ReadWorker& w = read_worker();
    {
        std::lock_guard<std::mutex> guard(w.lock);
        w.jobs.push_back(job);
        if (!w.running) {
            try {
                std::thread(read_worker_loop).detach();
            } catch (...) {
                // The lock has been held since the push, so the last job is still this one.
                w.jobs.pop_back();
                ::close(fd);
                delete job;
                return false;
            }
            w.running = true;
        }
    }
    return true;
}

// Returns 0 both when the path does not resolve and when the file system query fails.
std::uint32_t bytes_per_sector(const char* root) {
    std::string real = resolve_path(root);
    if (real.empty()) return 0;
    struct statvfs info;
    if (::statvfs(real.c_str(), &info) != 0) return 0;
    return std::uint32_t(info.f_bsize);
}

}  // namespace plat
