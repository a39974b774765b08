#pragma once
// The reading interface of `File`, record-header mode included, over a file
// image in memory: a whole file read at once, a slice of an open `File` or of
// another memory file, or a block the caller owns. One reading routine thus
// serves a file on disk and data already in memory.
//
// Buffered reads never fail: a read past the end copies what is left and
// leaves the rest of the caller's buffer as it was (apart from the zero-fill
// of record-header blocks); numbers read past the end are 0. Seeking is not
// bounded by the size. A memory file opened with `open_file_stream` holds no
// image and passes every read, seek and tell to its file.
#include "engine/base/types.h"

class File;

class FileMem {
public:
    FileMem() { init(); }
    ~FileMem() { release(); }
    FileMem(const FileMem&) = delete;
    FileMem& operator=(const FileMem&) = delete;

    void init();

    // Reads the whole file into an owned image (a missing file is fatal).
    bool open(const char* path, bool report_errors, bool record_header);
    // Reads caller memory, not owned; the name is empty.
    bool open_mem(const void* data, i32 size, bool report_errors, bool record_header);
    // Copies `length` bytes (-1, or more than is left: up to the end) from the
    // file's position into an owned image, raw, and puts the file's position
    // back. On release the file moves on by the bytes consumed here.
    bool open_file_part(File* file, i32 length);
    bool open_mem_part(FileMem* parent, i32 length);
    bool open_file_stream(File* file);
    // Moves a parent on by the bytes consumed, frees an owned image, clears.
    void release();

    i32 size() const { return size_; }
    u32 tell();
    // Origin -1 or 0 from the start, 1 from the current position, 2 from the end.
    u32 seek(i32 offset, int origin = -1);

    bool read(void* buffer, i32 length);
    bool read_array(void* buffer, i32 count, i32 element_size);
    i16 read_short();
    u16 read_word();
    i32 read_long();
    // Copies min(length, bytes left) bytes without record headers; always true.
    bool read_raw(void* buffer, i32 length, i32* got);
    // Framed blocks as `File::read_header`: a frame that is cut off by the end
    // of the image, too short for its header or too long for `body_capacity`
    // is not read (false, the position stays).
    bool read_header(void* body, i32 body_capacity, i32* body_length, u8* header8, i32* total_length);

    char name[261];
    u8 record_header;
    u8 report_errors;
    u8 owns_buffer;

private:
    // Copies up to n bytes from the position (fewer at the end) and moves on.
    i32 take(void* dst, i64 n);
    // Moves forward, never beyond the end.
    void skip(i64 n);
    bool read_array_once(u8* buffer, i32 count, i32 element_size);
    bool streaming() const;

    i64 position;  // offset of the read position in the image
    u8* buffer;    // null while streaming, or when nothing is open
    i32 size_;
    File* parent_file;
    FileMem* parent_mem;
};
