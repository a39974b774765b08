// Faults as exception records, modules from /proc/self/maps.
#include "platform/fault.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/utsname.h>
#include <ucontext.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace plat {
namespace {

// install_fault_filter and remove_fault_filter both walk this list, so a signal added here is
// hooked and unhooked together. It also needs a case in code_of, or it is reported as a
// breakpoint, as SIGTRAP is.
constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP};
// The handler and the filter it calls both run on this stack. It has to be separate, because a
// fault caused by stack overflow leaves no room on the thread's own stack.
constexpr std::size_t kAltStackSize = 1024 * 1024;

// Null means no filter is installed; on_signal then lets the signal take its default action.
FaultFilter g_filter = nullptr;
int g_exit_code = 0;
// Kernel id of the thread that installed the filter. An alternate signal stack belongs to one
// thread, so faults on other threads are not given to the filter.
pid_t g_guarded_thread = 0;
void* g_alt_stack = nullptr;

pid_t thread_id() { return static_cast<pid_t>(syscall(SYS_gettid)); }

// Maps a signal and its si_code to a Windows exception code. SIGBUS splits into misalignment and
// in-page error; an FPE code not listed becomes an invalid floating-point operation.
DWORD code_of(int sig, int si_code) {
    switch (sig) {
    case SIGSEGV: return EXCEPTION_ACCESS_VIOLATION;
    case SIGBUS: return si_code == BUS_ADRALN ? EXCEPTION_DATATYPE_MISALIGNMENT : EXCEPTION_IN_PAGE_ERROR;
    case SIGFPE:
        switch (si_code) {
        case FPE_INTDIV: return EXCEPTION_INT_DIVIDE_BY_ZERO;
        case FPE_INTOVF: return EXCEPTION_INT_OVERFLOW;
        case FPE_FLTDIV: return EXCEPTION_FLT_DIVIDE_BY_ZERO;
        default: return EXCEPTION_FLT_INVALID_OPERATION;
        }
    case SIGILL: return EXCEPTION_ILLEGAL_INSTRUCTION;
    default: return EXCEPTION_BREAKPOINT;
    }
}

// Turns a fault into a Windows-style record and register context, hands both to the filter and
// ends the process. Execution does not return to the faulting instruction.
void on_signal(int sig, siginfo_t* info, void* raw_context) {
    // SA_RESETHAND has restored the default action, so a fault inside the
    // filter ends the process instead of looping.
    if (thread_id() != g_guarded_thread || !g_filter) {
        // The default action is back and SA_NODEFER leaves the signal unblocked, so this raise
        // takes effect at once and the process dies of the original signal.
        raise(sig);
        return;
    }
    const ucontext_t* uc = static_cast<const ucontext_t*>(raw_context);
    // The REG_ indices used below exist only on x86-64, which ties this handler to that processor.
    const greg_t* g = uc->uc_mcontext.gregs;

    CONTEXT context{};
    context.Rax = static_cast<std::uint64_t>(g[REG_RAX]);
    context.Rbx = static_cast<std::uint64_t>(g[REG_RBX]);
    context.Rcx = static_cast<std::uint64_t>(g[REG_RCX]);
    context.Rdx = static_cast<std::uint64_t>(g[REG_RDX]);
    context.Rsi = static_cast<std::uint64_t>(g[REG_RSI]);
    context.Rdi = static_cast<std::uint64_t>(g[REG_RDI]);
    context.Rsp = static_cast<std::uint64_t>(g[REG_RSP]);
    context.Rbp = static_cast<std::uint64_t>(g[REG_RBP]);
    context.R8 = static_cast<std::uint64_t>(g[REG_R8]);
    context.R9 = static_cast<std::uint64_t>(g[REG_R9]);
    context.R10 = static_cast<std::uint64_t>(g[REG_R10]);
    context.R11 = static_cast<std::uint64_t>(g[REG_R11]);
    context.R12 = static_cast<std::uint64_t>(g[REG_R12]);
    context.R13 = static_cast<std::uint64_t>(g[REG_R13]);
    context.R14 = static_cast<std::uint64_t>(g[REG_R14]);
    context.R15 = static_cast<std::uint64_t>(g[REG_R15]);
    context.Rip = static_cast<std::uint64_t>(g[REG_RIP]);
    context.EFlags = static_cast<DWORD>(g[REG_EFL]);

    EXCEPTION_RECORD record{};
    // The code is chosen before the parameters, since only an access violation carries the two
    // extra values.
    record.ExceptionCode = code_of(sig, info->si_code);
    record.ExceptionAddress = context.Rip;
    if (record.ExceptionCode == EXCEPTION_ACCESS_VIOLATION) {
        // Bit 1 of the page-fault error code: the access was a write.
        record.NumberParameters = 2;
        record.ExceptionInformation[0] = (g[REG_ERR] & 2) ? 1 : 0;
        // The second parameter is the address that was touched, as opposed to ExceptionAddress,
        // which is the instruction that touched it.
        record.ExceptionInformation[1] = reinterpret_cast<std::uint64_t>(info->si_addr);
    }
    // Record and context live in this stack frame, so the pointers are valid only while the filter
    // runs.
    EXCEPTION_POINTERS pointers{&record, &context};
    g_filter(&pointers);
    // _exit skips atexit handlers and static destructors, which could fault again or hang on the
    // state the fault left behind.
    _exit(g_exit_code);
}

