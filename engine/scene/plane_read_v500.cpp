// The strip form of the static mesh file (versions 500 and 501): per-material
// strips, optional vertex colours, levels of detail and the extension blocks
// that set up the materials' texture stages.
#include <cstring>
#include <string>
#include <vector>

#include "engine/base/error.h"
#include "engine/base/mem_file.h"
#include "engine/device/sys3d.h"
#include "engine/device/texture.h"
#include "engine/device/texture_manager.h"
#include "engine/scene/mesh_in.h"
#include "engine/scene/plane.h"

namespace {

// Reads the strip form in one go and supplies the level and extension readers that the stepped
// form also calls. Plane::read_v500 takes the materials with their strips and vertices, then the
// textures, then sorts the triangles before reading levels and extensions. The extension blocks
// come last because they build on each material's texture 0 and on the modes left by earlier
// blocks, so the same block can give a different result depending on what came before it. Textures
// read from the file are held by a table until the load ends, and materials are handed them from
// there.
ColorBGRA colour_argb(MeshIn& in) {
    // Separate declarators are evaluated from left to right, which fixes the file order as alpha,
    // red, green, blue. Passing the four reads as arguments of one function call would lose that
    // guarantee.
    float a = in.real(), r = in.real(), g = in.real(), b = in.real();
    return ColorBGRA{mesh_unit_byte(b), mesh_unit_byte(g), mesh_unit_byte(r), mesh_unit_byte(a)};
}

// A texture of the file by its 0-based number; numbers outside the table
// name nothing.
TextureBase* table_texture(TextureBase* const* table, i32 texture_total, i32 number) {
    return number >= 0 && number < texture_total ? table[number] : nullptr;
}

const char kEnvironmentMap[] = "env-reflection";

// Cuts at the last dot only, so "a.b.dds" becomes "a.b". A name such as ".dds" ends up empty,
// which the caller tests for.
void cut_name(char* name) {
    if (char* dot = std::strrchr(name, '.')) *dot = 0;
}

// Shade mode 20 becomes 21 and 0 becomes 10. A material in another mode returns before its flags
// or pass are touched, so an earlier block's choice stands.
void apply_blend_switch(Material* material, i32 blend) {
    if (blend == 0) return;
    if (material->shade_mode == 20)
        material->shade_mode = 21;
    else if (material->shade_mode == 0)
        material->shade_mode = 10;
    else
        return;
    material->flags |= 0x100;
    material->pass = 2;
}

// The tag-6 reader fills these members as consecutive longs starting at blend, so their order and
// type are the file layout.
struct BumpRecord {
    i32 blend, bump, specular_switch, specular_mask, specular_texture, reflection_switch, reflection_mask, environment;
};

// A tag-6 record with a bump texture. False when the rest of the record was
// skipped.
bool apply_bump(Plane* mesh, Material* material, BumpRecord r, TextureBase* const* table, i32 texture_total) {
    // The record is a copy, so the switches can overwrite the masks with the bump number. With
    // bump 3 and both switches set, both masks become 3, which passes the tests below and ends in
    // stage mode 50.
    if (r.reflection_switch) r.reflection_mask = r.bump;
    if (r.specular_switch) {
        r.specular_mask = r.bump;
        // A specular texture of -1 means one flat colour for the material, 0 changes nothing, and
        // another number is refused.
        if (r.specular_texture == -1) {
            material->specular = ColorBGRA{238, 238, 238, 255};
            material->color = material->specular;
            mesh->flags_a |= Plane::FLAG_A_TINT;
        } else if (r.specular_texture != 0) {
            error.fatal("not support specular color standalone texture");
        }
    }
    material->set_texture(1, table_texture(table, texture_total, r.bump));
    material->shade_mode = 20;
    material->stage_mode = 47;
    // The stage mode climbs as features are added: 47 for bump alone, 48 with a specular mask, 50
    // with reflection, which replaces 48.
    if (r.specular_mask != -1) {
        if (r.specular_mask != r.bump) error.fatal("not support specular mask standalone texture");
        material->stage_mode = 48;
    }
    if (r.reflection_mask != -1) {
        if (r.environment != -1) {
            material->set_texture(2, table_texture(table, texture_total, r.environment));
            material->stage_mode = 50;
        } else if (TextureBase* env = texture_manager.load(kEnvironmentMap, TextureManager::LOAD_CUBE, false, false)) {
            material->set_texture(2, env);
            material->stage_mode = 50;
            // The material keeps its own reference through set_texture, so the one obtained by
            // load is given back here.
            texture_manager.release(env);
        } else {
            // Without an environment texture the material drops back to plain bump, even if 48 was
            // chosen above. Returning false makes the caller leave out the vertex conversion for
            // it, and the blend switch is not applied.
            material->stage_mode = 47;
            return false;
        }
    }
    apply_blend_switch(material, r.blend);
    return true;
}

// A tag-6 record without a bump texture: reflection and light map.
void apply_reflection(MeshIn& in, Plane* mesh, Material* material, const BumpRecord& r, TextureBase* const* table,
                      i32 texture_total) {
    if (r.reflection_switch) {
        // This leaves the whole function, so the light map and the blend switch below are passed
        // over too.
        if (!sys3d.cube_maps) return;
        TextureBase* env = nullptr;
        // Tells a texture loaded here, whose reference must be given back, from one borrowed from
        // the table, which the table releases.
        bool loaded = false;
        if (r.environment == -1) {
            env = texture_manager.load(kEnvironmentMap, TextureManager::LOAD_CUBE, false, false);
            loaded = env != nullptr;
            if (!env) error.message("Default reflection texture %s not found", kEnvironmentMap);
        } else {
            env = table_texture(table, texture_total, r.environment);
        }
        material->set_texture(1, env);
        if (loaded) texture_manager.release(env);
        if (r.reflection_mask == -1) error.fatal("No reflection map assigned!");
        TextureBase* mask = table_texture(table, texture_total, r.reflection_mask);
        material->set_texture(2, mask);
        if (!mask)
            error.message("Reflection mask texture not found (diffuse:%s)(model:%s)",
                          material->textures[0] ? material->textures[0]->name : "", in.file.name);
        // The environment has just taken slot 1, where mode 20 keeps its detail texture, so for
        // modes 20 and 16 the detail is set again in slot 4 from its stored index. Mode 38 becomes
        // 15, 15 stays, and the rest become 14.
        i32 mode = material->stage_mode;
        if (mode == 20 || mode == 16) {
            material->stage_mode = 16;
            material->set_texture(4, table_texture(table, texture_total, material->stage1_texture_index));
        } else if (mode == 38) {
            material->stage_mode = 15;
        } else if (mode != 15) {
            material->stage_mode = 14;
        }
    }

    if (TextureBase* diffuse = material->textures[0]) {
        // A diffuse texture named "wall" looks for a light map "wall_L". If none is found, the
        // material keeps its modes and only the blend switch follows.
        std::string name = std::string(diffuse->name) + "_L";
        if (name.size() > size_t(TextureBase::kNameMax)) name.resize(size_t(TextureBase::kNameMax));
        if (TextureBase* light = texture_manager.load(name.c_str(), TextureManager::LOAD_IMAGE, false, false)) {
            mesh->flags_a |= Plane::FLAG_A_TINT;
            mesh->flags_b |= Plane::FLAG_B_LIGHT_MAP;
            material->material_flags |= Material::MATERIAL_TINTABLE;
            i32 mode = material->stage_mode;
            // The light map goes into the first slot the current mode leaves open: slot 3 after
            // reflection, which uses 1 and 2; slot 2 after a detail texture in slot 1; otherwise
            // slot 1.
            if (mode == 14 || mode == 15 || mode == 16) {
                material->stage_mode = mode == 16 ? 18 : 17;
                material->set_texture(3, light);
            } else if (mode == 20) {
                material->stage_mode = 13;
                material->set_texture(2, light);
            } else {
                material->stage_mode = 12;
                material->set_texture(1, light);
            }
            // The flag tested here is set by tag 5, so that block has to come before this one to
            // have an effect.
            if (material->material_flags & Material::MATERIAL_FLAG_SKIN_C) {
                material->material_flags |= Material::MATERIAL_TRANSLUCENT;
                mesh->flags_a |= Plane::FLAG_A_TINT;
                mesh->flags_b |= Plane::FLAG_B_GLOW;
            }
            texture_manager.release(light);
        }
    }
    apply_blend_switch(material, r.blend);
}

}  // namespace

