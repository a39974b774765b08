#include "engine/scene/transform_node.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/scene/plane.h"
#include "engine/math/vector.h"

namespace {

D3DMATRIX translation(float x, float y, float z) {
    D3DMATRIX m;
    D3DVECTOR v{x, y, z};
    return *matrix_translation(&m, &v);
}

void expect_translation(const D3DMATRIX& m, float x, float y, float z) {
    EXPECT_FLOAT_EQ(m._41, x);
    EXPECT_FLOAT_EQ(m._42, y);
    EXPECT_FLOAT_EQ(m._43, z);
}

void expect_diagonal(const D3DMATRIX& m, float d) {
    EXPECT_FLOAT_EQ(m._11, d);
    EXPECT_FLOAT_EQ(m._22, d);
    EXPECT_FLOAT_EQ(m._33, d);
}

bool is_identity(const D3DMATRIX& m) {
    for (int r = 0; r < 4; r++)
        for (int c = 0; c < 4; c++)
            if (m.m[r][c] != (r == c ? 1.0f : 0.0f)) return false;
    return true;
}

// Records which nodes recomputed, in order.
std::vector<int> recomputed;
void record(void* user) { recomputed.push_back(int(reinterpret_cast<intptr_t>(user))); }

}  // namespace

TEST(TransformNode, WorldIsLocalTimesParentWorld) {
    TransformNode root;
    TransformNode child;
    child.set_parent(&root);
    D3DMATRIX t = translation(1, 2, 3);
    root.set_local(&t);
    t = translation(0, 1, 0);
    child.set_local(&t);

    EXPECT_EQ(child.update_world(1), 1);
    expect_translation(root.world, 1, 2, 3);
    EXPECT_TRUE(is_identity(root.scale_matrix));
    expect_translation(child.world, 1, 3, 3);
    EXPECT_TRUE(is_identity(child.scale_matrix));
}

TEST(TransformNode, UpdatesLazilyAndParentsFirst) {
    recomputed.clear();
    TransformNode grand(reinterpret_cast<void*>(1), record);
    TransformNode parent(reinterpret_cast<void*>(2), record);
    TransformNode node(reinterpret_cast<void*>(3), record);
    parent.set_parent(&grand);
    node.set_parent(&parent);
    EXPECT_EQ(node.update_world(1), 0) << "a fresh node is clean";
    EXPECT_TRUE(recomputed.empty());

    D3DMATRIX t = translation(5, 0, 0);
    grand.set_local(&t);  // the callback runs for the write as well
    recomputed.clear();
    EXPECT_EQ(node.update_world(1), 1);
    EXPECT_EQ(recomputed, (std::vector<int>{1, 2, 3}));
    expect_translation(node.world, 5, 0, 0);

    recomputed.clear();
    EXPECT_EQ(node.update_world(1), 0);
    EXPECT_TRUE(recomputed.empty());

    // Without the parent test a dirty ancestor is not looked at.
    grand.set_local(&t);
    recomputed.clear();
    EXPECT_EQ(node.update_world(0), 0);
    EXPECT_EQ(grand.update_tree(), 1);
    EXPECT_EQ(recomputed, (std::vector<int>{1, 2, 3}));
}

TEST(TransformNode, SetParentKeepsChildListsLinked) {
    TransformNode a, b, x, y, z;
    x.set_parent(&a);
    y.set_parent(&a);
    z.set_parent(&a);
    EXPECT_EQ(a.first_child, &x);
    EXPECT_EQ(a.last_child, &z);

    y.set_parent(&a);  // current parent: nothing moves
    EXPECT_EQ(x.next_sibling, &y);
    EXPECT_EQ(y.next_sibling, &z);

    y.set_parent(&b);  // from the middle
    EXPECT_EQ(x.next_sibling, &z);
    EXPECT_EQ(z.prev_sibling, &x);
    EXPECT_EQ(b.first_child, &y);
    EXPECT_EQ(b.last_child, &y);
    EXPECT_EQ(y.prev_sibling, nullptr);
    EXPECT_EQ(y.next_sibling, nullptr);

    x.set_parent(&b);  // from the front, appended after y
    EXPECT_EQ(a.first_child, &z);
    EXPECT_EQ(b.last_child, &x);
    EXPECT_EQ(y.next_sibling, &x);
    EXPECT_EQ(x.prev_sibling, &y);

    z.set_parent(nullptr);  // the last one out
    EXPECT_EQ(a.first_child, nullptr);
    EXPECT_EQ(a.last_child, nullptr);
    EXPECT_EQ(z.parent, nullptr);
}

