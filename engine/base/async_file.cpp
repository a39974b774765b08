/*
 * Carries file reads from a request to a filled buffer. `read` settles the buffer and byte range,
 * clears the old result and then, by loader mode, reads on the spot, hands the request to the
 * loader thread or issues an overlapped read. On the thread a request becomes `current`, straight
 * away or through the queue, is read by `serve_current` and ends in `finish_current`; an
 * overlapped read ends in `read_done`, which then starts a queued one. These paths meet in
 * `set_done`, whose last write tells the owner that the result is ready. A request must be opened
 * before it is read.
 */
#include "engine/base/async_file.h"

#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "engine/base/byte_order.h"
#include "engine/base/error.h"
#include "engine/base/mem.h"
#include "engine/base/misc.h"
#include "engine/base/res_lx.h"

namespace {

u32 open_failure_code(const char* path) {
    return plat::file_exists(path) ? plat::ERROR_ACCESS_DENIED : plat::ERROR_FILE_NOT_FOUND;
}

// What remains of the file from `offset`, never negative.
i32 rest_of_file(i64 file_size, u32 offset) {
    i64 n = file_size - i64(offset);
    if (n < 0) return 0;
    // Sizes are i32 throughout, so a longer rest is cut to the largest i32. A 1000-byte file gives
    // 700 from offset 300 and 0 from offset 1000 or beyond.
    if (n > 0x7FFFFFFF) return 0x7FFFFFFF;
    return i32(n);
}

// One framed block: a u16 total length L, 8 header bytes, L - 10 body bytes.
// The buffer receives the whole block. False on a short read or a length too
// small to hold its own header.
bool read_frame(plat::FileHandle fd, AsyncFile* r, bool may_allocate) {
    u8 head[10];
    u32 got = 0;
    // The length is read first and alone, because it decides how much follows. A length of 50
    // means 8 more header bytes and then 40 body bytes.
    if (!plat::read_file(fd, head, 2, &got) || got != 2) return false;
    i32 total = get16(head);
    if (total < 10) return false;
    if (!plat::read_file(fd, head + 2, 8, &got) || got != 8) return false;
    if (!r->buffer) {
        // The loader thread passes false here, so a request without a buffer fails there instead
        // of touching the heap.
        if (!may_allocate) return false;
        r->buffer = static_cast<u8*>(MEM_ALLOC(total));
        r->owns_buffer = 1;
    }
    std::memcpy(r->buffer, head, 10);
    if (!plat::read_file(fd, r->buffer + 10, u32(total - 10), &got) || got != u32(total - 10)) return false;
    i64 end = plat::tell_file(fd);
    // The position after this block is where the next framed read goes on. A failed tell leaves 0,
    // which readers take as "no position, use the offset".
    r->frame_end = end < 0 ? 0 : i32(end);
    r->size = total;
    r->bytes_read = total;
    return true;
}

// The volume root of a path for the sector size: a drive root "X:\", a share
// root "\\server\share\", or "/" for our own absolute paths; a relative path
// takes the root of the working folder. False when none can be found.
bool root_of(const char* path, std::string* root) {
    if (const char* p = std::strstr(path, ":\\")) {
        // For "C:\data\a.bin" the match is at index 1, so 3 characters are kept: "C:\".
        root->assign(path, size_t(p - path) + 2);
        return true;
    }
    auto share_root = [&](const char* s) {
        const char* start = std::strstr(s, "\\\\");
        if (!start) return false;
        int slashes = 0;
        for (const char* p = start; *p; ++p) {
            // The fourth backslash closes the share name. In "\\srv\pub\x" it is at index 9, so
            // the root is the first 10 characters, "\\srv\pub\".
            if (*p == '\\' && ++slashes == 4) {
                root->assign(s, size_t(p - s) + 1);
                return true;
            }
        }
        return false;
    };
    // Must come before the test for a single leading slash, which a share path would also pass and
    // so get the root "/".
    if (std::strstr(path, "\\\\")) return share_root(path);
    if (path[0] == '/' || path[0] == '\\') {
        root->assign(1, '/');
        return true;
    }
    std::error_code ec;
    std::string cwd = std::filesystem::current_path(ec).string();
    if (ec) return false;
    if (cwd.size() >= 3 && std::isalpha(u8(cwd[0])) && cwd[1] == ':' && cwd[2] == '\\') {
        root->assign(cwd, 0, 3);
        return true;
    }
    if (cwd.rfind("\\\\", 0) == 0) return share_root(cwd.c_str());
    if (!cwd.empty() && cwd[0] == '/') {
        root->assign(1, '/');
        return true;
    }
    return false;
}

// Thread entry point: `start` passes the loader itself as the context, and the thread lives as
// long as `thread_loop` runs.
u32 thread_proc(void* context) {
    static_cast<AsyncFileLoader*>(context)->thread_loop();
    return 0;
}

// Does nothing on purpose: `start` only needs to learn whether a thread can be created at all.
u32 probe_proc(void*) { return 0; }

}  // namespace

