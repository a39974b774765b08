// Effects created from files: the file's text kept for its device.
#include <string>
#include <vector>

#include "platform/d3dx9.h"
#include "platform/d3dx9effect.h"
#include "image_codec.h"

namespace plat::d3dx {
namespace {

class Effect final : public ID3DXEffect {
public:
    Effect(IDirect3DDevice9* owner, std::string text) : device(owner), text(std::move(text)) { device->AddRef(); }

    ULONG AddRef() override { return ++references; }
    ULONG Release() override {
        const ULONG left = --references;
        if (left == 0) delete this;
        return left;
    }
    HRESULT GetDevice(IDirect3DDevice9** out) override {
        if (!out) return D3DERR_INVALIDCALL;
        *out = device;
        device->AddRef();
        return D3D_OK;
    }
    const char* source_text() override { return text.c_str(); }

private:
    ~Effect() override { device->Release(); }

    ULONG references = 1;
    IDirect3DDevice9* device;
    std::string text;
};

}  // namespace
}  // namespace plat::d3dx

HRESULT D3DXCreateEffectFromFileA(IDirect3DDevice9* device, const char* file, const D3DXMACRO*, ID3DXInclude*, DWORD,
                                  ID3DXEffectPool*, ID3DXEffect** effect, ID3DXBuffer** errors) {
    if (errors) *errors = nullptr;
    if (!device || !file || !effect) return D3DERR_INVALIDCALL;
    *effect = nullptr;
    std::vector<std::uint8_t> bytes;
    const HRESULT read = plat::d3dx::read_whole_file(file, bytes);
    if (FAILED(read)) return read;
    *effect = new plat::d3dx::Effect(device, std::string(bytes.begin(), bytes.end()));
    return D3D_OK;
}