// Each block is a tag followed by one record for every material of this file, in order. A record
// must be read to its end even when it is not applied, or the following records and tags would be
// read from the wrong place.
void mesh_read_extensions(MeshIn& in, Plane* mesh, i32 first_material, i32 material_total, TextureBase* const* table,
                          i32 texture_total, MeshExtensionForm form) {
    constexpr i32 kDetailTag = 4;
    // A tag cut off by the end of the file ends the blocks like tag 0.
    while (in.remaining() >= 4) {
        i32 tag = in.long_value();
        if (tag < 1 || tag > 8) return;
        if (form.skinned) {
            // Skinned files keep the detail texture under tag 3 and end at 4.
            if (tag == kDetailTag) return;
            if (tag == 3) tag = kDetailTag;
        } else if (tag == 3) {
            // The value is read before the kind is tested, so the file stays in step for other
            // vertex kinds as well. This block holds a single value for the whole mesh, hence the
            // continue.
            if (in.long_value() != 0 && mesh->kind == 1)
                for (i32 i = 0; i < mesh->vertex_count; i++) {
                    // Vertices of kind 1 are 36 bytes long with the normal at byte 12, so the
                    // normal of vertex 2 starts at 2 * 36 + 12 = 84.
                    float* normal = reinterpret_cast<float*>(static_cast<u8*>(mesh->vertices[0]) + i * 36 + 12);
                    normal[0] = 0;
                    normal[1] = 0;
                    normal[2] = 1;
                }
            continue;
        }
        // Lives for one block: the first bump material to succeed converts the vertices of the
        // whole mesh, and later ones must not do it again.
        bool converted = false;
        for (i32 m = 0; m < material_total; m++) {
            Material* material = &mesh->materials[first_material + m];
            TextureBase* base_texture = material->textures[0];
            switch (tag) {
            case 1: {
                i32 mode = in.long_value();
                in.long_value();
                // The mode is stored even when it is -1, which otherwise leaves the material as it
                // was.
                material->material_param = i16(mode);
                if (mode == -1) break;
                // A base texture with one bit of alpha is treated like mode 1, whatever other mode
                // the record holds.
                if (mode == 1 || (base_texture && base_texture->alpha_bits() == 1)) {
                    material->pass = 1;
                    material->shade_mode = 1;
                } else {
                    material->flags |= 0x100;
                    material->pass = 2;
                    material->shade_mode = 10;
                }
                material->stage_mode = 0x20000;
                break;
            }
            case 2: {
                i32 shine = in.long_value();
                in.long_value();
                u8 blend = 0;
                in.bytes(&blend, 1);
                if (shine != -1) {
                    if (form.skinned) {
                        material->power = 50.0f;
                    } else {
                        material->power = 32.0f;
                        material->specular.r = material->specular.g = material->specular.b = 255;
                    }
                    material->stage_mode = 19;
                    material->set_texture(1, base_texture);
                    material->set_texture(2, base_texture);
                    // Shade mode 10 may come from a tag-1 block read earlier. Modes other than 0
                    // and 10 are kept.
                    if (material->shade_mode == 0)
                        material->shade_mode = 30;
                    else if (material->shade_mode == 10)
                        material->shade_mode = 31;
                }
                // Applies whether or not shine was set, and replaces just the low four bits:
                // 0x1005 becomes 0x1002.
                if (blend != 0) material->flags = (material->flags & ~0xFu) | 2;
                break;
            }
            case 4: {
                i16 detail = i16(in.word());
                u16 flags = in.word();
                if (detail >= 0)
                    material->material_flags |= Material::MATERIAL_FLAG_SKIN_A;
                else
                    material->material_flags &= u8(~Material::MATERIAL_FLAG_SKIN_A);
                // The detail number is 1-based. With three textures, 3 picks table[2], while 0 and
                // 4 pick nothing and store -1; 0 still sets the flag above, which only a negative
                // number clears.
                if (detail >= 1 && detail <= texture_total) {
                    material->stage_mode = 20;
                    material->set_texture(1, table[detail - 1]);
                    material->stage1_texture_index = i16(detail - 1);
                } else {
                    material->stage1_texture_index = -1;
                }
                if (flags & 1)
                    material->material_flags |= Material::MATERIAL_FLAG_SKIN_B;
                else
                    material->material_flags &= u8(~Material::MATERIAL_FLAG_SKIN_B);
                // The name is in the file only when bit 0 is set, so nothing may be read for it
                // otherwise.
                if (!(flags & 1)) break;
                // Without cube textures the name is passed over, keeping the
                // following records in step.
                char name[kMeshTextureName + 1] = {};
                in.bytes(name, kMeshTextureName);
                if (!sys3d.cube_maps) break;
                cut_name(name);
                if (name[0] == 0) break;
                TextureBase* map = texture_manager.load(name, TextureManager::LOAD_IMAGE, false, false);
                if (!map) break;
                i32 mode = material->stage_mode;
                // Where the map goes depends on what already holds slot 1. Modes 9, 48 and 50 keep
                // it and take the map in slot 2; mode 20 moves its detail texture to slot 4 to
                // make room; other modes have slot 1 replaced.
                if (mode == 9 || mode == 48 || mode == 50) {
                    material->stage_mode = 50;
                    material->set_texture(2, map);
                } else if (mode == 20) {
                    material->stage_mode = 16;
                    material->set_texture(4, table_texture(table, texture_total, material->stage1_texture_index));
                    material->set_texture(1, map);
                } else {
                    material->stage_mode = 14;
                    material->set_texture(1, map);
                }
                texture_manager.release(map);
                break;
            }
            case 5: {
                u16 flags = in.word();
                if (flags & 1)
                    material->material_flags |= Material::MATERIAL_FLAG_SKIN_C;
                else
                    material->material_flags &= u8(~Material::MATERIAL_FLAG_SKIN_C);
                if (!(flags & 1)) break;
                // Mode 14 already has a reflection map in slot 1, so only the mode changes.
                // Otherwise slot 1 receives the base texture.
                if (material->stage_mode == 14) {
                    material->stage_mode = 15;
                } else {
                    material->set_texture(1, base_texture);
                    material->stage_mode = 38;
                }
                material->color = ColorBGRA{255, 255, 255, 255};
                mesh->flags_a |= Plane::FLAG_A_TINT;
                break;
            }
            case 6: {
                BumpRecord r;
                i32* fields = &r.blend;
                // All 32 bytes are read before a test can leave the case, which keeps the next
                // material's record in place.
                for (i32 k = 0; k < 8; k++) fields[k] = in.long_value();
                if (r.bump != -1) {
                    // A mesh that was of kind 5 before this block is left alone, but one converted
                    // by an earlier material of this same block goes on.
                    if (!sys3d.bump_shader_path || (mesh->kind == 5 && !converted)) break;
                    if (!apply_bump(mesh, material, r, table, texture_total)) break;
                    if (!converted) {
                        converted = true;
                        mesh->convert_vertex_format(5, form.skin);
                        if (mesh->kind == 5 && sys3d.bump_shader_path) mesh->flags_a |= Plane::FLAG_A_TANGENT_LIGHTING;
                    }
                } else if (mesh->kind != 5) {
                    apply_reflection(in, mesh, material, r, table, texture_total);
                }
                break;
            }
            case 7: {
                i32 first = in.long_value();
                u16 second = in.word();
                if (first == 0 || second == 0) break;
                material->stage_mode = 56;
                material->shade_mode = 43;
                material->pass = 3;
                material->material_flags |= Material::MATERIAL_TRANSLUCENT;
                mesh->flags_a |= Plane::FLAG_A_TINT;
                mesh->flags_b |= Plane::FLAG_B_GLOW;
                // Runs over all materials of the mesh, not just those of this file, and makes the
                // colour of each translucent one opaque.
                for (i32 k = 0; k < mesh->material_count; k++)
                    if (mesh->materials[k].material_flags & Material::MATERIAL_TRANSLUCENT)
                        mesh->materials[k].color.a = 255;
                break;
            }
            case 8: {
                i32 on = in.long_value();
                u16 first = in.word();
                u16 second = in.word();
                // Either on being -1 or first being 0 leaves the shade mode alone; otherwise
                // second chooses between 12 and 11.
                if (on != -1 && first != 0) material->shade_mode = second != 0 ? 12 : 11;
                break;
            }
            }
        }
    }
}

