// The path text file: node blocks ("CreatePathNode") and link blocks
// ("CreatePathLink"), after an optional "Path" header with the two counts.
// Tokens are read by position; the node block's optional entries are looked
// for in one fixed order, and any other keyword starts a block that is
// skipped up to its "}". The reader reports nothing, and whatever a file
// says, it never writes past an array: counts only size the lists, a link
// naming an undeclared node is dropped, and a node named by more links than
// it declared grows its arrays.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/base/mem.h"
#include "engine/base/text_file.h"
#include "engine/nav/path_nodes.h"
#include "platform/vmath.h"

namespace {

// The shortest text a block can take ("CreatePathNode", "CreatePathLink").
constexpr i32 kBlockKeywordChars = 14;
constexpr i32 kHeaderGrowStep = 20;
constexpr i32 kCountedGrowStep = 200;
constexpr i32 kEmptyCapacity = 20;
// The room made on a node for the links its block declares; more links
// grow its arrays, so a file cannot make the reader reserve megabytes.
constexpr i32 kMostDeclaredLinks = 256;

bool same_word(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b)
        if ((*a | 0x20) != (*b | 0x20)) return false;
    return *a == *b;
}

class TextReader {
public:
    explicit TextReader(FileTxt& t) : text(t) {}

    void skip(i32 n = 1) {
        for (i32 i = 0; i < n; i++) text.skip_token();
    }

    float real() {
        const char* t = text.get_token();
        return t ? std::strtof(t, nullptr) : 0;
    }

    i32 integer() {
        const char* t = text.get_token();
        if (!t) return 0;
        const long long v = std::strtoll(t, nullptr, 10);
        return v > 2147483647LL ? 2147483647 : v < -2147483647LL ? -2147483647 : i32(v);
    }

    // Consumes the next token when it is the word, letter case ignored.
    bool entry(const char* word) { return text.match_token(word); }

    // Passes over the token after a keyword, then everything up to and
    // including the next "}".
    void skip_block() {
        skip();
        while (const char* t = text.get_token())
            if (std::strcmp(t, "}") == 0) break;
    }

    FileTxt& text;
};

i32 capacity_from(i32 count, i32 text_size) {
    const i32 most = text_size / kBlockKeywordChars + 1;
    return count < 0 ? 0 : count > most ? most : count;
}

void widen_bounds(PathNode* node) {
    node->bounds.set_point(&node->position);
    const D3DXVECTOR3 r(node->radius, node->radius, node->radius);
    node->bounds.min = D3DXVECTOR3(node->bounds.min) - r;
    node->bounds.max = D3DXVECTOR3(node->bounds.max) + r;
    for (i32 i = 0; i < node->link_count; i++) {
        const PathLink* l = node->links[i];
        const D3DXVECTOR3 mid = (D3DXVECTOR3(l->node_a->position) + l->node_b->position) * 0.5f;
        const D3DXVECTOR3 a = mid + l->side, b = mid - l->side;
        Box3 span;
        span.set_point(&a);
        span.add_point(&b);
        node->bounds.merge(&span);
    }
}

PathNodeExtra* extra_of(PathNode* node) {
    if (!node->extra) node->extra = mem_new<PathNodeExtra>();
    return node->extra;
}

}  // namespace

i32 PathNodes::read(FileTxt& text) {
    TextReader in(text);
    char* first = nullptr;
    if (!text.peek_token(&first)) {
        make_lists(kEmptyCapacity, kEmptyCapacity, kHeaderGrowStep);
        return 1;
    }
    if (std::strcmp(first, "Path") == 0) {
        in.skip(3);
        const i32 node_total = in.integer();
        in.skip();
        const i32 link_total = in.integer();
        in.skip(2);
        make_lists(capacity_from(node_total, text.size), capacity_from(link_total, text.size), kHeaderGrowStep);
    } else {
        i32 node_total = 0, link_total = 0;
        while (const char* t = text.get_token()) {
            if (same_word(t, "CreatePathNode")) node_total++;
            if (same_word(t, "CreatePathLink")) link_total++;
            in.skip_block();
        }
        text.rewind();
        make_lists(node_total, link_total, kCountedGrowStep);
    }

    while (const char* t = text.get_token()) {
        if (std::strcmp(t, "CreatePathNode") == 0) {
            PathNode* node = get_node(add_node());
            in.skip(2);
            node->position.x = in.real();
            in.skip();
            node->position.y = in.real();
            in.skip();
            node->position.z = in.real();
            in.skip();
            node->radius = in.real();
            in.skip();
            const i32 declared = in.integer();
            const i32 room = declared < 0 ? 0 : declared > kMostDeclaredLinks ? kMostDeclaredLinks : declared;
            if (room > 0) {
                node->links = static_cast<PathLink**>(MEM_ALLOC(room * i32(sizeof(PathLink*))));
                node->neighbours = static_cast<PathNode**>(MEM_ALLOC(room * i32(sizeof(PathNode*))));
            }
            node->link_capacity = i16(room);
            if (in.entry("SpawnType")) {
                const char* value = text.get_token();
                node->spawn_key = static_cast<i32*>(MEM_ALLOC(4));
                *node->spawn_key = !value                       ? kSpawnNone
                                   : same_word(value, "WALKER") ? kSpawnWalker
                                   : same_word(value, "CAR")    ? kSpawnCar
                                                                : kSpawnNone;
                in.skip(2);
            }
            // Every node type word reads as the normal type.
            if (in.entry("NodeType")) in.skip();
            if (in.entry("ForcedRadius")) in.skip();
            if (in.entry("NodeSet")) node->node_set = u8(in.integer());
            if (in.entry("ExtraCode")) {
                in.skip();
                extra_of(node);
            }
            if (in.entry("ExtraPosX")) {
                extra_of(node)->extra_position.x = in.real();
                if (in.entry("ExtraPosY")) node->extra->extra_position.y = in.real();
                if (in.entry("ExtraPosZ")) node->extra->extra_position.z = in.real();
                if (in.entry("ExtraHdir")) node->extra->heading = in.real();
            }
            in.skip();  // the closing "}", whatever stands there
        } else if (std::strcmp(t, "CreatePathLink") == 0) {
            in.skip(2);
            PathNode* a = get_node(in.integer());
            in.skip();
            PathNode* b = get_node(in.integer());
            in.skip();
            const float length = in.real();
            in.skip();
            const float width = in.real();
            const i8 light_group = in.entry("ExtraPara") ? i8(in.integer()) : 0;
            in.skip();
            if (!a || !b || a->link_count > kMaxNodeLinks - 2 || b->link_count > kMaxNodeLinks - 2) continue;
            PathLink* link = mem_new<PathLink>();
            link->id = links->append(&link);
            link->node_a = a;
            link->node_b = b;
            link->length = length;
            link->width = width;
            link->light_group = light_group;
            D3DXVECTOR3 d = D3DXVECTOR3(b->position) - a->position;
            d.z = 0;
            vector_normalize(&link->direction, &d);
            link->side = {-link->direction.y, link->direction.x, 0};
            link->pass_state = kPassClosed;
            connect(a, b, link);
        } else {
            in.skip_block();
        }
    }

    for (i32 n = node_count(); n >= 1; n--) widen_bounds(get_node(n));
    return 1;
}
