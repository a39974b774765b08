/*
 * Drives the Win32-style window layer on the headless backend and checks its messages, queue
 * order, waits, window placement, cursor and clipboard. The fixture starts each of its tests with
 * reset windows, a virtual clock at a fixed time and an empty global recorder, then registers a
 * class whose procedure logs each message before answering it. Sent messages reach the recorder
 * during the call that causes them, while posted and injected ones need a pump or a message loop.
 * Many tests therefore pump away the creation paint and clear the log before the step they check.
 * Timed waits are measured on the virtual clock, which gives exact differences.
 */
#include "platform/win32.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <utility>
#include <vector>

#include "platform/clock.h"
#include "platform/msgbox.h"
#include "platform/pointer_hold.h"
#include "platform/sync.h"
#include "platform/video.h"
#include "platform/window_inject.h"

namespace {

// lparam is kept as a raw value. For WM_CREATE and WM_SIZING it is a pointer that is only good
// while the message is handled, so compare it later only for messages that pack plain numbers,
// such as WM_SIZE.
struct Seen {
    UINT message;
    WPARAM wparam;
    LPARAM lparam;
};

// What the window procedure saw, and how it answers.
struct Recorder {
    std::vector<Seen> seen;
    // False answers WM_CLOSE with 0 and keeps the window; true passes it to the default procedure,
    // which destroys it.
    bool close_destroys = false;
    // The answer to WM_CREATE; -1 makes the creation fail.
    int create_answer = 0;
    // Copied while WM_CREATE is handled, since the creation data is reached through lparam.
    std::string create_title;
};
// Global because the window procedure gets no pointer to the running test. SetUp replaces it
// before each fixture test.
Recorder rec;

std::vector<UINT> messages() {
    std::vector<UINT> out;
    for (const Seen& s : rec.seen) out.push_back(s.message);
    return out;
}

// Walks backwards to find the newest match. The pointer goes stale once the log is cleared or
// grows, so use it before anything else is sent.
const Seen* last(UINT message) {
    for (auto it = rec.seen.rbegin(); it != rec.seen.rend(); ++it)
        if (it->message == message) return &*it;
    return nullptr;
}

// Logging comes first, so a message sent from within another one follows its cause in the log:
// WM_ERASEBKGND after WM_PAINT, WM_DESTROY after WM_CLOSE.
LRESULT recording_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    rec.seen.push_back({message, wparam, lparam});
    switch (message) {
    case WM_CREATE:
        rec.create_title = reinterpret_cast<const CREATESTRUCTA*>(lparam)->lpszName;
        return rec.create_answer;
    case WM_CLOSE:
        if (!rec.close_destroys) return 0;
        break;
    // The code 3 comes back as the wParam of WM_QUIT, by which the close test knows that the quit
    // came from here.
    case WM_DESTROY: PostQuitMessage(3); return 0;
    case WM_SIZING: {
        // The 4:3 client rule, as the application applies it to a dragged right edge.
        auto* r = reinterpret_cast<RECT*>(lparam);
        // Adjusting an empty rectangle leaves only the frame, so dw and dh are the frame's total
        // width and height for the window's current styles.
        RECT frame{0, 0, 0, 0};
        AdjustWindowRectEx(&frame, DWORD(GetWindowLongA(window, GWL_STYLE)), FALSE,
                           DWORD(GetWindowLongA(window, GWL_EXSTYLE)));
        LONG dw = frame.right - frame.left, dh = frame.bottom - frame.top;
        LONG w = r->right - r->left - dw;
        // The dragged height is ignored and follows from the client width: 1000 across gives 1000
        // * 3 / 4 = 750, with the frame height added back. TRUE tells the sender that the
        // rectangle was changed.
        r->bottom = r->top + dh + w * 3 / 4;
        return TRUE;
    }
    default: break;
    }
    return DefWindowProcA(window, message, wparam, lparam);
}

// These bits make 0x12CA0000, the value GWL_STYLE has to give back after creation.
constexpr DWORD GAME_STYLE = WS_VISIBLE | WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;

// Fixture for tests that need the window layer. The layer is reset both before and after each
// test, so windows and queued messages do not carry over between tests.
class Win32Test : public ::testing::Test {
protected:
    void SetUp() override {
        // The backend is chosen before the time is set, because choosing headless turns the
        // virtual clock on, and the previous TearDown turned it off.
        ASSERT_TRUE(plat::select_video_backend(plat::VideoBackend::headless));
        plat::reset_windows();
        plat::set_virtual_time(plat::VIRTUAL_CLOCK_START);
        rec = Recorder{};
        WNDCLASSA wc{};
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = recording_proc;
        wc.hbrBackground = reinterpret_cast<HBRUSH>(std::intptr_t(4));
        wc.lpszClassName = "KQ";
        ASSERT_NE(RegisterClassA(&wc), 0);
    }
    void TearDown() override {
        plat::reset_windows();
        // Tests outside this fixture get real time back.
        plat::use_virtual_clock(false);
    }

