#pragma once
// The model that merging marked decors builds: their materials, their
// vertices in world space and their triangles, written as a static model
// file the model loader reads.
#include <string>
#include <vector>

#include "engine/base/types.h"
#include "engine/scene/material.h"
#include "platform/d3d9types.h"

class Plane;

struct MergedModel {
    struct Vertex {
        D3DVECTOR position{};
        D3DVECTOR normal{};
        float u = 0, v = 0;
    };
    struct Triangle {
        u16 corners[3];
        u16 material;
    };

    // Appends a mesh of plain vertices moved by `world`; false (nothing
    // appended) for a mesh of another vertex kind.
    bool append(const Plane& mesh, const D3DMATRIX& world);
    // Triangles of a material equal byte for byte to an earlier one use the
    // earlier one; then the triangles are ordered by material.
    void join_equal_materials();
    D3DVECTOR lowest_corner() const;
    // The file, every position less `origin`.
    std::string model_file(const D3DVECTOR& origin) const;

    std::vector<Material> materials;
    std::vector<Vertex> vertices;
    std::vector<Triangle> triangles;
};

// Through a temporary beside `path`; false, with the old file (if any)
// untouched, when it cannot be made or written.
bool write_merged_model(const char* path, const std::string& bytes);
