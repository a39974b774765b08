/*
 * Loads the animation sequence scripts and keeps them as groups of statements, each statement with
 * its entries. AnimSequenceSet owns every object in three pools, while groups and statements keep
 * lists of pointers into them. init() feeds each script to parse(), which passes the same text
 * reader down from group to statement to entry, each taking its own tokens. Objects are numbered
 * from 1 in their pool, and next links them by that number. Callers find a group by name, then
 * walk it by number until deinit() frees the pools.
 */
#include "game/res/anim_sequence.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "engine/base/error.h"
#include "engine/base/mem.h"
#include "engine/base/res_lx.h"
#include "engine/base/text_file.h"
#include "game/res/table_reader.h"
#include "game/res/script_res.h"

namespace {

constexpr i32 kGroupStep = 5, kStatementStep = 10, kEntryStep = 15, kListStep = 2;
constexpr i32 kNameField = SEQUENCE_NAME_LEN + 1;

// The index found here becomes the statement's kind, so the order must match the SEQ_ constants:
// "Goto" at index 3 means that SEQ_GOTO must be 3. The loop in statement_kind() repeats the
// length, 8.
constexpr const char* kKeywords[] = {"Sequence", "Set_Item", "Unset_Item",    "Goto",
                                     "Label",    "Stop",     "Item_Sequence", "Item_Stop"};

// The sizes must agree with the casts in SequenceEntry::parse(), which writes through the payload
// as the type chosen here. The remaining kinds hold one name with its terminator.
i32 payload_size(i32 kind) {
    switch (kind) {
    case SEQ_SET_ITEM: return sizeof(SeqSetItem);
    case SEQ_UNSET_ITEM: return sizeof(SeqUnsetItem);
    case SEQ_GOTO: return sizeof(SeqGotoChoice);
    case SEQ_ITEM_SEQUENCE: return sizeof(SeqItemSequence);
    default: return kNameField;
    }
}

i32 statement_kind(const char* keyword) {
    for (i32 k = 0; k < 8; ++k)
        if (equal_ignoring_case(keyword, kKeywords[k])) return k;
    return -1;
}

// Decimal digits from the token's start; a token that starts otherwise is 0.
i32 leading_number(const char* token) { return std::atoi(token); }

// The lists hold pointers, so the slot is read once more to reach the object. Number 0 gives null,
// which lets it stand for "none".
template <class T>
T* element(const DynArray& list, i32 n) {
    void* p = n >= 1 ? list.get(n) : nullptr;
    return p ? *static_cast<T**>(p) : nullptr;
}

template <class T>
void destroy(T* object) {
    if (object->payload) MEM_DEL(object->payload);
    mem_delete(object);
}

}  // namespace

AnimSequenceSet::AnimSequenceSet() {
    groups.init(sizeof(SequenceGroup*), kGroupStep, 0);
    statements.init(sizeof(SequenceStatement*), kStatementStep, 0);
    entries.init(sizeof(SequenceEntry*), kEntryStep, 0);
}

void AnimSequenceSet::init() {
    // Scripts load from last to first and find() searches from the newest group, so the
    // lowest-numbered script wins a shared name. With two scripts that both define one group,
    // script 2's becomes group 1, script 1's becomes group 2, and find() returns 2.
    for (i32 n = script_res.sequence_script_count(); n >= 1; --n) {
        i32 size = 0;
        const char* bytes = script_res.get_sequence_script(n, &size);
        if (!bytes || size < 1) continue;
        char name[48] = "CANIM.RES";
        // The precision stops the read after 33 bytes, and 10 + 33 + 1 = 44 bytes fit the buffer
        // of 48.
        if (const u8* record = script_res.sequence_script_entry(n))
            std::snprintf(name, sizeof name, "CANIM.RES %.33s", reinterpret_cast<const char*>(record));
        FileTxt text;
        // The record's last byte is its terminator.
        text.open_mem(bytes, size - 1);
        parse(text, name);
        text.close();
    }
    loaded = 1;
}

