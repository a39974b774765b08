#pragma once
// Critical sections, events, threads and alertable waits.
//
// Every thread has a queue of completion routines that other threads may post
// to it (queue_completion). The routines run on that thread, in posting order,
// and only inside one of its alertable waits (sleep_alertable, the alertable
// event waits, wait_with_wake): such a wait first checks its events, then runs
// every pending routine and returns WAIT_IO_COMPLETION, and otherwise sleeps
// until an event is set, a routine is posted or the time is up.
//
// A thread may also be woken by "wake bits" posted with wake_thread (the
// window layer uses one bit for "messages arrived"); wait_with_wake reports
// them as one more object after the events.
#include <pthread.h>

#include <cstdint>

namespace plat {

// Wait results and limits, with their published values.
constexpr std::uint32_t WAIT_OBJECT_0 = 0x00000000;
constexpr std::uint32_t WAIT_IO_COMPLETION = 0x000000C0;
constexpr std::uint32_t WAIT_TIMEOUT = 0x00000102;
constexpr std::uint32_t WAIT_FAILED = 0xFFFFFFFF;
constexpr std::uint32_t INFINITE = 0xFFFFFFFF;
constexpr std::uint32_t MAXIMUM_WAIT_OBJECTS = 64;

// A lock that its owner may take again (each enter needs its leave).
class CriticalSection {
public:
    void init();
    void deinit();
    void enter();
    void leave();
    bool try_enter();

private:
    pthread_mutex_t mutex;
    bool live = false;
};

// An event: manual-reset events stay set until reset; auto-reset events are
// reset by the one wait they release.
class Event {
public:
    void init(bool manual_reset, bool initially_set);
    void deinit();
    bool is_live() const { return live; }
    void set();
    void reset();
    // WAIT_OBJECT_0 or WAIT_TIMEOUT; WAIT_FAILED for an event not initialised.
    std::uint32_t wait(std::uint32_t ms);
    // The same, and WAIT_IO_COMPLETION when completion routines ran.
    std::uint32_t wait_alertable(std::uint32_t ms);

private:
    friend struct EventAccess;
    bool manual = false;
    bool signaled = false;
    bool live = false;
};

// Waits for one (wait_all false: WAIT_OBJECT_0 + the lowest index that is set)
// or all of up to MAXIMUM_WAIT_OBJECTS events.
std::uint32_t wait_multiple(Event* const* events, std::uint32_t count, bool wait_all, std::uint32_t ms);
std::uint32_t wait_alertable(Event* const* events, std::uint32_t count, bool wait_all, std::uint32_t ms);
// Waits for any of the events or a wake bit in `wake_mask`; pending wake bits
// of the mask are taken and give WAIT_OBJECT_0 + count.
std::uint32_t wait_with_wake(Event* const* events, std::uint32_t count, std::uint32_t ms, std::uint32_t wake_mask,
                             bool alertable);

// 0 after the time, WAIT_IO_COMPLETION when completion routines ran.
std::uint32_t sleep_alertable(std::uint32_t ms);
void sleep(std::uint32_t ms);

// Small nonzero ids, never reused while the process lives.
std::uint32_t current_thread_id();

using CompletionRoutine = void (*)(void* context);
// Posts a routine to the thread; false when no such thread is alive.
bool queue_completion(std::uint32_t thread_id, CompletionRoutine routine, void* context);
// Sets wake bits of the thread and wakes its wait; false when no such thread.
bool wake_thread(std::uint32_t thread_id, std::uint32_t bits);

using ThreadProc = std::uint32_t (*)(void* context);

class Thread {
public:
    // False when the system cannot start a thread.
    bool start(ThreadProc proc, void* context);
    bool is_open() const { return shared != nullptr; }
    std::uint32_t id() const;
    // WAIT_OBJECT_0 once the procedure has returned.
    std::uint32_t wait(std::uint32_t ms);
    std::uint32_t exit_code() const;
    // Gives up the handle; a thread still running finishes on its own.
    void close();

    struct Shared;  // kept by the handle and the running thread

private:
    Shared* shared = nullptr;
    pthread_t handle;
};

// Reads that complete through the issuing thread's completion queue.
struct Overlapped {
    std::uint64_t offset;
    void* event;  // free for the issuer
};
using OverlappedCompletion = void (*)(std::uint32_t error, std::uint32_t transferred, Overlapped* overlapped);

// Published error numbers the completions report.
constexpr std::uint32_t ERROR_FILE_NOT_FOUND = 2;
constexpr std::uint32_t ERROR_ACCESS_DENIED = 5;
constexpr std::uint32_t ERROR_INVALID_HANDLE = 6;
constexpr std::uint32_t ERROR_NOT_ENOUGH_MEMORY = 8;
constexpr std::uint32_t ERROR_READ_FAULT = 30;
constexpr std::uint32_t ERROR_HANDLE_EOF = 38;

// Starts reading `length` bytes of the file descriptor at overlapped->offset
// into `buffer`; `done` is posted to the calling thread when the read ends
// (ERROR_HANDLE_EOF when nothing was left to read). The descriptor may be
// closed at once; the buffer and the block must live until `done` ran.
// False when the read could not be started.
bool read_file_ex(int file, void* buffer, std::uint32_t length, Overlapped* overlapped, OverlappedCompletion done);

// Bytes per sector of the volume holding `root` (the file system's block
// size stands in for it); 0 when it cannot be found.
std::uint32_t bytes_per_sector(const char* root);

}  // namespace plat
