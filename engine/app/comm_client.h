#pragma once
// A TCP client without a thread of its own: its socket's network events come
// through the event set's alertable wait, and its overlapped sends complete
// during the same waits. One connection at most.
#include "engine/app/comm_connection.h"
#include "engine/app/comm_scratch.h"
#include "engine/app/comm_send_pump.h"
#include "engine/base/dyn_array.h"
#include "platform/net.h"

class CommClient;
class CommEventSet;

// A send handed to the socket: a header and the data behind it, from the
// runtime allocator.
struct CommSendBlock {
    static constexpr u32 kFrontMagic = 0x78563412;
    static constexpr u32 kBackMagic = 0xF0DEBC9A;

    u32 front_magic;
    i32 references;
    CommClient* owner;  // null: the completion routine frees the block
    i32 status;
    u32 capacity;
    plat::SOCKET socket;
    plat::WSABUF buffer;  // length, then the data pointer
    plat::WSAOVERLAPPED overlapped;
    u32 back_magic;

    u8* data() { return reinterpret_cast<u8*>(this + 1); }
    bool intact() const { return front_magic == kFrontMagic && back_magic == kBackMagic; }
    static CommSendBlock* from(plat::WSAOVERLAPPED* overlapped);
};

// The completion routine of every client send.
void comm_client_send_completion(u32 error, u32 bytes, plat::WSAOVERLAPPED* overlapped, u32 flags);

class CommClient {
public:
    using ReceiveCallback = void (*)(CommClient* client, u8* data, i32 length);
    using LogCallback = CommLogCallback;

    // Connection states.
    enum : i32 { FAILED = -2, DISCONNECTED = -1, NOT_INITIATED = 0, CONNECTING = 1, CONNECTED = 2 };
    // Flush reasons.
    enum : i32 {
        FLUSH_WRITE = kCommFlushWrite,
        FLUSH_CONNECTED = kCommFlushConnected,
        FLUSH_EVENT = kCommFlushEvent,
        FLUSH_COMPLETION = kCommFlushCompletion
    };

    CommClient();
    ~CommClient();
    CommClient(const CommClient&) = delete;
    CommClient& operator=(const CommClient&) = delete;

    // 0 failed, 1 connecting, 2 connected at once, 3 compressor check failed.
    i32 connect(CommEventSet* set, const char* address, u16 port, ReceiveCallback callback, u32 value,
                i32 framing_kind);
    // 1 when the message was queued (and sending started if connected).
    i32 write(const void* message, u16 length);
    void close();
    i32 request_disconnect();
    // -2 when there is no connection.
    i32 get_state() const;
    // 0, or -1 when the connection was closed.
    i32 on_network_event();
    void on_send_complete(u32 error, u32 bytes, plat::WSAOVERLAPPED* overlapped, u32 flags, CommSendBlock* block);
    void flush(i32 connection, i32 reason);
    void set_log_callback(LogCallback callback) { log_callback = callback; }
    void set_log_level(i32 level) { log_level = level; }
    void get_statistics(i32* blocks, i32* block_bytes, i32* unused_a, i32* unused_b) const;
    void consume_out(i32 connection, i32 n);

    i32 add_connection(plat::SOCKET s, u32 address, u16 port);
    void remove_connection(i32 connection);
    void set_connection_state(i32 connection, i32 new_state);
    u8* reserve_out(i32 connection, const void* data, i32 length);
    u8* peek_out(i32 connection, i32* length);
    void pop_out(i32 connection);
    void clear_out(i32 connection);
    u8* get_scratch(i32 length) { return scratch.get(length); }
    void release_scratch(u8* buffer) { scratch.release(buffer); }
    CommSendBlock* alloc_send_block(const u8* data, i32 length);
    void release_send_block(CommSendBlock* block);

    i32 active = 0;
    i32 framing = 0;
    i32 send_factor = 1;
    i32 receive_factor = 1;
    ReceiveCallback receive_callback = nullptr;
    u32 callback_value = 0;
    i32 connections = 0;
    u32 server_address = 0;
    u16 server_port = 0;
    plat::SOCKET socket = plat::INVALID_SOCKET;
    i32 state = 0;
    CommRecvBuffer* receive_buffers = nullptr;
    CommConnection* connection_records = nullptr;
    CommEventSet* event_set = nullptr;
    LogCallback log_callback = nullptr;
    i32 log_level = 300;
    u32 sends_completed = 0;
    u32 reads_done = 0;
    CommScratchRing scratch;
    i32 blocks_in_use = 0;
    i32 block_bytes_in_use = 0;
    DynArray free_send_blocks;

private:
    [[gnu::format(printf, 3, 4)]] void log(i32 threshold, const char* format, ...);
    CommConnection* record(i32 connection);
    i32 slot() const;
    void hand_on(const u8* bytes, i32 count);
    void free_tables();
    void free_block_list();

    static i32 instances;
};

extern CommClient comm_client;
