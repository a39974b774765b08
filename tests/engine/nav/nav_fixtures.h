#pragma once
// Walk meshes for the navigation tests: the sample sources under
// data/src/walkmesh written by the project's own writer and read back, and
// small hand-made meshes.
#include <string>

#include "engine/nav/path_mesh.h"
#include "tools/datagen/walk_mesh_writer.h"

namespace nav_test {

datagen::WalkMesh source(const std::string& name);
// Reads the written source into `mesh`; false when the reader refused it.
bool load(PathMesh& mesh, const datagen::WalkMesh& source);
bool load(PathMesh& mesh, const std::string& name);
bool read_bytes(PathMesh& mesh, const std::string& bytes);
// Puts the source's loops into `mesh` as points and path lines.
void add_loops(PathMesh& mesh, const datagen::WalkMesh& source);

// Signed area of a polygon's corners (positive counterclockwise).
double area(const MeshPolygon& p);

}  // namespace nav_test
