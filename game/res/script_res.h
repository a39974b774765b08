#pragma once
// The script archives: six read-only ResLX containers under RESOURCE\ that
// hold every script text of the game, kept open for the whole run. Texts are
// found by name (stored upper case; any case may be asked for) or, for the
// sequence scripts, by record number. A text lives in its archive's buffer
// until the next read of the same archive.
#include "engine/base/types.h"

class ResLX;

class ScriptRes {
public:
    enum Archive : i32 { EVENT, CONTEST, RANDOM_CUSTOMER, SEQUENCE, FIRM_AI, TILE_GAME, ARCHIVE_COUNT };
    static constexpr const char* kFileNames[ARCHIVE_COUNT] = {"SSCRIPT.RES", "CCSCRIPT.RES", "RANDCUST.RES",
                                                              "CANIM.RES",   "FSCRIPT.RES",  "TILEGAME.RES"};
    static constexpr i32 kNameMax = 400;

    ScriptRes() = default;
    ~ScriptRes() { close(); }
    ScriptRes(const ScriptRes&) = delete;
    ScriptRes& operator=(const ScriptRes&) = delete;

    // Closes what is open, then opens the six archives (a missing one is fatal).
    void open();
    void close();

    // A miss shows "Script file not found - <archive> : <name> " and gives
    // null without writing the size.
    const char* get_event_script(const char* name);
    const char* get_contest_script(const char* name, i32* size);
    const char* get_random_customer_script(const char* name, i32* size);
    const char* get_firm_ai_script(const char* name, i32* size);
    // A miss gives null and size 0, silently.
    const char* get_tile_game_level(const char* name, i32* size);
    // The bytes of CANIM.RES record n and their count; outside 1..count the
    // box "Script file not found - CANIM.RES " and null.
    const char* get_sequence_script(i32 n, i32* size);
    i32 sequence_script_count() const;
    i32 event_script_count() const;
    i32 contest_script_count() const;
    // Index record n of the archive (name first); null outside 1..count.
    const u8* event_script_entry(i32 n) const;
    const u8* contest_script_entry(i32 n) const;
    const u8* sequence_script_entry(i32 n) const;

    // The extraction step of the SCRIPT tool, between opening and closing
    // the archives: the dialogue texts come from the check's record writer
    // instead, so there is nothing to do here.
    void extract_texts() {}

    u8 loaded = 0;
    // Counts opens and closes, so that what was kept from the archives and
    // the files beside them is known to be stale after either.
    u32 generation = 0;

private:
    const char* by_name(Archive archive, const char* name, i32* size, bool report);
    i32 archive_count(Archive archive) const;
    const u8* entry(Archive archive, i32 n) const;

    ResLX* archives[ARCHIVE_COUNT]{};
};

extern ScriptRes script_res;
