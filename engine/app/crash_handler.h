#pragma once
// The crash handler: a fault of the guarded main thread becomes a plain-text
// report, the user is asked whether to send it, it is uploaded to the
// crash-report endpoint when one is configured and the user agrees, and it is
// saved beside the executable as a dated ".dmz" file; then the program ends.
//
// The endpoint is the host name in the environment setting
// VANTRELLO_CRASH_ENDPOINT; when it is unset or empty nothing is sent.
#include "engine/base/types.h"
#include "platform/fault.h"

class CrashHandler {
public:
    void* kernel_module = nullptr;
    plat::SnapshotProc snapshot_entry = nullptr;
    plat::ModuleWalkProc first_module_entry = nullptr;
    plat::ModuleWalkProc next_module_entry = nullptr;
    // When set, the report file is named from this path instead of the
    // executable's (tests and scripted runs keep their files apart).
    const char* report_path_override = nullptr;
    // The answers the dialog's two input fields start with (null: empty).
    const char* preset_short_field = nullptr;
    const char* preset_long_field = nullptr;
};

extern CrashHandler crash_handler;

// The report being handled (read by the dialog), and the dialog's fields,
// filled when the user confirms.
extern char* crash_report_text;
extern char crash_short_field[33];
extern char crash_long_field[129];

constexpr i32 kCrashReportSize = 8000;
constexpr i32 kCrashUploadPort = 2907;
constexpr i32 kCrashPacketHeader = 200;
constexpr i32 kCrashPacketTextMax = 1901;
// The process's exit code after a crash: a crash is a failure, like a
// fatal report.
constexpr i32 kCrashExitCode = -2;

void install_crash_handler(CrashHandler* handler);
// Arms and disarms the guard of the calling thread.
bool crash_guard_begin();
void crash_guard_end();

// 1: the handler block runs (every exception).
i32 crash_report_filter(plat::EXCEPTION_POINTERS* pointers);
void crash_report_handle(CrashHandler* handler, void* instance, plat::EXCEPTION_POINTERS* pointers, bool write_file);
// A malloc'ed text the caller frees.
char* crash_report_build(CrashHandler* handler, plat::EXCEPTION_POINTERS* pointers);
i32 crash_windows_version(CrashHandler* handler, char* out, i32 room);
i32 crash_find_module(CrashHandler* handler, u64 address, char* path, u64* base);
i32 crash_walk_stack(CrashHandler* handler, plat::EXCEPTION_POINTERS* pointers, char* out, i32 room);

// The report file's name: `exe_path` without its extension, then the date;
// false when it does not fit in `capacity`.
bool crash_report_file_name(char* out, i32 capacity, const char* exe_path, i32 year, i32 month, i32 day, i32 hour,
                            i32 minute, i32 second);
// The upload packet of a report in `packet` (2101 bytes); its length.
i32 crash_build_packet(u8* packet, const char* report, const char* short_field, const char* long_field);
// Sends the report when an endpoint is configured; false when nothing was sent.
bool crash_upload(const char* report);

class CommClient;
void crash_upload_on_receive(CommClient* client, u8* data, i32 length);