// ======================================================================
// AsyncFile
// ======================================================================

AsyncFile::~AsyncFile() { close(); }

// The acquire load pairs with the release store in `set_done`: an owner that sees true also sees
// the buffer contents, `bytes_read` and `error` written before it. The atomic_ref needs a
// non-const object, hence the cast.
bool AsyncFile::is_done() const {
    return std::atomic_ref<u8>(const_cast<u8&>(done)).load(std::memory_order_acquire) != 0;
}

// Fill in `bytes_read` and the buffer before calling this. Once `done` is 1 the owner may reuse or
// destroy the request, so the loader thread must not touch it afterwards.
void AsyncFile::set_done(u8 error_value) {
    error = error_value;
    state = DONE;
    // Publishes the result fields written before it to the owner.
    std::atomic_ref<u8>(done).store(1, std::memory_order_release);
}

// Only records the path, cut to 260 characters; no handle is kept. A missing file let through by
// `skip_check` shows up later as ERROR_NOT_FOUND in the result of `read`.
i32 AsyncFile::open(const char* file_path, bool skip_check) {
    std::snprintf(path, sizeof path, "%s", file_path);
    kind = KIND_FILE;
    state = OPEN;
    if (!skip_check && !misc.file_exists(file_path)) ::error.fatal("Cannot open %s", file_path);
    return 1;
}

i32 AsyncFile::file_open_from_res_index(ResLX* container, i32 n) {
    if (!container) {
        ::error.fatal("null pointer resourceFile in AsyncFile::file_open_from_res_index");
        return 0;
    }
    if (n < 1 || n > container->count) {
        ::error.fatal("Record %d is not in %s", n, container->file.name);
        return 0;
    }
    // The request copies the container's path and the record's place in it, and later opens that
    // file by itself.
    std::snprintf(path, sizeof path, "%s", container->file.name);
    kind = KIND_RES_RECORD;
    record_offset = container->item_offset(n);
    record_size = container->item_size(n);
    state = OPEN;
    return 1;
}

i32 AsyncFile::open_from_res(const char* container_path, const char* record_name) {
    if (!misc.file_exists(container_path)) {
        ::error.fatal("Cannot open %s", container_path);
        return 0;
    }
    ResLX container;
    container.open(container_path, false, false);
    i32 n = container.find(record_name);
    if (n == 0) {
        container.close();
        return 0;
    }
    std::snprintf(path, sizeof path, "%s", container_path);
    kind = KIND_RES_RECORD;
    record_offset = container.item_offset(n);
    record_size = container.item_size(n);
    state = OPEN;
    // Everything the read needs has been copied by now, so the local container can go.
    container.close();
    return 1;
}

void AsyncFile::set_priority(i32 value) {
    AsyncFileLoader& loader = async_file_loader;
    // In these two modes the request may be waiting in the queue, where a new value also means a
    // new place. `reprioritise` compares with the old priority, so the field is stored only after
    // it.
    if (loader.started && (loader.mode == AsyncFileLoader::MODE_THREAD || loader.mode == AsyncFileLoader::MODE_DIRECT))
        loader.reprioritise(this, value);
    priority = value;
}

void AsyncFile::alloc_buffer(i32 n) {
    if (n < 0) n = 0;
    // An owned buffer is kept only when its size matches exactly. A caller's buffer is never
    // freed, just replaced by an owned one.
    if (owns_buffer && buffer && mem.get_mem_size(buffer) != n) free_buffer();
    if (!owns_buffer || !buffer) {
        buffer = static_cast<u8*>(MEM_ALLOC(n));
        owns_buffer = 1;
    }
    size = n;
}

// Frees only what the request owns; a caller's buffer is merely forgotten.
void AsyncFile::free_buffer() {
    if (owns_buffer && buffer) MEM_DEL(buffer);
    buffer = nullptr;
    owns_buffer = 0;
}

