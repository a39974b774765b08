// Effects created from files: the file's text kept for its device.
#include <string>

#include "platform/d3dx9.h"
#include "platform/d3dx9effect.h"
#include "platform/files.h"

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

bool read_text(const char* path, std::string* out) {
    const FileHandle h = open_file(path, FileMode::read);
    if (h == INVALID_HANDLE_VALUE) return false;
    const std::int64_t size = file_size(h);
    std::uint32_t got = 0;
    bool ok = size > 0 && size <= 0x7FFFFFFF;
    if (ok) {
        out->resize(size_t(size));
        ok = read_file(h, out->data(), std::uint32_t(size), &got) && got == std::uint32_t(size);
    }
    close_file(h);
    return ok;
}

}  // namespace
}  // namespace plat::d3dx

HRESULT D3DXCreateEffectFromFileA(IDirect3DDevice9* device, const char* file, const D3DXMACRO*, ID3DXInclude*, DWORD,
                                  ID3DXEffectPool*, ID3DXEffect** effect, ID3DXBuffer** errors) {
    if (errors) *errors = nullptr;
    if (!device || !file || !effect) return D3DERR_INVALIDCALL;
    *effect = nullptr;
    std::string text;
    if (!plat::d3dx::read_text(file, &text)) return D3DXERR_INVALIDDATA;
    *effect = new plat::d3dx::Effect(device, std::move(text));
    return D3D_OK;
}
