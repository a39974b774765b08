// The server's player ids: records in allocation order on the used list,
// released ids on a second list, oldest first, and handed out again only
// after kIdReuseSeconds.
#include <cstring>

#include "engine/app/comm_alloc.h"
#include "engine/app/comm_server.h"

CommPlayerRecord CommServer::read_player(i32 player_id) const {
    CommPlayerRecord r;
    std::memcpy(&r, player_table + size_t(player_id - 1) * size_t(record_size), sizeof r);
    return r;
}

void CommServer::write_player(i32 player_id, const CommPlayerRecord& record) {
    std::memcpy(player_table + size_t(player_id - 1) * size_t(record_size), &record, sizeof record);
}

bool CommServer::is_player(i32 player_id) const {
    return player_id >= 1 && player_id <= ids && player_table && read_player(player_id).in_use;
}

u8* CommServer::find_player(i32 player_id) {
    return is_player(player_id) ? player_table + size_t(player_id - 1) * size_t(record_size) : nullptr;
}

i32 CommServer::next_player(i32 player_id) const { return is_player(player_id) ? read_player(player_id).next : 0; }

i32 CommServer::player_connection(i32 player_id) const {
    if (!is_player(player_id)) return -1;
    i32 c = read_player(player_id).connection;
    if (c < 0 || c >= connections || player_ids[c] != player_id) return -1;
    return c;
}

i32 CommServer::alloc_player_id(i32 connection) {
    const i64 now = time_source();
    i32 id = 0;
    if (ids > 0 && first_free != 0) {
        CommPlayerRecord oldest = read_player(first_free);
        if (now - oldest.time > kIdReuseSeconds) {
            id = first_free;
            first_free = oldest.next;
            if (first_free) {
                CommPlayerRecord r = read_player(first_free);
                r.previous = 0;
                write_player(first_free, r);
            } else {
                last_free = 0;
            }
        }
    }
    if (!id) {
        if (ids >= player_capacity) {
            i32 grown = player_capacity + 10;
            player_table = static_cast<u8*>(comm_realloc(player_table, size_t(grown) * size_t(record_size)));
            std::memset(player_table + size_t(player_capacity) * size_t(record_size), 0,
                        size_t(grown - player_capacity) * size_t(record_size));
            player_capacity = grown;
        }
        id = ++ids;
    }
    std::memset(player_table + size_t(id - 1) * size_t(record_size), 0, size_t(record_size));
    CommPlayerRecord r{};
    r.in_use = 1;
    r.connection = connection;
    r.time = now;
    r.previous = last_used;
    write_player(id, r);
    if (last_used) {
        CommPlayerRecord tail = read_player(last_used);
        tail.next = id;
        write_player(last_used, tail);
    } else {
        first_used = id;
    }
    last_used = id;
    return id;
}

void CommServer::free_player_id(i32 player_id) {
    if (!is_player(player_id)) return;
    CommPlayerRecord r = read_player(player_id);
    if (r.previous) {
        CommPlayerRecord p = read_player(r.previous);
        p.next = r.next;
        write_player(r.previous, p);
    } else {
        first_used = r.next;
    }
    if (r.next) {
        CommPlayerRecord n = read_player(r.next);
        n.previous = r.previous;
        write_player(r.next, n);
    } else {
        last_used = r.previous;
    }
    r.in_use = 0;
    r.time = time_source();
    r.next = 0;
    r.previous = last_free;
    write_player(player_id, r);
    if (last_free) {
        CommPlayerRecord tail = read_player(last_free);
        tail.next = player_id;
        write_player(last_free, tail);
    } else {
        first_free = player_id;
    }
    last_free = player_id;
}

void CommServer::move_player(i32 player_id, i32 connection) {
    if (!is_player(player_id)) return;
    CommPlayerRecord r = read_player(player_id);
    r.connection = connection;
    write_player(player_id, r);
}