// Numbering starts at 1, since the mesh itself is the most detailed form. Levels get no materials
// or nodes from alloc: they share the mesh's nodes, and their strips use its material numbers.
void mesh_read_levels(MeshIn& in, Plane* mesh, i32 first_material, i32 material_total, i32 levels, float level_size) {
    for (i32 l = 1; l <= levels; l++) {
        Plane* level = mesh->set_lod(l, nullptr);
        level->alloc(0, 0, 0, 0);
        level->share_nodes(mesh);
        for (i32 m = 0; m < material_total; m++) {
            i32 length = in.count(0);
            // Level vertices are 32 bytes long in version 501 as well, because colours are stored
            // for the main mesh only.
            i32 count = in.count(32);
            mesh_check_vertex_total(in, level, count);
            i32 base = level->reserve_vertices(count, Plane::kVertexExtra);
            mesh_read_strip(in, level, first_material + m, first_material + material_total, length, base, count);
            in.need(i64(count) * 32);
            mesh_read_strip_vertices(in, level, base, count, false);
        }
        level->set_use_strips(1);
        level->invalidate(Plane::CHANGE_ALL);
        level->sort_triangles_by_material(0);
    }
    // With a level size of 5 the mesh is given 10. A file without levels leaves the parameters
    // untouched.
    if (levels > 0) mesh->set_lod_params(levels, 2 * level_size);
}