i32 AsyncFile::read(void* caller_buffer, u32 read_offset, i32 read_size, AsyncFileCallback cb, void* ud) {
    // The buffer of a framed read was sized for its block, not for this range, so it is not
    // carried over.
    if (framed) {
        free_buffer();
        framed = 0;
    }
    if (caller_buffer) {
        if (owns_buffer) free_buffer();
        buffer = static_cast<u8*>(caller_buffer);
        owns_buffer = 0;
    } else {
        // A buffer kept from an earlier read would not fit the rest of a file.
        if (read_size == -1)
            free_buffer();
        else
            alloc_buffer(read_size);
        // Set even while `buffer` is still null, as it is for size -1. The later steps take this
        // flag as leave to allocate once the length is known; without it they would only set
        // `size`.
        owns_buffer = 1;
    }
    AsyncFileLoader& loader = async_file_loader;
    if (kind == KIND_RES_RECORD) {
        if (read_size == -1) {
            if (!buffer) alloc_buffer(record_size);
            size = record_size;
        } else {
            if (!buffer) alloc_buffer(read_size);
            size = read_size;
        }
        // Makes the offset absolute in the container file: a record at 4096 read from 16 starts at
        // 4112. From here on a record is read like any other byte range.
        offset = record_offset + read_offset;
    } else {
        offset = read_offset;
        size = read_size;
        // The loader thread may not allocate, so a buffer for the rest of the
        // file is sized here; a file missing now fails on the loader thread.
        if (size == -1 && !buffer && loader.started && loader.mode == AsyncFileLoader::MODE_THREAD) {
            plat::FileHandle fd = plat::open_file(path, plat::FileMode::read);
            if (fd != plat::INVALID_HANDLE_VALUE) {
                i64 fs = plat::file_size(fd);
                plat::close_file(fd);
                if (fs >= 0) alloc_buffer(rest_of_file(fs, offset));
            }
        }
    }
    // The old result must be cleared before the request is handed over, since afterwards the
    // loader thread may write these fields at any time.
    bytes_read = 0;
    done = 0;
    error = ERROR_NONE;
    callback = cb;
    user_data = ud;

    // Without a running loader the read happens at once rather than never.
    if (!loader.started || loader.mode == AsyncFileLoader::MODE_SYNC ||
        loader.mode == AsyncFileLoader::MODE_NOT_CHOSEN) {
        read_sync();
    } else if (loader.mode == AsyncFileLoader::MODE_THREAD) {
        // Set before `enqueue`, which changes it to READING when the loader is idle; set
        // afterwards, it could overwrite that or even DONE.
        state = QUEUED;
        loader.enqueue(this);
    } else {
        // At most 16 overlapped reads run at once. Further requests wait in the queue until
        // `read_done` frees a place. A read that could not start is not counted, as no completion
        // will count it down again.
        if (loader.in_flight < AsyncFileLoader::MAX_IN_FLIGHT) {
            if (read_direct()) ++loader.in_flight;
        } else {
            loader.queue_lock.enter();
            loader.insert_behind_equals(this, priority);
            state = QUEUED;
            loader.queue_lock.leave();
        }
    }
    return 1;
}

void AsyncFile::read_sync() {
    plat::FileHandle fd = plat::open_file(path, plat::FileMode::read);
    if (fd == plat::INVALID_HANDLE_VALUE) {
        set_done(open_failure_code(path) == plat::ERROR_FILE_NOT_FOUND ? ERROR_NOT_FOUND : ERROR_OTHER);
        return;
    }
    if (size == -1) {
        i64 fs = plat::file_size(fd);
        if (fs < 0) {
            plat::close_file(fd);
            set_done(ERROR_OTHER);
            return;
        }
        // An owned buffer is allocated to fit the rest of the file. For a caller's buffer only the
        // size is set, so that buffer must have room for the rest.
        i32 n = rest_of_file(fs, offset);
        if (owns_buffer)
            alloc_buffer(n);
        else
            size = n;
    }
    bool ok = true;
    if (offset && plat::seek_file(fd, offset, plat::FILE_BEGIN) < 0) ok = false;
    // The later seek wins: after a framed read the position is `frame_end`, not `offset`.
    if (ok && frame_end > 0 && plat::seek_file(fd, frame_end, plat::FILE_BEGIN) < 0) ok = false;
    u32 got = 0;
    if (ok && size > 0) ok = buffer && plat::read_file(fd, buffer, u32(size), &got);
    plat::close_file(fd);
    // No bytes at offset 0 is an empty file and succeeds. No bytes further in means the range
    // starts at or past the end, as with offset 1000 in a 1000-byte file, and counts as an error.
    if (!ok || (got == 0 && offset != 0)) {
        set_done(ERROR_OTHER);
        return;
    }
    bytes_read = i32(got);
    set_done(ERROR_NONE);
}

