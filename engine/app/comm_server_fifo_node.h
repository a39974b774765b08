#pragma once
// A tagged private copy of a byte block, behind a base class whose one
// virtual operation is the destructor.
#include "engine/base/types.h"

class FifoNodeBase {
public:
    virtual ~FifoNodeBase();
};

class FifoNodeComm : public FifoNodeBase {
public:
    // Copies `size` bytes of `source` when it is given.
    FifoNodeComm(i32 tag, const void* source, i32 size);
    ~FifoNodeComm() override;
    FifoNodeComm(const FifoNodeComm&) = delete;
    FifoNodeComm& operator=(const FifoNodeComm&) = delete;

    i32 tag;
    u8* data = nullptr;
    i32 size;
};
