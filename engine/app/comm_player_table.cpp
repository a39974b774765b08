/*
 * Reads and writes fixed-size player records in one flat block and links them into lists by id
 * instead of by pointer, so the links survive a reallocation. The caller owns the ends of each
 * list and passes them in, which lets the same code serve several lists. Id 0 means no neighbour.
 */
#include "engine/app/comm_player_table.h"

#include <cstring>

#include "engine/app/comm_alloc.h"

// With records of 40 bytes, id 3 starts at byte 80. The id is not checked here.
u8* CommPlayerTable::at(i32 id) const { return records + size_t(id - 1) * size_t(record_size); }

CommPlayerRecord CommPlayerTable::read(i32 id) const {
    CommPlayerRecord r;
    // Copying the head out and back puts no alignment demand on record_size, although the head
    // holds an i64.
    std::memcpy(&r, at(id), sizeof r);
    return r;
}

void CommPlayerTable::write(i32 id, const CommPlayerRecord& record) const {
    std::memcpy(at(id), &record, sizeof record);
}

bool CommPlayerTable::in_use(i32 id, i32 limit) const { return id >= 1 && id <= limit && records && read(id).in_use; }

i32 CommPlayerTable::connection_of(i32 id, i32 limit, const i32* connection_ids, i32 connections) const {
    if (!in_use(id, limit)) return -1;
    const i32 c = read(id).connection;
    // Both sides must agree: the record names the connection and the connection names the id. A
    // stale index therefore gives -1.
    return c >= 0 && c < connections && connection_ids[c] == id ? c : -1;
}

void CommPlayerTable::set_connection(i32 id, i32 connection) const {
    CommPlayerRecord r = read(id);
    r.connection = connection;
    write(id, r);
}

void CommPlayerTable::claim(i32 id, i32 connection, i64 now, i32* first, i32* last) const {
    // The caller's bytes behind the head are cleared too, so nothing of the id's former player
    // remains.
    std::memset(at(id), 0, size_t(record_size));
    CommPlayerRecord r{};
    r.in_use = 1;
    r.connection = connection;
    r.time = now;
    write(id, r);
    append(id, first, last);
}

void CommPlayerTable::append(i32 id, i32* first, i32* last) const {
    CommPlayerRecord r = read(id);
    r.next = 0;
    r.previous = *last;
    write(id, r);
    if (*last) {
        CommPlayerRecord tail = read(*last);
        tail.next = id;
        write(*last, tail);
    } else {
        *first = id;
    }
    *last = id;
}

// Taking 2 out of 1, 2, 3 links 1 and 3 to each other. Taking out a sole id sets both ends to 0.
void CommPlayerTable::unlink(i32 id, i32* first, i32* last) const {
    CommPlayerRecord r = read(id);
    if (r.previous) {
        CommPlayerRecord p = read(r.previous);
        p.next = r.next;
        write(r.previous, p);
    } else {
        *first = r.next;
    }
    if (r.next) {
        CommPlayerRecord n = read(r.next);
        n.previous = r.previous;
        write(r.next, n);
    } else {
        *last = r.previous;
    }
    r.next = 0;
    r.previous = 0;
    write(id, r);
}

void comm_grow_players(u8** records, i32 record_size, i32* capacity, i32 wanted) {
    if (wanted <= *capacity) return;
    *records = static_cast<u8*>(comm_realloc(*records, size_t(wanted) * size_t(record_size)));
    // Zeroed records read as not in use.
    std::memset(*records + size_t(*capacity) * size_t(record_size), 0,
                size_t(wanted - *capacity) * size_t(record_size));
    *capacity = wanted;
}
