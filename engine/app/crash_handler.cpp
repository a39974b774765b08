/*
 * Turns a fault into a text report and deals with it in one pass. The guard hands the exception
 * pointers to crash_report_handle, which builds the text, shows the dialog, uploads on OK, writes
 * the file and frees the text. install_crash_handler has to run first, because module lookup uses
 * the entry points it stores. The report and the two input fields are shared with the dialog
 * through globals. Stack and code bytes are read through plat::read_memory, whose count tells how
 * much was readable, so a broken frame chain ends the walk.
 */
#include "engine/app/crash_handler.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "engine/app/comm_client.h"
#include "engine/app/comm_event_set.h"
#include "engine/app/crash_dialog.h"
#include "engine/base/error.h"
#include "engine/base/field_text.h"
#include "engine/base/misc.h"
#include "platform/msgbox.h"
#include "platform/net.h"
#include "platform/sync.h"
#include "platform/win32.h"

namespace {

// Bounds the walk even when the saved frame pointers form a loop.
constexpr i32 kMaxFrames = 20;
// 200 + 1901 = 2101 bytes, so a packet's length fits the u16 passed to write.
constexpr i32 kPacketSize = kCrashPacketHeader + kCrashPacketTextMax;

// A bounded writer into the caller's text: a line that does not fit is cut,
// and the text always stays terminated.
struct TextOut {
    char* p;
    i32 room;  // bytes left, the terminator's included
    i32 written;

    // A line of 25 characters with room 10 stores 9 and leaves room 1, after which later calls
    // return at once.
    [[gnu::format(printf, 2, 3)]] void put(const char* format, ...) {
        if (room <= 1) return;
        va_list args;
        va_start(args, format);
        int n = std::vsnprintf(p, static_cast<size_t>(room), format, args);
        va_end(args);
        if (n < 0) return;
        i32 taken = n < room ? n : room - 1;
        p += taken;
        room -= taken;
        written += taken;
    }
};

void guard_filter(plat::EXCEPTION_POINTERS* pointers) { crash_report_filter(pointers); }

}  // namespace

void install_crash_handler(CrashHandler* handler) {
    // The module handle comes first because the three lookups use it. If an entry stays null,
    // crash_find_module answers 0 and the report shows bare addresses instead of module names.
    handler->kernel_module = plat::GetModuleHandleA("KERNEL32");
    handler->snapshot_entry =
        reinterpret_cast<plat::SnapshotProc>(plat::GetProcAddress(handler->kernel_module, "CreateToolhelp32Snapshot"));
    handler->first_module_entry =
        reinterpret_cast<plat::ModuleWalkProc>(plat::GetProcAddress(handler->kernel_module, "Module32First"));
    handler->next_module_entry =
        reinterpret_cast<plat::ModuleWalkProc>(plat::GetProcAddress(handler->kernel_module, "Module32Next"));
}

// Faults are reported through the global crash_handler, so that is the object
// install_crash_handler must have filled for modules to be named.
bool crash_guard_begin() { return plat::install_fault_filter(guard_filter, kCrashExitCode); }

void crash_guard_end() { plat::remove_fault_filter(); }

i32 crash_report_filter(plat::EXCEPTION_POINTERS* pointers) {
    crash_report_handle(&crash_handler, nullptr, pointers, true);
    return 1;
}

// Answers the characters written without the terminator, so the caller can move its own writer on
// by that amount.
i32 crash_windows_version(CrashHandler*, char* out, i32 room) {
    // The kernel's release stands in for the system version; there is no
    // service pack.
    int major = 0, minor = 0, build = 0;
    plat::os_version(&major, &minor, &build);
    TextOut w{out, room, 0};
    w.put("\r\nWindows:  %d.%d.%d, SP %d.%d", major, minor, build, 0, 0);
    return w.written;
}

