#pragma once
// Background reading of whole files, byte ranges and container records.
//
// An owner opens an AsyncFile request, starts it with `read`, polls
// `is_done` once per frame (sleeping alertably between polls when it has
// nothing else to do), uses `buffer` / `bytes_read` / `error` and closes it.
// The one loader, `async_file_loader`, serves the requests on its own thread,
// one after another, smallest priority value first and equal values in
// arrival order.
//
// Loader modes: 0 reads at once on the owner's thread (no threads available);
// 1 the loader thread; 2 reads whose completion routines run on the owner's
// thread inside its alertable waits (only when chosen before `start`).
//
// Threads: `current` is guarded by `current_lock`, the queue and the queue
// fields of requests by `queue_lock`, and when both are needed `current_lock`
// is taken first. The loader thread never allocates from the tracked heap:
// buffers are sized and allocated on the owner's thread.
#include "engine/base/types.h"
#include "platform/files.h"
#include "platform/sync.h"

class ResLX;

// Stored for the owner, which calls it when it sees the request done; the
// loader never calls it.
using AsyncFileCallback = void (*)(void* user_data, void* buffer, i32 bytes);

class AsyncFile {
public:
    enum : u8 { CLOSED = 0, OPEN = 1, QUEUED = 2, READING = 3, DONE = 4 };
    enum : u8 { KIND_FILE = 0, KIND_RES_RECORD = 1 };
    enum : u8 { ERROR_NONE = 0, ERROR_NOT_FOUND = 1, ERROR_OTHER = 2 };
    static constexpr i32 DEFAULT_PRIORITY = 100;
    static constexpr i32 TEXTURE_PRIORITY = 110;

    AsyncFile() = default;
    ~AsyncFile();
    AsyncFile(const AsyncFile&) = delete;
    AsyncFile& operator=(const AsyncFile&) = delete;

    // Unless skip_check is set, a path that does not exist is fatal.
    i32 open(const char* path, bool skip_check = false);
    // Record n (1-based) of an open RESLX container.
    i32 file_open_from_res_index(ResLX* container, i32 n);
    // The record of that name; 0 when the container has none.
    i32 open_from_res(const char* container_path, const char* record_name);
    void set_priority(i32 value);
    // Size -1 reads to the end of the file (for a record: the whole record).
    // A null buffer makes the request allocate and own one.
    i32 read(void* buffer, u32 offset, i32 size, AsyncFileCallback callback, void* user_data);
    void close();
    void alloc_buffer(i32 n);
    void set_done(u8 error_value);
    // Reads the next framed block of a plain file at once.
    i32 read_framed(void* buffer, AsyncFileCallback callback, void* user_data);

    // `done` as the owner must read it while the loader may still write it.
    bool is_done() const;

    // Starts a mode-2 read; 1 when it is under way.
    i32 read_direct();
    static void read_done(u32 error_code, u32 transferred, plat::Overlapped* overlapped);

    char path[261] = {};
    u8 state = CLOSED;
    u8 kind = KIND_FILE;
    u8 done = 0;
    u8 error = ERROR_NONE;
    u8 owns_buffer = 0;
    u8* buffer = nullptr;
    u32 record_offset = 0;
    i32 record_size = 0;
    u32 offset = 0;
    i32 size = 0;
    i32 bytes_read = 0;
    i32 priority = DEFAULT_PRIORITY;
    AsyncFileCallback callback = nullptr;
    void* user_data = nullptr;
    plat::Overlapped overlapped{0, nullptr};
    plat::FileHandle direct_handle = plat::INVALID_HANDLE_VALUE;
    u32 sector_size = 0;
    u8* aligned_raw = nullptr;
    u8* aligned_buffer = nullptr;
    u32 aligned_start = 0;
    u32 aligned_length = 0;
    u32 transferred = 0;
    AsyncFile* behind = nullptr;  // toward the back of the queue
    AsyncFile* ahead = nullptr;   // toward the front
    i32 in_queue = 0;
    u8 framed = 0;
    i32 frame_end = 0;

private:
    void free_buffer();
    void read_sync();
    void cancel_direct();
};

class AsyncFileLoader {
public:
    enum : i32 { MODE_NOT_CHOSEN = -1, MODE_SYNC = 0, MODE_THREAD = 1, MODE_DIRECT = 2 };
    static constexpr u32 BUSY_LIMIT_MS = 500;
    static constexpr u32 IDLE_WAIT_MS = 5000;
    static constexpr i32 MAX_IN_FLIGHT = 16;

    AsyncFileLoader() = default;
    ~AsyncFileLoader();
    AsyncFileLoader(const AsyncFileLoader&) = delete;
    AsyncFileLoader& operator=(const AsyncFileLoader&) = delete;

    void start();
    void stop();

    void enqueue(AsyncFile* request);
    void cancel(AsyncFile* request);
    void reprioritise(AsyncFile* request, i32 value);
    i32 take_next();
    // Call with current_lock held.
    void finish_current(u32 system_error, i32 bytes);
    void thread_loop();
    u32 sector_size(const char* root);

    // For mode 2: queued requests are started front first until one starts.
    void start_queued_direct();

    i32 started = 0;
    i32 mode = MODE_NOT_CHOSEN;
    plat::CriticalSection queue_lock;
    AsyncFile* queue_front = nullptr;
    AsyncFile* queue_back = nullptr;
    plat::CriticalSection current_lock;
    AsyncFile* current = nullptr;
    plat::Thread thread;
    plat::Event work_event;
    plat::Event done_event;
    plat::Event spare_event;
    plat::Event quit_event;
    plat::Event ended_event;
    i32 quit_requested = 0;
    plat::FileHandle thread_file = plat::INVALID_HANDLE_VALUE;
    i32 in_flight = 0;
    u32 sector_sizes[26] = {};

private:
    friend class AsyncFile;
    // Queue links; call with queue_lock held.
    void unlink(AsyncFile* request);
    void link_between(AsyncFile* request, AsyncFile* ahead, AsyncFile* behind);
    void insert_behind_equals(AsyncFile* request, i32 value);
    void insert_ahead_of_equals(AsyncFile* request, i32 value);
    bool has_current();
    // The locks and events of mode 1.
    void free_thread_objects();
    void serve_current();
};

extern AsyncFileLoader async_file_loader;
