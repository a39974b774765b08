// GLSL text of one fixed-function state key. The vertex program reproduces
// the D3D9 transform and lighting in camera space (row vectors, +z into the
// screen); the fragment program runs the texture stages in order, each
// result saturated, then adds specular, fog and the alpha test.
#include <cstdarg>
#include <cstdio>

#include "../gl/gl_program_interface.h"
#include "ffp.h"

namespace plat::ffp {

namespace {

// Accumulates GLSL source in one string. Formatted pieces go through add; ready-made strings are
// appended to text directly, so a percent sign in them is not taken for a conversion.
class Text {
public:
    // Formats twice: the first pass only measures, the second writes into the space made for it,
    // so a piece may have any length. The attribute counts the implicit object as argument 1,
    // which makes the format argument 2.
    void add(const char* format, ...) __attribute__((format(printf, 2, 3))) {
        va_list args;
        va_start(args, format);
        // The measuring pass consumes args, so the writing pass needs its own copy.
        va_list again;
        va_copy(again, args);
        int length = std::vsnprintf(nullptr, 0, format, args);
        va_end(args);
        if (length > 0) {
            std::size_t at = text.size();
            // One extra byte holds the terminator vsnprintf writes, and the last resize drops it
            // again. With 10 characters stored and 5 to add, the string grows to 16 and ends at
            // 15.
            text.resize(at + static_cast<std::size_t>(length) + 1);
            std::vsnprintf(text.data() + at, static_cast<std::size_t>(length) + 1, format, again);
            text.resize(at + static_cast<std::size_t>(length));
        }
        va_end(again);
    }
    std::string text;
};

// Looks only at the first letter of the direction. The two lists must keep the same names and
// types, because the outputs of one program are matched by name to the inputs of the next.
const char* varying_decl(const char* direction) {
    return direction[0] == 'o' ? "out vec4 oD0;\nout vec4 oD1;\nout vec4 oT0;\nout vec4 oT1;\nout vec4 oT2;\nout vec4 "
                                 "oT3;\nout vec4 oT4;\nout vec4 oT5;\nout vec4 oT6;\nout vec4 oT7;\nout float oFog;\n"
                               : "in vec4 oD0;\nin vec4 oD1;\nin vec4 oT0;\nin vec4 oT1;\nin vec4 oT2;\nin vec4 "
                                 "oT3;\nin vec4 oT4;\nin vec4 oT5;\nin vec4 oT6;\nin vec4 oT7;\nin float oFog;\n";
}

// Picks the vertex colour or the material uniform a lighting term multiplies by. Slot must be 0 to
// 3; it counts only when the source is neither vertex colour.
const char* material_expression(BYTE source, int slot) {
    static const char* const material[4] = {"u_material[0]", "u_material[1]", "u_material[2]", "u_material[3]"};
    if (source == SRC_DIFFUSE) return "in_diffuse";
    if (source == SRC_SPECULAR) return "in_specular";
    return material[slot];
}

// The fog factor of distance `d` for a D3DFOGMODE.
void fog_formula(Text& t, BYTE mode, const char* d) {
    // Assigns to a variable named fog that the caller has declared, and leaves the result
    // unclamped for the caller to limit. In the linear case, x = 10, y = 50 and a distance of 20
    // give 30 / 40 = 0.75; equal limits give 1.0 instead of a division by zero.
    if (mode == D3DFOG_EXP)
        t.add("    fog = exp(-u_fog.z * %s);\n", d);
    else if (mode == D3DFOG_EXP2)
        t.add("    fog = exp(-(u_fog.z * %s) * (u_fog.z * %s));\n", d, d);
    else
        t.add("    fog = u_fog.y != u_fog.x ? (u_fog.y - %s) / (u_fog.y - u_fog.x) : 1.0;\n", d);
}

// Emits the lighting sum, unrolled for the lights of the key. The code before it must have set P
// and N in camera space; it replaces the vertex colours already placed in oD0 and oD1.
void vertex_lighting(Text& t, const FfpKey& key) {
    // The slots 0 to 3 fix the order of u_material: diffuse, ambient, specular, emissive.
    t.add("    vec4 m_diffuse = %s;\n", material_expression(key.diffuse_source, 0));
    t.add("    vec4 m_ambient = %s;\n", material_expression(key.ambient_source, 1));
    t.add("    vec4 m_specular = %s;\n", material_expression(key.specular_source, 2));
    t.add("    vec4 m_emissive = %s;\n", material_expression(key.emissive_source, 3));
    t.add("    vec3 l_ambient = vec3(0.0);\n    vec3 l_diffuse = vec3(0.0);\n    vec3 l_specular = vec3(0.0);\n");
    // With +z going into the screen, the constant vector along -z points back at a distant viewer.
    // The local form points from the vertex to the camera at the origin.
    if (key.specular) t.add("    vec3 to_viewer = %s;\n", key.local_viewer ? "-normalize(P)" : "vec3(0.0, 0.0, -1.0)");
    // Here k counts the lights kept in the key, not the device's light slots, so the light
    // uniforms must be filled in the same packed order.
    for (int k = 0; k < key.light_count; ++k) {
        BYTE type = key.light_type[k];
        t.add("    {\n");
        if (type == D3DLIGHT_DIRECTIONAL) {
            // The 0.0 in w keeps the view translation out of a direction. The sign turns the way
            // the light travels into the way towards it.
            t.add("        vec3 L = -normalize((vec4(u_light_direction[%d].xyz, 0.0) * u_view).xyz);\n", k);
            t.add("        float att = 1.0;\n");
        } else {
            t.add("        vec3 to_light = (vec4(u_light_position[%d].xyz, 1.0) * u_view).xyz - P;\n", k);
            t.add("        float dist = length(to_light);\n");
            // A vertex exactly at the light gets a zero L, hence no diffuse or specular share,
            // rather than a division by zero.
            t.add("        vec3 L = dist > 0.0 ? to_light / dist : vec3(0.0);\n");
            t.add("        vec4 a = u_light_attenuation[%d];\n", k);
            t.add("        float denom = a.y + a.z * dist + a.w * dist * dist;\n");
            // a.x is the range and the other three are the polynomial's coefficients. With a.y =
            // 1, a.z = 0, a.w = 0.25 and a distance of 2, denom is 2 and att is 0.5. Beyond the
            // range, or with a denominator not above zero, the light adds nothing.
            t.add("        float att = dist <= a.x && denom > 0.0 ? 1.0 / denom : 0.0;\n");
            if (type == D3DLIGHT_SPOT) {
                t.add("        vec3 spot_dir = normalize((vec4(u_light_direction[%d].xyz, 0.0) * u_view).xyz);\n", k);
                t.add("        vec4 s = u_light_spot[%d];\n", k);
                t.add("        float rho = dot(-spot_dir, L);\n");
                // Position of the angle's cosine between the outer limit s.z and the inner limit
                // s.y. For limits 0.7 and 0.9 and rho = 0.8 it is 0.5, and a falloff s.x of 2
                // makes that 0.25. If both limits are equal, the two tests on rho below cover
                // every value and this quotient goes unused.
                t.add("        float inner = (rho - s.z) / (s.y - s.z);\n");
                t.add(
                    "        float spot = rho > s.y ? 1.0\n"
                    "            : rho <= s.z ? 0.0 : (s.x == 1.0 ? inner : pow(inner, s.x));\n");
                t.add("        att *= spot;\n");
            }
        }
        t.add("        float n_dot_l = max(dot(N, L), 0.0);\n");
        // Ambient light fades with distance and cone but does not depend on the normal, so
        // surfaces facing away still receive it.
        t.add("        l_ambient += u_light_ambient[%d].rgb * att;\n", k);
        t.add("        l_diffuse += u_light_diffuse[%d].rgb * (n_dot_l * att);\n", k);
        if (key.specular) {
            // Without this test a surface turned away from the light could still show a highlight,
            // as the half vector may lie on the normal's side.
            t.add("        if (n_dot_l > 0.0) {\n");
            t.add("            float n_dot_h = max(dot(N, normalize(L + to_viewer)), 0.0);\n");
            // A power of 0 is handled apart because GLSL leaves pow(0, 0) undefined.
            t.add("            float power = u_material_power > 0.0 ? pow(n_dot_h, u_material_power) : 1.0;\n");
            t.add("            l_specular += u_light_specular[%d].rgb * (power * att);\n", k);
            t.add("        }\n");
        }
        t.add("    }\n");
    }
    // Alpha comes from the diffuse source alone; the lights change only the colour.
    t.add(
        "    oD0 = clamp(vec4(m_emissive.rgb + m_ambient.rgb * (u_ambient.rgb + l_ambient) + m_diffuse.rgb * "
        "l_diffuse, m_diffuse.a), 0.0, 1.0);\n");
    // Without specular lighting l_specular is still zero, so the colour is black, but the alpha is
    // kept for fog taken from oD1.a.
    t.add("    oD1 = clamp(vec4(m_specular.rgb * l_specular, m_specular.a), 0.0, 1.0);\n");
}

// The input of a stage's coordinates before any texture transform.
void stage_coordinates(Text& t, const FfpKey& key, int i) {
    // Works on the shared variable c of the emitted main and ends by storing it in oT of the same
    // stage. N and P must already be final.
    const StageKey& s = key.stage[i];
    switch (s.texgen) {
    case TEXGEN_NORMAL: t.add("    c = vec4(N, 1.0);\n"); break;
    case TEXGEN_POSITION: t.add("    c = vec4(P, 1.0);\n"); break;
    case TEXGEN_REFLECTION:
    case TEXGEN_SPHERE:
        // Reflects the ray from the eye to the vertex, or the constant view direction when the
        // viewer is not local. The sphere mode starts from the same vector.
        t.add("    c = vec4(reflect(%s, N), 1.0);\n", key.local_viewer ? "normalize(P)" : "vec3(0.0, 0.0, 1.0)");
        // Maps the reflection onto a sphere map picture. A vector of (0, 0, -1) gives m = 4 and
        // the centre (0.5, 0.5); (0, 0, 1) gives m = 0, for which the centre is chosen outright.
        if (s.texgen == TEXGEN_SPHERE)
            t.add(
                "    { float m = 2.0 * length(c.xyz - vec3(0.0, 0.0, 1.0));\n"
                "      c = m > 0.0 ? vec4(c.x / m + 0.5, -c.y / m + 0.5, 0.0, 1.0) : vec4(0.5, 0.5, 0.0, 1.0); }\n");
        break;
    default:
        t.add("    c = in_texcoord%d;\n", s.coord_index);
        // A transformed coordinate set of n components gets a 1 after its
        // last one, so the matrix row below it acts as the translation.
        if (s.transform_count && !key.pretransformed) {
            // For example, the two-component set (0.25, 0.5) becomes (0.25, 0.5, 1, 0), which
            // makes the third matrix row the offset. Four components, or a count of 0, leave c as
            // fetched.
            if (s.coord_dims == 1) t.add("    c = vec4(c.x, 1.0, 0.0, 0.0);\n");
            if (s.coord_dims == 2) t.add("    c = vec4(c.xy, 1.0, 0.0);\n");
            if (s.coord_dims == 3) t.add("    c = vec4(c.xyz, 1.0);\n");
        }
        break;
    }
    // Generated coordinates pass through the matrix too. The matrix belongs to stage i, not to the
    // coordinate set it reads.
    if (s.transform_count && !key.pretransformed) t.add("    c = c * u_texture_matrix[%d];\n", i);
    t.add("    oT%d = c;\n", i);
}

// Builds main in dependency order: position and normal, then lighting, then coordinates that read
// N and P, then fog that may read the lit oD1, then point size. Moving a step up would make it
// read the initial values instead.
std::string vertex_program(const FfpKey& key) {
    Text t;
    t.add("#version 450 core\n");
    t.text += gl::convention_glsl;
    if (key.pretransformed) t.text += gl::screen_glsl;
    // Location and name both come from the same attribute index, so the fetch can bind by number
    // without asking the linked program.
    for (int a = 0; a < gl::ATTR_COUNT; ++a) {
        const char* type = a == gl::ATTR_NORMAL ? "vec3" : a == gl::ATTR_POINT_SIZE ? "float" : "vec4";
        t.add("layout(location = %d) in %s %s;\n", a, type, gl::attribute_names[a]);
    }
    t.text += varying_decl("out");
    if (key.clip_planes) t.add("out float gl_ClipDistance[%d];\n", MAX_CLIP_PLANES);
    // Unindexed blending uses at most three weights and so four matrices; indexed blending can
    // address the whole palette.
    t.add("uniform mat4 u_world[%d];\n", key.indexed_blend ? MAX_INDEXED_WORLDS : 4);
    if (key.indexed_blend && key.has_normal) t.add("uniform mat3 u_world_normal[%d];\n", MAX_INDEXED_WORLDS);
    t.add(
        "uniform mat4 u_view;\nuniform mat4 u_projection;\n"
        "uniform mat4 u_texture_matrix[8];\nuniform vec4 u_material[4];\nuniform float u_material_power;\n"
        "uniform vec4 u_ambient;\nuniform vec4 u_light_diffuse[8];\nuniform vec4 u_light_specular[8];\n"
        "uniform vec4 u_light_ambient[8];\nuniform vec4 u_light_position[8];\nuniform vec4 u_light_direction[8];\n"
        "uniform vec4 u_light_attenuation[8];\nuniform vec4 u_light_spot[8];\nuniform vec4 u_clip_plane[6];\n"
        "uniform vec4 u_point;\nuniform vec4 u_point_scale;\nuniform vec4 u_fog;\n");
    t.add("void main() {\n");
    t.add("    vec4 position;\n    vec3 P = vec3(0.0);\n    vec3 N = vec3(0.0);\n    vec4 c;\n    float fog = 1.0;\n");
    // Unlit and pre-transformed vertices keep these colours; vertex_lighting overwrites them when
    // it runs.
    t.add("    oD0 = in_diffuse;\n    oD1 = in_specular;\n");
    if (key.pretransformed) {
        t.add("    position = vantrello_screen_to_clip(in_position);\n");
    } else {
        // The last matrix has no stored weight, so 0 to 3 weights mean 1 to 4 matrices.
        int matrices = key.blend_weights + 1;
        // The world matrix of blend m: fixed, or picked by the vertex's
        // m-th index (a colour's components scaled back to bytes).
        char world[MAX_BLEND_MATRICES][48];
        for (int m = 0; m < matrices; ++m) {
            if (key.indexed_blend)
                std::snprintf(world[m], sizeof world[m], "u_world[world_index[%d]]", m);
            else
                std::snprintf(world[m], sizeof world[m], "u_world[%d]", m);
        }
        if (key.indexed_blend) {
            // A colour attribute arrives as 0 to 1, so byte 7 reads as 7 / 255 and needs the
            // factor to become 7 again. The 0.5 added below rounds away the float error before
            // truncation, and the clamp keeps a bad index inside the array.
            t.add("    vec4 index_value = in_blend_indices%s;\n", key.indexed_blend == INDEXED_COLOR ? " * 255.0" : "");
            t.add("    int world_index[4];\n");
            for (int m = 0; m < matrices; ++m)
                t.add("    world_index[%d] = clamp(int(index_value[%d] + 0.5), 0, %d);\n", m, m,
                      MAX_INDEXED_WORLDS - 1);
        }
        if (matrices == 1) {
            t.add("    vec4 world_position = vec4(in_position.xyz, 1.0) * %s;\n", world[0]);
        } else {
            t.add("    float weight[4];\n    float weight_sum = 0.0;\n");
            // Reads the stored weights and gives the last matrix the remainder: 0.5 and 0.3 leave
            // 0.2 for the third. The remainder is not clamped, so weights adding up to more than 1
            // make it negative.
            for (int m = 0; m + 1 < matrices; ++m)
                t.add("    weight[%d] = in_blend_weight[%d];\n    weight_sum += weight[%d];\n", m, m, m);
            t.add("    weight[%d] = 1.0 - weight_sum;\n", matrices - 1);
            t.add("    vec4 world_position = vec4(0.0);\n");
            for (int m = 0; m < matrices; ++m)
                t.add("    world_position += (vec4(in_position.xyz, 1.0) * %s) * weight[%d];\n", world[m], m);
        }
        // world_position stays available separately because the clip plane test further down works
        // in world space.
        t.add("    vec4 view_position = world_position * u_view;\n");
        t.add("    P = view_position.xyz;\n");
        t.add("    position = view_position * u_projection;\n");
        if (key.has_normal) {
            // Normals by the inverse transpose of each world-view matrix;
            // an indexed blend has them made once per draw, not per vertex.
            // Room for the longest world name (47 characters) inside the inverse.
            char normal_matrix[MAX_BLEND_MATRICES][96];
            for (int m = 0; m < matrices; ++m) {
                if (key.indexed_blend)
                    std::snprintf(normal_matrix[m], sizeof normal_matrix[m], "u_world_normal[world_index[%d]]", m);
                else
                    std::snprintf(normal_matrix[m], sizeof normal_matrix[m], "transpose(inverse(mat3(%.47s * u_view)))",
                                  world[m]);
            }
            // Uses the same weights as the position. N starts at zero, so the blended case can
            // simply add up.
            for (int m = 0; m < matrices; ++m) {
                if (matrices == 1)
                    t.add("    N = in_normal * %s;\n", normal_matrix[0]);
                else
                    t.add("    N += (in_normal * %s) * weight[%d];\n", normal_matrix[m], m);
            }
            // Without lighting N is read only by the coordinate generators, which need unit length
            // whatever the render state says. A zero normal is left alone, since normalizing it is
            // undefined.
            if (key.normalize_normals || !key.lighting) t.add("    N = length(N) > 0.0 ? normalize(N) : N;\n");
        }
        if (key.lighting) vertex_lighting(t, key);
        // Bit p of the mask stands for plane p. The planes are tested here, inside the transformed
        // branch, because a pre-transformed vertex has no world position.
        for (int p = 0; p < MAX_CLIP_PLANES; ++p)
            if (key.clip_planes >> p & 1)
                t.add("    gl_ClipDistance[%d] = dot(world_position, u_clip_plane[%d]);\n", p, p);
    }
    // A stage without a texture gets no coordinates, since no fragment code samples it.
    for (int i = 0; i < key.stage_count; ++i)
        if (key.stage[i].texture != TEX_NONE) stage_coordinates(t, key, i);

    // Must be tested before the general case, because this value marks a source and is not a mode
    // fog_formula knows. It reads oD1 after lighting has replaced it.
    if (key.fog_vertex == FOG_FROM_SPECULAR) {
        t.add("    fog = oD1.a;\n");
    } else if (key.fog_vertex) {
        t.add("    float fog_distance = %s;\n", key.range_fog ? "length(P)" : "P.z");
        fog_formula(t, key.fog_vertex, "fog_distance");
        t.add("    fog = clamp(fog, 0.0, 1.0);\n");
    } else if (key.fog_table) {
        // The per-pixel formula reads the camera-space depth (w of a
        // pre-transformed vertex).
        t.add("    fog = %s;\n", key.pretransformed ? "in_position.w != 0.0 ? 1.0 / in_position.w : 1.0" : "P.z");
    }
    // Carries a finished factor for vertex fog but a depth for table fog; fragment_tail tells the
    // two apart by key.fog_table.
    t.add("    oFog = fog;\n");

    if (key.points) {
        t.add("    float size = %s;\n", key.has_point_size ? "in_point_size" : "u_point.x");
        if (key.point_scale) {
            t.add("    float eye = length(P);\n");
            t.add("    float scale_denom = u_point_scale.x + u_point_scale.y * eye + u_point_scale.z * eye * eye;\n");
            // For scale factors (0, 0, 1) and an eye distance of 2 the denominator is 4, so a size
            // of 1 with u_point.w = 600 becomes 600 * 1 * 0.5 = 300. A denominator not above zero
            // leaves the size unscaled.
            t.add("    size = scale_denom > 0.0 ? u_point.w * size * sqrt(1.0 / scale_denom) : size;\n");
        }
        // The limits y and z apply after scaling, and the outer max keeps the point at least one
        // pixel wide even if they are smaller.
        t.add("    gl_PointSize = max(clamp(size, u_point.y, u_point.z), 1.0);\n");
    }
    t.add("    gl_Position = vantrello_d3d_to_gl(position);\n}\n");
    return t.text;
}

// One texture-stage argument (D3DTA with modifiers) of stage `i`.
std::string argument(BYTE arg, int i) {
    // Returns an expression over the variables fragment_program declares. The result is a whole
    // vec4, so operation can take either swizzle from it.
    std::string value;
    switch (arg & D3DTA_SELECTMASK) {
    case D3DTA_DIFFUSE: value = "diffuse"; break;
    case D3DTA_TEXTURE: value = "tex" + std::to_string(i); break;
    case D3DTA_TFACTOR: value = "u_texture_factor"; break;
    case D3DTA_SPECULAR: value = "specular"; break;
    case D3DTA_TEMP: value = "temp"; break;
    case D3DTA_CONSTANT: value = "u_stage_constant[" + std::to_string(i) + "]"; break;
    default: value = "current"; break;
    }
    // The modifiers wrap the text in turn, so an argument with both reads as the inverted alpha in
    // all four components.
    if (arg & D3DTA_COMPLEMENT) value = "(vec4(1.0) - " + value + ")";
    if (arg & D3DTA_ALPHAREPLICATE) value = value + ".aaaa";
    return value;
}

// The expression of an operation over arguments a0, a1, a2 (vec4), on the
// swizzle `sw` ("rgb" or "a").
std::string operation(BYTE op, const char* sw, int i, int stages) {
    // The text relies on the locals a0, a1 and a2 that combine_stage emits around it, and yields a
    // vec3 for "rgb" or a float for "a". Saturation is left to the caller.
    std::string s = sw;
    std::string a0 = "a0." + s, a1 = "a1." + s, a2 = "a2." + s;
    std::string tex = "tex" + std::to_string(i);
    bool alpha = s == "a";
    switch (op) {
    case D3DTOP_SELECTARG1: return a1;
    case D3DTOP_SELECTARG2: return a2;
    case D3DTOP_MODULATE: return a1 + " * " + a2;
    case D3DTOP_MODULATE2X: return "2.0 * " + a1 + " * " + a2;
    case D3DTOP_MODULATE4X: return "4.0 * " + a1 + " * " + a2;
    case D3DTOP_ADD: return a1 + " + " + a2;
    case D3DTOP_ADDSIGNED: return a1 + " + " + a2 + " - 0.5";
    case D3DTOP_ADDSIGNED2X: return "2.0 * (" + a1 + " + " + a2 + " - 0.5)";
    case D3DTOP_SUBTRACT: return a1 + " - " + a2;
    case D3DTOP_ADDSMOOTH: return a1 + " + " + a2 + " - " + a1 + " * " + a2;
    // GLSL's mix gives its second operand at factor 1, so a1 stands second to win at full alpha.
    case D3DTOP_BLENDDIFFUSEALPHA: return "mix(" + a2 + ", " + a1 + ", diffuse.a)";
    case D3DTOP_BLENDTEXTUREALPHA: return "mix(" + a2 + ", " + a1 + ", " + tex + ".a)";
    case D3DTOP_BLENDFACTORALPHA: return "mix(" + a2 + ", " + a1 + ", u_texture_factor.a)";
    case D3DTOP_BLENDTEXTUREALPHAPM: return a1 + " + " + a2 + " * (1.0 - " + tex + ".a)";
    case D3DTOP_BLENDCURRENTALPHA: return "mix(" + a2 + ", " + a1 + ", current.a)";
    case D3DTOP_PREMODULATE:
        // Modulated by the texture of the next stage.
        return i + 1 < stages ? a1 + " * tex" + std::to_string(i + 1) + "." + s : a1;
    // These four mix the colour with the alpha of a1 and have no alpha form, so the alpha channel
    // just takes a1.
    case D3DTOP_MODULATEALPHA_ADDCOLOR: return alpha ? a1 : "a1.rgb + a1.a * a2.rgb";
    case D3DTOP_MODULATECOLOR_ADDALPHA: return alpha ? a1 : "a1.rgb * a2.rgb + a1.a";
    case D3DTOP_MODULATEINVALPHA_ADDCOLOR: return alpha ? a1 : "(1.0 - a1.a) * a2.rgb + a1.rgb";
    case D3DTOP_MODULATEINVCOLOR_ADDALPHA: return alpha ? a1 : "(vec3(1.0) - a1.rgb) * a2.rgb + a1.a";
    case D3DTOP_DOTPRODUCT3:
        // Arguments hold signed vectors packed into 0 to 1. Two equal inputs of (1.0, 0.5, 0.5)
        // unpack to a dot product of 0.25, and the factor 4 brings it to 1.
        return alpha ? "4.0 * (a1.a - 0.5) * (a2.a - 0.5)" : "vec3(4.0 * dot(a1.rgb - 0.5, a2.rgb - 0.5))";
    case D3DTOP_MULTIPLYADD: return a0 + " + " + a1 + " * " + a2;
    case D3DTOP_LERP: return "mix(" + a2 + ", " + a1 + ", " + a0 + ")";
    default: return "current." + s;  // disable and the bump operations leave the value as it is
    }
}

// Returns null for an unset function, for ALWAYS and for NEVER. The caller must treat NEVER first,
// or it would pass every pixel.
const char* compare_operator(BYTE func) {
    switch (func) {
    case D3DCMP_LESS: return "<";
    case D3DCMP_EQUAL: return "==";
    case D3DCMP_LESSEQUAL: return "<=";
    case D3DCMP_GREATER: return ">";
    case D3DCMP_NOTEQUAL: return "!=";
    case D3DCMP_GREATEREQUAL: return ">=";
    default: return nullptr;
    }
}

// Emits the texture read of one stage into its tex variable. A bump stage alters the coordinates
// of the next one, so stages must be emitted in rising order.
void sample_stage(Text& t, const FfpKey& key, int i) {
    const StageKey& s = key.stage[i];
    if (s.texture == TEX_NONE) return;
    t.add("    c = oT%d;\n", i);
    // The divisor is the last component the transform produced: a count of 3 divides by c[2], and
    // an untransformed set by c[3].
    int w = s.transform_count ? s.transform_count - 1 : 3;
    bool cube = s.texture == TEX_CUBE;
    if (s.projected) t.add("    c = c[%d] != 0.0 ? c / c[%d] : c;\n", w, w);
    if (i > 0 && stage_is_bump(key.stage[i - 1].color_op)) {
        const int b = i - 1;
        t.add("    c.xy += vec2(dot(u_bump_matrix[%d].xz, tex%d.rg), dot(u_bump_matrix[%d].yw, tex%d.rg));\n", b, b, b,
              b);
    }
    t.add("    tex%d = texture(u_sampler%d, c.%s);\n", i, i, cube ? "xyz" : "xy");
    if (i > 0 && key.stage[i - 1].color_op == D3DTOP_BUMPENVMAPLUMINANCE)
        t.add("    tex%d.rgb *= clamp(tex%d.b * u_bump_luminance[%d].x + u_bump_luminance[%d].y, 0.0, 1.0);\n", i,
              i - 1, i - 1, i - 1);
}

// Emits a braced block so that each stage can declare a0, a1, a2 and result anew.
void combine_stage(Text& t, const FfpKey& key, int i) {
    const StageKey& s = key.stage[i];
    t.add("    // stage %d\n    {\n", i);
    for (int a = 0; a < 3; ++a) {
        t.add("        vec4 a%d = %s;\n", a, argument(s.color_arg[a], i).c_str());
    }
    t.add("        vec4 result;\n");
    t.add("        result.rgb = %s;\n", operation(s.color_op, "rgb", i, key.stage_count).c_str());
    // The dot product fills alpha as well, so the stage's alpha operation is not emitted.
    if (s.color_op == D3DTOP_DOTPRODUCT3) {
        t.add("        result.a = clamp(result.r, 0.0, 1.0);\n");
    } else {
        // The argument variables are reused for alpha once the colour is computed.
        for (int a = 0; a < 3; ++a) t.add("        a%d = %s;\n", a, argument(s.alpha_arg[a], i).c_str());
        t.add("        result.a = %s;\n", operation(s.alpha_op, "a", i, key.stage_count).c_str());
    }
    // Stored only after both halves are done, so the alpha operation still sees the current value
    // from before this stage.
    t.add("        %s = clamp(result, 0.0, 1.0);\n    }\n", s.result_temp ? "temp" : "current");
}

// What follows the colour of a pixel, with or without a pixel program:
// fog, the alpha test and the write to the target.
void fragment_tail(Text& t, const FfpKey& key) {
    // Expects a variable current in the open main, and closes that main at the end. Fog changes
    // colour but not alpha, so the alpha test sees the same value with or without it.
    if (key.fog_table || key.fog_vertex) {
        t.add("    float fog = oFog;\n");
        if (key.fog_table) fog_formula(t, key.fog_table, "oFog");
        t.add("    current.rgb = mix(u_fog_color.rgb, current.rgb, clamp(fog, 0.0, 1.0));\n");
    }
    if (key.alpha_func == D3DCMP_NEVER) {
        t.add("    discard;\n");
    } else if (const char* op = compare_operator(key.alpha_func)) {
        // Compares in byte steps: an alpha of 0.5 becomes floor(128.0) = 128. u_alpha_ref must
        // therefore be on the 0 to 255 scale, and rounding makes equality tests meaningful.
        t.add("    if (!(floor(current.a * 255.0 + 0.5) %s u_alpha_ref)) discard;\n", op);
    }
    // An alpha-only target gets the alpha in all four components, so it does not matter which one
    // the target keeps.
    t.add("    frag_color = %s;\n}\n", key.target_a8 ? "vec4(current.a)" : "current");
}

// Declares one variable per possible stage, samples all textures, and only then combines.
// PREMODULATE needs this order, as it reads the texture of the following stage.
std::string fragment_program(const FfpKey& key) {
    Text t;
    t.add("#version 450 core\n");
    t.text += varying_decl("in");
    t.add("layout(location = 0) out vec4 frag_color;\n");
    t.add(
        "uniform vec4 u_texture_factor;\nuniform vec4 u_stage_constant[8];\nuniform vec4 u_bump_matrix[8];\n"
        "uniform vec4 u_bump_luminance[8];\nuniform float u_alpha_ref;\nuniform vec4 u_fog_color;\n"
        "uniform vec4 u_fog;\n");
    // The sampler type follows the texture kind in the key, so binding another kind to the stage
    // calls for another program.
    for (int i = 0; i < key.stage_count; ++i) {
        if (key.stage[i].texture == TEX_2D) t.add("uniform sampler2D u_sampler%d;\n", i);
        if (key.stage[i].texture == TEX_CUBE) t.add("uniform samplerCube u_sampler%d;\n", i);
    }
    t.add("void main() {\n");
    t.add(
        "    vec4 diffuse = oD0;\n    vec4 specular = oD1;\n    vec4 current = diffuse;\n"
        "    vec4 temp = vec4(0.0);\n    vec4 c;\n");
    // A texture read on a stage without a texture (the next stage's, for
    // PREMODULATE and the bump operations) is opaque white.
    for (int i = 0; i < MAX_STAGES; ++i) t.add("    vec4 tex%d = vec4(1.0);\n", i);
    for (int i = 0; i < key.stage_count; ++i) sample_stage(t, key, i);
    for (int i = 0; i < key.stage_count; ++i) combine_stage(t, key, i);
    // Added after the last stage and before fog, so highlights are fogged with the rest.
    if (key.specular) t.add("    current.rgb = clamp(current.rgb + specular.rgb, 0.0, 1.0);\n");
    fragment_tail(t, key);
    return t.text;
}

}  // namespace

FfpSource generate(const FfpKey& key) {
    FfpSource source;
    source.vertex_source = vertex_program(key);
    source.fragment_source = fragment_program(key);
    return source;
}

// Wraps a translated pixel program, which must define shade() returning a vec4. It is appended
// after the declarations so it can use the inputs, and shares fragment_tail with the fixed stages.
// Of the key, only the fog, alpha test and target fields count here.
std::string pixel_program_source(const FfpKey& key, const std::string& program) {
    Text t;
    t.add("#version 450 core\n");
    t.text += varying_decl("in");
    t.add(
        "layout(location = 0) out vec4 frag_color;\nuniform float u_alpha_ref;\nuniform vec4 u_fog_color;\n"
        "uniform vec4 u_fog;\n");
    t.text += program;
    t.add("\nvoid main() {\n    vec4 current = shade();\n");
    fragment_tail(t, key);
    return t.text;
}

const char* varying_declarations(bool outputs) { return varying_decl(outputs ? "out" : "in"); }

}  // namespace plat::ffp
