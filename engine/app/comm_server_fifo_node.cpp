/*
 * Allocates, fills and frees the block a node owns; a negative byte count becomes 0, and a null
 * source copies nothing.
 */
#include "engine/app/comm_server_fifo_node.h"

#include <cstring>

#include "engine/app/comm_alloc.h"

FifoNodeBase::~FifoNodeBase() = default;

FifoNodeComm::FifoNodeComm(i32 node_tag, const void* source, i32 byte_count)
    : tag(node_tag), size(byte_count < 0 ? 0 : byte_count) {
    data = static_cast<u8*>(comm_malloc(size_t(size)));
    if (source && size) std::memcpy(data, source, size_t(size));
}

FifoNodeComm::~FifoNodeComm() { comm_free(data); }