    // A game-style window with an 800 x 600 client area at (100, 50).
    HWND open_window(DWORD style = GAME_STYLE) {
        RECT r{100, 50, 900, 650};
        // The rectangle goes in as the client area and comes out grown by the frame. With
        // GAME_STYLE it becomes (97, 28) to (903, 653), a window of 806 x 625.
        AdjustWindowRectEx(&r, style, FALSE, WS_EX_APPWINDOW);
        return CreateWindowExA(WS_EX_APPWINDOW, "KQ", "Vantrello 2", style, r.left, r.top, r.right - r.left,
                               r.bottom - r.top, nullptr, nullptr, nullptr, nullptr);
    }

    // Pumps like the main loop until nothing is queued.
    void pump() {
        // A paint stays pending until its window is validated, so this loop ends only because the
        // procedure passes WM_PAINT on to DefWindowProcA.
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    }
};

TEST_F(Win32Test, AdjustWindowRectExAddsTheFrameOfEachStyle) {
    // Each expected rectangle is an 800 x 600 client area plus its frame. A caption style adds 3
    // on every side and 19 more on top, so top is -22; a menu adds another 19, giving -41. A
    // resizable frame is 4 wide, giving -23 on top. A thin border adds 1 and a client edge 2.
    struct Case {
        DWORD style;
        DWORD ex_style;
        BOOL menu;
        RECT expected;
    } cases[] = {
        {0x92CA0000, WS_EX_APPWINDOW, FALSE, {-3, -22, 803, 603}},  // windowed game style
        {0x92000000, WS_EX_APPWINDOW, FALSE, {0, 0, 800, 600}},     // full screen
        {WS_OVERLAPPEDWINDOW, 0, FALSE, {-4, -23, 804, 604}},
        {WS_POPUP | WS_BORDER, 0, FALSE, {-1, -1, 801, 601}},
        {WS_CAPTION, 0, TRUE, {-3, -41, 803, 603}},
        {WS_POPUP, WS_EX_CLIENTEDGE, FALSE, {-2, -2, 802, 602}},
    };
    for (const Case& c : cases) {
        RECT r{0, 0, 800, 600};
        ASSERT_TRUE(AdjustWindowRectEx(&r, c.style, c.menu, c.ex_style));
        EXPECT_EQ(r.left, c.expected.left) << std::hex << c.style;
        EXPECT_EQ(r.top, c.expected.top) << std::hex << c.style;
        EXPECT_EQ(r.right, c.expected.right) << std::hex << c.style;
        EXPECT_EQ(r.bottom, c.expected.bottom) << std::hex << c.style;
    }
}

TEST_F(Win32Test, CreationSendsCreateActivationAndSizeThenPaintErases) {
    HWND w = open_window();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(plat::main_window(), w);
    EXPECT_EQ(rec.create_title, "Vantrello 2");
    // All three were sent from inside CreateWindowExA, as nothing has been pumped yet.
    ASSERT_EQ(messages(), (std::vector<UINT>{WM_CREATE, WM_ACTIVATEAPP, WM_SIZE}));
    EXPECT_EQ(rec.seen[1].wparam, WPARAM(TRUE));
    EXPECT_EQ(rec.seen[2].wparam, SIZE_RESTORED);
    EXPECT_EQ(rec.seen[2].lparam, MAKELPARAM(800, 600));
    EXPECT_TRUE(plat::app_active());

    RECT client;
    ASSERT_TRUE(GetClientRect(w, &client));
    EXPECT_EQ(client.right, 800);
    EXPECT_EQ(client.bottom, 600);
    EXPECT_EQ(DWORD(GetWindowLongA(w, GWL_STYLE)), 0x12CA0000u);

    rec.seen.clear();
    MSG msg;
    // Nothing was posted: the new window starts out invalid, and the queue makes a paint for it.
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_PAINT);
    EXPECT_EQ(msg.hwnd, w);
    DispatchMessageA(&msg);
    // The default procedure validated the window, erasing first.
    EXPECT_EQ(messages(), (std::vector<UINT>{WM_PAINT, WM_ERASEBKGND}));
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(Win32Test, CreateAnsweringMinusOneDestroysTheWindow) {
    rec.create_answer = -1;
    // Creation stops at the -1, so no activation or size message follows, and the half-made window
    // still gets its WM_DESTROY.
    EXPECT_EQ(open_window(), nullptr);
    EXPECT_EQ(messages(), (std::vector<UINT>{WM_CREATE, WM_DESTROY}));
    EXPECT_EQ(plat::main_window(), nullptr);
    EXPECT_EQ(CreateWindowExA(0, "NOSUCHCLASS", "x", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
}

TEST_F(Win32Test, QueueOrderIsPostedThenQuitThenPaint) {
    HWND w = open_window();
    pump();
    // The calls are made in a different order from the one expected below, so the result shows the
    // queue's own priorities and not the order of posting.
    InvalidateRect(w, nullptr, FALSE);
    PostMessageA(w, WM_USER + 1, 10, 0);
    PostQuitMessage(7);
    PostMessageA(nullptr, WM_USER + 2, 0, 0);
    PostMessageA(w, WM_USER + 3, 0, 0);

    MSG msg;
    std::vector<UINT> got;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) got.push_back(msg.message);
    EXPECT_EQ(got, (std::vector<UINT>{WM_USER + 1, WM_USER + 2, WM_USER + 3}));
    // The quit was requested before two of the messages, yet comes out after all three.
    // GetMessageA returns 0 for it, which ends the loop, but still fills msg.
    EXPECT_EQ(msg.message, WM_QUIT);
    EXPECT_EQ(msg.wParam, 7u);
    // The paint was requested first and comes last, once posted messages and the quit are gone.
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_PAINT);
}

