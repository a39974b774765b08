/*
 * Tests crash reporting from single pieces up to whole runs. Forked children really fault and
 * leave a report file, while other tests call the builders for the file name, the packet, the
 * report text and the stack walk directly. A loopback listener then takes a real upload, and the
 * dialog procedure is driven message by message. The in-process tests share the global
 * crash_handler, crash_report_text and the two dialog field buffers, so a run has to clear the
 * buffers before it starts and drop its overrides when it ends.
 */
#include "engine/app/crash_handler.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/app/comm_client.h"
#include "engine/app/comm_event_set.h"
#include "engine/app/comm_framing.h"
#include "engine/app/crash_dialog.h"
#include "platform/msgbox.h"
#include "tests/support/temp_dir.h"

namespace {

// Every .dmz file in the folder, with its full contents.
std::vector<std::string> report_files(const std::string& dir, std::vector<std::string>* names = nullptr) {
    // A folder that cannot be opened gives an empty list, so the callers' size checks fail instead
    // of crashing. When names is given, it is filled in step with the contents: names[i] belongs
    // to out[i].
    std::vector<std::string> out;
    DIR* d = opendir(dir.c_str());
    if (!d) return out;
    while (dirent* e = readdir(d)) {
        std::string name = e->d_name;
        // The size test comes first because size() - 4 would wrap round for a shorter name and
        // substr would throw. It also leaves out a file called just ".dmz".
        if (name.size() > 4 && name.substr(name.size() - 4) == ".dmz") {
            out.push_back(TempDir::read(dir + "/" + name));
            if (names) names->push_back(name);
        }
    }
    closedir(d);
    return out;
}

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

int count_of(const std::string& text, const std::string& part) {
    int n = 0;
    // The search goes on one character after the last hit, so overlapping matches would count too.
    // The frame marker "\r\n  +" cannot overlap itself, so each frame line counts once.
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

std::string own_executable() {
    char path[plat::MAX_PATH];
    plat::executable_path(path, sizeof(path));
    return path;
}

// Both fault functions stay out of line so that the access happens in a call of its own, and
// volatile keeps the compiler from dropping it. The address of fault_read also serves the stack
// walk test as a known code address in this program.
[[gnu::noinline]] void fault_write(volatile int* where) { *where = 7; }
[[gnu::noinline]] int fault_read(volatile int* where) { return *where; }

// Runs in a death test child and is not meant to return. With the endpoint unset, the child has
// nowhere to upload to. The write flag picks which kind of access faults.
void crash_with(const std::string& stem, bool write) {
    unsetenv("VANTRELLO_CRASH_ENDPOINT");
    // The handler is given a bare character pointer, so the path sits in a static string that
    // outlives any stack frame.
    static std::string kept;
    kept = stem;
    install_crash_handler(&crash_handler);
    crash_handler.report_path_override = kept.c_str();
    // Exit code 99 differs from the 254 the tests expect, so a guard that does not start shows up
    // as a failure and is not mistaken for a handled crash.
    if (!crash_guard_begin()) std::exit(99);
    // The two addresses lie in the unmapped first page and differ, so the test can tell the
    // report's write line (00000010) from its read line (00000020). The value read is passed to
    // exit, which gives the read a use.
    if (write)
        fault_write(reinterpret_cast<volatile int*>(0x10));
    else
        std::exit(fault_read(reinterpret_cast<volatile int*>(0x20)));
}

// Read through a volatile so that the compiler cannot see the recursion
// never ends: it runs until the stack does.
volatile bool keep_recursing = true;

// The pad makes each frame at least 256 bytes, so an 8 MB stack is gone after at most 32768 calls.
// Adding pad[0] after the inner call keeps that call from being a plain tail call, which could be
// turned into a loop that uses no stack.
[[gnu::noinline]] int recurse(int depth) {
    volatile char pad[256];
    pad[0] = char(depth);
    if (!keep_recursing) return pad[0];
    return recurse(depth + 1) + pad[0];
}

// The handler and its path must be in place before the recursion starts, because nothing in this
// function runs again once the stack is gone.
void overflow_with(const std::string& stem) {
    static std::string kept;
    kept = stem;
    unsetenv("VANTRELLO_CRASH_ENDPOINT");
    install_crash_handler(&crash_handler);
    crash_handler.report_path_override = kept.c_str();
    if (!crash_guard_begin()) std::exit(99);
    std::exit(recurse(0));
}

}  // namespace

// A signal handler cannot run on the stack that has just been used up, so a report can appear here
// only if the handler has a stack of its own.
TEST(CrashHandlerDeathTest, AStackOverflowIsReportedFromTheAlternateStack) {
    GTEST_FLAG_SET(death_test_style, "fast");
    TempDir dir;
    EXPECT_EXIT(overflow_with(dir.file("deep.exe")), ::testing::ExitedWithCode(254), "");
    std::vector<std::string> files = report_files(dir.path());
    ASSERT_EQ(files.size(), 1u);
    // Running off the stack is a bad memory access to the system, so it is reported with the
    // access violation code, the same as the plain faults in the next test.
    EXPECT_TRUE(has(files[0], "\r\nException Code:  C0000005\r\n"));
    EXPECT_EQ(count_of(files[0], "\r\n  +"), 20);  // the walk stops after 20 frames
}

TEST(CrashHandlerDeathTest, AFaultingChildWritesTheReportBesideTheProgram) {
    // Forked, so the child writes into the folder this test made.
    GTEST_FLAG_SET(death_test_style, "fast");
    struct Case {
        bool write;
        const char* access_line;
    };
    for (const Case& c : {Case{true, "\r\nWrite Address:  00000010"}, Case{false, "\r\nRead Address:  00000020"}}) {
        // A new folder for each case means that the check for exactly one file counts this child's
        // report alone.
        TempDir dir;
        std::string stem = dir.file("game.exe");
        EXPECT_EXIT(crash_with(stem, c.write), ::testing::ExitedWithCode(254), "");

        std::vector<std::string> names;
        std::vector<std::string> files = report_files(dir.path(), &names);
        ASSERT_EQ(files.size(), 1u);
        // "game.exe" loses its extension: game-YYYY-MM-DD-HHMMSS.dmz.
        EXPECT_EQ(names[0].size(), std::string("game-2021-03-03-090507.dmz").size()) << names[0];
        // The time is that of the child's crash and not known here, so only the length and the
        // prefix are checked. The length is 4 + 1 + 10 + 1 + 6 + 4 = 26 characters.
        EXPECT_EQ(names[0].substr(0, 5), "game-");

        const std::string& file = files[0];
        ASSERT_FALSE(file.empty());
        EXPECT_EQ(file.back(), '\0');  // the text and its terminator, nothing else
        std::string text = file.substr(0, file.size() - 1);
        EXPECT_EQ(text.find('\0'), std::string::npos);
        // Searching backwards from position 0 can match only at the very start, so this is a
        // "starts with" test.
        EXPECT_EQ(text.rfind("Windows:  ", 0), 0u) << text;
        EXPECT_TRUE(has(text, "\r\nProcess:  " + own_executable() + "\r\n"));
        EXPECT_TRUE(has(text, "\r\nModule:  " + own_executable() + "\r\n")) << text;
        EXPECT_TRUE(has(text, "\r\nDate Modified:  "));
        EXPECT_TRUE(has(text, "\r\nException Code:  C0000005\r\n"));
        EXPECT_TRUE(has(text, c.access_line)) << text;
        EXPECT_TRUE(has(text, "\r\nInstruction:  "));
        EXPECT_TRUE(has(text, "\r\nRegisters:\r\nRAX: "));
        EXPECT_TRUE(has(text, "\r\nRIP: "));
        EXPECT_TRUE(has(text, "  EFlags: "));
        EXPECT_TRUE(has(text, "\r\nCall Stack:\r\n"));
        EXPECT_TRUE(has(text, "  Exception Offset")) << text;
        // Lines are joined by "\r\n", so an empty line would show as "\r\n\r\n", which contains
        // this pattern.
        EXPECT_FALSE(has(text, "\n\r\n"));  // no empty lines
    }
}

// Only a dot after the last separator starts an extension, and both kinds of slash count as
// separators. In "/opt/a.b/run" the dot belongs to the folder, so nothing is dropped. One-digit
// parts are padded: 9, 5, 7 becomes 090507.
TEST(CrashReport, FileNameDropsTheExtensionAndAddsTheLocalTime) {
    struct Case {
        const char* exe;
        const char* expected;
    };
    const Case cases[] = {
        {"C:\\Games\\Game.exe", "C:\\Games\\Game-2021-03-03-090507.dmz"},
        {"/opt/vantrello/vantrello", "/opt/vantrello/vantrello-2021-03-03-090507.dmz"},
        {"/opt/a.b/run", "/opt/a.b/run-2021-03-03-090507.dmz"},
    };
    for (const Case& c : cases) {
        char name[300];
        ASSERT_TRUE(crash_report_file_name(name, sizeof(name), c.exe, 2021, 3, 3, 9, 5, 7));
        EXPECT_STREQ(name, c.expected);
    }
    char small[20];
    // The full name has 35 characters and needs 36 bytes with its terminator, so a 20-byte buffer
    // must be refused.
    EXPECT_FALSE(crash_report_file_name(small, sizeof(small), "C:\\Games\\Game.exe", 2021, 3, 3, 9, 5, 7));
}

TEST(CrashReport, PacketLayoutAndTextCut) {
    // The 0xEE filling shows that the zeros checked below were written by the builder. The largest
    // packet is 200 bytes of header plus 1901 bytes of text, 2101 in all.
    std::vector<u8> packet(2101, 0xEE);
    std::string report(3000, 'r');
    // The two marks stand on either side of the cut: text index 1900 lands in packet byte 2100,
    // the last one, and index 1901 has no room.
    report[1900] = 'x';
    report[1901] = 'y';
    // Both fields are at their full length, 32 and 128 characters, so the zero at 162 and those
    // from 195 on prove that the fields stay inside their slots.
    std::string short_field(32, 's');
    std::string long_field(128, 'l');
    ASSERT_EQ(crash_build_packet(packet.data(), report.c_str(), short_field.c_str(), long_field.c_str()), 2101);
    EXPECT_EQ(packet[0], 1);
    EXPECT_EQ(packet[1], 'K');
    EXPECT_EQ(packet[2], 'Q');
    for (int i = 3; i <= 33; ++i) EXPECT_EQ(packet[i], 0) << i;
    for (int i = 34; i < 162; ++i) EXPECT_EQ(packet[i], 'l') << i;
    EXPECT_EQ(packet[162], 0);
    for (int i = 163; i < 195; ++i) EXPECT_EQ(packet[i], 's') << i;
    for (int i = 195; i < 200; ++i) EXPECT_EQ(packet[i], 0) << i;
    EXPECT_EQ(packet[200 + 1900], 'x');  // the last byte sent; 'y' is cut

    std::vector<u8> small(2101, 0xEE);
    // The returned length covers the header and the text without a terminator: 200 + 3 = 203.
    EXPECT_EQ(crash_build_packet(small.data(), "abc", "me", "it broke"), 203);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(&small[34])), "it broke");
    EXPECT_EQ(std::string(reinterpret_cast<char*>(&small[163])), "me");
    EXPECT_EQ(std::string(reinterpret_cast<char*>(&small[200]), 3), "abc");
    EXPECT_EQ(small[203], 0);  // the work area is zero-filled
}