// ---- /proc/self/maps ----------------------------------------------------------

struct Mapping {
    // The range is half open: end is the first address after the mapping.
    std::uint64_t start, end;
    bool readable, executable;
    // The text sits in the read buffer of for_each_mapping and is overwritten later, so a visitor
    // that wants to keep it must copy it.
    const char* path;  // points into the line; empty when anonymous
};

// Calls `visit` for every mapping line until it answers false.
template <typename Visit>
void for_each_mapping(Visit visit) {
    int fd = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    // With no maps file no visit happens, and callers keep their starting answer: is_readable and
    // is_code say false, a snapshot stays empty.
    if (fd < 0) return;
    char buffer[8192];
    std::size_t held = 0;
    bool go = true;
    while (go) {
        // New bytes go after the unfinished line kept from the last read. One byte of the buffer
        // is held back, so a full buffer is recognised by held reaching sizeof(buffer) - 1.
        ssize_t n = read(fd, buffer + held, sizeof(buffer) - 1 - held);
        if (n <= 0) break;
        held += static_cast<std::size_t>(n);
        std::size_t begin = 0;
        for (std::size_t i = 0; i < held && go; ++i) {
            if (buffer[i] != '\n') continue;
            // Ending the line in place lets sscanf and the path pointer use the buffer without a
            // copy.
            buffer[i] = 0;
            char* line = buffer + begin;
            begin = i + 1;
            unsigned long long start = 0, end = 0;
            char perms[8] = {};
            int path_at = 0;
            // The starred fields (offset, device, inode) and %n do not count as conversions, so a
            // good line yields 3. %n records where the path begins, which keeps paths containing
            // spaces whole.
            if (std::sscanf(line, "%llx-%llx %7s %*s %*s %*s %n", &start, &end, perms, &path_at) < 3) continue;
            // Permissions read like "r-xp": index 0 is read, index 2 is execute.
            Mapping m{start, end, perms[0] == 'r', perms[2] == 'x', path_at > 0 ? line + path_at : ""};
            go = visit(m);
        }
        // Moves the unfinished last line to the front so the next read can complete it.
        std::memmove(buffer, buffer + begin, held - begin);
        held -= begin;
        if (held == sizeof(buffer) - 1) held = 0;  // a line longer than the buffer is dropped
    }
    close(fd);
}

// What a SnapshotHandle points to. It owns the modules array, and next is the index of the entry
// Module32Next will hand out.
struct Snapshot {
    int count;
    int capacity;
    int next;
    MODULEENTRY32* modules;
};

// Copies an entry but keeps the caller's dwSize, which the caller set for its own structure.
void fill_entry(MODULEENTRY32* out, const MODULEENTRY32& from) {
    DWORD size = out->dwSize;
    *out = from;
    out->dwSize = size;
}

// Only the address matters: GetModuleHandleA returns it as the module handle and GetProcAddress
// compares against it.
int marker_module;

BOOL first_module_proc(SnapshotHandle snapshot, MODULEENTRY32* entry) { return Module32First(snapshot, entry); }
BOOL next_module_proc(SnapshotHandle snapshot, MODULEENTRY32* entry) { return Module32Next(snapshot, entry); }
SnapshotHandle snapshot_proc(DWORD flags, DWORD process_id) { return CreateToolhelp32Snapshot(flags, process_id); }

}  // namespace