void AsyncFile::close() {
    AsyncFileLoader& loader = async_file_loader;
    if (loader.started && loader.mode == AsyncFileLoader::MODE_THREAD && !is_done()) {
        // Blocks when the loader is reading this very request. One that is still queued is taken
        // out, and one that was never started passes through unchanged.
        loader.cancel(this);
    } else if (loader.mode == AsyncFileLoader::MODE_DIRECT && (loader.started || state == READING)) {
        // A read issued before a stop still writes into this request.
        cancel_direct();
    }
    // Comes after the cancel, because until then the loader may still be writing into the buffer.
    free_buffer();
    state = CLOSED;
}

void AsyncFile::cancel_direct() {
    AsyncFileLoader& loader = async_file_loader;
    // The queue lock exists only while the loader is started; `stop` destroys it after emptying
    // the queue.
    if (loader.started) {
        loader.queue_lock.enter();
        loader.unlink(this);
        loader.queue_lock.leave();
    }
    if (state == READING && !is_done()) {
        if (direct_handle != plat::INVALID_HANDLE_VALUE) {
            plat::close_file(direct_handle);
            direct_handle = plat::INVALID_HANDLE_VALUE;
        }
        // The completion routine runs on this thread, and only inside alertable waits, so a plain
        // sleep would never see `done` change. The wait is limited to 100 rounds of 100 ms, about
        // 10 seconds.
        for (int i = 0; i < 100 && !is_done(); ++i) plat::sleep_alertable(100);
    }
    if (aligned_raw) {
        MEM_DEL(aligned_raw);
        aligned_raw = nullptr;
        aligned_buffer = nullptr;
    }
}

// Works at once on the calling thread in every loader mode. Failure is told only by the return
// value 0; `done` and `error` then keep their earlier values. With a null buffer `read_frame`
// allocates one of the block's length.
i32 AsyncFile::read_framed(void* caller_buffer, AsyncFileCallback cb, void* ud) {
    if (kind != KIND_FILE) return 0;
    free_buffer();
    buffer = static_cast<u8*>(caller_buffer);
    callback = cb;
    user_data = ud;
    plat::FileHandle fd = plat::open_file(path, plat::FileMode::read);
    if (fd == plat::INVALID_HANDLE_VALUE) return 0;
    // Successive calls walk through the file: after a 50-byte block at offset 0, `frame_end` is 50
    // and the next call starts there.
    i64 at = frame_end > 0 ? frame_end : offset;
    bool ok = plat::seek_file(fd, at, plat::FILE_BEGIN) >= 0 && read_frame(fd, this, true);
    plat::close_file(fd);
    if (!ok) return 0;
    framed = 1;
    set_done(ERROR_NONE);
    return 1;
}

