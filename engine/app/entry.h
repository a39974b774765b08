#pragma once
// The program entry: single instance, command-line tools, the per-user
// folder, the configuration files, then the application object's run.
#include <cstdio>

#include "engine/base/config_file.h"
#include "engine/base/types.h"

// Available physical memory in bytes, taken once at start.
extern u32 available_physical_memory;
// Open only while "check_heap_memory.sys" exists; nothing writes to it.
extern FILE* heap_log;
// Set when CONFIG.DAT was missing or not of its exact size.
extern u8 config_missing;
// The single-instance lock, held for the life of the process.
extern int instance_lock;

// The whole life of the process; the exit code: 1 after a run of the game,
// 0 when start-up ends early, a tool's own code after a command-line tool. Fatal reports end the process with -2.
int win_main(void* instance, int argc, char** argv);

// The event-script tools of the command line (SCRIPT, SCRIPT_DIFF,
// CHECKLOCALIZE, TESTSCRIPT) belong to the game's script language, which
// installs their runner; without one they say they are not available.
class ScriptToolRunner {
public:
    virtual ~ScriptToolRunner() = default;
    // Runs the tool of that name (as listed above); the process ends after.
    virtual void run(const char* tool) = 0;
};
extern ScriptToolRunner* script_tool_runner;

// The OPINION tool compiles the game's opinion rules, which install it; it
// answers the process's exit code. Without one it is not available.
using CommandLineCompiler = int (*)(int argc, char** argv);
extern CommandLineCompiler opinion_compiler;

// The INTRO tool merges two unit morph keyframe scripts; the units install
// it, and it answers the process's exit code. Without one it is not
// available. It is given the arguments after the tool's name.
extern CommandLineCompiler intro_tool;

// 1 when start-up is to go on (no tool named), 0 when the process is to end
// with the exit code in `exit_code` (when not null).
int run_command_line_tool(int argc, char** argv, int* exit_code = nullptr);
// 0 when start-up is to go on, 1 when the process is to end.
int select_cpu_math_module();
// Fills user_folder_path and creates its folders.
void create_save_folder(void* window);

// Reads OPTION.DAT, CONFIG.DAT and VCONFIG.DAT of the per-user folder,
// falling back to the defaults of each; sets config_missing for CONFIG.DAT
// and answers true when VCONFIG.DAT was missing.
bool load_config_files();

// Skips blanks, tabs, CR and LF from the start of `text`; `start` gets the
// index of the first other character and `end` the index of the next
// separator or the terminator. Answers the token's length.
int next_token(const char* text, int* start, int* end);

// The error reporter's hook at a fatal report: nothing to do. Its box hooks
// are the message-box guard's (app/msg_box_guard.h).
void error_fatal_hook();
