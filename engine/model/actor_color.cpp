// Actor colour and material overrides. The actor's mesh is a data-sharing
// copy of its definition's; these change how that copy is drawn without
// touching the shared vertices: a colour override that modulates the mesh,
// three alpha factors whose product fades it, a timed fade, the night-light
// switches and values, and stage-mode overrides. A change that matters for
// drawing marks the mesh as differing from its definition, which keeps the
// actor out of the shared batches. A body of parts takes each override on
// every part mesh (or the one part asked for), against that part's own
// definition.
#include <initializer_list>

#include "engine/app/sys.h"
#include "engine/device/texture_manager.h"
#include "engine/model/actor.h"
#include "engine/model/actor_def.h"
#include "engine/model/model3d.h"
#include "engine/scene/plane.h"

namespace {

constexpr u8 kModulate = Plane::FLAG_A_TINT;
constexpr u8 kAlphaSwitch = 0x01;
constexpr u8 kBrightnessSwitch = 0x02;
// The blend group is one four-bit field inside the material flags. Blending replaces only that
// field: flags of 0x305 become 0x105, and the low byte survives.
constexpr u32 kBlendGroupMask = 0xF00;
constexpr u32 kOverrideBlendGroup = 0x100;
constexpr i32 kBlendedPass = 2;
constexpr i32 kMarkStageMode = 20;
constexpr i32 kOutlineStageMode = 21;
// 38 is highlight alone, 39 is highlight with outline and 21 is outline alone, so one stage mode
// can record both overrides at once.
constexpr i32 kHighlightStageMode = 38;
constexpr i32 kHighlightOutlineStageMode = 39;
constexpr i32 kCelShadeStageMode = 30;
constexpr u8 kCelShade = 0x20;
constexpr i32 kCelShadeStage = 1;
constexpr const char* kCelShadeTexture = "celshade";
// One past the last part index, so it can never be mistaken for a real part.
constexpr i32 kAllParts = Actor::kMaxParts;
// 255 * 255. Dividing the product of three 0..255 factors by it brings the result back to 0..255.
constexpr i32 kFullProduct = 65025;
constexpr u8 kMarkFlag = 0x01;
constexpr ColorBGRA kOpaqueWhite{255, 255, 255, 255};

// Each level mesh of `mesh` that exists, within its count.
template <class F>
void each_level(Plane* mesh, F f) {
    // The count is clamped to the array size, and a slot within the count may still be null.
    const i32 top = mesh->lod_count < Plane::kLodLevels ? mesh->lod_count : Plane::kLodLevels;
    for (i32 i = 0; i < top; i++)
        if (mesh->lods[i]) f(mesh->lods[i]);
}

// The definition's material that stands for material i of a copy.
const Material* definition_material(const Plane* d, i32 i, i32 copy_count) {
    if (d->material_count == 0) return nullptr;
    // Materials pair up by index only when both meshes have the same number. Otherwise the
    // definition's first material stands for all: with 3 in the copy and 1 in the definition,
    // indices 0, 1 and 2 all give material 0.
    return &d->materials[d->material_count == copy_count ? i : 0];
}

// Undoes blend_materials by copying back the three fields that it overwrites. Stage modes and
// material colours belong to other overrides and are left as they are. A definition without
// materials leaves nothing to copy, so then only the modulate flag is cleared.
void restore_materials(Plane* m, const Plane* d) {
    m->flags_a &= u8(~kModulate);
    for (i32 i = 0; i < m->material_count; i++) {
        const Material* from = definition_material(d, i, m->material_count);
        if (!from) break;
        m->materials[i].shade_mode = from->shade_mode;
        m->materials[i].pass = from->pass;
        m->materials[i].flags = from->flags;
    }
    m->update_all_opaque();
}

void blend_materials(Plane* m) {
    m->flags_a |= kModulate;
    for (i32 i = 0; i < m->material_count; i++) {
        Material& mat = m->materials[i];
        // Modes 20 and 21 both give 21 and the rest give 10. Each result maps to itself, so
        // blending an already blended mesh again changes nothing, and set_color_override can call
        // this on every colour change.
        mat.shade_mode = mat.shade_mode == 20 || mat.shade_mode == 21 ? 21 : 10;
        mat.pass = kBlendedPass;
        mat.flags = (mat.flags & ~kBlendGroupMask) | kOverrideBlendGroup;
    }
    m->update_all_opaque();
}

// Sets the stage mode of every material of `m` to `on_mode` when `on`, else
// back to the definition's.
void set_stage_modes(Plane* m, const Plane* d, u8 on, i32 on_mode) {
    // When switching off, a material with no counterpart in the definition keeps its present mode.
    for (i32 i = 0; i < m->material_count; i++) {
        const Material* from = definition_material(d, i, m->material_count);
        if (on)
            m->materials[i].stage_mode = on_mode;
        else if (from)
            m->materials[i].stage_mode = from->stage_mode;
    }
}

// Adds the outline without losing a highlight: 38 or 39 gives 39, anything else gives 21.
i32 outline_on(i32 current) {
    return current == kHighlightStageMode || current == kHighlightOutlineStageMode ? kHighlightOutlineStageMode
                                                                                   : kOutlineStageMode;
}

// Takes the outline away from a mode, where d is the definition's mode for that material. 39 drops
// to 38, so the highlight stays; 21 goes back to d. If d is itself 38, the result is 1 rather than
// a highlight nobody switched on.
i32 outline_off(i32 current, i32 d) {
    if (current == kHighlightStageMode) return d;
    if (current == kHighlightOutlineStageMode) return kHighlightStageMode;
    return d == kHighlightStageMode ? 1 : d;
}

}  // namespace