i32 AsyncFile::read_direct() {
    AsyncFileLoader& loader = async_file_loader;
    std::string root;
    if (!root_of(path, &root)) {
        ::error.fatal("cannot get root directory name of %s", path);
        return 0;
    }
    sector_size = loader.sector_size(root.c_str());
    if (sector_size == 0) {
        ::error.fatal("cannot get sector size of file %s", path);
        return 0;
    }
    direct_handle = plat::open_file(path, plat::FileMode::read);
    if (direct_handle == plat::INVALID_HANDLE_VALUE) {
        set_done(open_failure_code(path) == plat::ERROR_FILE_NOT_FOUND ? ERROR_NOT_FOUND : ERROR_OTHER);
        return 0;
    }
    if (size == -1) {
        i64 fs = plat::file_size(direct_handle);
        i32 n = rest_of_file(fs < 0 ? 0 : fs, offset);
        if (owns_buffer)
            alloc_buffer(n);
        else
            size = n;
    }
    u64 end = u64(offset) + u64(size);
    // The read must cover whole sectors. With 512-byte sectors, offset 1000 and size 100, the end
    // is 1100, the start is rounded down to 512 and the end up to 1536, which makes a length of
    // 1024.
    aligned_start = offset / sector_size * sector_size;
    aligned_length = u32((end + sector_size - 1) / sector_size * sector_size - aligned_start);
    // One spare sector leaves room to move the start of the buffer up to a sector boundary.
    aligned_raw = static_cast<u8*>(MEM_ALLOC(i32(aligned_length + sector_size)));
    uintptr_t a = reinterpret_cast<uintptr_t>(aligned_raw);
    // An address 16 past a boundary moves up by 496. The outer remainder turns a full 512 into 0
    // when the address is already aligned.
    aligned_buffer = aligned_raw + ((sector_size - a % sector_size) % sector_size);
    overlapped.offset = aligned_start;
    // The completion routine is given only this block, so the event field carries the request to
    // `read_done`.
    overlapped.event = this;
    // When the read cannot be started, the handle and the aligned buffer are released here, and
    // the 0 keeps the caller from counting the request in `in_flight`.
    if (!plat::read_file_ex(direct_handle, aligned_buffer, aligned_length, &overlapped, &AsyncFile::read_done)) {
        plat::close_file(direct_handle);
        direct_handle = plat::INVALID_HANDLE_VALUE;
        MEM_DEL(aligned_raw);
        aligned_raw = nullptr;
        aligned_buffer = nullptr;
        set_done(ERROR_OTHER);
        return 0;
    }
    // Cannot overwrite DONE: the completion routine waits for an alertable wait on this thread,
    // and there is none before this line.
    state = READING;
    return 1;
}

void AsyncFile::read_done(u32 error_code, u32 count, plat::Overlapped* block) {
    auto* r = static_cast<AsyncFile*>(block->event);
    r->transferred = count;
    // Counts the bytes from `offset` on, without the lead-in of the first sector. With start 512
    // and offset 1000, a full 1024 bytes give 536, cut to the requested size of 100. If the file
    // ends at 1050, only 538 arrive and 50 are left.
    i64 n = i64(count) + i64(r->aligned_start) - i64(r->offset);
    if (n < 0) n = 0;
    if (n > r->size) n = r->size;
    if (n > 0 && r->buffer) std::memcpy(r->buffer, r->aligned_buffer + (r->offset - r->aligned_start), size_t(n));
    r->bytes_read = i32(n);
    if (r->aligned_raw) MEM_DEL(r->aligned_raw);
    r->aligned_raw = nullptr;
    r->aligned_buffer = nullptr;
    // The read has its own descriptor; ours is no longer needed.
    if (r->direct_handle != plat::INVALID_HANDLE_VALUE) {
        plat::close_file(r->direct_handle);
        r->direct_handle = plat::INVALID_HANDLE_VALUE;
    }
    // Reaching the end of the file is not an error; `bytes_read` shows how much there was.
    r->set_done(error_code != 0 && error_code != plat::ERROR_HANDLE_EOF ? ERROR_NOT_FOUND : ERROR_NONE);
    AsyncFileLoader& loader = async_file_loader;
    // Gives up this read's place before a queued request takes it; `start_queued_direct` counts
    // the new one itself.
    --loader.in_flight;
    loader.start_queued_direct();
}

// ======================================================================
// AsyncFileLoader
// ======================================================================

AsyncFileLoader::~AsyncFileLoader() { stop(); }

void AsyncFileLoader::start() {
    // Ends an earlier run first, so calling `start` again restarts the loader with an empty queue.
    stop();
    // With no mode chosen, one throwaway thread decides between the loader thread and reading at
    // once. The decision stays in `mode` for later starts.
    if (mode == MODE_NOT_CHOSEN) {
        plat::Thread probe;
        if (probe.start(&probe_proc, nullptr)) {
            probe.wait(plat::INFINITE);
            probe.close();
            mode = MODE_THREAD;
        } else {
            mode = MODE_SYNC;
        }
    }
    if (mode == MODE_THREAD) {
        // All locks and events must be ready before the thread starts, because `thread_loop` uses
        // them straight away.
        queue_lock.init();
        current_lock.init();
        current = nullptr;
        queue_front = nullptr;
        queue_back = nullptr;
        quit_requested = 0;
        work_event.init(false, false);
        done_event.init(false, false);
        spare_event.init(false, false);
        quit_event.init(false, false);
        ended_event.init(false, false);
        if (!thread.start(&thread_proc, this)) {
            // No loader thread after all: read at once from now on.
            free_thread_objects();
            mode = MODE_SYNC;
        }
    } else if (mode == MODE_DIRECT) {
        in_flight = 0;
        std::memset(sector_sizes, 0, sizeof sector_sizes);
        queue_front = nullptr;
        queue_back = nullptr;
        queue_lock.init();
    }
    started = 1;
}

