#pragma once
// The engine's file object. Paths are in the system's form, relative to the
// working folder or absolute.
//
// Record-header mode (saved games): every block written with `write` is
// preceded by its u16 length (0 for 65536 bytes or more) and `read` fits a
// stored block to the size asked for, skipping extra bytes and zero-filling
// missing ones, so a reader whose records grew or shrank stays in step.
// Arrays carry a count and element-size header instead and are reshaped
// element by element. Numbers (`write_short`, `write_word`, `write_long`)
// never get a prefix.
//
// Opening failures are fatal. With the report flag, a failed read asks
// whether to retry and a failed write is fatal; without it both return false.
// A read that meets the end of the file is not a failure: the bytes beyond the
// end are left as they were in the buffer.
//
// A file opened on an image in memory (`open_image`) reads that image with
// the same rules and refuses every write: a saved game is checked and
// unpacked in memory, then its sections are read from there.
#include "engine/base/types.h"
#include "platform/files.h"

// Framed blocks: u16 total length (body + 10), 8 header bytes of the caller,
// then the body.
struct FramedBlock {
    u8 header[8];
    const void* body;
    i32 body_length;
};

class File {
public:
    static constexpr int kMaxPath = 260;

    File() { set_closed(); }
    ~File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // Puts the object in the closed state without touching any handle it may
    // appear to hold (for owners whose memory was not constructed).
    void set_closed();
    bool is_open() const { return handle != plat::INVALID_HANDLE_VALUE || image; }

    bool open(const char* path, bool report_errors, bool record_header);
    bool create(const char* path, bool report_errors, bool record_header);
    // As create, but a file that cannot be made (a read-only folder) only
    // answers false: for caches, which the program runs without.
    bool try_create(const char* path, bool record_header);
    bool append(const char* path, bool report_errors, bool record_header);
    bool open_rw(const char* path, bool report_errors, bool record_header);
    // Reads `size` bytes of caller memory, which must outlive the opening,
    // as the file `path` (used in messages only). Never fails.
    bool open_image(const char* path, const void* data, u32 size, bool record_header);
    // The image's bytes from the position on, and how many they are; null
    // for a file on disk.
    const u8* image_rest(u32* left) const;
    void close();

    u32 size();
    u32 tell();
    // Origin -1 means from the start, otherwise plat::FILE_BEGIN, FILE_CURRENT
    // or FILE_END. Returns the new position, 0xFFFFFFFF when the move failed.
    u32 seek(i32 offset, int origin = -1);

    bool read(void* buffer, i32 length);
    // As read, but false when the end of the file came before the whole
    // block (for a record-header block: its prefix and its stored bytes).
    bool read_whole(void* buffer, i32 length);
    bool write(const void* buffer, i32 length);
    bool read_array(void* buffer, i32 count, i32 element_size);
    bool write_array(const void* buffer, i32 count, i32 element_size);

    i16 read_short();
    u16 read_word();
    i32 read_long();
    bool write_short(i16 value);
    bool write_word(u16 value);
    bool write_long(i32 value);

    static bool remove(const char* path);

    // Until the file closes, gathers the writes that follow in a buffer,
    // which reaches the file when it fills, at flush_writes and before any
    // other use of the file (a read, seek, tell, size or close): for writers
    // of many small fields, which would otherwise cost a system call each.
    // A write the file then refuses is reported by flush_writes (and, with
    // the report flag, is fatal when it happens).
    void buffer_writes();
    // Sends the gathered writes; false when any write since buffer_writes
    // failed to reach the file.
    bool flush_writes();

    // Moves `count` elements read back to back at the stored element size to
    // the pitch of the size asked for, in place: grown elements are zero-filled
    // at their end, shrunk ones keep their first `size` bytes. The buffer holds
    // count x max(stored, size) bytes.
    static void reshape_elements(u8* buffer, u64 count, u64 stored_size, u64 size);

    // Reads the next framed block. With a null body only the body length is
    // reported and the position stays. A body longer than `body_capacity`
    // is not read: false, and the position stays.
    bool read_header(void* body, i32 body_capacity, i32* body_length, u8* header8, i32* total_length);
    bool write_header(const FramedBlock& block);
    // Asks whether to retry a framed-block transfer; on Yes moves back to `position`.
    bool ask_retry_header(u32 position);

    char name[kMaxPath + 1];
    plat::FileHandle handle;
    i32 report_errors;
    u8 record_header;
    // Record-header mode for files this program wrote itself, each block at
    // the size its reader asks: a block whose stored length differs fails
    // the read instead of being cut or zero-filled (a damaged or shuffled
    // file). Cleared by every open.
    u8 exact_blocks;

private:
    static constexpr u32 kWriteBuffer = 64 * 1024;
    u8* write_buffer;
    u32 write_used;
    const u8* image;
    u32 image_size;
    u32 image_pos;
    bool writes_lost;
    // Sends the gathered bytes; false (and writes_lost) when they failed.
    bool send_writes();
    // Checks the path, closes a handle still held, opens; false when the open failed.
    bool start(const char* path, plat::FileMode mode, bool report, bool mode_flag);
    // One raw transfer of `length` bytes. `got` (may be null) gets the bytes read.
    bool raw_read(void* buffer, u32 length, u32* got = nullptr);
    bool raw_write(const void* buffer, u32 length);
    bool skip(u64 bytes);
    // After a failed read: with the report flag asks whether to retry and on
    // Yes returns to `position` (true); otherwise false.
    bool retry_read(u32 position);
    // read's work; `whole` (may be null) tells whether every byte came.
    bool read_block(void* buffer, i32 length, bool* whole);
    bool write_failed();
    bool read_array_once(u8* buffer, i32 count, i32 element_size);
};