TEST(CrashReport, WithoutToolhelpAddressesStayBare) {
    CrashHandler bare;  // never installed: no toolhelp entries
    // Sixteen different bytes show that the dump keeps their order. They are static constant data,
    // so they can be read but do not count as code for the stack walk.
    static const u8 code[16] = {0x90, 0x91, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97,
                                0x98, 0x99, 0x9A, 0x9B, 0x9C, 0x9D, 0x9E, 0x9F};
    plat::EXCEPTION_RECORD record{};
    record.ExceptionCode = plat::EXCEPTION_INT_DIVIDE_BY_ZERO;
    record.ExceptionAddress = reinterpret_cast<u64>(code);
    plat::CONTEXT context{};
    context.Rax = 0x1122334455667788ull;
    context.EFlags = 0x246;
    plat::EXCEPTION_POINTERS pointers{&record, &context};
    char* text = crash_report_build(&bare, &pointers);
    ASSERT_NE(text, nullptr);
    // The report is a malloc block owned by the caller, so it is copied and freed before the
    // checks.
    std::string t = text;
    std::free(text);
    char addr[40];
    // Eight digits is a minimum width: short addresses are padded with zeros and longer 64-bit
    // ones are printed in full.
    std::snprintf(addr, sizeof(addr), "\r\nException Addr:  %08llX\r\n",
                  static_cast<unsigned long long>(record.ExceptionAddress));
    EXPECT_TRUE(has(t, addr)) << t;
    EXPECT_FALSE(has(t, "Module:"));
    EXPECT_FALSE(has(t, "Date Modified"));
    EXPECT_TRUE(has(t, "\r\nException Code:  C0000094\r\n"));
    EXPECT_FALSE(has(t, "Address:  "));  // only access violations have an access line
    EXPECT_TRUE(has(t, "\r\nInstruction:  90 91 92 93 94 95 96 97 98 99 9A 9B 9C 9D 9E 9F\r\n"));
    // General registers take sixteen digits and EFlags eight. RBX is zero because the context was
    // zero-filled and only Rax and EFlags were set.
    EXPECT_TRUE(has(t, "RAX: 1122334455667788  RBX: 0000000000000000"));
    EXPECT_TRUE(has(t, "  EFlags: 00000246"));
    // The data address is not code: the walk ends before its first frame.
    EXPECT_TRUE(t.size() >= 13 && t.substr(t.size() - 13) == "\r\nCall Stack:") << t;
}