void AsyncFileLoader::stop() {
    if (!started) return;
    if (mode == MODE_THREAD || mode == MODE_DIRECT) {
        // Each `close` takes its request out of the queue, so the front changes until nothing is
        // left. The locks are released before `close`, which takes them itself.
        for (;;) {
            if (mode == MODE_THREAD) current_lock.enter();
            queue_lock.enter();
            AsyncFile* r = queue_front;
            queue_lock.leave();
            if (mode == MODE_THREAD) current_lock.leave();
            if (!r) break;
            r->close();
        }
    }
    if (mode == MODE_THREAD) {
        current_lock.enter();
        AsyncFile* r = current;
        current_lock.leave();
        // Closing the current request waits for its read to finish, so the thread is told to quit
        // only when it has nothing left in hand.
        if (r) r->close();
        quit_event.set();
        bool ended = ended_event.wait(10000) == plat::WAIT_OBJECT_0;
        thread.close();
        // A thread that did not end in time may still use them.
        if (ended) free_thread_objects();
        if (thread_file != plat::INVALID_HANDLE_VALUE) {
            plat::close_file(thread_file);
            thread_file = plat::INVALID_HANDLE_VALUE;
        }
    } else if (mode == MODE_DIRECT) {
        queue_front = nullptr;
        queue_back = nullptr;
        queue_lock.deinit();
    }
    // Cleared last: `close` unlinks a queued request only while `started` is set, so clearing it
    // earlier would keep the loop above from ever emptying the queue.
    started = 0;
}

void AsyncFileLoader::free_thread_objects() {
    queue_lock.deinit();
    current_lock.deinit();
    work_event.deinit();
    done_event.deinit();
    spare_event.deinit();
    quit_event.deinit();
    ended_event.deinit();
}

void AsyncFileLoader::unlink(AsyncFile* r) {
    // Makes the call harmless for a request that is not queued, which `enqueue` and both ways of
    // cancelling rely on.
    if (!r->in_queue) return;
    if (r->ahead)
        r->ahead->behind = r->behind;
    else
        queue_front = r->behind;
    if (r->behind)
        r->behind->ahead = r->ahead;
    else
        queue_back = r->ahead;
    r->ahead = nullptr;
    r->behind = nullptr;
    r->in_queue = 0;
}

// Links the request in between two neighbours, either of which may be null
// (then the request becomes that end of the queue).
void AsyncFileLoader::link_between(AsyncFile* r, AsyncFile* ahead, AsyncFile* behind) {
    r->ahead = ahead;
    r->behind = behind;
    if (ahead)
        ahead->behind = r;
    else
        queue_front = r;
    if (behind)
        behind->ahead = r;
    else
        queue_back = r;
    r->in_queue = 1;
}

// Behind every request with a smaller or equal value: equal values are served
// in arrival order.
void AsyncFileLoader::insert_behind_equals(AsyncFile* r, i32 value) {
    // Searches from the back. A new 100 in the queue 90, 100, 110 passes 110 and lands between 100
    // and 110. If every value is greater, `p` ends as null and the request becomes the front.
    AsyncFile* p = queue_back;
    while (p && p->priority > value) p = p->ahead;
    link_between(r, p, p ? p->behind : queue_front);
}

// Ahead of every request with an equal or greater value.
void AsyncFileLoader::insert_ahead_of_equals(AsyncFile* r, i32 value) {
    // Searches from the front. A 100 in the queue 90, 100, 110 stops at the old 100 and lands just
    // ahead of it. If every value is smaller, it becomes the back.
    AsyncFile* p = queue_front;
    while (p && p->priority < value) p = p->behind;
    link_between(r, p ? p->ahead : queue_back, p);
}