// Searches a fresh snapshot of the loaded modules. `path` must hold MAX_PATH bytes and is empty on
// a miss; `base` is written only on a match, so callers set it beforehand.
i32 crash_find_module(CrashHandler* handler, u64 address, char* path, u64* base) {
    path[0] = 0;
    if (!handler->snapshot_entry || !handler->first_module_entry || !handler->next_module_entry) return 0;
    plat::SnapshotHandle snapshot = handler->snapshot_entry(plat::TH32CS_SNAPMODULE, 0);
    if (snapshot == plat::INVALID_SNAPSHOT) return 0;
    plat::MODULEENTRY32 entry;
    std::memset(&entry, 0, sizeof(entry));
    // The toolhelp calls expect dwSize to be set before the first of them.
    entry.dwSize = sizeof(entry);
    for (BOOL more = handler->first_module_entry(snapshot, &entry); more;
         more = handler->next_module_entry(snapshot, &entry)) {
        // One unsigned comparison checks both ends of the module. With base 0x1000 and size 0x500,
        // address 0x1200 gives 0x200 and matches, while 0x0F00 lies below the base, wraps to a
        // huge value and fails.
        if (address - entry.modBaseAddr < entry.modBaseSize) {
            std::snprintf(path, plat::MAX_PATH, "%s", entry.szExePath);
            *base = entry.modBaseAddr;
            break;
        }
    }
    // Reached after a match and after a full walk, so the snapshot is closed either way.
    plat::CloseSnapshot(snapshot);
    return path[0] != 0 ? 1 : 0;
}

// Follows the chain of saved frame pointers, starting from the fault's Rbp or, without exception
// pointers, from the caller's frame. It ends at a frame that cannot be read, at an address that is
// not code, or after kMaxFrames. Code that does not keep Rbp as a frame pointer breaks the chain.
i32 crash_walk_stack(CrashHandler* handler, plat::EXCEPTION_POINTERS* pointers, char* out, i32 room) {
    TextOut w{out, room, 0};
    u64 frame;
    u64 return_address = 0;
    bool first_is_exception = pointers != nullptr;
    if (pointers) {
        frame = pointers->ContextRecord->Rbp;
        return_address = pointers->ExceptionRecord->ExceptionAddress;
    } else {
        // The saved frame pointer of this call is the caller's frame.
        u64 own = reinterpret_cast<u64>(__builtin_frame_address(0));
        if (plat::read_memory(own, &frame, sizeof(frame)) != sizeof(frame)) return 0;
    }
    u64 last_base = 0;
    bool any_module = false;
    for (i32 n = 0; n < kMaxFrames; ++n) {
        // A frame: the saved frame pointer, then the return address.
        u64 words[2];
        if (plat::read_memory(frame, words, sizeof(words)) != sizeof(words)) break;
        if (!(n == 0 && first_is_exception)) return_address = words[1];
        if (!plat::is_code(return_address)) break;

        char path[plat::MAX_PATH];
        u64 base = 0;
        if (crash_find_module(handler, return_address, path, &base)) {
            // The module line appears only when the module changes: frames in A, A, B give A, two
            // offsets, B, one offset. any_module makes sure the first module is named even if its
            // base equals the initial 0.
            if (!any_module || base != last_base) {
                w.put("\r\n%08llX  %s", static_cast<unsigned long long>(base), path);
                last_base = base;
                any_module = true;
            }
            // With base 0x400000, address 0x401234 prints as +00001234. The offset stays the same
            // wherever the module is loaded.
            w.put("\r\n  +%08llX", static_cast<unsigned long long>(return_address - base));
            if (n == 0 && first_is_exception) {
                w.put("  Exception Offset");
            } else {
                // frame + 16 skips the saved frame pointer and the return address, 8 bytes each.
                // When the five words after them cannot be read, the line keeps just its offset.
                u64 args[5];
                if (plat::read_memory(frame + 16, args, sizeof(args)) == sizeof(args))
                    w.put("  (%llX, %llX, %llX, %llX, %llX)", static_cast<unsigned long long>(args[0]),
                          static_cast<unsigned long long>(args[1]), static_cast<unsigned long long>(args[2]),
                          static_cast<unsigned long long>(args[3]), static_cast<unsigned long long>(args[4]));
            }
        } else {
            w.put("\r\n%08llX", static_cast<unsigned long long>(return_address));
        }
        frame = words[0];
    }
    return w.written;
}