TEST(CrashReport, UnreadableInstructionBytesAndNoExceptionInformation) {
    install_crash_handler(&crash_handler);
    plat::EXCEPTION_RECORD record{};
    record.ExceptionCode = plat::EXCEPTION_ACCESS_VIOLATION;
    record.ExceptionAddress = 0x8;
    plat::CONTEXT context{};
    plat::EXCEPTION_POINTERS pointers{&record, &context};
    char* text = crash_report_build(&crash_handler, &pointers);
    std::string t = text;
    std::free(text);
    EXPECT_TRUE(has(t, "\r\nException Addr:  00000008\r\n"));
    // The record carries no parameters. Its zeros come out as a read of address 0, so the access
    // line is still printed.
    EXPECT_TRUE(has(t, "\r\nRead Address:  00000000\r\n"));
    EXPECT_TRUE(has(t, "\r\nInstruction:  ?? ?? ?? ?? ?? ?? ?? ?? ?? ?? ?? ?? ?? ?? ?? ??\r\n"));

    // Without exception pointers the report leaves out the exception and register parts, and the
    // stack walk starts from the running code instead of a saved context.
    text = crash_report_build(&crash_handler, nullptr);
    t = text;
    std::free(text);
    EXPECT_EQ(t.rfind("Windows:  ", 0), 0u);
    EXPECT_TRUE(has(t, "\r\nProcess:  "));
    EXPECT_FALSE(has(t, "Registers"));
    EXPECT_FALSE(has(t, "Exception"));
    EXPECT_TRUE(has(t, "\r\nCall Stack:\r\n"));  // the caller's frames follow
    EXPECT_TRUE(has(t, own_executable()));
}

