#pragma once
// Furniture shown before it is placed: the item that follows the mouse while
// it is placed, and the 3D pictures of items in the panels. Each picture is
// an actor whose owner is an ItemPreview carrying the ItemInfo shown and the
// key of whoever asked for it (the actor, once made). The previews are pooled
// in `item_preview_list`, which hands out a free one for a key and takes it
// back when the key lets it go; they are freed only at exit.
#include "engine/app/world_object.h"
#include "engine/base/types.h"

struct ItemInfo;

class ItemPreview : public Object {
public:
    // Stores both; a preview that already shows an item and is given another
    // says so before it is overwritten.
    void bind(const void* new_key, ItemInfo* new_info);

    const void* key = nullptr;  // null: free
    ItemInfo* info = nullptr;
};

class ItemPreviewList {
public:
    static constexpr i32 kGrowStep = 8;

    ItemPreviewList() = default;
    ~ItemPreviewList();
    ItemPreviewList(const ItemPreviewList&) = delete;
    ItemPreviewList& operator=(const ItemPreviewList&) = delete;

    // Gets the key's preview, now showing `info`; with a null info releases
    // it (null answered). A key without a preview and a null info: null.
    ItemPreview* set(const void* key, ItemInfo* info);

    ItemPreview** previews = nullptr;
    i32 bound_count = 0;
    i32 capacity = 0;
};

extern ItemPreviewList item_preview_list;