// ---- colour override and alpha factors -------------------------------------------

void Actor::set_color_override(u8 on, ColorBGRA colour) {
    color_override = on;
    // The materials go back to the definition's only when neither the override nor a fade needs
    // them blended. Clearing the override during a fade therefore still takes the blending path
    // below. color_override has to be stored first, as this test reads it.
    const bool plain = !color_override && !fade_mode;
    each_mesh(kAllParts, [plain, colour](Plane* m, const Plane* d) {
        if (plain) {
            restore_materials(m, d);
            m->color = kOpaqueWhite;
            each_level(m, [d](Plane* level) { restore_materials(level, d); });
            return;
        }
        blend_materials(m);
        each_level(m, [colour](Plane* level) {
            blend_materials(level);
            level->color = colour;
        });
        m->color = colour;
    });
}

// Stores one of the three factors and applies the product of all of them. Factors 128, 255 and 255
// give 128; 128, 128 and 255 give 64, as the division rounds down. The largest product, 255 * 255
// * 255, still fits an i32.
void Actor::set_alpha_factor(u8 value, i32 factor) {
    alpha_factor[factor_slot(factor)] = value;
    const i32 p = i32(alpha_factor[0]) * alpha_factor[1] * alpha_factor[2] / kFullProduct;
    // The quotient is 255 only when all three factors are 255, so one part of the game raising its
    // factor cannot end a fade that another still holds down.
    if (p == 255) {
        end_fade();
        return;
    }
    // The first step below full switches the meshes over through Plane::fade. Later steps find
    // fade_mode set and change only the alpha.
    if (!fade_mode) {
        fade_mode = 1;
        each_mesh(kAllParts, [p](Plane* m, const Plane*) { m->fade(u8(p)); });
        return;
    }
    each_mesh(kAllParts, [p](Plane* m, const Plane*) {
        m->color.a = u8(p);
        // Only the alpha of the mesh colour has changed, so the levels take over its red, green
        // and blue as well and match the full mesh.
        const ColorBGRA whole = m->color;
        each_level(m, [whole](Plane* level) { level->color = whole; });
    });
}