namespace {
// A made-up frame chain: saved frame pointer, return address, five words.
alignas(16) u64 g_frames[30][8];
}  // namespace

TEST(CrashReport, StackWalkPrintsModuleLinesAtChangesAndStopsAfterTwenty) {
    install_crash_handler(&crash_handler);
    // One byte past the entry point lies inside the function, as a real return address would.
    // fault_read stands for this program, and std::terminate for the C++ runtime library.
    u64 own = reinterpret_cast<u64>(&fault_read) + 1;
    u64 other = reinterpret_cast<u64>(&std::terminate) + 1;
    char own_path[plat::MAX_PATH], other_path[plat::MAX_PATH];
    u64 own_base = 0, other_base = 0;
    ASSERT_EQ(crash_find_module(&crash_handler, own, own_path, &own_base), 1);
    ASSERT_EQ(crash_find_module(&crash_handler, other, other_path, &other_base), 1);
    // The test needs two different modules. If the runtime were linked into the program, both
    // lookups would find the same base and the counts below would mean nothing.
    ASSERT_NE(own_base, other_base) << other_path;
    EXPECT_EQ(std::string(own_path), own_executable());

    // Frames 1-2 in the program, 3 in the library, 4 in the program, then
    // the program on and on.
    for (int i = 0; i < 30; ++i) {
        // Each frame points to the next and the last one points to itself, so the chain has no end
        // and only the limit of twenty frames can stop the walk.
        g_frames[i][0] = reinterpret_cast<u64>(g_frames[i + 1 < 30 ? i + 1 : 29]);
        g_frames[i][1] = (i == 2) ? other : own;
        // The words name their own place: row 2 holds 0x202 to 0x206, which the expected line
        // below looks for.
        for (int k = 2; k < 7; ++k) g_frames[i][k] = 0x100 * i + k;
    }
    plat::EXCEPTION_RECORD record{};
    record.ExceptionCode = plat::EXCEPTION_BREAKPOINT;
    record.ExceptionAddress = own;
    plat::CONTEXT context{};
    // The walk follows saved frame pointers from Rbp, so this is where it enters the made-up
    // chain.
    context.Rbp = reinterpret_cast<u64>(g_frames[0]);
    plat::EXCEPTION_POINTERS pointers{&record, &context};
    std::vector<char> out(8000);
    crash_walk_stack(&crash_handler, &pointers, out.data(), 8000);
    std::string t = out.data();
    EXPECT_EQ(count_of(t, "\r\n  +"), 20) << t;
    // A module line appears only where the module changes: the program at frame 1, the library at
    // frame 3, the program again at frame 4. That makes two lines for the program and one for the
    // library.
    EXPECT_EQ(count_of(t, "  " + own_executable()), 2) << t;
    EXPECT_EQ(count_of(t, std::string("  ") + other_path), 1) << t;
    EXPECT_EQ(count_of(t, "  Exception Offset"), 1);
    char expected[64];
    // A frame line gives the offset from the module's load address, which does not depend on where
    // the library was loaded, and then the five words after the return address.
    std::snprintf(expected, sizeof(expected), "\r\n  +%08llX  (202, 203, 204, 205, 206)",
                  static_cast<unsigned long long>(other - other_base));
    EXPECT_TRUE(has(t, expected)) << t;

    // A frame address that cannot be read ends the walk early.
    g_frames[3][0] = 0x18;
    // The buffer is zeroed again so that text from the walk before cannot be counted.
    out.assign(8000, 0);
    crash_walk_stack(&crash_handler, &pointers, out.data(), 8000);
    // Rows 0 to 3 are still readable and are printed. Following row 3 leads to address 0x18, so
    // four lines are left.
    EXPECT_EQ(count_of(out.data(), "\r\n  +"), 4);
    // A return address that is not code ends it too.
    g_frames[3][0] = reinterpret_cast<u64>(g_frames[4]);
    // Row 3 is whole again, but the return address in row 2 now points into the frame table
    // itself, which is data. Only rows 0 and 1 are printed.
    g_frames[2][1] = reinterpret_cast<u64>(g_frames);
    out.assign(8000, 0);
    crash_walk_stack(&crash_handler, &pointers, out.data(), 8000);
    EXPECT_EQ(count_of(out.data(), "\r\n  +"), 2);
}