// Null when the buffer cannot be allocated. Without exception pointers the text has only the
// version, the process and the call stack.
char* crash_report_build(CrashHandler* handler, plat::EXCEPTION_POINTERS* pointers) {
    char* text = static_cast<char*>(std::malloc(kCrashReportSize));
    if (!text) {
        error.mem_exhausted();
        return nullptr;
    }
    text[0] = 0;
    TextOut w{text, kCrashReportSize, 0};
    // The helper writes through a writer of its own, so this one is moved past the text by hand;
    // otherwise the next put would overwrite it.
    i32 n = crash_windows_version(handler, w.p, w.room);
    w.p += n;
    w.room -= n;
    w.written += n;

    char exe[plat::MAX_PATH];
    plat::executable_path(exe, sizeof(exe));
    w.put("\r\nProcess:  %s", exe);

    if (pointers) {
        const plat::EXCEPTION_RECORD* record = pointers->ExceptionRecord;
        const plat::CONTEXT* c = pointers->ContextRecord;
        u64 address = record->ExceptionAddress;
        char module[plat::MAX_PATH];
        u64 base = 0;
        if (crash_find_module(handler, address, module, &base)) {
            w.put("\r\nModule:  %s", module);
            int year, month, day;
            if (plat::file_modified_local(module, &year, &month, &day))
                w.put("\r\nDate Modified:  %02d/%02d/%d", month, day, year);
        } else {
            // The 08 is a minimum width, so an address that needs 12 digits prints all 12.
            w.put("\r\nException Addr:  %08llX", static_cast<unsigned long long>(address));
        }
        w.put("\r\nException Code:  %08X", record->ExceptionCode);
        if (record->ExceptionCode == plat::EXCEPTION_ACCESS_VIOLATION)
            w.put("\r\n%s Address:  %08llX", record->ExceptionInformation[0] ? "Write" : "Read",
                  static_cast<unsigned long long>(record->ExceptionInformation[1]));
        // Bytes that cannot be read (a jump to an unmapped address) show as "??".
        u8 code[16];
        size_t readable = plat::read_memory(address, code, sizeof(code));
        w.put("\r\nInstruction: ");
        for (size_t i = 0; i < sizeof(code); ++i) {
            if (i < readable)
                w.put(" %02X", code[i]);
            else
                w.put(" ??");
        }
        auto x = [](u64 v) { return static_cast<unsigned long long>(v); };
        w.put("\r\nRegisters:");
        w.put("\r\nRAX: %016llX  RBX: %016llX  RCX: %016llX  RDX: %016llX", x(c->Rax), x(c->Rbx), x(c->Rcx), x(c->Rdx));
        w.put("\r\nRSI: %016llX  RDI: %016llX  RSP: %016llX  RBP: %016llX", x(c->Rsi), x(c->Rdi), x(c->Rsp), x(c->Rbp));
        w.put("\r\nR8:  %016llX  R9:  %016llX  R10: %016llX  R11: %016llX", x(c->R8), x(c->R9), x(c->R10), x(c->R11));
        w.put("\r\nR12: %016llX  R13: %016llX  R14: %016llX  R15: %016llX", x(c->R12), x(c->R13), x(c->R14), x(c->R15));
        w.put("\r\nRIP: %016llX  EFlags: %08X", x(c->Rip), c->EFlags);
    }
    w.put("\r\nCall Stack:");
    // Nothing is appended after the stack, so p and room stay where they are.
    n = crash_walk_stack(handler, pointers, w.p, w.room);
    w.written += n;

    // Every line was written with its line end in front; the text starts
    // with its first line.
    if (std::strncmp(text, "\r\n", 2) == 0) std::memmove(text, text + 2, std::strlen(text + 2) + 1);
    return text;
}

bool crash_report_file_name(char* out, i32 capacity, const char* exe_path, i32 year, i32 month, i32 day, i32 hour,
                            i32 minute, i32 second) {
    // The stem is the path without its extension ("game.exe" -> "game"); a
    // program file without one keeps its whole name.
    i32 length = static_cast<i32>(std::strlen(exe_path));
    i32 stem = length;
    if (length >= 4 && exe_path[length - 4] == '.') stem = length - 4;
    // The padding keeps the time at six digits: 9 hours, 5 minutes and 7 seconds become 090507.
    int n = std::snprintf(out, static_cast<size_t>(capacity), "%.*s-%d-%02d-%02d-%02d%02d%02d.dmz", stem, exe_path,
                          year, month, day, hour, minute, second);
    // snprintf answers the length it needed, so n equal to capacity already means that the
    // terminator pushed out the last character.
    return n >= 0 && n < capacity;
}