TEST_F(Win32Test, PeekRemovesOnlyWhenAskedAndHonoursFilters) {
    HWND a = open_window();
    HWND b = open_window();
    pump();
    PostMessageA(a, WM_USER, 1, 0);
    PostMessageA(b, WM_USER + 5, 2, 0);
    PostMessageA(nullptr, WM_USER + 9, 3, 0);

    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(msg.wParam, 1u);
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(msg.wParam, 1u);

    // The filter passes over the older message for a, which stays queued.
    ASSERT_TRUE(PeekMessageA(&msg, b, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 2u);
    // THREAD_MESSAGES matches messages posted to no window, so the one still queued for a is
    // skipped.
    ASSERT_TRUE(PeekMessageA(&msg, plat::THREAD_MESSAGES, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(msg.wParam, 3u);
    // What is left is WM_USER, below this range, and WM_USER + 9, above it. The next call shows
    // that both ends of a range are inclusive.
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, WM_USER + 1, WM_USER + 8, PM_REMOVE));
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_USER + 9, WM_USER + 9, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 3u);

    // A filter naming no window fails.
    HWND gone = open_window();
    DestroyWindow(gone);
    EXPECT_FALSE(PeekMessageA(&msg, gone, 0, 0, PM_REMOVE));
    // Here -1 means an error, so a loop that tested only for non-zero would run on; the loops in
    // these tests check for > 0.
    EXPECT_EQ(GetMessageA(&msg, gone, 0, 0), -1);
    EXPECT_FALSE(PostMessageA(gone, WM_USER, 0, 0));
}

TEST_F(Win32Test, QuitStaysUnderNoRemoveAndGetMessageAnswersZero) {
    PostQuitMessage(42);
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(msg.message, WM_QUIT);
    // The peek left the quit pending; this call takes it, so the last peek finds an empty queue.
    EXPECT_EQ(GetMessageA(&msg, nullptr, 0, 0), 0);
    EXPECT_EQ(msg.wParam, 42u);
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(Win32Test, ClosingThroughTheDefaultProcedureEndsWithQuit) {
    HWND w = open_window();
    pump();
    PostMessageA(w, WM_USER, 0, 0);
    rec.close_destroys = true;
    rec.seen.clear();
    plat::inject_close(w);
    MSG msg;
    std::vector<UINT> dispatched;
    BOOL r;
    // WM_CLOSE comes through the queue, and its default handling destroys the window. WM_DESTROY
    // is sent directly, so the procedure sees it but dispatched does not. The quit posted there
    // ends the loop.
    while ((r = GetMessageA(&msg, nullptr, 0, 0)) > 0) {
        dispatched.push_back(msg.message);
        DispatchMessageA(&msg);
    }
    EXPECT_EQ(r, 0);
    EXPECT_EQ(msg.wParam, 3u);
    // The earlier message went first; the close destroyed the window.
    EXPECT_EQ(dispatched, (std::vector<UINT>{WM_USER, WM_CLOSE}));
    EXPECT_EQ(messages(), (std::vector<UINT>{WM_USER, WM_CLOSE, WM_DESTROY}));
    EXPECT_FALSE(IsWindow(w));
    EXPECT_EQ(plat::main_window(), nullptr);
    // msg now holds the quit, which belongs to no window, so there is no procedure to call and the
    // answer is 0.
    EXPECT_EQ(DispatchMessageA(&msg), 0);
}

TEST_F(Win32Test, CloseAnsweredZeroKeepsTheWindow) {
    HWND w = open_window();
    pump();
    rec.seen.clear();
    plat::inject_close(w);
    pump();
    // With close_destroys left false the procedure answers the close itself, so no WM_DESTROY
    // follows.
    EXPECT_EQ(messages(), (std::vector<UINT>{WM_CLOSE}));
    EXPECT_TRUE(IsWindow(w));
}

TEST_F(Win32Test, DestroyDropsQueuedMessagesOfTheWindow) {
    HWND a = open_window();
    HWND b = open_window();
    pump();
    PostMessageA(a, WM_USER, 1, 0);
    PostMessageA(b, WM_USER, 2, 0);
    DestroyWindow(a);
    EXPECT_FALSE(DestroyWindow(a));
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_USER, WM_USER, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 2u);
    // A quit is pending as well, posted by the procedure when a was destroyed, but the message
    // filter holds it back.
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, WM_USER, WM_USER, PM_REMOVE));
    // b is still open, yet it does not take over as the main window.
    EXPECT_EQ(plat::main_window(), nullptr);  // `a` was the main window
}

