#pragma once
// A static model file of one triangle, for tests of tables whose records
// load their models at once, and the same triangle given to a definition in
// memory, for tests of actors that need a mesh but no file.
#include <string>

class ActorDef;
class TempDir;

// The bytes of a static mesh file of one triangle; the first vertex lies at
// x = `mark`, so that tests can tell files apart.
std::string one_triangle_model(float mark = 0.0f);
// Writes it to `name` of `dir` (forward slashes).
void write_one_triangle_model(const TempDir& dir, const std::string& name, float mark = 0.0f);
// Gives a reset `def` a model of one triangle in memory (three vertices, one
// material), its bounding sphere of `radius` round the origin; the
// definition's destroy frees it.
void attach_one_triangle(ActorDef& def, float radius);
