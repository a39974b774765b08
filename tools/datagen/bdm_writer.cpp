/*
 * Writes building walls as one byte string: an eight-byte head, then fixed-size records whose
 * fields depend on the version. A record takes 315 bytes in version 1, 316 in version 2 with the
 * column, and 332 in version 3 with 16 colour bytes.
 */
#include "tools/datagen/bdm_writer.h"

#include <stdexcept>

#include "tools/datagen/bytes.h"

namespace datagen {

namespace {
constexpr size_t kTextureField = 261;
}

std::string bdm_image(const std::vector<BdmWall>& walls, int version) {
    if (version < 1 || version > 3) throw std::invalid_argument("bdm: version 1 to 3");
    std::string out = "BDM_";
    put_u16(out, unsigned(version));
    put_u16(out, unsigned(walls.size()));
    for (const BdmWall& w : walls) {
        for (int c = 0; c < 4; ++c) {
            // Colours are interleaved with the corners: in version 3 four colour bytes follow the
            // three floats of their corner.
            for (float v : w.corners[c]) put_f32(out, v);
            if (version == 3)
                for (std::uint8_t b : w.colors[c]) put_u8(out, b);
        }
        put_u8(out, unsigned(w.kind));
        put_u8(out, unsigned(w.variant));
        put_u16(out, unsigned(w.segments));
        put_u16(out, unsigned(w.storeys));
        // The longest name has 260 characters, which leaves one zero byte to end the field.
        if (w.texture.size() >= kTextureField) throw std::invalid_argument("bdm: texture name too long");
        std::string name = w.texture;
        name.resize(kTextureField, '\0');
        out += name;
        if (version >= 2) put_u8(out, unsigned(w.column));
    }
    return out;
}

BdmWall bdm_upright_wall(float x0, float y0, float x1, float y1, float z0, float z1, int kind, int variant,
                         int segments, int storeys, int column) {
    BdmWall w;
    // Top comes before bottom at both ends, the order in which bdm_image writes the corners.
    // Colours and texture keep their defaults.
    w.corners = {{{x0, y0, z1}, {x0, y0, z0}, {x1, y1, z1}, {x1, y1, z0}}};
    w.kind = kind;
    w.variant = variant;
    w.segments = segments;
    w.storeys = storeys;
    w.column = column;
    return w;
}

}  // namespace datagen
