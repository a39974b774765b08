#pragma once
// The event-script tools of the command line, run in the working folder
// over the loose scripts of SCRIPT\RPG\ (*.txt), each looked up by name in
// the script archives: TESTSCRIPT compiles each one and boxes the names of
// those that fail; CHECKLOCALIZE logs the dialogue texts that the
// translated table lacks; SCRIPT counts the scripts and opens and closes the
// archives around the text extraction; SCRIPT_DIFF loads two extracted
// tables. The process ends after each.
#include "engine/app/entry.h"

class ScriptTools : public ScriptToolRunner {
public:
    static constexpr const char* kScriptFolder = "SCRIPT\\RPG\\";
    static constexpr const char* kScriptPattern = "SCRIPT\\RPG\\*.txt";
    static constexpr const char* kExtractedFolder = "SCRIPT\\EXTRACTED\\";

    void run(const char* tool) override;

    void test_scripts();
    void check_localization();
    void extract();
    void compare_tables();
};

extern ScriptTools script_tools;
