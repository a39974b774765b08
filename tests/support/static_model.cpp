/*
 * Builds one triangle two ways: as the bytes of a mesh file through the datagen writer, and as a
 * Plane handed straight to a definition.
 */
#include "tests/support/static_model.h"

#include "engine/base/mem.h"
#include "engine/model/actor_def.h"
#include "engine/scene/plane.h"
#include "tests/support/temp_dir.h"
#include "tools/datagen/mesh_writer.h"

namespace {

datagen::MeshVertex vertex(float x, float y) {
    datagen::MeshVertex v;
    v.position = {x, y, 0};
    v.normal = {0, 0, 1};
    return v;
}

}  // namespace

std::string one_triangle_model(float mark) {
    datagen::MeshV500 m;
    datagen::MeshStripMaterial material;
    material.part.strip = {0, 1, 2};
    // With the default mark of 0 the corners are (0, 0), (4, 0) and (0, 3); a mark of 4 would make
    // the first two coincide.
    material.part.vertices = {vertex(mark, 0), vertex(4, 0), vertex(0, 3)};
    m.materials.push_back(material);
    return datagen::write_mesh_v500(m);
}

void write_one_triangle_model(const TempDir& dir, const std::string& name, float mark) {
    dir.write(name, one_triangle_model(mark));
}

void attach_one_triangle(ActorDef& def, float radius) {
    Plane* mesh = mem_new<Plane>(1, 0);
    mesh->alloc(3, 1, 2, 1);
    // Only the corner indices are set here, not the vertex positions.
    mesh->set_triangle(0, 0, 0, 1, 2);
    const float sphere[4] = {0, 0, 0, radius};
    def.attach_model(mesh, sphere);
}
