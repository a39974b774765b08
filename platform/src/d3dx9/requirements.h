#pragma once
// The device's texture requirements, shared by texture creation and loading.
#include "platform/d3d9.h"

namespace plat::d3dx {

// D3DXCheckTextureRequirements, for a 2D texture or (cube) a cube texture
// whose edge is `width` (`height` ignored).
HRESULT check_requirements(IDirect3DDevice9* device, UINT* width, UINT* height, UINT* levels, DWORD usage,
                           D3DFORMAT* format, D3DPOOL pool, bool cube);

// Rounded up to a power of two.
UINT pow2_at_least(UINT v);
// Levels of a full mip chain down to 1 x 1.
UINT full_chain(UINT width, UINT height);

}  // namespace plat::d3dx
