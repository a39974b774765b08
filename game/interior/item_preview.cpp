// The pool of item previews: searched for the key first, then for a free
// preview, and grown by a fixed step when every preview is bound.
#include "game/interior/item_preview.h"

#include "engine/base/error.h"
#include "engine/base/mem.h"

void ItemPreview::bind(const void* new_key, ItemInfo* new_info) {
    if (new_info && info) error.message("Preview item error");
    key = new_key;
    info = new_info;
}

ItemPreviewList::~ItemPreviewList() {
    for (i32 i = 0; i < capacity; ++i) mem_delete(previews[i]);
    if (previews) MEM_DEL(previews);
    previews = nullptr;
    bound_count = capacity = 0;
}

ItemPreview* ItemPreviewList::set(const void* key, ItemInfo* info) {
    for (i32 i = 0; i < capacity; ++i) {
        ItemPreview* p = previews[i];
        if (p->key != key) continue;
        if (info) {
            p->info = info;
            return p;
        }
        p->key = nullptr;
        p->info = nullptr;
        --bound_count;
        return nullptr;
    }
    if (!info) return nullptr;
    for (i32 i = 0; i < capacity; ++i) {
        ItemPreview* p = previews[i];
        if (p->key) continue;
        p->key = key;
        p->info = info;
        ++bound_count;
        return p;
    }
    // Every preview is bound: the pool grows, the bound ones keep their places.
    if (bound_count >= capacity) {
        const i32 grown = capacity + kGrowStep;
        const i32 bytes = grown * i32(sizeof(ItemPreview*));
        previews = static_cast<ItemPreview**>(previews ? MEM_RESIZE(previews, bytes) : MEM_ALLOC(bytes));
        for (i32 i = capacity; i < grown; ++i) previews[i] = mem_new<ItemPreview>();
        capacity = grown;
    }
    ItemPreview* p = previews[bound_count];
    p->bind(key, info);
    ++bound_count;
    return p;
}
