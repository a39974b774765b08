#pragma once
// The table-driven keywords of the event scripts: FUNC, CAMERA, ACTION and
// PARA. Each keyword's functions are rows (name, call, poll) in one or more
// tables, one table per family of functions in a file of its own; the
// vocabulary finds a call's row by its whole name, ignoring case, and
// remembers it in the calling statement so that a WAIT block polling every
// tick does not search again. A name that matches no row does nothing and
// leaves the statement's value alone; a row without a poll is finished as
// soon as it is asked. Each row lists the arguments it reads; a call that
// gives too few or too many, or one of another kind, does nothing (and a
// WAIT on it is finished at once).
#include "game/script/func_call.h"
#include "game/script/script_statement.h"

// The argument kinds a row reads, one letter an argument: 'i' an int and
// 'f' a float (either four-byte kind is taken, its bits read as the row's
// kind), 's' a text, 'v' a vector, 'a' any kind. The letters after a '|' are
// optional; a '*' last takes any number of further arguments of any kind.
// "ii|i" is two ints and an optional third.
struct FuncRow {
    const char* name;
    const char* arguments;
    void (*call)(const FuncCall& call);
    // Null: finished at once.
    bool (*poll)(const FuncCall& call);
};

// Whether the call's arguments fit the row's list.
bool arguments_fit(const FuncCall& call, const char* arguments);

struct FuncTable {
    const FuncRow* rows;
    i32 count;
};

class TableVocabulary : public ScriptVocabulary {
public:
    TableVocabulary(const FuncTable* const* tables, i32 table_count) : tables(tables), table_count(table_count) {}
    explicit TableVocabulary(const FuncTable& table) : single(&table), tables(&single), table_count(1) {}
    TableVocabulary(const TableVocabulary&) = delete;
    TableVocabulary& operator=(const TableVocabulary&) = delete;

    void call(ScriptStatementFunctionCode& code, u8 holder_kind, void* holder) override;
    bool poll(ScriptStatementFunctionCode& code, void* holder) override;
    // The row of a name, ignoring case; null when none.
    const FuncRow* find(const char* name) const;

private:
    const FuncRow* row_of(ScriptStatementFunctionCode& code) const;

    const FuncTable* single = nullptr;
    const FuncTable* const* tables;
    i32 table_count;
};

// FUNC: the calls' own few (messages, text conversion, waiting), then places
// and their contents and the views; staff, customers, visitors and
// inventories; the company, recipes, firms and the city's places; game flow,
// panels, cinematics, sound and movies. The tables of the rows that drive
// the views (places and views; CAMERA) stand with the views above the
// scripts (game/placeview/func_place.cpp, game/cityview/func_camera.cpp).
extern const FuncTable func_core_table;
extern const FuncTable func_place_table;
extern const FuncTable func_people_table;
extern const FuncTable func_company_table;
extern const FuncTable func_flow_table;
constexpr i32 kFuncTableCount = 5;
extern const FuncTable* const func_tables[kFuncTableCount];
// CAMERA, ACTION and PARA have a table each.
extern const FuncTable camera_table;
extern const FuncTable action_table;
extern const FuncTable para_table;

extern TableVocabulary func_vocabulary;
extern TableVocabulary camera_vocabulary;
extern TableVocabulary action_vocabulary;
extern TableVocabulary para_vocabulary;