namespace {

// A listener on 127.0.0.1 at the upload port; invalid when the port is busy.
struct UploadListener {
    int fd = -1;
    UploadListener() {
        fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        int on = 1;
        // Lets the port be bound again while connections of an earlier run still linger in the
        // closing state.
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(kCrashUploadPort);
        // A failed bind or listen leaves fd at -1, which the test takes as the sign to skip. The
        // backlog lets the system complete a connection and hold its bytes while this same thread
        // is still busy with the upload, so no accepting thread is needed.
        if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0 || listen(fd, 4) != 0) {
            ::close(fd);
            fd = -1;
        }
    }
    ~UploadListener() {
        if (fd >= 0) ::close(fd);
    }
    // The bytes of the first connection, or "<none>" when nobody connected.
    std::string first_connection(int timeout_ms) {
        pollfd p{fd, POLLIN, 0};
        // A timeout and an error both count as no connection, so the longest wait for a case that
        // sends nothing is timeout_ms.
        if (poll(&p, 1, timeout_ms) <= 0) return "<none>";
        int c = ::accept(fd, nullptr, nullptr);
        if (c < 0) return "<none>";
        std::string data;
        char buf[4096];
        for (;;) {
            pollfd q{c, POLLIN, 0};
            // Reading ends when the sender closes the connection or stays silent for three
            // seconds, so a stuck sender cannot hang the test.
            if (poll(&q, 1, 3000) <= 0) break;
            ssize_t n = ::recv(c, buf, sizeof(buf), 0);
            if (n <= 0) break;
            data.append(buf, size_t(n));
        }
        ::close(c);
        return data;
    }
};

