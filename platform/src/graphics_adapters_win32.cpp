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

}  // namespace

std::vector<GraphicsAdapter> system_graphics_adapters() {
  std::vector<GraphicsAdapter> adapters;
  IDXGIFactory1* factory = nullptr;
  if (FAILED(CreateDXGIFactory1(__uuidof(IDXGIFactory1), reinterpret_cast<void**>(&factory)))) return adapters;
  for (UINT i = 0;; ++i) {
    IDXGIAdapter1* adapter = nullptr;
    if (FAILED(factory->EnumAdapters1(i, &adapter)) || adapter == nullptr) break;
    DXGI_ADAPTER_DESC1 description{};
    if (SUCCEEDED(adapter->GetDesc1(&description))) {
      GraphicsAdapter record;
      record.name = narrow(description.Description);
      const bool software =
          (description.Flags & DXGI_ADAPTER_FLAG_SOFTWARE) != 0 || description.VendorId == kMicrosoftVendor;
      if (software) {
        record.device_type = GraphicsDeviceType::Cpu;
      } else {
        record.device_type = description.DedicatedVideoMemory > kDiscreteMemory ? GraphicsDeviceType::DiscreteGpu
                                                                                : GraphicsDeviceType::IntegratedGpu;
      }
      record.backend = GraphicsBackend::OpenGl;
      adapters.push_back(std::move(record));
    }
    adapter->Release();
  }
  factory->Release();
  return adapters;
}

}  // namespace tolvane::platform
