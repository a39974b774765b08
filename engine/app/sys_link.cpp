/*
 * Gives the 3D engine fixed answers, except the camera position, asked of the game's hooks.
 */
#include "engine/app/sys_link.h"

#include "engine/app/sys.h"
#include "engine/app/tick_hooks.h"

i32 sys_link_model_hook(const char*, void*, void*) { return 0; }

void sys_link_particle_hook(void*) {}

void sys_link_camera_position(float out[3]) {
    // Zeroed first, so an early return or a refusal leaves a defined position.
    out[0] = out[1] = out[2] = 0;
    if (sys.game_mode != GAME_MODE_CITY || !tick_hooks) return;
    float camera[3];
    if (tick_hooks->camera_position(camera)) {
        out[0] = camera[0];
        out[1] = camera[1];
        out[2] = camera[2];
    }
}

float sys_link_far_distance() { return 25000000.0f; }
