#include <windows.h>
#include <d3d12.h>
#include <dxgi1_6.h>

#include <algorithm>
#include <cstdint>

#include "platform/graphics_adapters.h"
#include "win32_text.h"

namespace tolvane::platform {

namespace {

// Above this much memory of its own an adapter is taken for a discrete GPU; integrated ones
// report a small carve-out of system memory.
constexpr SIZE_T kDiscreteMemory = 512ull * 1024 * 1024;
constexpr UINT kMicrosoftVendor = 0x1414;  // the Basic Render Driver and WARP

// Releases a COM pointer at the end of the scope.
template <typename T>
struct Held {
  T* p = nullptr;
  Held() = default;
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
  ~Held() {
    if (p != nullptr) p->Release();
  }
};

std::uint64_t luid_bits(const LUID& luid) {
  return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(luid.HighPart)) << 32) | luid.LowPart;
}

GraphicsAdapter adapter_record(IDXGIAdapter1* adapter) {
  DXGI_ADAPTER_DESC1 description{};
  GraphicsAdapter record;
  record.backend = GraphicsBackend::Direct3D12;
  if (FAILED(adapter->GetDesc1(&description))) {
    record.can_present = false;
    return record;
  }
  record.name = narrow(description.Description);
  record.system_id = luid_bits(description.AdapterLuid);
  const bool software =
      (description.Flags & DXGI_ADAPTER_FLAG_SOFTWARE) != 0 || description.VendorId == kMicrosoftVendor;
  if (software) {
    record.device_type = GraphicsDeviceType::Cpu;
  } else {
    record.device_type = description.DedicatedVideoMemory > kDiscreteMemory ? GraphicsDeviceType::DiscreteGpu
                                                                            : GraphicsDeviceType::IntegratedGpu;
  }
  // With no device pointer the call only answers whether a device could be made; any adapter with
  // a device presents to a window through DXGI.
  record.can_present = SUCCEEDED(D3D12CreateDevice(adapter, D3D_FEATURE_LEVEL_11_0, __uuidof(ID3D12Device), nullptr));
  return record;
}

}  // namespace

std::vector<GraphicsAdapter> system_graphics_adapters(bool low_power) {
  std::vector<GraphicsAdapter> adapters;
  Held<IDXGIFactory4> factory;
  if (FAILED(CreateDXGIFactory1(__uuidof(IDXGIFactory4), reinterpret_cast<void**>(&factory.p)))) return adapters;
  Held<IDXGIFactory6> by_preference;
  (void)factory.p->QueryInterface(__uuidof(IDXGIFactory6), reinterpret_cast<void**>(&by_preference.p));
  const DXGI_GPU_PREFERENCE preference =
      low_power ? DXGI_GPU_PREFERENCE_MINIMUM_POWER : DXGI_GPU_PREFERENCE_HIGH_PERFORMANCE;
  for (UINT i = 0;; ++i) {
    Held<IDXGIAdapter1> adapter;
    const HRESULT found = by_preference.p != nullptr
                              ? by_preference.p->EnumAdapterByGpuPreference(i, preference, __uuidof(IDXGIAdapter1),
                                                                            reinterpret_cast<void**>(&adapter.p))
                              : factory.p->EnumAdapters1(i, &adapter.p);
    if (FAILED(found) || adapter.p == nullptr) break;
    adapters.push_back(adapter_record(adapter.p));
  }
  // WARP, where the system has it (Wine answers E_NOTIMPL) and did not list it among the others.
  Held<IDXGIAdapter1> warp;
  if (SUCCEEDED(factory.p->EnumWarpAdapter(__uuidof(IDXGIAdapter1), reinterpret_cast<void**>(&warp.p))) &&
      warp.p != nullptr) {
    GraphicsAdapter record = adapter_record(warp.p);
    record.device_type = GraphicsDeviceType::Cpu;
    const bool listed = std::any_of(adapters.begin(), adapters.end(),
                                    [&](const GraphicsAdapter& a) { return a.system_id == record.system_id; });
    if (!listed) adapters.push_back(std::move(record));
  }
  return adapters;
}

}  // namespace tolvane::platform