void Actor::end_fade() {
    // Makes the call harmless when no fade is running, which happens whenever set_alpha_factor
    // gets a product of 255 on an unfaded actor.
    if (fade_mode != 1) return;
    fade_mode = 0;
    // Tells unfade whether a colour override is still on once the fade is gone.
    const u8 modulate = color_override;
    each_mesh(kAllParts, [modulate](Plane* m, const Plane* d) { m->unfade(d, modulate); });
    // After unfade the mesh's switches may no longer agree with what the actor has recorded. Where
    // they differ, the recorded switch is set again and then its value is written back into the
    // materials.
    if (get_brightness_switch() != (brightness_on != 0)) {
        switch_brightness(brightness_on);
        write_brightness(brightness);
    }
    if (get_alpha_switch(kAllParts) != (alpha_on != 0)) {
        switch_alpha(alpha_on);
        write_alpha(alpha);
    }
}

void Actor::advance_timed_fade() {
    // The rate is alpha per 1000 ticks of the clock. From a start alpha of 0 with a rate of 255,
    // 500 ticks give 127.5, cut to 127.
    i32 a = i32(fade_start_alpha + float(i32(sys.last_tick_time) - fade_start) * fade_rate / 1000.0f);
    if (a < 0) a = 0;
    // Alpha 0 to 255 keeps the override on, so a falling fade stays at 0. Only a rising fade that
    // passes 255 gets to the end below, where the rate is zeroed and the override removed.
    if (a < 256) {
        set_color_override(1, ColorBGRA{255, 255, 255, u8(a)});
        return;
    }
    fade_rate = 0.0f;
    set_color_override(0, kOpaqueWhite);
}

// ---- night-light switches and values ----------------------------------------------

bool Actor::switch_mesh_flag(u8 bit, u8 on, i32 part) {
    bool allowed = false;
    each_mesh(part, [bit, on, &allowed](Plane* m, const Plane* d) {
        // The definition's mesh says whether its model allows the switch.
        if (!(d->flags_b & bit)) return;
        allowed = true;
        m->flags_a |= kModulate;
        auto set = [bit, on](Plane* target) {
            target->flags_b = u8(on ? target->flags_b | bit : target->flags_b & ~bit);
        };
        set(m);
        each_level(m, set);
        // Marks the mesh only when its bit now differs from the definition's. Switching back to
        // the definition's value does not clear a mark set earlier, since other changes may rely
        // on it.
        if ((m->flags_b & bit) != (d->flags_b & bit)) m->changed = 1;
    });
    return allowed;
}

void Actor::switch_alpha(u8 on) { switch_mesh_flag(kAlphaSwitch, on, kAllParts); }

void Actor::switch_brightness(u8 on) {
    if (!multi_part) switch_mesh_flag(kBrightnessSwitch, on, kAllParts);
}

void Actor::enable_alpha(u8 on, i32 part) {
    // A repeated request ends here without touching a mesh. As alpha_on is one value for the whole
    // actor, this also applies when a different part is named.
    if (on == alpha_on) return;
    const bool allowed = switch_mesh_flag(kAlphaSwitch, on, multi_part ? part : kAllParts);
    // A single mesh, or one part, whose model does not allow it is left alone.
    if (!allowed && (!multi_part || part != kAllParts)) return;
    alpha_on = on;
}

void Actor::enable_brightness(u8 on, i32 part) {
    (void)part;
    if (on == brightness_on) return;
    // A body of parts has no brightness switch on its meshes, so for it the request is only
    // recorded. A single mesh that refuses the switch leaves brightness_on unchanged.
    if (!multi_part && !switch_mesh_flag(kBrightnessSwitch, on, kAllParts)) return;
    brightness_on = on;
}

