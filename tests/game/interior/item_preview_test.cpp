// The pool of item previews: a key keeps its preview while it changes the
// item shown, lets it go with a null item, and the pool grows by eight when
// every preview is bound, the bound ones keeping their places.
#include "game/interior/item_preview.h"

#include <gtest/gtest.h>

#include "game/res/item_res.h"

namespace {

TEST(ItemPreviewListTest, AKeyKeepsItsPreviewAndReleasingOneWithoutAPreviewChangesNothing) {
    ItemPreviewList list;
    ItemInfo first{}, second{};
    int key = 0, other = 0;
    EXPECT_EQ(list.set(&other, nullptr), nullptr) << "releasing a key without a preview";
    EXPECT_EQ(list.capacity, 0);
    ItemPreview* p = list.set(&key, &first);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(list.set(&key, &second), p) << "the same key, another item: the same preview";
    EXPECT_EQ(p->info, &second);
    EXPECT_EQ(list.bound_count, 1);
    EXPECT_EQ(list.set(&key, nullptr), nullptr);
    EXPECT_EQ(list.bound_count, 0);
    EXPECT_EQ(p->key, nullptr);
    EXPECT_EQ(p->info, nullptr);
    EXPECT_EQ(list.set(&other, &first), p) << "a freed preview is handed out again";
}

TEST(ItemPreviewListTest, TheNinthPreviewGrowsThePoolToSixteen) {
    ItemPreviewList list;
    ItemInfo info{};
    int keys[9] = {};
    ItemPreview* previews[9] = {};
    for (int i = 0; i < 9; ++i) {
        previews[i] = list.set(&keys[i], &info);
        EXPECT_EQ(list.capacity, i < 8 ? 8 : 16) << i;
    }
    EXPECT_EQ(list.bound_count, 9);
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(list.previews[i], previews[i]) << "bound previews keep their places";
        EXPECT_EQ(previews[i]->key, &keys[i]);
    }
}

}  // namespace
