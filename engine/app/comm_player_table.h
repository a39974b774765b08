#pragma once
// The servers' player records: a table of records of one size, the record of
// id k at position k - 1, each headed by a CommPlayerRecord. The ids in use,
// and the ids a server has released, form lists linked through the heads,
// each list known by the ids at its two ends (0 when it is empty).
#include "engine/base/types.h"

// The head of every player record; the caller's bytes follow it.
struct CommPlayerRecord {
    i32 next;
    i32 previous;
    i32 in_use;
    i32 connection;
    i64 time;  // seconds: when the id was last handed out or released
};
static_assert(sizeof(CommPlayerRecord) == 24, "the player record head is 24 bytes");

// A view of a table whose fields its owner keeps; growing the table makes
// a view taken before stale.
struct CommPlayerTable {
    u8* records;
    i32 record_size;

    u8* at(i32 id) const;
    CommPlayerRecord read(i32 id) const;
    void write(i32 id, const CommPlayerRecord& record) const;
    // 1 <= id <= limit, and the record is in use.
    bool in_use(i32 id, i32 limit) const;
    // The connection index of a player in use, when `connection_ids` names
    // the player there; else -1.
    i32 connection_of(i32 id, i32 limit, const i32* connection_ids, i32 connections) const;
    void set_connection(i32 id, i32 connection) const;
    // Clears the whole record, marks it in use by the connection since `now`
    // and links it at the end of the list.
    void claim(i32 id, i32 connection, i64 now, i32* first, i32* last) const;
    void append(i32 id, i32* first, i32* last) const;
    // Takes the id out of its list; its own links become 0.
    void unlink(i32 id, i32* first, i32* last) const;
};

// Grows the table to `wanted` records, the new ones zeroed.
void comm_grow_players(u8** records, i32 record_size, i32* capacity, i32 wanted);
