#pragma once
// A text log opened for appending: lines with an optional indent, date and
// time, each also sent to the debugger output, under a lock so that several
// threads may write. Two rolling modes start new files by the local date: one
// file per day ("<prefix>YYYYMMDD.log"), or a folder per day holding one file
// per ten minutes ("<prefix>YYYYMMDD\HHM0.log").
#include "engine/base/file.h"
#include "platform/sync.h"

class LogFile : public File {
public:
    // Flags of a line: bits 0-7 the number of indent spaces.
    enum : u32 {
        INDENT_MASK = 0xFF,
        WITH_DATE = 0x100,
        WITH_TIME = 0x200,
        NO_LINE_END = 0x1000,
    };
    static constexpr int kMaxLine = 511;
    static constexpr int kPrefixRoom = 32;

    LogFile() = default;
    ~LogFile();

    bool open(const char* path, bool report_errors, bool record_header);
    bool open_daily(const char* prefix, bool report_errors, bool record_header);
    bool open_ten_minute(const char* prefix, bool report_errors, bool record_header);
    void close();

    // 1 for an empty line, 0 when not open, else the result of the write.
    int write_line(const char* text, u32 flags);
    [[gnu::format(printf, 3, 4)]] int printf(u32 flags, const char* format, ...);
    // Copies the log as it stands to `path` (failing when it exists) and goes
    // on appending to the log.
    bool copy_to(const char* path);

    // Set by a successful opening (the open handle alone says nothing about
    // the lock being ready).
    i32 is_open = 0;
    i32 daily = 0;
    i32 ten_minute = 0;
    char prefix[kPrefixRoom] = {};
    char folder[kPrefixRoom + 16] = {};
    u32 last_check = 0;

private:
    bool open_rolling(const char* prefix, bool report, bool record_header);
    void build_name(char* out, int room);
    void roll();
    // Indent, date and time; returns the length.
    int line_head(char* line, u32 flags);
    int finish_line(char* line, int length, u32 flags);

    plat::CriticalSection lock;
};
