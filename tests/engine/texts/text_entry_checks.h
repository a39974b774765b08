#pragma once
// A table of every entry of every text list, generated with the accessors
// (generated/texts/text_entry_checks.cpp), so that a test can reach each
// accessor and each text without a hand-kept list.
#include "engine/base/txt_res.h"

struct TextEntryCheck {
    const char* table;  // "BASIC"
    TxtRes* res;
    const char* key;
    i32 number;
    i32 id;
    const char* kinds;  // "number,short"; "" for none
    // The generated accessor's name, and a call of it with typical arguments;
    // both null when the entry has no generated accessor.
    const char* accessor;
    const char* (*call)();
    // The same text fetched through TxtRes with the same arguments
    // (get_text_by_id for an id accessor, get_text otherwise).
    const char* (*direct)();
};

struct TextListCheck {
    const char* table;  // "BASIC"
    TxtRes* res;
    void (*open)();  // the table's open function; null for T_PDETAIL
};

// Both arrays end with an all-null entry that the counts leave out.
extern const TextEntryCheck text_entry_checks[];
extern const int text_entry_check_count;
extern const TextListCheck text_list_checks[];
extern const int text_list_check_count;