// Puts the value into the translucent materials of a single mesh and its levels; opaque ones keep
// their alpha. Does not store it in the actor, which is left to set_alpha.
void Actor::write_alpha(u8 value) {
    if (multi_part) return;
    auto set = [value](Plane* m) {
        for (i32 i = 0; i < m->material_count; i++)
            if (m->materials[i].is_translucent()) m->materials[i].color.a = value;
    };
    set(mesh);
    each_level(mesh, set);
    mesh->changed = 1;
}

void Actor::write_brightness(u8 value) {
    if (multi_part) return;
    auto set = [value](Plane* m) {
        for (i32 i = 0; i < m->material_count; i++) {
            Material& mat = m->materials[i];
            // Only tintable materials take the value. It goes into red, green and blue alike,
            // which gives a grey level and leaves alpha alone.
            if (!(mat.material_flags & Material::MATERIAL_TINTABLE)) continue;
            mat.color.r = mat.color.g = mat.color.b = value;
        }
    };
    set(mesh);
    each_level(mesh, set);
    mesh->changed = 1;
}

void Actor::set_alpha(u8 value) {
    if (value == alpha) return;
    if (!multi_part) {
        // Asks the definition whether the switch is allowed, not whether it is on, so a value may
        // be set before enable_alpha. When it is refused, the stored alpha stays as it was. A body
        // of parts skips the test and only stores the value.
        if (!(def->model->mesh->flags_b & kAlphaSwitch)) return;
        write_alpha(value);
    }
    alpha = value;
}

void Actor::set_brightness(u8 value) {
    if (value == brightness) return;
    if (!multi_part) {
        if (!(def->model->mesh->flags_b & kBrightnessSwitch)) return;
        write_brightness(value);
    }
    brightness = value;
}

// For a body of parts, true as soon as one of the parts asked for has the bit; missing parts are
// skipped.
bool Actor::get_alpha_switch(i32 part) const {
    if (!multi_part) return mesh && (mesh->flags_b & kAlphaSwitch) != 0;
    for (i32 n = 0; n < kMaxParts; n++)
        if ((part == kAllParts || part == n) && part_mesh[n] && (part_mesh[n]->flags_b & kAlphaSwitch)) return true;
    return false;
}

bool Actor::get_brightness_switch() const { return !multi_part && mesh && (mesh->flags_b & kBrightnessSwitch) != 0; }

// ---- stage-mode overrides -------------------------------------------------------------

void Actor::set_mark_mode(u8 on) {
    mark_mode = on;
    each_mesh(kAllParts, [on](Plane* m, const Plane* d) {
        // Bounded by both counts because the definition's material is read at the same index, with
        // no fallback to its first one.
        for (i32 i = 0; i < m->material_count && i < d->material_count; i++)
            if (d->materials[i].material_flags & kMarkFlag)
                m->materials[i].stage_mode = on ? kMarkStageMode : d->materials[i].stage_mode;
        each_level(m, [on, d](Plane* level) {
            for (i32 i = 0; i < level->material_count && i < d->material_count; i++)
                if (level->materials[i].material_flags & kMarkFlag)
                    level->materials[i].stage_mode = on ? kMarkStageMode : d->materials[i].stage_mode;
        });
    });
}

void Actor::set_outline_mode(u8 on) {
    outline_mode = on;
    if (multi_part || !mesh) return;
    const Plane* d = def->model->mesh;
    for (i32 i = 0; i < mesh->material_count; i++) {
        const Material* from = definition_material(d, i, mesh->material_count);
        // With no material in the definition to go back to, the present mode stands in for it.
        const i32 dm = from ? from->stage_mode : mesh->materials[i].stage_mode;
        i32& mode = mesh->materials[i].stage_mode;
        mode = on ? outline_on(mode) : outline_off(mode, dm);
    }
    each_level(mesh, [on, d](Plane* level) {
        for (i32 i = 0; i < level->material_count; i++) {
            const Material* from = definition_material(d, i, level->material_count);
            i32& mode = level->materials[i].stage_mode;
            if (on)
                mode = mode == kHighlightStageMode ? kHighlightOutlineStageMode : kOutlineStageMode;
            else if (from)
                mode = from->stage_mode;
        }
    });
}