// ---- The message wait ----

int completions_run = 0;
void count_completion(void*) { ++completions_run; }

TEST_F(Win32Test, WaitTimesOutAdvancingTheVirtualClock) {
    ASSERT_TRUE(plat::virtual_clock_active());
    std::uint32_t before = plat::time_ms();
    // A wait that times out moves the virtual clock on by its whole timeout, here 2 ms; the wait
    // with timeout 0 below moves it by nothing.
    EXPECT_EQ(MsgWaitForMultipleObjectsEx(0, nullptr, 2, QS_ALLINPUT, MWMO_ALERTABLE), WAIT_TIMEOUT);
    EXPECT_EQ(plat::time_ms() - before, 2u);
    EXPECT_EQ(MsgWaitForMultipleObjectsEx(0, nullptr, 0, QS_ALLINPUT, MWMO_ALERTABLE), WAIT_TIMEOUT);
    EXPECT_EQ(plat::time_ms() - before, 2u);
    // Waits elsewhere leave the virtual clock alone.
    plat::sleep_alertable(3);
    EXPECT_EQ(plat::time_ms() - before, 2u);
}

TEST_F(Win32Test, VirtualClockWrapsLikeTheRealOne) {
    plat::set_virtual_time(0xFFFFFFFFu);
    std::uint32_t before = plat::time_ms();
    MsgWaitForMultipleObjectsEx(0, nullptr, 5, QS_ALLINPUT, 0);
    // 0xFFFFFFFF + 5 wraps to 4, and the unsigned difference 4 - 0xFFFFFFFF is still 5, so elapsed
    // times stay right across the wrap.
    EXPECT_EQ(plat::time_ms(), 4u);
    EXPECT_EQ(plat::time_ms() - before, 5u);
}

TEST_F(Win32Test, WaitReturnsForQueuedMessagesOfTheMaskedKinds) {
    HWND w = open_window();
    pump();
    std::uint32_t before = plat::time_ms();
    PostMessageA(w, WM_USER, 0, 0);
    // The wait only reports the message and leaves it queued for the later pump.
    EXPECT_EQ(MsgWaitForMultipleObjectsEx(0, nullptr, 2, QS_ALLINPUT, MWMO_ALERTABLE), WAIT_OBJECT_0);
    // A posted message is not paint.
    EXPECT_EQ(MsgWaitForMultipleObjectsEx(0, nullptr, 2, QS_PAINT, 0), WAIT_TIMEOUT);
    // Only the paint wait timed out; the one before it returned at once and cost no time.
    EXPECT_EQ(plat::time_ms() - before, 2u);
    pump();
    InvalidateRect(w, nullptr, TRUE);
    EXPECT_EQ(MsgWaitForMultipleObjectsEx(0, nullptr, 2, QS_PAINT, 0), WAIT_OBJECT_0);
    pump();
    // An injected event not translated yet counts as arriving input.
    plat::inject_expose(w);
    EXPECT_EQ(MsgWaitForMultipleObjectsEx(0, nullptr, 2, QS_ALLINPUT, 0), WAIT_OBJECT_0);
    pump();
    EXPECT_EQ(MsgWaitForMultipleObjectsEx(0, nullptr, 2, QS_ALLINPUT, 0), WAIT_TIMEOUT);
    // Waiting for all is refused outright, whatever is queued.
    EXPECT_EQ(MsgWaitForMultipleObjectsEx(0, nullptr, 2, QS_ALLINPUT, MWMO_WAITALL), WAIT_FAILED);
}

TEST_F(Win32Test, CompletionRoutinesRunOnlyInTheAlertableWait) {
    completions_run = 0;
    ASSERT_TRUE(plat::queue_completion(plat::current_thread_id(), count_completion, nullptr));
    MSG msg;
    // A peek is not an alertable wait, so the routine stays queued.
    PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE);
    EXPECT_EQ(completions_run, 0);
    std::uint32_t before = plat::time_ms();
    EXPECT_EQ(MsgWaitForMultipleObjectsEx(0, nullptr, 2, QS_ALLINPUT, 0), WAIT_TIMEOUT);
    EXPECT_EQ(completions_run, 0);
    EXPECT_EQ(MsgWaitForMultipleObjectsEx(0, nullptr, 2, QS_ALLINPUT, MWMO_ALERTABLE), WAIT_IO_COMPLETION);
    EXPECT_EQ(completions_run, 1);
    EXPECT_EQ(plat::time_ms() - before, 2u);  // only the plain wait advanced it
}

