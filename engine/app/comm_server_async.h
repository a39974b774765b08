#pragma once
// Runs one CommServer on a thread of its own. The two threads share only
// three node lists (each head changed only by atomic exchange), the stop flag
// and two events: the wake event tells the thread that commands wait, the
// signal event (in the caller's event set) that events wait for `step`.
#include <atomic>

#include "engine/app/comm_server.h"
#include "platform/sync.h"

class CommEventSet;

// A message between the threads, from the runtime allocator.
struct CommNode {
    enum : u8 { CONNECTED = 1, DISCONNECTED = 2, SEND = 3, RECEIVED = 4, SET_LOG_LEVEL = 5, SET_LOG_CALLBACK = 6 };
    static constexpr i32 kDataBytes = 2048;

    CommNode* next;
    u8 type;
    u8 zero;
    u16 length;
    i32 player_id;
    u8 data[kDataBytes];  // CONNECTED: the peer's 16-byte IPv4 socket address
};

class CommAsyncServer {
public:
    using ConnectCallback = void (*)(CommAsyncServer* server, i32 player_id, i32 connection);
    using ReceiveCallback = void (*)(CommAsyncServer* server, i32 player_id, u8* data, i32 length);
    using DisconnectCallback = void (*)(CommAsyncServer* server, i32 player_id, i32 connection, i32 closing);
    using LogCallback = CommLogCallback;

    // Bytes of the caller's player records: the head, two spare bytes, the
    // peer's port and IPv4 address (both network order).
    static constexpr i32 kPortOffset = 26;
    static constexpr i32 kAddressOffset = 28;
    static constexpr i32 kMinRecordBytes = 32;

    explicit CommAsyncServer(i32 record_size);
    virtual ~CommAsyncServer();
    CommAsyncServer(const CommAsyncServer&) = delete;
    CommAsyncServer& operator=(const CommAsyncServer&) = delete;

    // 1 running, 0 failed.
    i32 start(CommEventSet* set, u16 port, ConnectCallback on_connect, ReceiveCallback on_receive,
              DisconnectCallback on_disconnect, u32 value, i32 framing_kind);
    void stop();
    i32 write(i32 player_id, const void* message, i32 length);
    i32 disconnect_player(i32 player_id);
    void set_log_callback(LogCallback callback);
    void set_log_level(i32 level);
    void set_own_log_callback(LogCallback callback) { own_log_callback = callback; }
    i32 first_player() const { return first_used; }
    i32 next_player(i32 player_id) const;
    bool is_player(i32 player_id) const;
    u8* find_player(i32 player_id);
    bool get_player_address(i32 player_id, u32* address, u16* port) const;
    plat::Event* get_signal_event() const { return signal_event; }
    // Takes the events the thread reported, for at most `remaining_ms` past
    // every 32 of them.
    virtual void step(u32 remaining_ms);

    i32 active = 0;
    i32 send_factor = 1;
    i32 receive_factor = 1;
    i32 backlog = 128;
    i32 framing = 0;
    ConnectCallback connect_callback = nullptr;
    ReceiveCallback receive_callback = nullptr;
    DisconnectCallback disconnect_callback = nullptr;
    u32 user_value = 0;
    u16 port = 0;
    std::atomic<u8> stop_flag = 0;
    u8 start_failed = 0;
    CommEventSet* event_set = nullptr;
    i32 connections = 0;
    i32 connection_capacity = 0;
    i32* connection_ids = nullptr;
    LogCallback own_log_callback = nullptr;
    std::atomic<LogCallback> log_callback = nullptr;
    std::atomic<i32> log_level = 300;
    std::atomic<u32> sends_completed = 0;
    std::atomic<u32> receives_completed = 0;
    i32 highest_id = 0;
    i32 player_capacity = 0;
    i32 record_size;
    u8* player_table = nullptr;
    i32 first_used = 0;
    i32 last_used = 0;
    std::atomic<CommNode*> commands = nullptr;
    std::atomic<CommNode*> events = nullptr;
    std::atomic<CommNode*> pool = nullptr;
    CommNode* pending_first = nullptr;
    CommNode* pending_last = nullptr;
    plat::Event* wake_event = nullptr;
    plat::Event* signal_event = nullptr;
    plat::Thread thread;
    u32 bind_address;  // handed to the thread's server

private:
    friend struct CommAsyncThread;

    [[gnu::format(printf, 3, 4)]] void log(i32 threshold, const char* format, ...);
    CommNode* take_node();
    void put_chain(CommNode* first, CommNode* last);
    void push(std::atomic<CommNode*>& stack, CommNode* node);
    // The whole stack, in the order of pushing.
    CommNode* take_all(std::atomic<CommNode*>& stack);
    void send_command(u8 type, i32 player_id, const void* data, i32 length);
    void add_player(i32 player_id, const u8* address);
    void remove_player(i32 player_id, i32 closing);
    CommPlayerTable players() const { return {player_table, record_size}; }
    i32 player_connection(i32 player_id) const;
    void free_all_nodes();
};