TEST(TransformNode, DestroyedChildLeavesItsParent) {
    TransformNode a;
    {
        TransformNode x;
        x.set_parent(&a);
    }
    EXPECT_EQ(a.first_child, nullptr);
    EXPECT_EQ(a.last_child, nullptr);
}

// A node hung below a bone of another mesh (a held item) outlives the bone
// array: freeing the array leaves it a root with clean links, and moving it
// or destroying it later touches no freed node (the sanitizer build reads
// freed memory as a fault).
TEST(TransformNode, DestroyedParentLetsItsChildrenGo) {
    TransformNode held, other;
    auto* bones = new TransformNode[3];
    bones[1].set_parent(&bones[0]);
    held.set_parent(&bones[1]);
    other.set_parent(&bones[1]);
    delete[] bones;
    for (TransformNode* n : {&held, &other}) {
        EXPECT_EQ(n->parent, nullptr);
        EXPECT_EQ(n->prev_sibling, nullptr);
        EXPECT_EQ(n->next_sibling, nullptr);
    }
    TransformNode anchor;
    held.set_parent(&anchor);
    const D3DMATRIX moved = translation(1, 2, 3);
    anchor.set_local(&moved);
    held.update_world(1);
    expect_translation(held.world, 1, 2, 3);
}

TEST(TransformNode, ScaleNodeWithoutParentScalesTheBoneTwice) {
    TransformNode scale;
    scale.mode = TransformNode::MODE_SCALE;
    D3DMATRIX m = translation(0, 0, 0);
    m._11 = m._22 = m._33 = 2;
    scale.set_local(&m);
    TransformNode bone;
    bone.set_parent(&scale);
    bone.touch();
    bone.update_world(1);
    expect_diagonal(scale.world, 2);
    expect_diagonal(bone.world, 4);
}

namespace {

// Two bones hung under a plain identity node: bone 1 one unit up bone 0.
struct BoneChain {
    TransformNode anchor;
    Plane mesh{1, 0};
    BoneChain() {
        mesh.alloc(0, 0, 0, 2);
        mesh.nodes[0].set_parent(&anchor);
        mesh.nodes[1].set_parent(&mesh.nodes[0]);
        D3DMATRIX t = translation(0, 1, 0);
        mesh.nodes[1].set_local(&t);
        anchor.touch();
    }
    ~BoneChain() { mesh.free(); }
};

}  // namespace

TEST(PlaneNodes, BoneScaleReachesChildrenOnlyWhenAsked) {
    struct Case {
        bool keep_children_unscaled;
        float child_diagonal;
    };
    for (Case c : {Case{true, 1}, Case{false, 2}}) {
        SCOPED_TRACE(c.keep_children_unscaled);
        BoneChain chain;
        Plane& mesh = chain.mesh;
        mesh.set_node_scale(0, 2, 2, 2, c.keep_children_unscaled);
        EXPECT_EQ(mesh.nodes_split, 1u);
        // The chain is scale node, bone, unscale node, then the children.
        EXPECT_EQ(mesh.nodes[0].parent, &mesh.scale_nodes[0]);
        EXPECT_EQ(mesh.scale_nodes[0].parent, &chain.anchor);
        EXPECT_EQ(mesh.unscale_nodes[0].parent, &mesh.nodes[0]);
        EXPECT_EQ(mesh.scale_nodes[1].parent, &mesh.unscale_nodes[0]);
        EXPECT_EQ(mesh.nodes[1].parent, &mesh.scale_nodes[1]);

        mesh.nodes[1].update_world(1);
        expect_diagonal(mesh.nodes[0].world, 2);
        expect_diagonal(mesh.nodes[1].world, c.child_diagonal);
        expect_translation(mesh.nodes[1].world, 0, 2, 0);
    }
}