TEST_F(Win32Test, WaitWakesForOtherThreadsPostsAndCompletions) {
    HWND w = open_window();
    pump();
    std::uint32_t me = plat::current_thread_id();
    // An endless wait blocks for real even under the virtual clock.
    std::thread poster([w] {
        plat::sleep(20);
        PostMessageA(w, WM_USER + 7, 0, 0);
    });
    // Only the post from the other thread can end this wait: there is no timeout that could move
    // the clock. A lost wakeup would show as a test that hangs.
    EXPECT_EQ(MsgWaitForMultipleObjectsEx(0, nullptr, INFINITE, QS_ALLINPUT, MWMO_ALERTABLE), WAIT_OBJECT_0);
    poster.join();
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_USER + 7);

    completions_run = 0;
    // me was read on the test's thread. Asking for the current id inside this lambda would name
    // the completer instead.
    std::thread completer([me] {
        plat::sleep(20);
        plat::queue_completion(me, count_completion, nullptr);
    });
    EXPECT_EQ(MsgWaitForMultipleObjectsEx(0, nullptr, INFINITE, QS_ALLINPUT, MWMO_ALERTABLE), WAIT_IO_COMPLETION);
    EXPECT_EQ(completions_run, 1);
    completer.join();
}

TEST_F(Win32Test, WaitReportsSignalledEventsBeforeMessages) {
    HWND w = open_window();
    pump();
    plat::Event first, second;
    first.init(false, false);
    second.init(false, true);
    plat::Event* events[2] = {&first, &second};
    PostMessageA(w, WM_USER, 0, 0);
    // second starts out set, so its index 1 is reported, and as an auto-reset event it is taken by
    // this wait.
    EXPECT_EQ(MsgWaitForMultipleObjectsEx(2, events, 2, QS_PAINT, 0), WAIT_OBJECT_0 + 1);
    // Neither event is set any more, so the queued message is reported as the index after the two
    // events, 2.
    EXPECT_EQ(MsgWaitForMultipleObjectsEx(2, events, 2, QS_ALLINPUT, 0), WAIT_OBJECT_0 + 2);
    pump();
    EXPECT_EQ(MsgWaitForMultipleObjectsEx(2, events, 2, QS_ALLINPUT, 0), WAIT_TIMEOUT);
    first.deinit();
    second.deinit();
}

// ---- Events of the window system ----

TEST_F(Win32Test, FocusChangesSendActivateAppOnlyOnChange) {
    HWND w = open_window();
    pump();
    rec.seen.clear();
    // The window is active after creation, so the first loss sends FALSE, the repeated loss sends
    // nothing and the gain sends TRUE: three injections, two messages.
    plat::inject_focus(w, false);
    plat::inject_focus(w, false);
    plat::inject_focus(w, true);
    pump();
    ASSERT_EQ(messages(), (std::vector<UINT>{WM_ACTIVATEAPP, WM_ACTIVATEAPP}));
    EXPECT_EQ(rec.seen[0].wparam, WPARAM(FALSE));
    EXPECT_EQ(rec.seen[1].wparam, WPARAM(TRUE));
}

TEST_F(Win32Test, MinimiseAndRestoreSendSizeActivationAndPaint) {
    HWND w = open_window();
    pump();
    rec.seen.clear();
    plat::inject_minimize(w);
    pump();
    // Minimising also takes the activation away, and the size message comes first.
    ASSERT_EQ(messages(), (std::vector<UINT>{WM_SIZE, WM_ACTIVATEAPP}));
    EXPECT_EQ(rec.seen[0].wparam, SIZE_MINIMIZED);
    EXPECT_EQ(rec.seen[1].wparam, WPARAM(FALSE));
    EXPECT_TRUE(IsIconic(w));
    // No paint for a minimised window.
    InvalidateRect(w, nullptr, TRUE);
    MSG msg;
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));

    rec.seen.clear();
    plat::inject_restore(w);
    pump();
    EXPECT_EQ(messages(), (std::vector<UINT>{WM_SIZE, WM_ACTIVATEAPP, WM_PAINT, WM_ERASEBKGND}));
    EXPECT_EQ(rec.seen[0].wparam, SIZE_RESTORED);
    EXPECT_EQ(rec.seen[0].lparam, MAKELPARAM(800, 600));
    EXPECT_FALSE(IsIconic(w));

    // The same through ShowWindow, as the monitor-power rule does it.
    rec.seen.clear();
    // ShowWindow sends its messages during the call, so the log can be read without a pump.
    EXPECT_TRUE(ShowWindow(w, SW_MINIMIZE));
    EXPECT_EQ(messages(), (std::vector<UINT>{WM_SIZE, WM_ACTIVATEAPP}));
    EXPECT_TRUE(ShowWindow(w, SW_RESTORE));
    EXPECT_FALSE(IsIconic(w));
    EXPECT_TRUE(plat::app_active());
}

