/*
 * Runs one batch job over the event scripts per call, chosen by the tool's name without regard to
 * case. The compile test and the dialogue check share a loop that scans the loose files only for
 * their names, takes each text from the opened script archives, compiles it into a tree, lends the
 * tree to a callback and frees it. The other two jobs deal with the text extraction and with
 * loading its tables. Logs are created afresh on each run.
 */
#include "game/script/script_tools.h"

#include <cstring>
#include <strings.h>

#include "engine/base/error.h"
#include "engine/base/file.h"
#include "engine/base/file_list.h"
#include "engine/base/mem.h"
#include "engine/base/misc.h"
#include "engine/base/string.h"
#include "game/res/dialog_text_res.h"
#include "game/res/script_res.h"
#include "game/script/script_statement.h"
#include "platform/files.h"

namespace {

// A log of the tools: an earlier one is replaced.
void create_log(File& log, const char* name) {
    File::remove(name);
    log.create(name, false, false);
}

void extracted_path(String& path, const char* name) {
    path.assign(ScriptTools::kExtractedFolder);
    path.append(name);
}

// Compiles the archived script of that name; null when it is missing.
ScriptStatementCompile* compile_named(const char* name, bool* compiled) {
    *compiled = false;
    const char* text = script_res.get_event_script(name);
    if (!text) return nullptr;
    auto* root = mem_new<ScriptStatementCompile>();
    root->set_parent(nullptr);
    *compiled = root->compile(text);
    // A tree whose compile failed is returned too, so the caller has to free it whatever
    // `compiled` says.
    return root;
}

// Compiles each loose script (from the last listed to the first) from the
// archives and hands it to `visit` with its name and whether it compiled.
template <class Visit>
void for_each_script(Visit visit) {
    FileList list;
    list.init();
    list.scan(ScriptTools::kScriptPattern, false);
    script_res.open();
    // Entries are numbered from 1, so an empty list makes no pass.
    for (i32 n = list.count; n >= 1; --n) {
        const char* name = list.entry(n)->name;
        bool compiled = false;
        ScriptStatementCompile* root = compile_named(name, &compiled);
        // A script the archives lack arrives as a null root with `compiled` false, so a visitor
        // must test `compiled` before using the root. The root is freed right after the call and
        // must not be kept.
        visit(name, root, compiled);
        mem_delete(root);
    }
    script_res.close();
}

}  // namespace

void ScriptTools::run(const char* tool) {
    // Without the loose scripts there is nothing to work on.
    if (!misc.dir_exists(kScriptFolder)) return;
    // TESTSCRIPT writes no files, so it alone does without the folder.
    if (strcasecmp(tool, "TESTSCRIPT") != 0 && !misc.dir_exists(kExtractedFolder))
        plat::create_folder(kExtractedFolder);
    if (strcasecmp(tool, "TESTSCRIPT") == 0) test_scripts();
    if (strcasecmp(tool, "CHECKLOCALIZE") == 0) check_localization();
    if (strcasecmp(tool, "SCRIPT") == 0) extract();
    if (strcasecmp(tool, "SCRIPT_DIFF") == 0) compare_tables();
}

void ScriptTools::test_scripts() {
    for_each_script([](const char* name, ScriptStatementCompile*, bool compiled) {
        if (!compiled) error.message("File Name:\t%s\n", name);
    });
}

void ScriptTools::check_localization() {
    DialogTextRes table;
    String path;
    extracted_path(path, DialogTextRes::kGlobalFile);
    // This comes before the log is created, so when the table cannot be opened an earlier log
    // stays as it was.
    if (!table.open(path.c_str())) return;
    File log;
    create_log(log, "localized script.log");
    for_each_script([&](const char* name, ScriptStatementCompile* root, bool compiled) {
        if (compiled) {
            root->check_dialog_texts(table, log);
        } else {
            log.write(name, i32(std::strlen(name)));
            const char failed[] = "\t\t: Complie Script Error\r\n";
            // The size of the array counts its closing zero, which the -1 keeps out of the log.
            log.write(failed, i32(sizeof failed - 1));
        }
    });
    table.release();
    log.close();
    error.message("Checking Completed~!");
}

void ScriptTools::extract() {
    File log;
    create_log(log, "Extracted Script.log");
    FileList list;
    list.init();
    list.scan(kScriptPattern, false);
    String line;
    line.assign(misc.format_number(list.count, 1));
    line.append(" txt file(s) in the directory.\r\n");
    log.write(line.c_str(), line.length());
    String temp;
    extracted_path(temp, "temp.res");
    File scratch;
    // Creating and closing the file at once leaves an empty temp.res in place before the
    // extraction starts.
    create_log(scratch, temp.c_str());
    scratch.close();
    script_res.open();
    script_res.extract_texts();
    script_res.close();
    log.close();
    error.message("Extraction Completed~!");
}

void ScriptTools::compare_tables() {
    DialogTextRes first, second;
    String path;
    extracted_path(path, "extracted_script_1.res");
    if (!first.open(path.c_str())) return;
    extracted_path(path, "extracted_script_2.res");
    if (!second.open(path.c_str())) return;
    error.message("Extraction Completed~!");
}
