#include "engine/device/rle_sprite.h"

RleStreamPos rle_skip(RleStreamPos pos, u32 n, const u8* end) {
    const u8* at = pos.at;
    u32 carried = pos.carried;
    while (n > 0) {
        if (at >= end) return {end, 0};
        const u8* run_start = at;
        u8 code = *at++;
        if (code < RLE_RUN) {
            n--;
            carried = 0;
            continue;
        }
        u32 length;
        if (code == RLE_RUN) {
            if (at >= end) return {end, 0};
            length = *at++;
        } else {
            length = 256u - code;
        }
        u32 left = length > carried ? length - carried : 0;
        if (n >= left) {
            n -= left;
            carried = 0;
            continue;
        }
        return {run_start, u8(carried + n)};
    }
    return {at, u8(carried)};
}

u8 rle_code_at(const RleSprite* sprite, int x, int y, u32 stream_bytes) {
    if (x < 0 || y < 0 || x >= sprite->width || y >= sprite->height) return RLE_TRANSPARENT;
    const u8* end = sprite->codes() + stream_bytes;
    RleStreamPos pos = rle_skip({sprite->codes(), 0}, u32(y) * sprite->width + u32(x), end);
    if (pos.at >= end) return RLE_TRANSPARENT;
    u8 code = *pos.at;
    return code < RLE_RUN ? code : RLE_TRANSPARENT;
}