// One complete pass through the crash handling. The constructor sets up the environment and the
// dialog's answer and runs the handler, so the results are ready once the object exists. The
// destructor puts the settings back at the end of the caller's block.
struct CrashRun {
    TempDir dir;
    // Declared after dir because it is built from it. As a member it also keeps the path alive for
    // as long as the handler holds a pointer to it.
    std::string stem = dir.file("run.exe");
    CrashRun(int answer, const char* endpoint) {
        if (endpoint)
            setenv("VANTRELLO_CRASH_ENDPOINT", endpoint, 1);
        else
            unsetenv("VANTRELLO_CRASH_ENDPOINT");
        install_crash_handler(&crash_handler);
        crash_handler.report_path_override = stem.c_str();
        crash_handler.preset_short_field = "tester";
        crash_handler.preset_long_field = "opened the menu";
        plat::set_message_box_answer(answer);
        // Cleared before the run, so text in these buffers afterwards can only come from this
        // run's confirmed dialog.
        std::memset(crash_short_field, 0, sizeof(crash_short_field));
        std::memset(crash_long_field, 0, sizeof(crash_long_field));
        crash_report_handle(&crash_handler, nullptr, nullptr, true);
    }
    // The override points into stem, so it has to be dropped before the members are destroyed.
    ~CrashRun() {
        plat::set_message_box_answer(0);
        unsetenv("VANTRELLO_CRASH_ENDPOINT");
        crash_handler.report_path_override = nullptr;
        crash_handler.preset_short_field = crash_handler.preset_long_field = nullptr;
    }
};

}  // namespace

// One test, so that a single listener holds the upload port while the cases
// run one after the other.
TEST(CrashUpload, OnlyAConfirmedDialogWithAnEndpointSends) {
    // The listener is open before the first case, so an upload sent by mistake would wait in its
    // queue and be noticed.
    UploadListener listener;
    if (listener.fd < 0) GTEST_SKIP() << "port 2907 is busy";
    {
        int boxes = plat::message_box_count();
        CrashRun run(plat::IDOK, nullptr);
        EXPECT_EQ(plat::message_box_count(), boxes + 1);
        EXPECT_STREQ(crash_short_field, "tester");  // the dialog was confirmed
        EXPECT_STREQ(crash_long_field, "opened the menu");
        EXPECT_EQ(comm_event_set.count, 0);
        EXPECT_EQ(report_files(run.dir.path()).size(), 1u);  // the file is still written
        EXPECT_EQ(crash_report_text, nullptr);
    }
    // The run is already over here, so an upload would be waiting in the queue and a short wait is
    // enough.
    EXPECT_EQ(listener.first_connection(100), "<none>");
    {
        // An endpoint alone is not enough: the cancelled dialog leaves the fields empty and sends
        // nothing, while the report file is still written.
        CrashRun run(plat::IDCANCEL, "127.0.0.1");
        EXPECT_STREQ(crash_short_field, "");
        EXPECT_EQ(report_files(run.dir.path()).size(), 1u);
    }
    EXPECT_EQ(listener.first_connection(100), "<none>");
    {
        // The name ending ".invalid" is reserved and does not resolve, so this case takes the path
        // where the dialog is confirmed but no connection can be made.
        CrashRun run(plat::IDOK, "no-such-host.invalid");
        EXPECT_EQ(report_files(run.dir.path()).size(), 1u);
        EXPECT_EQ(comm_event_set.count, 0);
    }
    EXPECT_EQ(listener.first_connection(100), "<none>");

    std::string text;
    {
        CrashRun run(plat::IDOK, "127.0.0.1");
        std::vector<std::string> files = report_files(run.dir.path());
        ASSERT_EQ(files.size(), 1u);
        // The file ends with a terminator that the comparison with the sent text must not include.
        text = files[0].substr(0, files[0].size() - 1);
        EXPECT_EQ(comm_event_set.count, 0);  // released after the upload
    }
    std::string wire = listener.first_connection(3000);
    // The packet has room for 1901 text bytes. A text of 1500 gives n = 1700 and 1704 bytes on the
    // wire, and a text of 3000 gives n = 2101 and 2105 bytes.
    size_t sent_text = text.size() < 1901 ? text.size() : 1901;
    u16 n = u16(200 + sent_text);
    // Framing 1: the length, the scrambled message, the check value.
    ASSERT_EQ(wire.size(), size_t(n) + 4);
    EXPECT_EQ(u8(wire[0]) | (u8(wire[1]) << 8), n);
    // The last two bytes, low byte first, follow the n message bytes that start at offset 2.
    // Unscrambling takes this value and answers 1 when the message is good.
    u16 key = u16(u8(wire[2 + n]) | (u8(wire[3 + n]) << 8));
    std::vector<u8> message(n);
    ASSERT_EQ(comm_unscramble(n, wire.data() + 2, message.data(), key), 1);
    EXPECT_EQ(message[0], 1);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(&message[1])), "KQ");
    EXPECT_EQ(std::string(reinterpret_cast<char*>(&message[34])), "opened the menu");
    EXPECT_EQ(std::string(reinterpret_cast<char*>(&message[163])), "tester");
    EXPECT_EQ(std::string(reinterpret_cast<char*>(&message[200]), sent_text), text.substr(0, sent_text));
}

