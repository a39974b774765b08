/*
 * Adds up bytes by memory category along a tree of nested categories. Entering a category moves
 * the current node down the tree and leaving it moves back up; bytes added to a node also count
 * for its ancestors, so a parent's figure covers what lies below it. The plain initialisation is
 * empty, so a tree exists only after init_tree, and without one entering and leaving do nothing.
 */
#include <cstring>

#include "engine/app/profiler.h"
#include "engine/base/file.h"
#include "engine/base/mem.h"
#include "engine/base/misc.h"
#include "engine/base/string.h"

namespace {

constexpr i32 kCategorySize = 70;

// The position is the label id, so reordering the texts renames existing categories.
const char kCategories[MemUsage::kCategories][kCategorySize] = {
    "Unclassified",    "Decor",          "Firm",          "Floor",    "Ingred",   "Item",       "Occupier",
    "Recipe",          "Unit",           "Visitor",       "Actor",    "ActorDef", "AnimDef",    "Plane",
    "Plane materials", "Plane vertices", "Plane indices", "DynArray", "Text Res", "mem dummy1", "mem dummy2",
    "mem dummy3",      "mem dummy4",
};

// One level takes 3 characters, so a single write covers up to 7 levels.
const char kIndent[] = ":  :  :  :  :  :  :  ";  // 21 characters, written in pieces

ProfileNode* make_mem_node() { return static_cast<ProfileNode*>(MEM_ALLOC_ZERO(sizeof(MemUsageNode))); }

void free_mem_node(ProfileNode* node) { MEM_DEL(node); }

const char* category(i32 id) { return id >= 0 && id < MemUsage::kCategories ? kCategories[id] : ""; }

}  // namespace

void MemUsage::init(i32) {}

// The request is clamped to 1 to kCategories, so 0 still yields the root's label and 100 yields
// 23.
void MemUsage::init_tree(i32 labels_wanted) {
    release();
    if (labels_wanted < 1) labels_wanted = 1;
    if (labels_wanted > kCategories) labels_wanted = kCategories;
    label_count = labels_wanted;
    labels = static_cast<MemUsageLabel*>(MEM_ALLOC_ZERO(i32(sizeof(MemUsageLabel)) * label_count));
    for (i32 i = 0; i < label_count; ++i) labels[i].id = i;
    root = static_cast<MemUsageNode*>(make_mem_node());
    root->attach(nullptr, &labels[0], nullptr);
    // The root counts as entered from the start, and leave refuses to go above it.
    root->depth = 1;
    current = root;
    initialised = 1;
}

void MemUsage::release() {
    // The tree goes whatever the flag says, so set_inited cannot strand it.
    if (root || labels) profile_free_tree(root, labels, label_count, free_mem_node);
    if (labels) MEM_DEL(labels);
    labels = nullptr;
    root = current = nullptr;
    label_count = 0;
    initialised = 0;
}

void MemUsage::enter(i32 id) {
    // Without label records (set_inited alone) there is nothing to enter.
    if (!initialised || !labels || !current || id < 0 || id >= label_count) return;
    MemUsageNode* node = static_cast<MemUsageNode*>(profile_find_or_make(current, labels, id, make_mem_node));
    current = node;
    ++node->depth;
}

// Ignores the id and leaves the current node, so calls must nest properly. A category entered
// twice in a row needs two leaves before its parent is current again.
void MemUsage::leave(i32) {
    if (!initialised || !current || current == root) return;
    if (--current->depth == 0) current = static_cast<MemUsageNode*>(current->parent);
}

const char* MemUsage::label_name(i32 id) const { return category(id); }

void MemUsageNode::add(u64 count) {
    // The cast relies on the whole tree being built with make_mem_node.
    for (ProfileNode* n = this; n; n = n->parent) static_cast<MemUsageNode*>(n)->bytes += count;
}

void MemUsageNode::write_report(File* file, i32 level) {
    for (ProfileNode* child = oldest_child(); child; child = child->next_sibling()) {
        MemUsageNode* c = static_cast<MemUsageNode*>(child);
        // Level 7 needs 8 indents, written as 21 characters and then 3.
        for (i32 left = level + 1; left > 0;) {
            i32 piece = left < 7 ? left : 7;
            file->write(kIndent, piece * 3);
            left -= piece;
        }
        // A child with 512 of its parent's 2048 bytes shows a share of 25 and 0.5 KB.
        double share = bytes ? double(c->bytes) * 100.0 / double(bytes) : 0;
        String line;
        line.assign(misc.format_float(share, 3));
        line.append(" [");
        line.append(misc.format_float(double(c->bytes) / 1024.0, 1));
        line.append(" KB] ");
        line.append(category(c->label->id));
        line.append("\r\n");
        file->write(line.c_str(), line.length());
        c->write_report(file, level + 1);
    }
}

i32 MemUsage::report_lines(char* lines, i32 width, i32 lines_left) {
    if (initialised) return 0;
    if (lines_left <= 0) return 1;
    // Same limit as in the cycle report: these 10 characters need a width of at least 12.
    if (i32(std::strlen("Not Inited")) >= width - 1) return 2;
    std::strcpy(lines, "Not Inited");
    return 0;
}