// Must be called on the thread to be guarded, because both the alternate stack and the thread id
// are taken from the caller. A second call reuses the mapped stack and replaces the filter and
// exit code.
bool install_fault_filter(FaultFilter filter, int exit_code) {
    if (!g_alt_stack) {
        void* stack = mmap(nullptr, kAltStackSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (stack == MAP_FAILED) return false;
        g_alt_stack = stack;
    }
    stack_t ss{};
    ss.ss_sp = g_alt_stack;
    ss.ss_size = kAltStackSize;
    if (sigaltstack(&ss, nullptr) != 0) return false;

    // These are set before the handlers go in, since a fault may arrive as soon as the first
    // sigaction succeeds.
    g_filter = filter;
    g_exit_code = exit_code;
    g_guarded_thread = thread_id();
    struct sigaction action {};
    action.sa_sigaction = on_signal;
    // SA_ONSTACK selects the alternate stack, SA_SIGINFO supplies the address and registers, and
    // SA_RESETHAND with SA_NODEFER makes the raise in on_signal final.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    for (int sig : kSignals)
        if (sigaction(sig, &action, nullptr) != 0) return false;
    return true;
}

// Restores the default actions, not handlers that were there before the install. The alternate
// stack stays mapped for a later install.
void remove_fault_filter() {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (int sig : kSignals) sigaction(sig, &action, nullptr);
    g_filter = nullptr;
}

bool is_readable(std::uint64_t address, std::size_t size) {
    if (size == 0) return true;
    std::uint64_t at = address;
    std::uint64_t last = address + size;
    // A range that wraps past the top of the address space is refused.
    if (last < address) return false;
    // Mappings come in address order, so a range is readable when the
    // mappings that cover it follow one another without a gap.
    for_each_mapping([&](const Mapping& m) {
        // Example: for 0x1ff0 with size 0x20, a mapping 0x1000-0x2000 moves at to 0x2000, still
        // below last at 0x2010. The next one, 0x2000-0x3000, moves it to 0x3000 and the walk stops
        // with true.
        if (m.end <= at) return true;
        if (m.start > at || !m.readable) return false;
        at = m.end;
        return at < last;
    });
    return at >= last;
}

bool is_code(std::uint64_t address) {
    bool code = false;
    for_each_mapping([&](const Mapping& m) {
        if (address >= m.start && address < m.end) {
            code = m.executable;
            return false;
        }
        // Mappings are in address order, so once one starts above the address no later one can
        // hold it.
        return m.start <= address;
    });
    return code;
}

// Reads memory that may belong to an instrumented stack frame; the checks of
// a sanitizer would report those bytes as out of bounds.
__attribute__((no_sanitize("address"))) std::size_t read_memory(std::uint64_t address, void* out, std::size_t size) {
    std::size_t n = 0;
    unsigned char* dst = static_cast<unsigned char*>(out);
    while (n < size) {
        std::uint64_t at = address + n;
        // Checking one byte is enough for the rest of its page, because protection is set for
        // whole pages. An unreadable page ends the copy, and the caller sees a count smaller than
        // size.
        if (!is_readable(at, 1)) break;
        // Copy up to the end of the page in one go.
        std::size_t page_left = 4096 - static_cast<std::size_t>(at & 4095);
        // Example: 16 bytes at 0x1ffa are copied as 6 up to the page end, then 10 after a new
        // check.
        std::size_t take = size - n < page_left ? size - n : page_left;
        // Volatile keeps the compiler from turning the loop into a memcpy call, which a sanitizer
        // would check.
        const volatile unsigned char* src = reinterpret_cast<const volatile unsigned char*>(at);
        for (std::size_t i = 0; i < take; ++i) dst[n + i] = src[i];
        n += take;
    }
    return n;
}

bool executable_path(char* out, int capacity) {
    if (capacity <= 0) return false;
    char path[4096];
    // readlink adds no terminator, so one byte is kept free for it.
    ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (n <= 0) {
        out[0] = 0;
        return false;
    }
    path[n] = 0;
    // A path longer than the caller's buffer is cut short and still reported as success.
    std::snprintf(out, static_cast<std::size_t>(capacity), "%s", path);
    return true;
}

// Builds a module list for this process only; id 0 also means this process. Each mapped file
// becomes one entry, whatever its number of segments. The handle is released with CloseSnapshot.
SnapshotHandle CreateToolhelp32Snapshot(DWORD flags, DWORD process_id) {
    if (!(flags & TH32CS_SNAPMODULE)) return INVALID_SNAPSHOT;
    if (process_id != 0 && process_id != static_cast<DWORD>(getpid())) return INVALID_SNAPSHOT;
    Snapshot* snap = static_cast<Snapshot*>(std::calloc(1, sizeof(Snapshot)));
    if (!snap) return INVALID_SNAPSHOT;
    bool failed = false;
    for_each_mapping([&](const Mapping& m) {
        // Skips anonymous memory and kernel names such as [heap] and [stack].
        if (m.path[0] != '/') return true;
        for (int i = 0; i < snap->count; ++i) {
            MODULEENTRY32& e = snap->modules[i];
            if (std::strcmp(e.szExePath, m.path) != 0) continue;
            // The old end must be taken before the base moves, as it is derived from base and
            // size. Example: 0x1000-0x2000 joined with 0x2000-0x5000 gives base 0x1000, size
            // 0x4000.
            std::uint64_t end = e.modBaseAddr + e.modBaseSize;
            if (m.start < e.modBaseAddr) e.modBaseAddr = m.start;
            if (m.end > end) end = m.end;
            e.modBaseSize = end - e.modBaseAddr;
            return true;
        }
        if (snap->count == snap->capacity) {
            int capacity = snap->capacity + 32;
            // A failed realloc leaves the old array intact and owned by snap, so CloseSnapshot can
            // free it below.
            void* grown = std::realloc(snap->modules, sizeof(MODULEENTRY32) * static_cast<std::size_t>(capacity));
            if (!grown) {
                failed = true;
                return false;
            }
            snap->modules = static_cast<MODULEENTRY32*>(grown);
            snap->capacity = capacity;
        }
        MODULEENTRY32& e = snap->modules[snap->count++];
        std::memset(&e, 0, sizeof(e));
        e.dwSize = sizeof(MODULEENTRY32);
        e.th32ProcessID = static_cast<DWORD>(getpid());
        e.modBaseAddr = m.start;
        e.modBaseSize = m.end - m.start;
        std::snprintf(e.szExePath, sizeof(e.szExePath), "%s", m.path);
        const char* slash = std::strrchr(m.path, '/');
        std::snprintf(e.szModule, sizeof(e.szModule), "%s", slash ? slash + 1 : m.path);
        return true;
    });
    if (failed) {
        CloseSnapshot(snap);
        return INVALID_SNAPSHOT;
    }
    return snap;
}

BOOL Module32First(SnapshotHandle snapshot, MODULEENTRY32* entry) {
    if (!snapshot || snapshot == INVALID_SNAPSHOT || !entry) return FALSE;
    Snapshot* snap = static_cast<Snapshot*>(snapshot);
    // Rewinds, so one snapshot can be walked more than once.
    snap->next = 0;
    return Module32Next(snapshot, entry);
}

BOOL Module32Next(SnapshotHandle snapshot, MODULEENTRY32* entry) {
    if (!snapshot || snapshot == INVALID_SNAPSHOT || !entry) return FALSE;
    Snapshot* snap = static_cast<Snapshot*>(snapshot);
    if (snap->next >= snap->count) return FALSE;
    fill_entry(entry, snap->modules[snap->next++]);
    return TRUE;
}

BOOL CloseSnapshot(SnapshotHandle snapshot) {
    if (!snapshot || snapshot == INVALID_SNAPSHOT) return FALSE;
    Snapshot* snap = static_cast<Snapshot*>(snapshot);
    std::free(snap->modules);
    std::free(snap);
    return TRUE;
}

// Knows the single name KERNEL32 in any letter case; other names, including one with an extension,
// give null.
void* GetModuleHandleA(const char* name) {
    if (!name || strcasecmp(name, "KERNEL32") != 0) return nullptr;
    return &marker_module;
}

// Function names are matched with exact case. The returned pointers lead to the small forwarders
// above.
void* GetProcAddress(void* module, const char* name) {
    if (module != &marker_module || !name) return nullptr;
    if (std::strcmp(name, "CreateToolhelp32Snapshot") == 0) return reinterpret_cast<void*>(&snapshot_proc);
    if (std::strcmp(name, "Module32First") == 0) return reinterpret_cast<void*>(&first_module_proc);
    if (std::strcmp(name, "Module32Next") == 0) return reinterpret_cast<void*>(&next_module_proc);
    return nullptr;
}

bool file_modified_local(const char* path, int* year, int* month, int* day) {
    struct stat st {};
    if (stat(path, &st) != 0) return false;
    // stat succeeds without read permission on the file, so a trial open makes an unreadable file
    // count as a failure.
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    close(fd);
    std::tm local{};
    time_t t = st.st_mtime;
    if (!localtime_r(&t, &local)) return false;
    *year = local.tm_year + 1900;
    *month = local.tm_mon + 1;
    *day = local.tm_mday;
    return true;
}

bool os_version(int* major, int* minor, int* build) {
    struct utsname name {};
    *major = *minor = *build = 0;
    if (uname(&name) != 0) return false;
    // A release such as "6.1.0-13-amd64" gives 6, 1, 0. Parts that are missing keep the zero set
    // above, and the major number alone is enough for success.
    return std::sscanf(name.release, "%d.%d.%d", major, minor, build) >= 1;
}

}  // namespace plat
