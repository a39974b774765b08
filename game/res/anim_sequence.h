#pragma once
// Item and animation sequence scripts: short performances of a person (which
// animations play one after the other, which items go into the hands, which
// items nearby start or stop their own animations, where the run branches at
// random or repeats), written as groups of statements in the records of
// CANIM.RES. All are parsed once into cust_anim_res; the unit code then
// follows 16-bit numbers of groups, statements and entries.
//
//   Group Serve {
//     Set_Item { Tray r 1 }
//     Label again
//     Sequence { ServeFood1 ServeFood2 }
//     Goto 3 { again 1 done 2 }
//     Label done
//     Stop { idle }
//   }
#include "engine/base/dyn_array.h"
#include "engine/base/types.h"

class FileTxt;
class AnimSequenceSet;

constexpr i32 SEQUENCE_NAME_LEN = 19;

enum SequenceKind : i32 {
    SEQ_SEQUENCE = 0,
    SEQ_SET_ITEM = 1,
    SEQ_UNSET_ITEM = 2,
    SEQ_GOTO = 3,
    SEQ_LABEL = 4,
    SEQ_STOP = 5,
    SEQ_ITEM_SEQUENCE = 6,
    SEQ_ITEM_STOP = 7,
};

// Entry payloads; names are NUL-terminated in 20-character fields.
struct SeqSetItem {
    char item[SEQUENCE_NAME_LEN + 1];
    u8 slot;  // the slot letter
    u8 number;
};
struct SeqUnsetItem {
    u8 slot;
    u8 number;
};
struct SeqGotoChoice {
    char label[SEQUENCE_NAME_LEN + 1];
    i16 weight;
};
struct SeqItemSequence {
    char item[SEQUENCE_NAME_LEN + 1];
    char animation[SEQUENCE_NAME_LEN + 1];
};
static_assert(sizeof(SeqSetItem) == 22 && sizeof(SeqGotoChoice) == 22 && sizeof(SeqItemSequence) == 40,
              "entry payloads keep their sizes");

struct SequenceEntry {
    i32 kind;
    i16 number;
    i16 next;  // the entry after it in its statement, 0 for the last
    void* payload;

    void parse(AnimSequenceSet& set, FileTxt& text);
    const char* sequence_animation() const { return kind == SEQ_SEQUENCE ? static_cast<char*>(payload) : nullptr; }
    SeqSetItem* set_item() const { return kind == SEQ_SET_ITEM ? static_cast<SeqSetItem*>(payload) : nullptr; }
    SeqUnsetItem* unset_item() const { return kind == SEQ_UNSET_ITEM ? static_cast<SeqUnsetItem*>(payload) : nullptr; }
    SeqGotoChoice* goto_choice() const { return kind == SEQ_GOTO ? static_cast<SeqGotoChoice*>(payload) : nullptr; }
    const char* stop_animation() const { return kind == SEQ_STOP ? static_cast<char*>(payload) : nullptr; }
    SeqItemSequence* item_sequence() const {
        return kind == SEQ_ITEM_SEQUENCE ? static_cast<SeqItemSequence*>(payload) : nullptr;
    }
    const char* item_stop() const { return kind == SEQ_ITEM_STOP ? static_cast<char*>(payload) : nullptr; }
};

struct SequenceStatement {
    i32 kind;
    i16 number;
    i16 next;          // the statement after it in its group, 0 for the last
    void* payload;     // Goto: i16 repeat count; Label: its name
    DynArray entries;  // SequenceEntry*, owned by the set

    void parse(AnimSequenceSet& set, FileTxt& text);
    SequenceEntry* add_entry(AnimSequenceSet& set, i32 kind);
    SequenceEntry* get_entry(i32 n) const;
    i16* goto_count() const { return kind == SEQ_GOTO ? static_cast<i16*>(payload) : nullptr; }
    const char* label_name() const { return kind == SEQ_LABEL ? static_cast<char*>(payload) : nullptr; }
};

struct SequenceGroup {
    i16 number;
    char name[SEQUENCE_NAME_LEN + 1];
    DynArray statements;  // SequenceStatement*, owned by the set

    void parse(AnimSequenceSet& set, FileTxt& text);
    SequenceStatement* add_statement(AnimSequenceSet& set, i32 kind);
    SequenceStatement* get_statement(i32 n) const;
};

class AnimSequenceSet {
public:
    AnimSequenceSet();
    ~AnimSequenceSet() { deinit(); }
    AnimSequenceSet(const AnimSequenceSet&) = delete;
    AnimSequenceSet& operator=(const AnimSequenceSet&) = delete;

    // Parses every record of CANIM.RES, from the last to the first.
    void init();
    void deinit();
    // Reads groups from a text; `script` names it in error reports. A word
    // outside a group, an unknown statement, a name longer than 19
    // characters or a script that ends inside a group is fatal, naming the
    // script and the line.
    void parse(FileTxt& text, const char* script);

    // The highest-numbered group of exactly that name; 0 when none.
    i16 find(const char* name) const;
    SequenceGroup* get(i32 n) const;
    SequenceStatement* get_statement(i32 n) const;
    SequenceEntry* get_entry(i32 n) const;
    i32 group_count() const { return groups.count; }
    i32 statement_count() const { return statements.count; }
    i32 entry_count() const { return entries.count; }

    SequenceGroup* new_group();
    SequenceStatement* new_statement(i32 kind);
    SequenceEntry* new_entry(i32 kind);

    // Parsing helpers: the next token (fatal at the end of the text), a name
    // of at most 19 characters copied into a 20-character field.
    char* next_token(FileTxt& text, const char* what);
    void take_name(FileTxt& text, char* dst, const char* what);
    [[noreturn]] void fail(FileTxt& text, const char* what, const char* token);

    u8 loaded = 0;
    DynArray groups;
    DynArray statements;
    DynArray entries;

private:
    const char* script_name = "";
};

extern AnimSequenceSet cust_anim_res;
