#pragma once
// Error reporting: faults are reported, not returned. A fatal report shows
// its text in a box titled with the game's name and ends the process with
// exit code -2; a message shows the box and returns.
#include <cstdarg>

extern const char* const game_title;  // "Vantrello 2"

class Error {
public:
    using Hook = void (*)();

    Error() { init(); }

    void init();
    [[gnu::format(printf, 2, 3)]] void fatal(const char* format, ...);
    [[gnu::format(printf, 2, 3)]] void message(const char* format, ...);
    void run(const char* text, const char* file, int line);
    void mem_exhausted();
    static void on_alloc_failure();

    // Runs at the very start of a fatal report.
    Hook on_fatal_start = nullptr;
    // Run just before the box is shown and just after it is closed.
    Hook before_box = nullptr;
    Hook after_box = nullptr;

    // True while a report is in progress (nested reports return at once).
    static bool reporting();
    // Ends a report whose hook unwound instead of letting the process end
    // (fuzzing treats a fatal as a rejection and goes on to the next input).
    static void clear_reporting();

private:
    void report_formatted(bool fatal_report, const char* format, va_list args);
    void report(const char* text, bool fatal_report);
};

extern Error error;

// Yes/no questions and information boxes.
class MsgBox {
public:
    bool ask(const char* text, void* owner = nullptr, unsigned style = 0);
    void show(const char* text, void* owner = nullptr, unsigned style = 0);
};

extern MsgBox msg_box;
