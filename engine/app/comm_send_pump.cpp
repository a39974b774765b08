/*
 * Moves framed messages from a connection's queue to its socket and keeps the counters of what is
 * in flight. comm_queue_message adds a frame, comm_pump_sends passes chunks to the owner's send
 * function until busy is set, the queue is empty or a send fails, and comm_send_completed books
 * the result and tells the caller whether to pump again. The busy flag ties them together: a
 * pending or refused send sets it and a completion clears it.
 */
#include "engine/app/comm_send_pump.h"

#include <cstdio>

#include "engine/app/comm_framing.h"
#include "engine/base/misc.h"
#include "platform/net.h"

namespace {

const char* flush_reason_text(i32 reason) {
    switch (reason) {
    case kCommFlushWrite: return "sending message";
    case kCommFlushConnected: return "send message after connect";
    case kCommFlushEvent: return "send during event";
    case kCommFlushCompletion: return "flush send message";
    default: return "";
    }
}

[[gnu::format(printf, 4, 5)]] void log(CommLogCallback callback, i32 level, i32 threshold, const char* format, ...) {
    va_list args;
    va_start(args, format);
    comm_vlog(callback, level, threshold, format, args);
    va_end(args);
}

}  // namespace

void comm_vlog(CommLogCallback callback, i32 level, i32 threshold, const char* format, va_list args) {
    if (!callback || level <= threshold) return;
    // Longer lines are cut to 255 characters.
    char text[256];
    std::vsnprintf(text, sizeof text, format, args);
    callback(text);
}

bool comm_is_reset(u32 error) { return error == u32(plat::WSAECONNABORTED) || error == u32(plat::WSAECONNRESET); }

void comm_queue_message(CommConnection* c, i32 framing, const u8* message, u16 length) {
    u8 work[kCommWorkArea];
    // An empty message is never compressed; -1 makes the frame carry the message as it is.
    i32 compressed = framing == kCommFramingCompressed && length ? comm_compress(message, length, work) : -1;
    // The chunk is reserved without data so that the frame is written straight into the queue,
    // with no copy in between.
    u8* frame = c->out.append(nullptr, comm_frame_length(framing, length, compressed), kCommBlockBytes);
    comm_write_frame(frame, framing, message, length, work, compressed);
}

void comm_pump_sends(const CommSendPump& p, i32 reason) {
    CommConnection* c = p.connection;
    const char* why = flush_reason_text(reason);
    for (;;) {
        // Tested before each send, since the previous round may have changed it.
        if (c->busy) return;
        i32 length;
        u8* data = c->out.peek(&length);
        if (!data) return;
        u32 sent = 0;
        i32 e = 0;
        const i32 r = p.send(p.owner, data, length, &sent, &e);
        const u32 now = misc.get_time_ms();
        if (r == 0) {
            // The completion routine releases the block.
            if (sent >= u32(length) || sent == 0) {
                log(p.log_callback, p.log_level, 501, "[%s, finish immediately]", why);
                // The send is still booked as in flight, because its completion is reported later
                // even after an immediate success.
                c->out.pop();
            } else {
                // Keep the unsent rest queued rather than dropping it.
                log(p.log_callback, p.log_level, 201, "[%s, finish partially, queue out partial message]", why);
                // If 400 of 1000 bytes went out, the next round peeks at the remaining 600.
                c->out.consume(i32(sent));
            }
            c->last_send_time = i32(now);
            c->bytes_in_flight += i32(sent);
            c->sends_in_flight += 1;
            continue;
        }
        if (e == plat::WSA_IO_PENDING) {
            // The popped chunk may be reused at once, so the owner's send function must work from
            // its own copy of the bytes.
            c->out.pop();
            log(p.log_callback, p.log_level, 202, "[%s, pend success]", why);
            c->last_send_time = i32(now);
            c->bytes_in_flight += length;
            c->sends_in_flight += 1;
            c->busy = 1;
            return;
        }
        if (e == plat::WSAEWOULDBLOCK) {
            log(p.log_callback, p.log_level, 201, "[%s busy, too many messages pending]", why);
            // The chunk stays at the head of the queue and goes out when a completion has cleared
            // busy and the pump runs again.
            c->busy = 1;
        } else if (comm_is_reset(u32(e))) {
            log(p.log_callback, p.log_level, 103, "[%s fail, connection reset]", why);
            c->out.clear();
            // The queue is emptied because nothing more can reach the peer; the flag makes later
            // writes fail.
            c->send_failed = 1;
        } else {
            // The chunk stays queued and busy stays as it was, so the next pump tries it again.
            log(p.log_callback, p.log_level, 103, "[%s fail, errno=%d]", why, e);
        }
        return;
    }
}

bool comm_send_completed(CommConnection* c, u32 error, i32 status, i32 length, CommLogCallback log_callback,
                         i32 log_level) {
    if (error == 0) {
        // A status of 0 means the send finished at once and was already logged by the pump.
        if (status != 0) log(log_callback, log_level, 501, "[async send message finish]");
        if (!c) return false;
        c->busy = 0;
        c->last_completion_time = i32(misc.get_time_ms());
        c->bytes_in_flight -= length;
        c->sends_in_flight -= 1;
        // With nothing left in flight both counters restart at zero, so a byte count that drifted
        // does not carry over. A partial send, for one, adds the bytes sent but takes off the
        // length passed here.
        if (c->sends_in_flight < 1) {
            c->sends_in_flight = 0;
            c->bytes_in_flight = 0;
        }
        return true;
    }
    if (comm_is_reset(error)) {
        if (c) {
            c->out.clear();
            c->send_failed = 1;
        }
        log(log_callback, log_level, 201, "[async send message fails, connection reset]");
    } else {
        // Clearing busy lets a later write try again, though this completion itself asks for no
        // flush.
        if (c) c->busy = 0;
        log(log_callback, log_level, 201, "[async send message fails, %d]", i32(error));
    }
    return false;
}