TEST_F(Win32Test, UserResizeGoesThroughSizingAnswer) {
    HWND w = open_window(GAME_STYLE | WS_THICKFRAME);
    pump();
    rec.seen.clear();
    // 1000 x 400 is requested, but the procedure's WM_SIZING answer replaces the height, so
    // WM_SIZE reports 1000 x 750.
    plat::inject_user_resize(w, 1000, 400);
    pump();
    ASSERT_GE(rec.seen.size(), 2u);
    EXPECT_EQ(rec.seen[0].message, WM_SIZING);
    EXPECT_EQ(rec.seen[0].wparam, WMSZ_RIGHT);
    EXPECT_EQ(rec.seen[1].message, WM_SIZE);
    EXPECT_EQ(rec.seen[1].lparam, MAKELPARAM(1000, 750));
    RECT client;
    GetClientRect(w, &client);
    EXPECT_EQ(client.right, 1000);
    EXPECT_EQ(client.bottom, 750);
}

TEST_F(Win32Test, ExposeRepaintsWithErase) {
    HWND w = open_window();
    pump();
    rec.seen.clear();
    plat::inject_expose(w);
    pump();
    EXPECT_EQ(messages(), (std::vector<UINT>{WM_PAINT, WM_ERASEBKGND}));
    // UpdateWindow paints at once only when something is invalid.
    rec.seen.clear();
    UpdateWindow(w);
    EXPECT_TRUE(rec.seen.empty());
    // Invalidating with FALSE asks for no erase, so the paint below comes without WM_ERASEBKGND.
    // UpdateWindow sends it directly, past the queue.
    InvalidateRect(w, nullptr, FALSE);
    UpdateWindow(w);
    EXPECT_EQ(messages(), (std::vector<UINT>{WM_PAINT}));
}

