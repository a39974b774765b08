#pragma once
// Faults of the main thread as exception records, and the modules of the
// process, Win32-shaped over POSIX signals and /proc/self/maps.
//
// A guarded thread's SIGSEGV, SIGBUS, SIGFPE, SIGILL and SIGTRAP run the
// installed filter on an alternate stack, so a stack overflow can still be
// reported. The filter decides how the process ends; when it returns, the
// process ends with the exit code given to install_fault_filter.
#include <cstddef>
#include <cstdint>

#include "platform/win_types.h"

namespace plat {

// Exception codes, with their published values.
constexpr DWORD EXCEPTION_ACCESS_VIOLATION = 0xC0000005;
constexpr DWORD EXCEPTION_DATATYPE_MISALIGNMENT = 0x80000002;
constexpr DWORD EXCEPTION_BREAKPOINT = 0x80000003;
constexpr DWORD EXCEPTION_ILLEGAL_INSTRUCTION = 0xC000001D;
constexpr DWORD EXCEPTION_INT_DIVIDE_BY_ZERO = 0xC0000094;
constexpr DWORD EXCEPTION_INT_OVERFLOW = 0xC0000095;
constexpr DWORD EXCEPTION_FLT_DIVIDE_BY_ZERO = 0xC000008E;
constexpr DWORD EXCEPTION_FLT_INVALID_OPERATION = 0xC0000090;
constexpr DWORD EXCEPTION_IN_PAGE_ERROR = 0xC0000006;

struct EXCEPTION_RECORD {
    DWORD ExceptionCode;
    std::uint64_t ExceptionAddress;
    DWORD NumberParameters;
    // Access violations: [0] 1 for a write, 0 for a read; [1] the data address.
    std::uint64_t ExceptionInformation[2];
};

// The x86-64 register file of the faulting thread.
struct CONTEXT {
    std::uint64_t Rax, Rbx, Rcx, Rdx, Rsi, Rdi, Rsp, Rbp;
    std::uint64_t R8, R9, R10, R11, R12, R13, R14, R15;
    std::uint64_t Rip;
    DWORD EFlags;
};

struct EXCEPTION_POINTERS {
    EXCEPTION_RECORD* ExceptionRecord;
    CONTEXT* ContextRecord;
};

using FaultFilter = void (*)(EXCEPTION_POINTERS* pointers);

// Arms the filter for faults of the calling thread (the other threads keep
// the default action). False when the alternate stack or a handler cannot
// be set up.
bool install_fault_filter(FaultFilter filter, int exit_code);
// Restores the default actions.
void remove_fault_filter();

// True when `size` bytes at `address` can be read.
bool is_readable(std::uint64_t address, std::size_t size);
// True when `address` lies in an executable mapping.
bool is_code(std::uint64_t address);
// Copies what can be read; the number of bytes copied (stops at the first
// unreadable byte).
std::size_t read_memory(std::uint64_t address, void* out, std::size_t size);

// The full path of the running executable (cut to capacity - 1); false when
// unknown.
bool executable_path(char* out, int capacity);

// ---- Module snapshots (toolhelp shape) --------------------------------------

constexpr int MAX_MODULE_NAME32 = 255;
constexpr int MAX_PATH = 260;
constexpr DWORD TH32CS_SNAPMODULE = 0x00000008;

typedef void* SnapshotHandle;
inline const SnapshotHandle INVALID_SNAPSHOT = reinterpret_cast<SnapshotHandle>(~std::uintptr_t{0});

// One file-backed module: every mapping of one file, from its lowest to its
// highest address.
struct MODULEENTRY32 {
    DWORD dwSize;  // sizeof(MODULEENTRY32)
    DWORD th32ProcessID;
    std::uint64_t modBaseAddr;
    std::uint64_t modBaseSize;
    char szModule[MAX_MODULE_NAME32 + 1];
    char szExePath[MAX_PATH];
};

using SnapshotProc = SnapshotHandle (*)(DWORD flags, DWORD process_id);
using ModuleWalkProc = BOOL (*)(SnapshotHandle snapshot, MODULEENTRY32* entry);

// The modules of the own process (process id 0 or the own id); other
// processes and kinds give INVALID_SNAPSHOT.
SnapshotHandle CreateToolhelp32Snapshot(DWORD flags, DWORD process_id);
BOOL Module32First(SnapshotHandle snapshot, MODULEENTRY32* entry);
BOOL Module32Next(SnapshotHandle snapshot, MODULEENTRY32* entry);
BOOL CloseSnapshot(SnapshotHandle snapshot);

// The system module's handle ("KERNEL32"; any case), else null.
void* GetModuleHandleA(const char* name);
// The toolhelp entries of the system module by name, else null.
void* GetProcAddress(void* module, const char* name);

// Last-write time of a file in local time; false when it cannot be read.
bool file_modified_local(const char* path, int* year, int* month, int* day);

// The kernel's release numbers (major, minor, patch); false when unknown.
bool os_version(int* major, int* minor, int* build);

}  // namespace plat