void Actor::set_cel_shading(u8 on) {
    // An override of bodies of parts only: a single mesh keeps its materials.
    if (!multi_part) return;
    // Loaded for switching off too, since the materials get the ramp either way. The result can be
    // null, hence the test before the release at the end.
    TextureBase* ramp = texture_manager.load(kCelShadeTexture, TextureManager::LOAD_IMAGE, false, false);
    auto shade = [on, ramp](Plane* m) {
        m->flags_a = u8(on ? m->flags_a | kCelShade : m->flags_a & ~kCelShade);
        // The materials stay on the ramp's stage mode either way.
        for (i32 i = 0; i < m->material_count; i++) {
            m->materials[i].stage_mode = kCelShadeStageMode;
            m->materials[i].set_texture(kCelShadeStage, ramp);
        }
        m->invalidate(Plane::CHANGE_MATERIALS);
    };
    for (Plane* m : part_mesh) {
        if (!m) continue;
        shade(m);
        each_level(m, shade);
    }
    // Released only after every part and level has been given the texture.
    if (ramp) texture_manager.release(ramp);
}

void Actor::set_part_highlight(u8 on, i32 part) {
    if (!multi_part) {
        // A single mesh keeps its state in slot 0, whatever part was named.
        part_highlight[0] = on;
    } else if (part == kAllParts) {
        for (u8& s : part_highlight) s = on;
    } else if (part >= 0 && part < kMaxParts) {
        part_highlight[part] = on;
    } else {
        // A part number out of range returns before any mesh is touched.
        return;
    }
    each_mesh(multi_part ? part : kAllParts, [on](Plane* m, const Plane* d) {
        set_stage_modes(m, d, on, kHighlightStageMode);
        each_level(m, [d, on](Plane* level) { set_stage_modes(level, d, on, kHighlightStageMode); });
    });
}

void Actor::apply_highlight_color(u8 red, u8 green, u8 blue, u8 alpha_, i32 part) {
    bool lit = false;
    if (!multi_part) {
        lit = part_highlight[0] != 0;
    } else {
        for (i32 n = 0; n < kMaxParts; n++)
            if ((part == kAllParts || part == n) && part_highlight[n]) lit = true;
    }
    // Reads the switches that set_part_highlight stores, so that has to be called first. With part
    // 2 named, only slot 2 counts; with all parts, one lit slot is enough. The colour is built in
    // blue, green, red order.
    if (lit)
        set_color_override(1, ColorBGRA{blue, green, red, alpha_});
    else
        set_color_override(0, kOpaqueWhite);
}

void Actor::set_texture_effect(i32 n, i32 part) {
    texfx_id = n;
    // Zero is only recorded: the meshes keep what was bound, and set_texture_effect_value ignores
    // calls from then on.
    if (n == 0) return;
    each_mesh(multi_part ? part : kAllParts, [n](Plane* m, const Plane* d) {
        m->bind_texture_effect(n);
        // Every actor of the definition shows the effect.
        Plane* definition_mesh = const_cast<Plane*>(d);
        // The test avoids binding twice when the actor draws with the definition's own mesh.
        if (definition_mesh != m) definition_mesh->bind_texture_effect(n);
    });
}

void Actor::set_texture_effect_value(i32 value) {
    if (texfx_id == 0) return;
    texfx_value = value;
    // The value is stored in the actor in every case, but zero is not written to the materials,
    // nor is anything for a body of parts.
    if (value == 0 || multi_part) return;
    for (Plane* m : {mesh, def->model->mesh})
        for (i32 i = 0; i < m->material_count; i++) m->materials[i].effect_control = i16(value);
}

void Actor::set_environment_map(const char* name, bool also_definition) {
    if (multi_part) return;
    mesh->set_environment_map(name);
    if (also_definition) def->model->mesh->set_environment_map(name);
}