TEST_F(Win32Test, SystemCommandsOfTheDefaultProcedure) {
    HWND w = open_window();
    pump();
    rec.seen.clear();
    SendMessageA(w, WM_SYSCOMMAND, SC_MONITORPOWER, 2);
    EXPECT_EQ(messages(), (std::vector<UINT>{WM_SYSCOMMAND}));
    // The default procedure turns SC_CLOSE into a WM_CLOSE sent at once, while the monitor power
    // command above caused no further message. The window survives because the recorder answers
    // the close with 0.
    SendMessageA(w, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_EQ(messages(), (std::vector<UINT>{WM_SYSCOMMAND, WM_SYSCOMMAND, WM_CLOSE}));
    EXPECT_TRUE(IsWindow(w));
}

TEST_F(Win32Test, StylesAndPlacementForFullScreenAndBack) {
    HWND w = open_window();
    pump();
    rec.seen.clear();
    SetWindowLongA(w, GWL_STYLE, LONG(0x92000000u));
    // This style has no caption or border bits, so the frame is empty and the 1024 x 768 window is
    // all client area.
    SetWindowPos(w, HWND_TOPMOST, 0, 0, 1024, 768, SWP_SHOWWINDOW);
    EXPECT_EQ(DWORD(GetWindowLongA(w, GWL_STYLE)), 0x92000000u);
    EXPECT_TRUE(DWORD(GetWindowLongA(w, GWL_EXSTYLE)) & WS_EX_TOPMOST);
    RECT client;
    GetClientRect(w, &client);
    EXPECT_EQ(client.right, 1024);
    EXPECT_EQ(client.bottom, 768);
    ASSERT_NE(last(WM_SIZE), nullptr);
    EXPECT_EQ(last(WM_SIZE)->lparam, MAKELPARAM(1024, 768));

    DWORD windowed = DWORD(GetWindowLongA(w, GWL_STYLE)) | 0x92CA0000u;
    SetWindowLongA(w, GWL_STYLE, LONG(windowed));
    // A 1024 x 768 client area in the middle of a 1920 x 1080 desktop: (1920 - 1024) / 2 = 448 and
    // (1080 - 768) / 2 = 156. AdjustWindowRectEx then adds the frame around it, so the client
    // corner checked below must come out at these same numbers.
    RECT r{448, 156, 1472, 924};
    AdjustWindowRectEx(&r, windowed, FALSE, WS_EX_APPWINDOW);
    SetWindowPos(w, HWND_NOTOPMOST, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_SHOWWINDOW);
    GetClientRect(w, &client);
    EXPECT_EQ(client.right, 1024);
    EXPECT_EQ(client.bottom, 768);
    EXPECT_FALSE(DWORD(GetWindowLongA(w, GWL_EXSTYLE)) & WS_EX_TOPMOST);
    POINT p{0, 0};
    ClientToScreen(w, &p);
    EXPECT_EQ(p.x, 448);
    EXPECT_EQ(p.y, 156);
}

TEST_F(Win32Test, FindWindowByClassAndTitle) {
    HWND w = open_window();
    // The class name matches in any letter case and a null class matches any class, but the title
    // must match as a whole: "Vantrello" alone finds nothing.
    EXPECT_EQ(FindWindowA("kq", "Vantrello 2"), w);
    EXPECT_EQ(FindWindowA(nullptr, "Vantrello 2"), w);
    EXPECT_EQ(FindWindowA("KQ", "Vantrello"), nullptr);
    EXPECT_TRUE(SetWindowTextA(w, "Other"));
    EXPECT_EQ(FindWindowA("KQ", "Other"), w);
    char title[4];
    // Four bytes hold three characters and the terminator, and the result counts the characters
    // copied.
    EXPECT_EQ(GetWindowTextA(w, title, sizeof title), 3);
    EXPECT_STREQ(title, "Oth");
}

// ---- Cursor ----

TEST_F(Win32Test, ShowCursorCountsAndSetCursorNullHides) {
    // The counter starts at 0 and the cursor shows while it is 0 or more. Two hides therefore need
    // two shows: from -2 the first show gives -1, which is still hidden.
    struct Step {
        BOOL show;
        int count;
        bool visible;
    } steps[] = {{FALSE, -1, false}, {TRUE, 0, true},    {TRUE, 1, true},   {FALSE, 0, true},
                 {FALSE, -1, false}, {FALSE, -2, false}, {TRUE, -1, false}, {TRUE, 0, true}};
    for (const Step& s : steps) {
        EXPECT_EQ(ShowCursor(s.show), s.count);
        EXPECT_EQ(plat::cursor_visible(), s.visible) << s.count;
    }
    // The engine's own counter calls are the same counter.
    EXPECT_EQ(plat::show_cursor(true), 1);
    EXPECT_EQ(ShowCursor(FALSE), 0);

    // The counter is back at 0 here, so it is the null shape alone that hides the cursor. Each
    // call returns the cursor that was set before it.
    EXPECT_EQ(SetCursor(nullptr), plat::arrow_cursor());
    EXPECT_FALSE(plat::cursor_visible());
    EXPECT_EQ(SetCursor(plat::arrow_cursor()), nullptr);
    EXPECT_TRUE(plat::cursor_visible());
}

// ---- Holding the pointer ----

TEST_F(Win32Test, ThePointerIsHeldOnlyWhileTheGameShowsItsOwnCursorInTheActiveWindow) {
    // Rows two to six each change one input of the first row, which shows that any single one is
    // enough to let the pointer go. The last row changes all five.
    struct Case {
        bool active, hidden, box, ending, fullscreen, held;
    } cases[] = {
        {true, true, false, false, true, true},    // the game's cursor in the active full-screen window
        {false, true, false, false, true, false},  // another window has the focus
        {true, false, false, false, true, false},  // the system cursor shows
        {true, true, true, false, true, false},    // a message box waits
        {true, true, false, true, true, false},    // the program is ending
        {true, true, false, false, false, false},  // a game in a window follows the free pointer
        {false, false, true, true, false, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(plat::pointer_hold_wanted({c.active, c.hidden, c.box, c.ending, c.fullscreen}), c.held)
            << c.active << c.hidden << c.box << c.ending << c.fullscreen;
}

TEST_F(Win32Test, TheWindowLayersStateDecidesTheHold) {
    HWND w = open_window();
    pump();
    // Reads the layer's state afresh on each call, so it can be asked again after every change
    // below.
    auto wanted = [] { return plat::pointer_hold_wanted(plat::pointer_hold_inputs()); };
    EXPECT_TRUE(plat::pointer_hold_inputs().window_active);
    EXPECT_FALSE(wanted()) << "the system cursor still shows";
    SetCursor(nullptr);  // the game draws its own from here on
    EXPECT_FALSE(wanted()) << "a game in a window leaves the pointer free";
    plat::set_window_fullscreen(w, true);
    EXPECT_TRUE(plat::pointer_hold_inputs().fullscreen);
    EXPECT_TRUE(wanted());
    plat::inject_focus(w, false);
    pump();
    EXPECT_FALSE(wanted()) << "focus lost";
    plat::inject_focus(w, true);
    pump();
    EXPECT_TRUE(wanted()) << "focus back";
    EXPECT_FALSE(plat::pointer_hold_inputs().box_up) << "no box waits";
    // The window is still active and full screen with the system cursor hidden, so the ending
    // input alone turns the hold off.
    plat::release_pointer_for_exit();
    EXPECT_FALSE(wanted()) << "at exit";
    plat::reset_windows();
    EXPECT_FALSE(plat::pointer_hold_inputs().ending) << "a fresh start forgets the exit";
}

TEST_F(Win32Test, CursorPositionMapsToClientAreaAndStaysOnTheDesktop) {
    plat::set_headless_desktop(1280, 1024);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1280);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 1024);
    HWND w = open_window();
    SetCursorPos(150, 90);
    POINT p;
    ASSERT_TRUE(GetCursorPos(&p));
    EXPECT_EQ(p.x, 150);
    EXPECT_EQ(p.y, 90);
    // The client area starts at (100, 50), so screen point (150, 90) becomes (50, 40).
    ScreenToClient(w, &p);
    EXPECT_EQ(p.x, 50);
    EXPECT_EQ(p.y, 40);
    ClientToScreen(w, &p);
    EXPECT_EQ(p.x, 150);

    // Motion is relative to (150, 90): x would be 150 - 200 = -50 and is held at 0, while y
    // becomes 90 + 5 = 95.
    plat::inject_mouse_motion(-200, 5);
    pump();
    GetCursorPos(&p);
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.y, 95);
    // The far limits are the last pixels, 1280 - 1 and 1024 - 1.
    SetCursorPos(5000, 5000);
    GetCursorPos(&p);
    EXPECT_EQ(p.x, 1279);
    EXPECT_EQ(p.y, 1023);
    // Later tests should not depend on the desktop size chosen here.
    plat::set_headless_desktop(1920, 1080);
}