void AsyncFileLoader::enqueue(AsyncFile* r) {
    // The queue is changed with current_lock still held: were it released
    // first, the loader could finish its request and go idle in between, and
    // the new request would wait out a whole idle period.
    current_lock.enter();
    queue_lock.enter();
    // An idle loader gets the request directly as `current`. The queue must be empty too, or the
    // newcomer would overtake requests already waiting.
    if (!current && !queue_front) {
        queue_lock.leave();
        current = r;
        r->state = AsyncFile::READING;
        current_lock.leave();
        work_event.set();
        return;
    }
    // A request that is already queued is taken out first, so it can never be linked twice.
    unlink(r);
    insert_behind_equals(r, r->priority);
    queue_lock.leave();
    current_lock.leave();
}

void AsyncFileLoader::cancel(AsyncFile* r) {
    current_lock.enter();
    if (current == r) {
        current_lock.leave();
        // The read is never interrupted: wait for it to finish.
        while (!r->is_done()) done_event.wait(1000);
        return;
    }
    // Taken before `current_lock` is released. Otherwise `take_next` could make the request
    // current in between, and this method would return while its buffer is still being filled.
    queue_lock.enter();
    current_lock.leave();
    unlink(r);
    queue_lock.leave();
}

void AsyncFileLoader::reprioritise(AsyncFile* r, i32 value) {
    queue_lock.enter();
    if (r->in_queue) {
        unlink(r);
        // Setting the same value again moves the request ahead of its equals: with A, B and C all
        // at 100, setting C to 100 gives C, A, B. A changed value puts it behind its new equals.
        if (value == r->priority)
            insert_ahead_of_equals(r, value);
        else
            insert_behind_equals(r, value);
        r->priority = value;
    }
    queue_lock.leave();
}

// Moves the front of the queue to `current` if that is free. Both locks are held during the move,
// so `cancel` finds the request in one place or the other. Once a quit is requested, nothing more
// is taken.
i32 AsyncFileLoader::take_next() {
    if (quit_requested) return 0;
    AsyncFile* taken = nullptr;
    current_lock.enter();
    queue_lock.enter();
    if (!current && queue_front) {
        taken = queue_front;
        unlink(taken);
        current = taken;
        taken->state = AsyncFile::READING;
    }
    queue_lock.leave();
    current_lock.leave();
    if (taken) work_event.set();
    return taken ? 1 : 0;
}

void AsyncFileLoader::finish_current(u32 system_error, i32 bytes) {
    current_lock.enter();
    AsyncFile* r = current;
    current = nullptr;
    if (r) {
        // The same rule as in `read_sync`: no bytes is a success only at offset 0.
        if (system_error == 0 && (bytes > 0 || r->offset == 0)) {
            r->bytes_read = bytes;
            r->set_done(AsyncFile::ERROR_NONE);
        } else {
            r->set_done(system_error == plat::ERROR_FILE_NOT_FOUND ? AsyncFile::ERROR_NOT_FOUND
                                                                   : AsyncFile::ERROR_OTHER);
        }
    }
    if (thread_file != plat::INVALID_HANDLE_VALUE) {
        plat::close_file(thread_file);
        thread_file = plat::INVALID_HANDLE_VALUE;
    }
    // Comes after `set_done`, so an owner woken in `cancel` finds its request done.
    done_event.set();
    if (quit_requested) quit_event.set();
    current_lock.leave();
}

bool AsyncFileLoader::has_current() {
    current_lock.enter();
    bool any = current != nullptr;
    current_lock.leave();
    return any;
}