// Also runs when FileDamaged unwinds the reader, so textures read before the damage are given
// back.
MeshTextureTable::~MeshTextureTable() {
    for (TextureBase* texture : list)
        if (texture) texture_manager.release(texture);
}

// Follows the same file layout as the stepped reader, so a change to the record order has to be
// made in both. Damage leaves as an exception rather than as a result of 0.
i32 Plane::read_v500(FileMem& file, u8 texture_flag, bool with_colours) {
    MeshIn in{file};
    i32 m = in.count(92);
    i32 t = in.count(24);
    i32 levels = in.long_value();
    if (levels < 0 || levels > kLodLevels) in.damaged();
    in.skip(12);
    float level_size = in.real();
    i32 first_material = reserve_materials(m);
    std::vector<i32> numbers(size_t(m), 0);
    const i32 record_size = with_colours ? 44 : 32;
    for (i32 i = 0; i < m; i++) {
        Material* material = &materials[first_material + i];
        material->init();
        i32 length = in.count(0);
        i32 count = in.count(record_size);
        // The first three colours are read only to move past their 48 bytes: diffuse and specular
        // get fixed values below, and ambient is settled after the vertices.
        colour_argb(in);
        colour_argb(in);
        colour_argb(in);
        material->set_diffuse(default_material_color);
        material->set_specular(ColorBGRA{200, 200, 200, 200}, 32.0f);
        material->set_emissive(colour_argb(in));
        in.skip(16);
        numbers[size_t(i)] = in.long_value();
        mesh_check_vertex_total(in, this, count);
        i32 base = reserve_vertices(count, kVertexExtra);
        mesh_read_strip(in, this, first_material + i, first_material + m, length, base, count);
        pump_load_input();
        in.need(i64(count) * record_size);
        if (mesh_read_strip_vertices(in, this, base, count, with_colours))
            material->flags |= 0x1000;
        else
            material->set_ambient(default_material_color);
        pump_load_input();
    }
    set_use_strips(1);

    MeshTextureTable held(t);
    std::vector<TextureBase*>& table = held.list;
    for (i32 j = 0; j < t; j++) {
        TextureBase* texture = mesh_read_texture(in, texture_flag, false);
        table[size_t(j)] = texture;
        // Several materials may name the same texture, so the whole list is searched. A number
        // outside the table matches nothing and leaves slot 0 as init() set it.
        for (i32 i = 0; i < m; i++)
            if (numbers[size_t(i)] == j) materials[first_material + i].set_texture(0, texture);
        if (texture) pump_load_input();
    }
    invalidate(CHANGE_ALL);
    sort_triangles_by_material(0);
    mesh_read_levels(in, this, first_material, m, levels, level_size);
    mesh_read_extensions(in, this, first_material, m, table.data(), t);
    pump_load_input();
    return 1;
}
