// The server's player ids: records in allocation order on the used list,
// released ids on a second list, oldest first, and handed out again only
// after kIdReuseSeconds.
#include "engine/app/comm_server.h"

bool CommServer::is_player(i32 player_id) const { return players().in_use(player_id, ids); }

u8* CommServer::find_player(i32 player_id) { return is_player(player_id) ? players().at(player_id) : nullptr; }

i32 CommServer::next_player(i32 player_id) const { return is_player(player_id) ? players().read(player_id).next : 0; }

i32 CommServer::player_connection(i32 player_id) const {
    return players().connection_of(player_id, ids, player_ids, connections);
}

// Ids count up from 1, so 0 can mean both "no id" here and "end of list" in next_player.
i32 CommServer::alloc_player_id(i32 connection) {
    const i64 now = time_source();
    i32 id = 0;
    // Testing the head is enough: ids are appended as they are released, so the head has waited
    // longest, and if it is still too young the rest are as well.
    if (ids > 0 && first_free != 0 && now - players().read(first_free).time > kIdReuseSeconds) {
        id = first_free;
        players().unlink(id, &first_free, &last_free);
    }
    if (!id) {
        // The table has to grow before claim() touches the new record: with capacity 10 and ids
        // 10, it is grown to 20 and then id 11 is used.
        if (ids >= player_capacity)
            comm_grow_players(&player_table, record_size, &player_capacity, player_capacity + 10);
        id = ++ids;
    }
    players().claim(id, connection, now, &first_used, &last_used);
    return id;
}

void CommServer::free_player_id(i32 player_id) {
    if (!is_player(player_id)) return;
    const CommPlayerTable t = players();
    t.unlink(player_id, &first_used, &last_used);
    // Read after the unlink, so that the write back keeps whatever the unlink left in the record.
    CommPlayerRecord r = t.read(player_id);
    r.in_use = 0;
    r.time = time_source();
    t.write(player_id, r);
    t.append(player_id, &first_free, &last_free);
}

void CommServer::move_player(i32 player_id, i32 connection) {
    if (is_player(player_id)) players().set_connection(player_id, connection);
}