i32 crash_build_packet(u8* packet, const char* report, const char* short_field, const char* long_field) {
    // The caller's array is uninitialized; clearing it keeps stray stack bytes out of the gaps in
    // the header.
    std::memset(packet, 0, kPacketSize);
    packet[0] = 1;
    std::memcpy(packet + 1, "KQ", 2);
    // The long field starts at 34 and the short one at 163, which leaves 129 bytes, enough for 128
    // characters and a terminator.
    put_field_text(reinterpret_cast<char*>(packet + 34), 128, long_field);
    put_field_text(reinterpret_cast<char*>(packet + 163), 32, short_field);
    i32 length = static_cast<i32>(std::strlen(report));
    // A report of 5000 characters is sent as its first 1901; the saved file holds all of it.
    if (length > kCrashPacketTextMax) length = kCrashPacketTextMax;
    std::memcpy(packet + kCrashPacketHeader, report, static_cast<size_t>(length));
    return kCrashPacketHeader + length;
}

// The upload only sends, so received bytes are dropped.
void crash_upload_on_receive(CommClient*, u8*, i32) {}

bool crash_upload(const char* report) {
    const char* endpoint = std::getenv("VANTRELLO_CRASH_ENDPOINT");
    if (!endpoint || !endpoint[0]) return false;

    CommClient* clients[1] = {&comm_client};
    // The set is prepared before connect, which takes it, and every return from here on releases
    // it.
    comm_event_set.init(1, clients, 0, nullptr, 0, nullptr);
    const plat::HostEnt* host = plat::gethostbyname(endpoint);
    if (!host || !host->h_addr_list || !host->h_addr_list[0]) {
        comm_event_set.release();
        return false;
    }
    in_addr address;
    // An IPv4 address, 4 bytes, taken from the first entry of the host's list.
    std::memcpy(&address, host->h_addr_list[0], 4);
    char dotted[32];
    std::snprintf(dotted, sizeof(dotted), "%s", plat::inet_ntoa(address));
    if (comm_client.connect(&comm_event_set, dotted, kCrashUploadPort, crash_upload_on_receive, 0, 1) == 0) {
        comm_event_set.release();
        return false;
    }
    u32 start = misc.get_time_ms();
    u8 packet[kPacketSize];
    i32 length = crash_build_packet(packet, report, crash_short_field, crash_long_field);
    for (;;) {
        if (comm_event_set.wait(50) < 0) break;
        MSG msg;
        // Window messages are still dispatched while the connection is pending. The peek keeps
        // GetMessageA from blocking on an empty queue, and leaves the message there for it to
        // take; its answer of 0 means the quit message, which ends the wait.
        if (PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
            if (GetMessageA(&msg, nullptr, 0, 0) == 0) break;
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        i32 state = comm_client.get_state();
        if (state == CommClient::DISCONNECTED || state == CommClient::FAILED) break;
        if (misc.get_time_ms() - start > 20000) break;
        if (state == CommClient::CONNECTED) break;
    }
    comm_client.write(packet, static_cast<u16>(length));
    // Gives the packet up to two seconds to leave before the connection is closed.
    plat::sleep_alertable(2000);
    comm_client.close();
    comm_event_set.release();
    return true;
}

void crash_report_handle(CrashHandler* handler, void*, plat::EXCEPTION_POINTERS* pointers, bool write_file) {
    // Set before the dialog runs, because Show Report reads the global. With a null report the
    // dialog still appears, but the upload and the file are skipped.
    crash_report_text = crash_report_build(handler, pointers);
    // The call that brackets system dialogs for the display belongs to the
    // program entry; the dialog is owned by the main window.
    i32 answer = crash_dialog_run(plat::main_window(), handler->preset_short_field, handler->preset_long_field);
    // Must follow the dialog: its OK command fills the two fields that go into the packet.
    if (answer == 1 && crash_report_text) crash_upload(crash_report_text);

    // The file does not depend on the user's answer or on how the upload went.
    if (write_file && crash_report_text) {
        char exe[plat::MAX_PATH];
        const char* path = handler->report_path_override;
        if (!path) {
            plat::executable_path(exe, sizeof(exe));
            path = exe;
        }
        time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        char name[4200];
        if (crash_report_file_name(name, sizeof(name), path, local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                                   local.tm_hour, local.tm_min, local.tm_sec)) {
            // Binary mode keeps the report's own CR LF line ends unchanged.
            FILE* file = std::fopen(name, "wb");
            if (file) {
                // The + 1 stores the terminator in the file as well.
                std::fwrite(crash_report_text, 1, std::strlen(crash_report_text) + 1, file);
                std::fclose(file);
            }
        }
    }
    std::free(crash_report_text);
    // Cleared so that the global does not keep pointing at freed memory.
    crash_report_text = nullptr;
}
