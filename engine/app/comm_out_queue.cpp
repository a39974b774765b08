/*
 * Keeps outgoing frames in sending order as a singly linked list of chunks. A sender peeks at the
 * head, then either pops it or consumes the part that was sent. Popped chunks go to a free list
 * that append searches before it allocates. There is no constructor, so init must run before
 * anything else.
 */
#include "engine/app/comm_out_queue.h"

#include <cstring>

#include "engine/app/comm_alloc.h"

void CommOutQueue::init() {
    first = nullptr;
    last = nullptr;
    free_chunks = nullptr;
}

u8* CommOutQueue::append(const void* data, i32 length, i32 min_capacity) {
    if (length < 0) length = 0;
    CommOutChunk* chunk = nullptr;
    for (CommOutChunk** link = &free_chunks; *link; link = &(*link)->next) {
        // The first chunk large enough is taken, even when a later one would fit more closely.
        if ((*link)->capacity >= length) {
            chunk = *link;
            *link = chunk->next;
            break;
        }
    }
    if (!chunk) {
        i32 capacity = length > min_capacity ? length : min_capacity;
        chunk = static_cast<CommOutChunk*>(comm_malloc(sizeof(CommOutChunk) + size_t(capacity)));
        chunk->capacity = capacity;
    }
    if (data && length) std::memcpy(chunk->data(), data, size_t(length));
    chunk->length = length;
    chunk->offset = 0;
    chunk->next = nullptr;
    if (last)
        last->next = chunk;
    else
        first = chunk;
    last = chunk;
    return chunk->data();
}

u8* CommOutQueue::peek(i32* length) {
    if (!first) {
        *length = 0;
        return nullptr;
    }
    *length = first->length - first->offset;
    return first->data() + first->offset;
}

void CommOutQueue::pop() {
    CommOutChunk* chunk = first;
    if (!chunk) return;
    first = chunk->next;
    // Without this the next append would link its chunk behind one that is now on the free list.
    if (!first) last = nullptr;
    chunk->length = 0;
    chunk->offset = 0;
    chunk->next = free_chunks;
    free_chunks = chunk;
}

void CommOutQueue::consume(i32 n) {
    if (!first || n <= 0) return;
    // The offset stops at the length, and the chunk stays at the head even when used up, so pop
    // must still follow.
    first->offset = first->offset + n > first->length ? first->length : first->offset + n;
}

void CommOutQueue::clear() {
    while (first) {
        CommOutChunk* next = first->next;
        comm_free(first);
        first = next;
    }
    last = nullptr;
}

void CommOutQueue::release() {
    clear();
    while (free_chunks) {
        CommOutChunk* next = free_chunks->next;
        comm_free(free_chunks);
        free_chunks = next;
    }
}
