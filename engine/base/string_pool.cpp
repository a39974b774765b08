#include "engine/base/string_pool.h"

#include <cstdlib>
#include <cstring>

#include "engine/base/error.h"

void StringPool::init() {
    first = nullptr;
    current = nullptr;
    last = nullptr;
}

void StringPool::free() { free_all(); }

void StringPool::free_all() {
    for (Block* b = first; b;) {
        Block* next = b->next;
        std::free(b);
        b = next;
    }
    init();
}

char* StringPool::add(const char* text, i32 length) {
    i32 n = length >= 0 ? length : (text ? i32(std::strlen(text)) : 0);
    if (n >= kBlockBytes) return nullptr;
    i32 need = n + 1;

    Block* target = nullptr;
    if (current && current->used + need <= kBlockBytes)
        target = current;
    else if (current && current->next && current->next->used + need <= kBlockBytes)
        target = current->next;
    if (!target) {
        target = static_cast<Block*>(std::malloc(sizeof(Block)));
        if (!target) {
            error.mem_exhausted();
            return nullptr;
        }
        target->next = nullptr;
        target->used = 0;
        if (last)
            last->next = target;
        else
            first = target;
        last = target;
    }
    current = target;

    char* p = target->data + target->used;
    if (text)
        std::memcpy(p, text, size_t(n));
    else
        p[0] = 0;
    p[n] = 0;
    target->used += need;
    return p;
}

void StringPool::reset() {
    for (Block* b = first; b; b = b->next) b->used = 0;
    current = first;
}

bool StringPool::owns(const void* pointer) const {
    const char* p = static_cast<const char*>(pointer);
    for (const Block* b = first; b; b = b->next)
        if (p >= b->data && p < b->data + b->used) return true;
    return false;
}

i32 StringPool::total_used() const {
    i32 sum = 0;
    for (const Block* b = first; b; b = b->next) sum += b->used;
    return sum;
}