void AnimSequenceSet::deinit() {
    if (!loaded && !groups.count && !statements.count && !entries.count) return;
    for (i32 n = entries.count; n >= 1; --n) destroy(element<SequenceEntry>(entries, n));
    for (i32 n = statements.count; n >= 1; --n) destroy(element<SequenceStatement>(statements, n));
    // Statements and entries are freed from their pools alone; the lists in groups and statements
    // only refer to them, so freeing through those as well would free them twice.
    for (i32 n = groups.count; n >= 1; --n) {
        SequenceGroup* g = element<SequenceGroup>(groups, n);
        mem_delete(g);
    }
    entries.clear(true);
    statements.clear(true);
    groups.clear(true);
    loaded = 0;
}

// Never returns. The parsers rely on this: next_token() would otherwise hand back null and
// take_name() would copy a name that doesn't fit.
void AnimSequenceSet::fail(FileTxt& text, const char* what, const char* token) {
    i32 from = 0;
    const i32 line = text.count_lines(&from) + 1;
    error.fatal("Sequence script %s, line %d: %s \"%s\"", script_name, line, what, token ? token : "");
    std::abort();
}

char* AnimSequenceSet::next_token(FileTxt& text, const char* what) {
    char* token = text.get_token();
    if (!token) fail(text, "ends before", what);
    return token;
}

void AnimSequenceSet::take_name(FileTxt& text, char* dst, const char* what) {
    const char* token = next_token(text, what);
    if (std::strlen(token) > size_t(SEQUENCE_NAME_LEN)) fail(text, "name longer than 19 characters:", token);
    std::strcpy(dst, token);
}

void AnimSequenceSet::parse(FileTxt& text, const char* script) {
    script_name = script;
    while (char* token = text.get_token()) {
        if (!equal_ignoring_case(token, "Group")) fail(text, "a group expected, not", token);
        new_group()->parse(*this, text);
    }
    // The name is a buffer local to init(), so the pointer must not outlast the parse.
    script_name = "";
}

void SequenceGroup::parse(AnimSequenceSet& set, FileTxt& text) {
    set.take_name(text, name, "the group's name");
    set.next_token(text, "the group's \"{\"");
    SequenceStatement* previous = nullptr;
    for (;;) {
        const char* token = set.next_token(text, "the group's \"}\"");
        if (std::strcmp(token, "}") == 0) return;
        const i32 kind = statement_kind(token);
        if (kind < 0) set.fail(text, "unknown statement", token);
        SequenceStatement* statement = add_statement(set, kind);
        statement->parse(set, text);
        // Linked only after parsing, by pool number: if statement 7 is followed by 8, statement 7
        // gets next = 8.
        if (previous) previous->next = statement->number;
        previous = statement;
    }
}

void SequenceStatement::parse(AnimSequenceSet& set, FileTxt& text) {
    // A label has no block, so it must return before the brace is read.
    if (kind == SEQ_LABEL) {
        set.take_name(text, static_cast<char*>(payload), "the label's name");
        return;
    }
    if (kind == SEQ_GOTO) *static_cast<i16*>(payload) = i16(leading_number(set.next_token(text, "the repeat count")));
    set.next_token(text, "the block's \"{\"");
    SequenceEntry* previous = nullptr;
    for (;;) {
        // The token is only looked at, because an entry must read it again as its own first field.
        // The closing brace is then taken after the loop.
        const char* peek = text.get_token(false);
        if (!peek) set.fail(text, "ends before", "the block's \"}\"");
        if (std::strcmp(peek, "}") == 0) break;
        SequenceEntry* entry = add_entry(set, kind);
        entry->parse(set, text);
        if (previous) previous->next = entry->number;
        previous = entry;
    }
    text.get_token();
}