// Reads the current request on the loader thread. Its buffer was sized by
// the owner; nothing here allocates.
void AsyncFileLoader::serve_current() {
    current_lock.enter();
    AsyncFile* r = current;
    current_lock.leave();
    if (!r) return;
    // Finishes only if the request is still the current one. `finish_current` enters
    // `current_lock` again while it is held here, so the lock must allow the same thread in twice.
    auto finish = [&](u32 system_error, i32 bytes) {
        current_lock.enter();
        if (current == r) finish_current(system_error, bytes);
        current_lock.leave();
    };
    if (thread_file != plat::INVALID_HANDLE_VALUE) plat::close_file(thread_file);
    thread_file = plat::open_file(r->path, plat::FileMode::read);
    if (thread_file == plat::INVALID_HANDLE_VALUE) return finish(open_failure_code(r->path), 0);
    if (r->size == -1) {
        i64 fs = plat::file_size(thread_file);
        if (fs < 0) return finish(plat::ERROR_INVALID_HANDLE, 0);
        // A buffer of our own would have been made by the owner; a file that
        // appeared only since then has none.
        if (r->owns_buffer && !r->buffer) return finish(plat::ERROR_NOT_ENOUGH_MEMORY, 0);
        // Reached only with a caller's buffer: an owned one was allocated in `read`, which also
        // set the size.
        r->size = rest_of_file(fs, r->offset);
    }
    current_lock.enter();
    bool still_current = current == r;
    current_lock.leave();
    if (!still_current) return;
    u32 system_error = 0;
    u32 got = 0;
    if (r->offset && plat::seek_file(thread_file, r->offset, plat::FILE_BEGIN) < 0)
        system_error = plat::ERROR_READ_FAULT;
    if (!system_error && r->framed) {
        if (read_frame(thread_file, r, false))
            got = u32(r->bytes_read);
        else
            system_error = plat::ERROR_READ_FAULT;
    } else if (!system_error) {
        if (r->frame_end > 0 && plat::seek_file(thread_file, r->frame_end, plat::FILE_BEGIN) < 0)
            system_error = plat::ERROR_READ_FAULT;
        else if (r->size > 0 && (!r->buffer || !plat::read_file(thread_file, r->buffer, u32(r->size), &got)))
            system_error = plat::ERROR_READ_FAULT;
    }
    finish(system_error, system_error ? 0 : i32(got));
}

void AsyncFileLoader::thread_loop() {
    // The order matters: the wait returns WAIT_OBJECT_0 plus the index, so 0 is work, 1 the spare
    // event and 2 the request to quit.
    plat::Event* events[3] = {&work_event, &spare_event, &quit_event};
    bool busy = false;
    u32 busy_since = 0;
    for (;;) {
        if (quit_requested && !has_current()) break;
        take_next();
        u32 result;
        if (!has_current()) {
            busy = false;
            result = plat::wait_alertable(events, 3, false, IDLE_WAIT_MS);
        } else if (busy && misc.get_time_ms() - busy_since > BUSY_LIMIT_MS) {
            // Long runs of work still pause once in a while, so that
            // completion routines and a stop request get their turn.
            busy = false;
            result = plat::wait_alertable(events, 3, false, IDLE_WAIT_MS);
        } else {
            if (!busy) {
                busy = true;
                busy_since = misc.get_time_ms();
            }
            // The work is served without a wait, so its signal is cleared by hand. Left set, it
            // would end the next idle wait with nothing to read.
            work_event.reset();
            result = plat::WAIT_OBJECT_0;
        }
        if (result == plat::WAIT_OBJECT_0) {
            serve_current();
            take_next();
        } else if (result == plat::WAIT_OBJECT_0 + 1) {
            // The spare event: nothing to do.
        } else if (result == plat::WAIT_OBJECT_0 + 2) {
            if (!has_current()) break;
            // A request still in hand is finished first; the check at the top of the loop then
            // ends the thread.
            quit_requested = 1;
        } else if (result == plat::WAIT_IO_COMPLETION) {
            if (quit_requested) break;
            take_next();
        } else if (result != plat::WAIT_TIMEOUT) {
            // A result that fits none of the cases means the wait itself failed; going on could
            // spin without pause.
            break;
        }
    }
    // Every way out of the loop leads here, and `stop` waits for this event before it destroys the
    // locks and events.
    ended_event.set();
}

u32 AsyncFileLoader::sector_size(const char* root) {
    int drive = -1;
    if (std::isalpha(u8(root[0])) && root[1] == ':' && root[2] == '\\' && root[3] == 0)
        drive = std::toupper(u8(root[0])) - 'A';
    // Only drive roots are remembered, "C:\" at index 2; shares and "/" are asked for each time. A
    // 0 means not known, so a failed query is repeated on the next call.
    if (drive >= 0 && sector_sizes[drive]) return sector_sizes[drive];
    u32 bytes = plat::bytes_per_sector(root);
    if (drive >= 0) sector_sizes[drive] = bytes;
    return bytes;
}

void AsyncFileLoader::start_queued_direct() {
    // Reads issued before a stop may complete after it.
    if (!started || mode != MODE_DIRECT) return;
    for (;;) {
        queue_lock.enter();
        AsyncFile* r = queue_front;
        if (r) unlink(r);
        queue_lock.leave();
        if (!r) return;
        // One completion starts one read. A request that fails to start will bring no completion
        // to move the queue on, so the loop goes straight to the next.
        if (r->read_direct()) {
            ++in_flight;
            return;
        }
    }
}