// A window manager moves windows without a word; what the layer does to the
// window afterwards must start from where it really is, or it throws the
// window back to where it was.
TEST_F(Win32Test, AResizeOrARestackKeepsTheWindowWhereTheWindowSystemHasIt) {
    HWND w = open_window();
    // Gives the client area's corner on the screen, which lies inside the frame corner that
    // GetWindowRect reports.
    auto corner = [&] {
        POINT p{0, 0};
        ClientToScreen(w, &p);
        return std::pair<int, int>(int(p.x), int(p.y));
    };
    plat::place_headless_window(w, 300, 200);
    plat::inject_user_resize(w, 1000, 400);  // the 4:3 rule answers 1000 x 750: the layer places the window
    pump();
    RECT client;
    GetClientRect(w, &client);
    EXPECT_EQ(client.bottom, 750);
    EXPECT_EQ(corner(), std::make_pair(300, 200));

    plat::place_headless_window(w, 420, 260);
    // The two flags make the zero position and size count for nothing, so only the stacking
    // changes. A position remembered from before the silent move would show up as (300, 200).
    SetWindowPos(w, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(corner(), std::make_pair(420, 260));
    RECT frame;
    GetWindowRect(w, &frame);
    // The caption frame of this style is 3 wide at the left and 22 high on top: 420 - 3 = 417 and
    // 260 - 22 = 238.
    EXPECT_EQ(frame.left, 417) << "the frame around the client area";
    EXPECT_EQ(frame.top, 238);
}

// ---- Clipboard ----

TEST_F(Win32Test, ClipboardHasOneHolderAndEmptiesOnlyWhileOpen) {
    HWND a = open_window();
    HWND b = open_window();
    // Nobody has opened the clipboard yet, so both emptying it and setting text are refused.
    EXPECT_FALSE(EmptyClipboard());
    EXPECT_FALSE(plat::set_clipboard_text("lost"));
    ASSERT_TRUE(OpenClipboard(a));
    EXPECT_FALSE(OpenClipboard(b));
    EXPECT_TRUE(plat::set_clipboard_text("Table 4"));
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
    char text[5];
    // Returns the full length of the text, 7, although the 5-byte buffer takes only four
    // characters and the terminator. GetWindowTextA above counts what it copied instead.
    EXPECT_EQ(plat::clipboard_text(text, sizeof text), 7);
    EXPECT_STREQ(text, "Tabl");
    EXPECT_TRUE(EmptyClipboard());
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));
    EXPECT_TRUE(CloseClipboard());
    // The first close gave the clipboard up, so a second has nothing to close, and b can now open
    // it.
    EXPECT_FALSE(CloseClipboard());
    EXPECT_TRUE(OpenClipboard(b));
    EXPECT_TRUE(CloseClipboard());
}

// ---- Backend choice ----

TEST(VideoBackend, HeadlessSelectionTurnsTheVirtualClockOn) {
    // Turned off first, so that finding it on below proves that the backend choice did it.
    plat::use_virtual_clock(false);
    ASSERT_TRUE(plat::select_video_backend(plat::VideoBackend::headless));
    EXPECT_EQ(plat::video_backend(), plat::VideoBackend::headless);
    EXPECT_TRUE(plat::virtual_clock_active());
    plat::set_virtual_time(1234);
    EXPECT_EQ(plat::time_ms(), 1234u);
    plat::advance_virtual_clock(6);
    EXPECT_EQ(plat::time_ms(), 1240u);
    // This test does not use the fixture, so no TearDown switches the clock back.
    plat::use_virtual_clock(false);
    EXPECT_FALSE(plat::virtual_clock_active());
}

}  // namespace