void SequenceEntry::parse(AnimSequenceSet& set, FileTxt& text) {
    switch (kind) {
    case SEQ_SET_ITEM: {
        auto* p = static_cast<SeqSetItem*>(payload);
        set.take_name(text, p->item, "the item's name");
        // Only the first character counts, stored as its character code: a slot "A" becomes 65.
        p->slot = u8(set.next_token(text, "the slot letter")[0]);
        p->number = u8(leading_number(set.next_token(text, "the item's number")));
        break;
    }
    case SEQ_UNSET_ITEM: {
        auto* p = static_cast<SeqUnsetItem*>(payload);
        p->slot = u8(set.next_token(text, "the slot letter")[0]);
        p->number = u8(leading_number(set.next_token(text, "the item's number")));
        break;
    }
    case SEQ_GOTO: {
        auto* p = static_cast<SeqGotoChoice*>(payload);
        set.take_name(text, p->label, "the label's name");
        p->weight = i16(leading_number(set.next_token(text, "the weight")));
        break;
    }
    case SEQ_ITEM_SEQUENCE: {
        auto* p = static_cast<SeqItemSequence*>(payload);
        set.take_name(text, p->item, "the item's name");
        set.take_name(text, p->animation, "the animation's name");
        break;
    }
    default: set.take_name(text, static_cast<char*>(payload), "a name"); break;
    }
}

SequenceGroup* AnimSequenceSet::new_group() {
    SequenceGroup* g = mem_new<SequenceGroup>();
    g->statements.init(sizeof(SequenceStatement*), kListStep, 0);
    g->number = i16(groups.append(&g));
    return g;
}

SequenceStatement* AnimSequenceSet::new_statement(i32 kind) {
    SequenceStatement* s = mem_new<SequenceStatement>();
    s->kind = kind;
    s->entries.init(sizeof(SequenceEntry*), kListStep, 0);
    // Only these two kinds carry data of their own; SequenceStatement::parse() writes to the
    // payload without a test.
    if (kind == SEQ_GOTO) s->payload = MEM_ALLOC_ZERO(sizeof(i16));
    if (kind == SEQ_LABEL) s->payload = MEM_ALLOC_ZERO(kNameField);
    s->number = i16(statements.append(&s));
    return s;
}

SequenceEntry* AnimSequenceSet::new_entry(i32 kind) {
    SequenceEntry* e = mem_new<SequenceEntry>();
    e->kind = kind;
    e->payload = MEM_ALLOC_ZERO(size_t(payload_size(kind)));
    e->number = i16(entries.append(&e));
    return e;
}

// The statement is now in two lists with two numbers. If a group's first statement is number 4 in
// the pool, the group's get_statement(1) and the set's get_statement(4) give the same object; next
// holds the pool number.
SequenceStatement* SequenceGroup::add_statement(AnimSequenceSet& set, i32 kind) {
    SequenceStatement* s = set.new_statement(kind);
    statements.append(&s);
    return s;
}

SequenceEntry* SequenceStatement::add_entry(AnimSequenceSet& set, i32 entry_kind) {
    SequenceEntry* e = set.new_entry(entry_kind);
    entries.append(&e);
    return e;
}

SequenceStatement* SequenceGroup::get_statement(i32 n) const { return element<SequenceStatement>(statements, n); }
SequenceEntry* SequenceStatement::get_entry(i32 n) const { return element<SequenceEntry>(entries, n); }

// Exact case is needed here, unlike for keywords. A null or unknown name gives 0, for which get()
// returns null.
i16 AnimSequenceSet::find(const char* name) const {
    if (!name) return 0;
    for (i32 n = groups.count; n >= 1; --n)
        if (std::strcmp(element<SequenceGroup>(groups, n)->name, name) == 0) return i16(n);
    return 0;
}

SequenceGroup* AnimSequenceSet::get(i32 n) const { return element<SequenceGroup>(groups, n); }
SequenceStatement* AnimSequenceSet::get_statement(i32 n) const { return element<SequenceStatement>(statements, n); }
SequenceEntry* AnimSequenceSet::get_entry(i32 n) const { return element<SequenceEntry>(entries, n); }