// Calls the procedure directly, without a window. Its return value tells whether it handled the
// message, and dialog.result stays at -1 until OK or Cancel closes the dialog.
TEST(CrashDialog, ProcedureHandlesItsCommandsAndCutsTheFields) {
    CrashDialog dialog;
    EXPECT_FALSE(crash_dialog_proc(&dialog, kCrashMsgInitDialog, 0, 0));
    // Returning false from the init message goes with setting the focus oneself, as Windows
    // dialogs do, so the focus is checked together with it.
    EXPECT_EQ(dialog.focus, kCrashCtlOk);
    struct Binding {
        i32 control, string;
    };
    for (const Binding& b :
         {Binding{1002, 2}, Binding{1005, 1}, Binding{1012, 3}, Binding{1013, 5}, Binding{1007, 4}, Binding{1, 6}})
        EXPECT_STREQ(dialog.text_of(b.control), crash_string(b.string)) << b.control;
    // Strings are numbered from 1 to 6, and the numbers just outside that range give null.
    EXPECT_EQ(crash_string(0), nullptr);
    EXPECT_EQ(crash_string(7), nullptr);

    char report[] = "Windows:  6.1.0, SP 0.0";
    // The global borrows a local array, so it is set back to null below before the array goes out
    // of scope.
    crash_report_text = report;
    int boxes = plat::message_box_count();
    EXPECT_TRUE(crash_dialog_proc(&dialog, kCrashMsgCommand, kCrashCtlShowReport, 0));
    EXPECT_EQ(plat::message_box_count(), boxes + 1);
    EXPECT_EQ(dialog.report_boxes, 1);
    crash_report_text = nullptr;

    // Commands 102 and 1000 are handled but leave the dialog open. An unknown control, another
    // message and an OK with a nonzero last argument are not handled. The check of result covers
    // all five calls.
    EXPECT_TRUE(crash_dialog_proc(&dialog, kCrashMsgCommand, 102, 0));
    EXPECT_TRUE(crash_dialog_proc(&dialog, kCrashMsgCommand, 1000, 0));
    EXPECT_FALSE(crash_dialog_proc(&dialog, kCrashMsgCommand, 1234, 0));
    EXPECT_FALSE(crash_dialog_proc(&dialog, 0x0200, 1, 0));
    EXPECT_FALSE(crash_dialog_proc(&dialog, kCrashMsgCommand, kCrashCtlOk, 1));
    EXPECT_EQ(dialog.result, -1);

    // Both texts are longer than their fields, 40 against 32 and 200 against 128, so OK has to cut
    // them when it copies them to the globals.
    dialog.set_text(kCrashCtlShortField, std::string(40, 'a').c_str());
    dialog.set_text(kCrashCtlLongField, std::string(200, 'b').c_str());
    EXPECT_TRUE(crash_dialog_proc(&dialog, kCrashMsgCommand, kCrashCtlOk, 0));
    EXPECT_EQ(dialog.result, 1);
    EXPECT_EQ(std::string(crash_short_field), std::string(32, 'a'));
    EXPECT_EQ(std::string(crash_long_field), std::string(128, 'b'));
    EXPECT_TRUE(crash_dialog_proc(&dialog, kCrashMsgCommand, kCrashCtlCancel, 0));
    EXPECT_EQ(dialog.result, 0);
    // The buffers are global and would otherwise carry this text into later tests.
    std::memset(crash_short_field, 0, sizeof(crash_short_field));
    std::memset(crash_long_field, 0, sizeof(crash_long_field));
}
