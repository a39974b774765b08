/*
 * Loading by name parses a text source, writes it out as bytes and hands those to the mesh's own
 * reader, so each such load runs the writer and the reader together.
 */
#include "tests/engine/nav/nav_fixtures.h"

#include <filesystem>

#include "engine/base/mem_file.h"

namespace nav_test {

datagen::WalkMesh source(const std::string& name) {
    auto dir = std::filesystem::path(__FILE__).parent_path() / "../../../data/src/walkmesh";
    return datagen::read_walk_mesh_source((dir / (name + ".txt")).string());
}

bool read_bytes(PathMesh& mesh, const std::string& bytes) {
    FileMem file;
    file.open_mem(bytes.data(), i32(bytes.size()), false, true);
    return mesh.read(file) == 1;
}

bool load(PathMesh& mesh, const datagen::WalkMesh& source) {
    return read_bytes(mesh, datagen::write_walk_mesh(source));
}

bool load(PathMesh& mesh, const std::string& name) { return load(mesh, source(name)); }

void add_loops(PathMesh& mesh, const datagen::WalkMesh& source) {
    // Loops number their points from 1, so adding the earlier point count gives mesh ids even when
    // the mesh already holds points.
    const i32 base = mesh.point_count();
    for (const auto& p : source.points) mesh.add_point(p[0], p[1], p[2]);
    for (const auto& loop : source.loops)
        for (size_t i = 0; i < loop.size(); ++i) mesh.add_path_line(base + loop[i], base + loop[(i + 1) % loop.size()]);
}

double area(const MeshPolygon& p) {
    double a = 0;
    for (i32 i = 0; i < p.vertex_count; i++) {
        const MeshPoint* u = p.vertices[i];
        const MeshPoint* v = p.vertices[(i + 1) % p.vertex_count];
        // The product is taken in double so that large coordinates cannot overflow i32. For a
        // counterclockwise square of side 100 the terms add up to 20000, and half of that is the
        // area.
        a += double(u->x) * v->y - double(v->x) * u->y;
    }
    return a / 2;
}

}  // namespace nav_test