TEST(PlaneNodes, OffsetAndRotationSplitTheChainsFirst) {
    BoneChain chain;
    Plane& mesh = chain.mesh;
    mesh.set_node_offset(1, 3, 0, 0);
    EXPECT_EQ(mesh.nodes_split, 1u);
    expect_translation(mesh.scale_nodes[1].local, 3, 0, 0);
    expect_diagonal(mesh.scale_nodes[1].local, 1);
    EXPECT_EQ(mesh.unscale_nodes[1].mode, TransformNode::MODE_UNSCALE);
    mesh.nodes[1].update_world(1);
    expect_translation(mesh.nodes[1].world, 3, 1, 0);

    BoneChain turned;
    turned.mesh.set_node_rotation(0, 0.5f, 0, 0);
    const D3DMATRIX& local = turned.mesh.scale_nodes[0].local;
    expect_diagonal(local, 1);
    D3DMATRIX r;
    matrix_from_angles(&r, 0.5f, 0, 0);
    bool off_diagonal_copied = true;
    for (int row = 0; row < 3; row++)
        for (int col = 0; col < 3; col++)
            if (row != col && local.m[row][col] != r.m[row][col]) off_diagonal_copied = false;
    EXPECT_TRUE(off_diagonal_copied);
    EXPECT_NE(r._11, 1.0f) << "the case must show the diagonal being kept";
}

TEST(PlaneNodes, FreeingASplitMeshLeavesOuterNodesClean) {
    TransformNode anchor;
    {
        BoneChain chain;
        chain.mesh.nodes[0].set_parent(&anchor);
        chain.mesh.set_node_scale(0, 2, 2, 2, true);
        EXPECT_EQ(anchor.first_child, &chain.mesh.scale_nodes[0]);
    }
    EXPECT_EQ(anchor.first_child, nullptr);
    EXPECT_EQ(anchor.last_child, nullptr);
}

// A bone array in the shapes meshes give it: parents earlier in the array,
// one parent later in it, and the root under a node outside (the actor's).
// One pass over the array leaves every world matrix that asking each node
// for its whole chain leaves, after the outside node moves and after a bone
// in the middle does.
TEST(TransformNode, UpdatingAnArrayMatchesAskingEachNode) {
    struct Rig {
        TransformNode outside;
        TransformNode bones[6];
        Rig() {
            // 0 under outside; 1, 2 under 0; 3 under 5 (later); 4 under 3; 5 under 1.
            const int parents[6] = {-1, 0, 0, 5, 3, 1};
            for (int i = 0; i < 6; ++i) {
                bones[i].set_parent(parents[i] < 0 ? &outside : &bones[parents[i]]);
                D3DMATRIX local = translation(float(i + 1), float(2 * i), 0.5f * float(i));
                local._11 = local._22 = 1.0f + 0.1f * float(i);
                bones[i].set_local(&local);
            }
            D3DMATRIX at = translation(10, 20, 30);
            outside.set_local(&at);
        }
    };
    Rig by_array;
    Rig by_node;
    const auto same_worlds = [&](const char* when) {
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(std::memcmp(&by_array.bones[i].world, &by_node.bones[i].world, sizeof(D3DMATRIX)), 0)
                << when << ", bone " << i;
    };

    TransformNode::update_array(by_array.bones, 6);
    for (TransformNode& bone : by_node.bones) bone.update_world(1);
    same_worlds("first pose");
    expect_translation(by_array.bones[0].world, 11, 20, 30);

    for (Rig* rig : {&by_array, &by_node}) {
        D3DMATRIX moved = translation(-4, 1, 7);
        rig->outside.set_local(&moved);
    }
    TransformNode::update_array(by_array.bones, 6);
    for (TransformNode& bone : by_node.bones) bone.update_world(1);
    same_worlds("actor moved");
    expect_translation(by_array.bones[0].world, -3, 1, 7);

    for (Rig* rig : {&by_array, &by_node}) {
        D3DMATRIX turned = translation(0, 3, 0);
        turned._11 = 0.0f;
        turned._12 = 1.0f;
        turned._21 = -1.0f;
        turned._22 = 0.0f;
        rig->bones[1].set_local(&turned);
    }
    TransformNode::update_array(by_array.bones, 6);
    for (TransformNode& bone : by_node.bones) bone.update_world(1);
    same_worlds("middle bone turned");
    for (int i = 0; i < 6; ++i) EXPECT_EQ(by_array.bones[i].dirty, 0) << i;
}
