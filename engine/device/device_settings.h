#pragma once
// The player's settings the device reads when it picks its shaders and its
// texture folders. The settings are the application shell's (its config,
// engine/app/config.h), on a floor above the device; the device asks them
// through this table, which the shell fills in (engine/app/config.cpp),
// constant-initialised so that it holds before anything runs.
#include "engine/base/types.h"

struct DeviceSettingsHooks {
    bool (*shader_effects)();
    bool (*specular)();
    // Specular light by its second method.
    bool (*specular_method)();
    bool (*detail_maps)();
    i32 (*quality_level)();
    // The texture folders' quality, 0 the lowest.
    i32 (*texture_quality)();
};

extern const DeviceSettingsHooks device_settings;
