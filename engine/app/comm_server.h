#pragma once
// The TCP server on the event set: listens on a port, gives each accepted
// connection a player id, reads with overlapped receives whose completion
// routines deframe the data, and sends framed messages like the client.
// Everything runs on the thread that waits on its event set.
#include <atomic>

#include "engine/app/comm_connection.h"
#include "engine/app/comm_player_table.h"
#include "engine/app/comm_scratch.h"
#include "engine/app/comm_send_pump.h"
#include "platform/net.h"

class CommServer;
class CommAsyncServer;
class CommEventSet;

// A send or receive handed to the socket: a header and the data behind it.
struct CommIoBlock {
    static constexpr u32 kSendFront = 0x78563412;
    static constexpr u32 kSendBack = 0xF0DEBC9A;
    static constexpr u32 kRecvFront = 0x77563422;
    static constexpr u32 kRecvBack = 0xFFDEBCAA;

    u32 front_magic;
    i32 references;
    CommServer* owner;  // null: the completion routine frees the block
    i32 status;
    u32 capacity;
    plat::SOCKET socket;
    i32 player_id;
    plat::WSABUF buffer;  // length, then the data pointer
    plat::WSAOVERLAPPED overlapped;
    CommIoBlock* next_free;
    u32 back_magic;

    u8* data() { return reinterpret_cast<u8*>(this + 1); }
    bool is_send() const { return front_magic == kSendFront && back_magic == kSendBack; }
    bool is_receive() const { return front_magic == kRecvFront && back_magic == kRecvBack; }
    static CommIoBlock* from(plat::WSAOVERLAPPED* overlapped);
};

void comm_server_send_completion(u32 error, u32 bytes, plat::WSAOVERLAPPED* overlapped, u32 flags);
void comm_server_recv_completion(u32 error, u32 bytes, plat::WSAOVERLAPPED* overlapped, u32 flags);

class CommServer {
public:
    using ConnectCallback = void (*)(CommServer* server, i32 player_id, i32 connection);
    using ReceiveCallback = void (*)(CommServer* server, i32 player_id, u8* data, i32 length);
    using DisconnectCallback = void (*)(CommServer* server, i32 player_id, i32 connection, i32 closing);
    using LogCallback = CommLogCallback;
    using TimeSource = i64 (*)();

    // A released id is not handed out again within this many seconds.
    static constexpr i64 kIdReuseSeconds = 600;
    // Connections past this are accepted and closed at once.
    static constexpr i32 kMaxConnections = 1024;
    // Callback flag of a connection whose removal is under way.
    static constexpr u8 kRemoving = 4;

    // Seconds of the calendar clock; tests replace it.
    static TimeSource time_source;

    explicit CommServer(i32 record_size);
    ~CommServer();
    CommServer(const CommServer&) = delete;
    CommServer& operator=(const CommServer&) = delete;

    // 1 listening, 0 failed, 3 compressor check failed.
    i32 start(CommEventSet* set, u16 port, ConnectCallback on_connect, ReceiveCallback on_receive,
              DisconnectCallback on_disconnect, CommAsyncServer* owner_server, i32 framing_kind);
    void close();
    i32 write(i32 player_id, const void* message, u16 length);
    i32 disconnect_player(i32 player_id);
    i32 disconnect_all();
    bool get_player_socket(i32 player_id, plat::SOCKET* socket) const;
    u8* find_player(i32 player_id);
    bool is_player(i32 player_id) const;
    i32 first_player() const { return first_used; }
    i32 next_player(i32 player_id) const;
    void set_log_callback(LogCallback callback) { log_callback = callback; }
    void set_log_level(i32 level) { log_level = level; }
    void get_statistics(i32* send_blocks, i32* send_bytes, i32* receive_blocks, i32* receive_bytes) const;
    i32 on_accept_event();
    i32 on_connection_event(i32 index);
    // The address `start` binds to (network order); loopback unless set.
    void set_bind_address(u32 address) { bind_address = address; }

    i32 add_connection(plat::SOCKET s);
    void remove_connection(i32 connection);
    u8* reserve_out(i32 connection, const void* data, i32 length);
    u8* peek_out(i32 connection, i32* length);
    void pop_out(i32 connection);
    void clear_out(i32 connection);
    void consume_out(i32 connection, i32 n);
    void flush(i32 connection, i32 reason);
    u8* get_scratch(i32 length) { return scratch.get(length); }
    void release_scratch(u8* buffer) { scratch.release(buffer); }
    CommIoBlock* alloc_send_block(i32 player_id, plat::SOCKET s, const u8* data, i32 length);
    void release_send_block(CommIoBlock* block);
    CommIoBlock* alloc_recv_block(i32 player_id, plat::SOCKET s);
    void release_recv_block(CommIoBlock* block);
    void on_send_complete(u32 error, u32 bytes, plat::WSAOVERLAPPED* overlapped, u32 flags, CommIoBlock* block);
    void on_receive_complete(u32 error, u32 bytes, CommIoBlock* block);
    i32 alloc_player_id(i32 connection);
    void free_player_id(i32 player_id);
    void move_player(i32 player_id, i32 connection);
    // The connection index of a player in use, or -1.
    i32 player_connection(i32 player_id) const;

    i32 active = 0;
    i32 framing = 0;
    i32 send_factor = 1;
    i32 receive_factor = 1;
    i32 backlog = 128;
    ConnectCallback connect_callback = nullptr;
    ReceiveCallback receive_callback = nullptr;
    DisconnectCallback disconnect_callback = nullptr;
    CommAsyncServer* owner = nullptr;
    plat::SOCKET listening_socket = plat::INVALID_SOCKET;
    CommEventSet* event_set = nullptr;
    i32 connections = 0;
    i32 connection_capacity = 0;
    plat::SOCKET* sockets = nullptr;
    i32* player_ids = nullptr;
    CommConnection* connection_records = nullptr;
    LogCallback log_callback = nullptr;
    i32 log_level = 300;
    u32 sends_completed = 0;
    u32 receives_completed = 0;
    i32 ids = 0;
    i32 player_capacity = 0;
    i32 record_size;
    u8* player_table = nullptr;
    i32 first_used = 0;
    i32 last_used = 0;
    i32 first_free = 0;
    i32 last_free = 0;
    CommScratchRing scratch;
    i32 send_blocks_in_use = 0;
    i32 send_block_bytes = 0;
    i32 recv_blocks_in_use = 0;
    i32 recv_block_bytes = 0;
    CommIoBlock* free_send_blocks = nullptr;
    i32 free_send_count = 0;
    CommIoBlock* free_recv_blocks = nullptr;
    i32 free_recv_count = 0;
    u32 bind_address;

private:
    [[gnu::format(printf, 3, 4)]] void log(i32 threshold, const char* format, ...);
    CommPlayerTable players() const { return {player_table, record_size}; }
    bool post_receive(i32 player_id, plat::SOCKET s, bool log_failure);
    void drop_connection(i32 connection);
    void free_block_lists();

    static std::atomic<i32> instances;
};
