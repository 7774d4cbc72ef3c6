#include <windows.h>
#include <dxgi.h>

#include "platform/graphics_adapters.h"
#include "win32_text.h"

namespace tolvane::platform {

namespace {

// Above this much memory of its own an adapter is taken for a discrete GPU; integrated ones
// report a small carve-out of system memory.
constexpr SIZE_T kDiscreteMemory = 512ull * 1024 * 1024;
constexpr UINT kMicrosoftVendor = 0x1414;  // the Basic Render Driver and WARP
constexpr int kFeatureLevel11 = 0xb000;     // D3D_FEATURE_LEVEL_11_0
// IID_ID3D12Device, so that d3d12.h (absent on older systems' SDKs) is not needed.
constexpr GUID kD3d12Device = {0x189819f1, 0x1db6, 0x4b57, {0xbe, 0x54, 0x18, 0x21, 0x33, 0x9b, 0x85, 0xf7}};

using CreateDevice = HRESULT(WINAPI*)(IUnknown*, int, REFIID, void**);

// D3D12CreateDevice with no output pointer only asks whether a device could be made. The DLL is
// looked up at run time: systems before Windows 10 have none.
CreateDevice d3d12_create_device() {
  static const CreateDevice create = [] () -> CreateDevice {
    HMODULE library = LoadLibraryExW(L"d3d12.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (library == nullptr) return nullptr;
    return reinterpret_cast<CreateDevice>(reinterpret_cast<void*>(GetProcAddress(library, "D3D12CreateDevice")));
  }();
  return create;
}

}  // namespace

std::vector<GraphicsAdapter> system_graphics_adapters() {
  std::vector<GraphicsAdapter> adapters;
  IDXGIFactory1* factory = nullptr;
  if (FAILED(CreateDXGIFactory1(__uuidof(IDXGIFactory1), reinterpret_cast<void**>(&factory)))) return adapters;
  const CreateDevice create_device = d3d12_create_device();
  for (UINT i = 0;; ++i) {
    IDXGIAdapter1* adapter = nullptr;
    if (factory->EnumAdapters1(i, &adapter) == DXGI_ERROR_NOT_FOUND) break;
    DXGI_ADAPTER_DESC1 description{};
    if (SUCCEEDED(adapter->GetDesc1(&description))) {
      GraphicsAdapter record;
      record.name = narrow(description.Description);
      const bool software = (description.Flags & DXGI_ADAPTER_FLAG_SOFTWARE) != 0 || description.VendorId == kMicrosoftVendor;
      if (software) {
        record.device_type = GraphicsDeviceType::Cpu;
      } else {
        record.device_type = description.DedicatedVideoMemory > kDiscreteMemory ? GraphicsDeviceType::DiscreteGpu
                                                                                 : GraphicsDeviceType::IntegratedGpu;
      }
      const bool d3d12 = create_device != nullptr &&
                         SUCCEEDED(create_device(adapter, kFeatureLevel11, kD3d12Device, nullptr));
      record.backend = d3d12 ? GraphicsBackend::Direct3D12 : GraphicsBackend::OpenGl;
      adapters.push_back(std::move(record));
    }
    adapter->Release();
  }
  factory->Release();
  return adapters;
}

}  // namespace tolvane::platform
