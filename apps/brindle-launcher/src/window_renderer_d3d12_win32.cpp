// The Direct3D 12 renderer: a device on the chosen DXGI adapter, a flip-model swap chain (through
// DirectComposition, or on the window's handle), two frames in flight, and Dear ImGui's Direct3D
// 12 back-end drawing the GUI.
#include <windows.h>
#include <d3d12.h>
#include <d3dcompiler.h>
#include <dcomp.h>
#include <dxgi1_6.h>

#define GLFW_EXPOSE_NATIVE_WIN32
#include <GLFW/glfw3.h>
#include <GLFW/glfw3native.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "backends/imgui_impl_dx12.h"
#include "imgui.h"
#include "log_targets.h"
#include "platform/log.h"
#include "ui/toolkit/d3d12_texture_renderer.h"
#include "window_renderer.h"

namespace {

// The DLL whose D3DCompile compiles the GUI back-end's shaders; loaded at the first compile.
std::string g_shader_compiler = "d3dcompiler_47.dll";
// The loaded compiler DLL and, below it, the name it was loaded under. The two change together, so
// that D3DCompile notices when g_shader_compiler names another DLL.
HMODULE g_shader_compiler_module = nullptr;
std::string g_shader_compiler_loaded;

}  // namespace

// Dear ImGui's Direct3D 12 back-end compiles its shaders through D3DCompile; the program provides
// it, handing the call to the compiler the renderer's shader-compiler switch names. No import
// library ties the program to one compiler DLL.
extern "C" HRESULT WINAPI D3DCompile(const void* data, SIZE_T data_size, const char* filename,
                                     const D3D_SHADER_MACRO* defines, ID3DInclude* include, const char* entrypoint,
                                     const char* target, UINT sflags, UINT eflags, ID3DBlob** shader,
                                     ID3DBlob** error_messages) {
  using Compile = HRESULT(WINAPI*)(const void*, SIZE_T, const char*, const D3D_SHADER_MACRO*, ID3DInclude*, const char*,
                                   const char*, UINT, UINT, ID3DBlob**, ID3DBlob**);
  // A failed load leaves the module null, so the next compile tries again even under the same
  // name.
  if (g_shader_compiler_module == nullptr || g_shader_compiler_loaded != g_shader_compiler) {
    g_shader_compiler_module = LoadLibraryA(g_shader_compiler.c_str());
    g_shader_compiler_loaded = g_shader_compiler;
  }
  // A DLL that does not load and one that lacks the export both come back as a failed HRESULT,
  // which makes the back-end's object creation in start() fail.
  if (g_shader_compiler_module == nullptr) return HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND);
  const auto compile =
      reinterpret_cast<Compile>(reinterpret_cast<void*>(GetProcAddress(g_shader_compiler_module, "D3DCompile")));
  if (compile == nullptr) return HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND);
  return compile(data, data_size, filename, defines, include, entrypoint, target, sflags, eflags, shader,
                 error_messages);
}

namespace tolvane::launcher {
namespace {

// The renderer's set-up: at most two frames queued ahead of the display, vertical sync on.
constexpr UINT kFrameLatency = 2;
// The number of Frame slots, each with its own command allocator, and the count Dear ImGui is
// given for its own per-frame buffers.
constexpr UINT kFramesInFlight = kFrameLatency;
// One more than the frames in flight, so the back-buffer index and the frame slot run in different
// cycles and cannot stand in for each other.
constexpr UINT kBackBuffers = 3;
// Present waits for one vertical blank per frame.
constexpr UINT kSyncInterval = 1;
// Shader resource views: slot 0 is Dear ImGui's own font texture, the rest the toolkit's textures
// (the glyph atlas and the pictures the cache keeps).
constexpr UINT kTextureSlots = 8192;
// Four bytes a pixel in RGBA order, which read_back relies on when it copies rows straight into an
// RgbaImage. The GUI's pipeline is made for this format too, so it has to match the swap chain's.
constexpr DXGI_FORMAT kFormat = DXGI_FORMAT_R8G8B8A8_UNORM;
// Used both to make the swap chain and to resize it: ResizeBuffers cannot add or drop the
// waitable-object flag, so the two calls must agree.
constexpr UINT kSwapChainFlags = DXGI_SWAP_CHAIN_FLAG_FRAME_LATENCY_WAITABLE_OBJECT;

// Takes the pointer by reference and nulls it, so a null or an already released pointer does
// nothing. make_swap_chain also depends on the nulling to see that a composition chain was given
// up.
template <typename T>
void release(T*& p) {
  if (p != nullptr) p->Release();
  p = nullptr;
}

// The longest text is "0x" with eight digits and the terminator, 11 of the 16 bytes; a removed
// device reads "0x887a0005".
std::string hresult_text(HRESULT result) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08lx", static_cast<unsigned long>(result));
  return text;
}

Error failed(const std::string& what, HRESULT result) { return make_error(what + " (" + hresult_text(result) + ")"); }

// Splits the 64-bit adapter id into the two halves DXGI wants: 0x0000000100000002 becomes HighPart
// 1 and LowPart 2.
LUID luid_of(std::uint64_t bits) {
  LUID luid;
  luid.LowPart = static_cast<DWORD>(bits & 0xffffffffu);
  luid.HighPart = static_cast<LONG>(bits >> 32);
  return luid;
}

void log_warning(const std::string& text) { platform::log(platform::LogLevel::Warn, log_targets::kProgram, text); }

// Owns the Direct3D objects of one window through raw COM pointers, released in the destructor.
// start() must have succeeded before anything is drawn; a frame then goes through new_frame,
// render, read_back if wanted, and present. One command list serves both render and read_back,
// each resetting it on its own allocator. Once lost_ is set nothing is drawn again, and the
// renderer has to be replaced.
class D3d12Renderer final : public WindowRenderer {
 public:
  D3d12Renderer(GLFWwindow* window, platform::GraphicsAdapter adapter)
      : window_(window), hwnd_(glfwGetWin32Window(window)), adapter_(std::move(adapter)) {}

  // Also runs after a start() that failed halfway, so each step copes with objects that were not
  // made. The GPU is waited for first, since it may still be using what is released below. The GUI
  // back-end and the textures go before the device, queue and descriptor heap they were given.
  ~D3d12Renderer() override {
    finish_queue();
    if (backend_started_) ImGui_ImplDX12_Shutdown();
    textures_.reset();
    release_back_buffers();
    if (latency_wait_ != nullptr) CloseHandle(latency_wait_);
    release(visual_);
    release(target_);
    release(composition_);
    release(swap_chain_);
    release(list_);
    for (Frame& frame : frames_) release(frame.allocator);
    release(readback_allocator_);
    release(fence_);
    if (fence_event_ != nullptr) CloseHandle(fence_event_);
    release(rtv_heap_);
    release(srv_heap_);
    release(queue_);
    release(device_);
    release(factory_);
  }
  D3d12Renderer(const D3d12Renderer&) = delete;
  D3d12Renderer& operator=(const D3d12Renderer&) = delete;

  // Makes the objects in order of dependence and returns at the first failure. What was made by
  // then stays in the fields for the destructor to release.
  Result<void> start(const RendererSwitches& switches) {
    if (switches.fail_d3d12_device) return make_error("no Direct3D 12 device (the test switch refused it)");
    HRESULT hr = CreateDXGIFactory1(__uuidof(IDXGIFactory4), reinterpret_cast<void**>(&factory_));
    if (FAILED(hr)) return failed("no DXGI factory", hr);
    IDXGIAdapter1* dxgi_adapter = nullptr;
    // Finds the adapter by its LUID, not by its position in a list, so a changed enumeration order
    // cannot pick another one. The call fails if the adapter has gone since it was listed.
    hr = factory_->EnumAdapterByLuid(luid_of(adapter_.system_id), __uuidof(IDXGIAdapter1),
                                     reinterpret_cast<void**>(&dxgi_adapter));
    if (FAILED(hr)) return failed("the adapter is gone", hr);
    hr = D3D12CreateDevice(dxgi_adapter, D3D_FEATURE_LEVEL_11_0, __uuidof(ID3D12Device),
                           reinterpret_cast<void**>(&device_));
    // The device does not need this reference any more, so it is dropped before the result is
    // checked, on success and failure alike.
    dxgi_adapter->Release();
    if (FAILED(hr)) return failed("no Direct3D 12 device", hr);

    D3D12_DESCRIPTOR_HEAP_DESC srv{};
    srv.Type = D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV;
    srv.NumDescriptors = kTextureSlots;
    // Shaders can only reach descriptors in a shader-visible heap, and only one heap of this type
    // can be bound at a time, so the font and the toolkit's textures share this one.
    srv.Flags = D3D12_DESCRIPTOR_HEAP_FLAG_SHADER_VISIBLE;
    hr = device_->CreateDescriptorHeap(&srv, __uuidof(ID3D12DescriptorHeap), reinterpret_cast<void**>(&srv_heap_));
    if (FAILED(hr)) return failed("no texture heap", hr);
    D3D12_COMMAND_QUEUE_DESC queue{};
    queue.Type = D3D12_COMMAND_LIST_TYPE_DIRECT;
    hr = device_->CreateCommandQueue(&queue, __uuidof(ID3D12CommandQueue), reinterpret_cast<void**>(&queue_));
    if (FAILED(hr)) return failed("no command queue", hr);
    D3D12_DESCRIPTOR_HEAP_DESC rtv{};
    rtv.Type = D3D12_DESCRIPTOR_HEAP_TYPE_RTV;
    rtv.NumDescriptors = kBackBuffers;
    hr = device_->CreateDescriptorHeap(&rtv, __uuidof(ID3D12DescriptorHeap), reinterpret_cast<void**>(&rtv_heap_));
    if (FAILED(hr)) return failed("no render-target heap", hr);
    for (Frame& frame : frames_) {
      hr = device_->CreateCommandAllocator(D3D12_COMMAND_LIST_TYPE_DIRECT, __uuidof(ID3D12CommandAllocator),
                                           reinterpret_cast<void**>(&frame.allocator));
      if (FAILED(hr)) return failed("no command allocator", hr);
    }
    hr = device_->CreateCommandAllocator(D3D12_COMMAND_LIST_TYPE_DIRECT, __uuidof(ID3D12CommandAllocator),
                                         reinterpret_cast<void**>(&readback_allocator_));
    if (FAILED(hr)) return failed("no command allocator", hr);
    hr = device_->CreateCommandList(0, D3D12_COMMAND_LIST_TYPE_DIRECT, frames_[0].allocator, nullptr,
                                    __uuidof(ID3D12GraphicsCommandList), reinterpret_cast<void**>(&list_));
    if (FAILED(hr)) return failed("no command list", hr);
    // A new command list is open for recording, but render begins with Reset, which needs a closed
    // one.
    list_->Close();
    hr = device_->CreateFence(0, D3D12_FENCE_FLAG_NONE, __uuidof(ID3D12Fence), reinterpret_cast<void**>(&fence_));
    if (FAILED(hr)) return failed("no fence", hr);
    // An auto-reset event, initially unsignalled: each wait that it ends also rearms it for the
    // next.
    fence_event_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (fence_event_ == nullptr) return make_error("no fence event");

    if (Result<void> made = make_swap_chain(switches.window_handle_presentation); !made) return made;

    // The 1 keeps the toolkit's textures off slot 0, which Dear ImGui's font takes through the
    // heap-start handles passed below.
    textures_ = ui::d3d12_texture_renderer(device_, queue_, srv_heap_, 1);
    // Has to be set before the back-end's objects are created, because that is when D3DCompile
    // reads it.
    g_shader_compiler = switches.shader_compiler;
    if (!ImGui_ImplDX12_Init(device_, static_cast<int>(kFramesInFlight), kFormat, srv_heap_,
                             srv_heap_->GetCPUDescriptorHandleForHeapStart(),
                             srv_heap_->GetGPUDescriptorHandleForHeapStart())) {
      return make_error("the Direct3D 12 renderer of the GUI could not start");
    }
    // Set as soon as the initialisation succeeds, so that the destructor shuts the back-end down
    // even if one of the checks below fails.
    backend_started_ = true;
    // The back-end would make its shaders and pipeline at its first frame and ignore a failure;
    // made here, a compiler that cannot compile them sends the window to OpenGL.
    if (!ImGui_ImplDX12_CreateDeviceObjects()) {
      return make_error("the shaders did not compile with " + switches.shader_compiler);
    }
    // Comes last, since the probe needs the swap chain, the pipeline and the font texture all in
    // place.
    if (!draws_textures()) return make_error("the device draws no textures");
    return {};
  }

  RendererBackend backend() const override { return RendererBackend::Direct3D12; }
  platform::GraphicsAdapter adapter() const override { return adapter_; }
  ui::TextureRenderer& textures() override { return *textures_; }

  // The wait ends after a second at the latest, so a display that takes no frames slows the loop
  // but cannot hang it. Without a waitable object there is no wait here, and only the fences and
  // Present pace the frames.
  void new_frame() override {
    // Waits until the display has taken one of the queued frames.
    if (latency_wait_ != nullptr) WaitForSingleObjectEx(latency_wait_, 1000, TRUE);
    ImGui_ImplDX12_NewFrame();
  }

  // Records and submits one frame without showing it. A size of zero, as a minimised window has,
  // or a lost device draws nothing.
  void render(ImDrawData* data, const std::array<float, 4>& background, int width, int height,
              float pixels_per_point) override {
    // Cleared before the early returns, so that present and read_back do not take an older frame
    // for this one.
    rendered_ = false;
    if (lost_ || width <= 0 || height <= 0) return;
    if (static_cast<UINT>(width) != width_ || static_cast<UINT>(height) != height_) {
      if (!resize(static_cast<UINT>(width), static_cast<UINT>(height))) return;
    }
    // The slots alternate with the frames presented: frame 4 uses slot 0 and frame 5 slot 1.
    // Waiting on the slot's fence is required before the reset, because an allocator's memory must
    // not be reused while the GPU still executes commands from it.
    Frame& frame = frames_[frame_count_ % kFramesInFlight];
    wait_for(frame.fence_value);
    frame.allocator->Reset();
    list_->Reset(frame.allocator, nullptr);
    // The swap chain decides which buffer comes next; its index cannot be derived from the frame
    // slot.
    const UINT back = swap_chain_->GetCurrentBackBufferIndex();
    // A back buffer must be in the present state whenever it is handed to the display, so this
    // change is undone after the drawing.
    transition(back_buffers_[back], D3D12_RESOURCE_STATE_PRESENT, D3D12_RESOURCE_STATE_RENDER_TARGET);
    const D3D12_CPU_DESCRIPTOR_HANDLE rtv = rtv_handle(back);
    list_->OMSetRenderTargets(1, &rtv, FALSE, nullptr);
    list_->ClearRenderTargetView(rtv, background.data(), 0, nullptr);
    list_->SetDescriptorHeaps(1, &srv_heap_);
    // The back-end draws the draw data in pixels (it reads no framebuffer scale): the points are
    // scaled here, as OpenGL's projection does it.
    to_pixels(data, pixels_per_point);
    ImGui_ImplDX12_RenderDrawData(data, list_);
    transition(back_buffers_[back], D3D12_RESOURCE_STATE_RENDER_TARGET, D3D12_RESOURCE_STATE_PRESENT);
    list_->Close();
    ID3D12CommandList* lists[] = {list_};
    queue_->ExecuteCommandLists(1, lists);
    // Signalled after the submission, so reaching this value means that the GPU has finished with
    // the slot's allocator.
    frame.fence_value = signal();
    rendered_ = true;
  }

  // Copies the current back buffer to CPU memory and waits for the copy. It must come between
  // render and present, since presenting moves the current index on to another buffer. Any failure
  // gives an empty image.
  RgbaImage read_back() override {
    RgbaImage image;
    if (!rendered_) return image;
    ID3D12Resource* back = back_buffers_[swap_chain_->GetCurrentBackBufferIndex()];
    D3D12_RESOURCE_DESC description = back->GetDesc();
    D3D12_PLACED_SUBRESOURCE_FOOTPRINT footprint{};
    UINT64 size = 0;
    // Asks for the layout of the copy: rows in a buffer are padded to a multiple of 256 bytes. A
    // width of 1120 has 4480 bytes of pixels per row but a pitch of 4608.
    device_->GetCopyableFootprints(&description, 0, 1, 0, &footprint, nullptr, nullptr, &size);
    D3D12_HEAP_PROPERTIES heap{};
    heap.Type = D3D12_HEAP_TYPE_READBACK;
    D3D12_RESOURCE_DESC buffer{};
    buffer.Dimension = D3D12_RESOURCE_DIMENSION_BUFFER;
    buffer.Width = size;
    buffer.Height = 1;
    buffer.DepthOrArraySize = 1;
    buffer.MipLevels = 1;
    buffer.SampleDesc.Count = 1;
    buffer.Layout = D3D12_TEXTURE_LAYOUT_ROW_MAJOR;
    ID3D12Resource* readback = nullptr;
    if (FAILED(device_->CreateCommittedResource(&heap, D3D12_HEAP_FLAG_NONE, &buffer, D3D12_RESOURCE_STATE_COPY_DEST,
                                                nullptr, __uuidof(ID3D12Resource),
                                                reinterpret_cast<void**>(&readback)))) {
      return image;
    }
    finish_queue();
    readback_allocator_->Reset();
    list_->Reset(readback_allocator_, nullptr);
    transition(back, D3D12_RESOURCE_STATE_PRESENT, D3D12_RESOURCE_STATE_COPY_SOURCE);
    D3D12_TEXTURE_COPY_LOCATION from{};
    from.pResource = back;
    from.Type = D3D12_TEXTURE_COPY_TYPE_SUBRESOURCE_INDEX;
    D3D12_TEXTURE_COPY_LOCATION to{};
    to.pResource = readback;
    to.Type = D3D12_TEXTURE_COPY_TYPE_PLACED_FOOTPRINT;
    to.PlacedFootprint = footprint;
    list_->CopyTextureRegion(&to, 0, 0, 0, &from, nullptr);
    transition(back, D3D12_RESOURCE_STATE_COPY_SOURCE, D3D12_RESOURCE_STATE_PRESENT);
    list_->Close();
    ID3D12CommandList* lists[] = {list_};
    queue_->ExecuteCommandLists(1, lists);
    // The copy has to be complete before the buffer is mapped and before it is released.
    finish_queue();
    void* mapped = nullptr;
    const D3D12_RANGE whole{0, static_cast<SIZE_T>(size)};
    if (SUCCEEDED(readback->Map(0, &whole, &mapped))) {
      image.width = static_cast<int>(description.Width);
      image.height = static_cast<int>(description.Height);
      const std::size_t row = static_cast<std::size_t>(description.Width) * 4;
      const std::size_t rows = description.Height;
      image.rgba.resize(row * rows);
      // Copies row by row to leave out the padding: the source advances by RowPitch, the
      // destination by the bare pixel width.
      for (std::size_t y = 0; y < rows; ++y) {
        std::memcpy(image.rgba.data() + y * row,
                    static_cast<const std::uint8_t*>(mapped) + footprint.Offset + y * footprint.Footprint.RowPitch,
                    row);
      }
      // An empty range tells Direct3D that the CPU changed nothing in the buffer.
      const D3D12_RANGE nothing_written{0, 0};
      readback->Unmap(0, &nothing_written);
    }
    readback->Release();
    return image;
  }

  bool present() override {
    // Tested before rendered_, because a failed resize sets lost_ and leaves nothing rendered; in
    // the other order that loss would be reported as success.
    if (lost_) return false;
    // Nothing to show is not a failure: a minimised window skips its frames and keeps its device.
    if (!rendered_) return true;
    const HRESULT hr = swap_chain_->Present(kSyncInterval, 0);
    ++frame_count_;
    if (hr == DXGI_ERROR_DEVICE_REMOVED || hr == DXGI_ERROR_DEVICE_RESET || FAILED(device_->GetDeviceRemovedReason())) {
      // The device's own reason is preferred for the log as the more specific one; Present's code
      // is used when the device gives none.
      const HRESULT reason = device_->GetDeviceRemovedReason();
      log_warning("the Direct3D 12 device on " + adapter_.name + " was lost (" +
                  hresult_text(FAILED(reason) ? reason : hr) + ")");
      lost_ = true;
      return false;
    }
    return true;
  }

 private:
  // What one frame in flight needs: the memory its commands are recorded in, and the fence value
  // that tells when the GPU is done with it. The value 0 means the slot has not been submitted
  // yet.
  struct Frame {
    ID3D12CommandAllocator* allocator = nullptr;
    UINT64 fence_value = 0;
  };

  // Draws a square of the font texture's white pixel into the back buffer (never shown) and reads
  // it back: a device that cannot sample a texture would show an empty window. (Wine 8's vkd3d
  // binds no descriptor table on a Vulkan driver without descriptor indexing, such as Mesa 22's
  // lavapipe.)
  bool draws_textures() {
    // The font's TexID is set when the back-end creates its device objects, so this cannot run
    // earlier.
    const ImGuiIO& io = ImGui::GetIO();
    ImDrawList list(ImGui::GetDrawListSharedData());
    list._ResetForNewFrame();
    list.PushClipRect(ImVec2(0, 0), ImVec2(static_cast<float>(width_), static_cast<float>(height_)));
    const ImVec2 white = io.Fonts->TexUvWhitePixel;
    // A white square of 4 by 4 pixels in the top left corner, over the black background that
    // render is given below.
    list.AddImage(io.Fonts->TexID, ImVec2(0, 0), ImVec2(4, 4), white, white, IM_COL32_WHITE);
    ImDrawList* lists[] = {&list};
    ImDrawData data;
    data.Valid = true;
    data.CmdLists = lists;
    data.CmdListsCount = 1;
    data.TotalVtxCount = list.VtxBuffer.Size;
    data.TotalIdxCount = list.IdxBuffer.Size;
    data.DisplayPos = ImVec2(0, 0);
    data.DisplaySize = ImVec2(static_cast<float>(width_), static_cast<float>(height_));
    data.FramebufferScale = ImVec2(1, 1);
    render(&data, {0.0f, 0.0f, 0.0f, 1.0f}, static_cast<int>(width_), static_cast<int>(height_), 1.0f);
    const RgbaImage probe = read_back();
    // Makes present treat the probe as not drawn. frame_count_ has not moved either, so the first
    // real frame reuses slot 0 and waits for the probe's fence there.
    rendered_ = false;
    // Looks at the top left pixel only. Black means that the sampling gave nothing, and the margin
    // below 255 allows for inexact output; an empty image from a failed read fails the probe as
    // well.
    return probe.rgba.size() >= 4 && probe.rgba[0] > 200 && probe.rgba[1] > 200 && probe.rgba[2] > 200;
  }

  // Tries the composition chain first unless the window's handle was asked for, and falls back to
  // the handle with a warning. Sets width_ and height_, which render compares with each frame's
  // size.
  Result<void> make_swap_chain(bool window_handle) {
    int width = 0;
    int height = 0;
    glfwGetFramebufferSize(window_, &width, &height);
    // A minimised window reports 0 by 0, and a composition swap chain cannot be made with a size
    // of zero.
    width_ = static_cast<UINT>(std::max(width, 1));
    height_ = static_cast<UINT>(std::max(height, 1));
    DXGI_SWAP_CHAIN_DESC1 description{};
    description.Width = width_;
    description.Height = height_;
    description.Format = kFormat;
    description.SampleDesc.Count = 1;
    description.BufferUsage = DXGI_USAGE_RENDER_TARGET_OUTPUT;
    description.BufferCount = kBackBuffers;
    description.SwapEffect = DXGI_SWAP_EFFECT_FLIP_DISCARD;
    description.Flags = kSwapChainFlags;
    IDXGISwapChain1* chain = nullptr;
    HRESULT hr = S_OK;
    if (!window_handle) {
      const std::string missing = make_composition_swap_chain(description, chain);
      if (!missing.empty()) {
        log_warning("DirectComposition is unavailable (" + missing +
                    "); presenting through a swap chain on the window's handle");
      }
    }
    // Reached with a null chain either because the switch skipped composition or because
    // composition failed.
    if (chain == nullptr) {
      description.Scaling = DXGI_SCALING_STRETCH;
      description.AlphaMode = DXGI_ALPHA_MODE_UNSPECIFIED;
      hr = factory_->CreateSwapChainForHwnd(queue_, hwnd_, &description, nullptr, nullptr, &chain);
      if (FAILED(hr)) return failed("no swap chain for the window", hr);
    }
    // Alt+Enter stays the GUI's own key.
    factory_->MakeWindowAssociation(hwnd_, DXGI_MWA_NO_ALT_ENTER);
    // IDXGISwapChain3 is needed for GetCurrentBackBufferIndex. The query takes a reference of its
    // own, so the one from the creation is dropped whether it succeeded or not.
    hr = chain->QueryInterface(__uuidof(IDXGISwapChain3), reinterpret_cast<void**>(&swap_chain_));
    chain->Release();
    if (FAILED(hr)) return failed("no flip-model swap chain", hr);
    // If the latency cannot be set, latency_wait_ stays null and new_frame does not wait on it.
    if (SUCCEEDED(swap_chain_->SetMaximumFrameLatency(kFrameLatency))) {
      latency_wait_ = swap_chain_->GetFrameLatencyWaitableObject();
    }
    return make_back_buffers();
  }

  // A swap chain shown through a DirectComposition visual on the window; on failure the reason,
  // and no swap chain.
  std::string make_composition_swap_chain(DXGI_SWAP_CHAIN_DESC1 description, IDXGISwapChain1*& chain) {
    using Create = HRESULT(WINAPI*)(IUnknown*, REFIID, void**);
    // Looked up at run time, so a system without the DLL or the entry point falls back to the
    // window's handle instead of failing to load the program.
    HMODULE dcomp = LoadLibraryW(L"dcomp.dll");
    if (dcomp == nullptr) return "no dcomp.dll";
    // The second entry point takes no rendering device, which a Direct3D 12 swap chain has none of.
    const auto create =
        reinterpret_cast<Create>(reinterpret_cast<void*>(GetProcAddress(dcomp, "DCompositionCreateDevice2")));
    if (create == nullptr) return "no DCompositionCreateDevice2";
    HRESULT hr = create(nullptr, __uuidof(IDCompositionDevice), reinterpret_cast<void**>(&composition_));
    if (FAILED(hr)) return "no composition device, " + hresult_text(hr);
    hr = composition_->CreateTargetForHwnd(hwnd_, TRUE, &target_);
    if (FAILED(hr)) return "no composition target, " + hresult_text(hr);
    hr = composition_->CreateVisual(&visual_);
    if (FAILED(hr)) return "no composition visual, " + hresult_text(hr);
    // The description was passed by value, so these settings do not reach the caller's copy, which
    // the fallback fills in for itself.
    description.Scaling = DXGI_SCALING_STRETCH;
    description.AlphaMode = DXGI_ALPHA_MODE_IGNORE;
    hr = factory_->CreateSwapChainForComposition(queue_, &description, nullptr, &chain);
    if (FAILED(hr)) {
      chain = nullptr;
      return "no composition swap chain, " + hresult_text(hr);
    }
    // The chain becomes visible only when all three steps succeed: the visual shows the chain, the
    // target shows the visual, and Commit applies both.
    hr = visual_->SetContent(chain);
    if (SUCCEEDED(hr)) hr = target_->SetRoot(visual_);
    if (SUCCEEDED(hr)) hr = composition_->Commit();
    if (FAILED(hr)) {
      // Nulls the caller's pointer too, which is what sends make_swap_chain on to the window's
      // handle.
      release(chain);
      return "the composition visual did not take the swap chain, " + hresult_text(hr);
    }
    return {};
  }

  // Fetches the swap chain's buffers and writes a render-target view for each into the slot of the
  // same index. Run again after a resize, it overwrites the old views in place.
  Result<void> make_back_buffers() {
    for (UINT i = 0; i < kBackBuffers; ++i) {
      const HRESULT hr =
          swap_chain_->GetBuffer(i, __uuidof(ID3D12Resource), reinterpret_cast<void**>(&back_buffers_[i]));
      if (FAILED(hr)) return failed("no back buffer", hr);
      device_->CreateRenderTargetView(back_buffers_[i], nullptr, rtv_handle(i));
    }
    return {};
  }

  void release_back_buffers() {
    for (ID3D12Resource*& buffer : back_buffers_) release(buffer);
  }

  // ResizeBuffers fails while any reference to a back buffer remains, and the GPU must not be
  // using one when it is released; hence the wait, then the release, then the resize. On failure
  // the renderer counts as lost, and the next present reports it.
  bool resize(UINT width, UINT height) {
    finish_queue();
    release_back_buffers();
    // A count of 0 and the unknown format keep the number of buffers and the format that the chain
    // already has.
    const HRESULT hr = swap_chain_->ResizeBuffers(0, width, height, DXGI_FORMAT_UNKNOWN, kSwapChainFlags);
    if (FAILED(hr)) {
      log_warning("the Direct3D 12 swap chain could not take the window's size (" + hresult_text(hr) + ")");
      lost_ = true;
      return false;
    }
    width_ = width;
    height_ = height;
    if (!make_back_buffers()) {
      lost_ = true;
      return false;
    }
    return true;
  }

  // The distance between descriptors depends on the device, so it is asked for: with an increment
  // of 32, index 2 lies 64 bytes after the start.
  D3D12_CPU_DESCRIPTOR_HANDLE rtv_handle(UINT index) const {
    D3D12_CPU_DESCRIPTOR_HANDLE handle = rtv_heap_->GetCPUDescriptorHandleForHeapStart();
    handle.ptr +=
        static_cast<SIZE_T>(index) * device_->GetDescriptorHandleIncrementSize(D3D12_DESCRIPTOR_HEAP_TYPE_RTV);
    return handle;
  }

  // Records a state change into list_, which must be open. `before` has to be the state the
  // resource is really in at that point, so callers use it in matching pairs.
  void transition(ID3D12Resource* resource, D3D12_RESOURCE_STATES before, D3D12_RESOURCE_STATES after) {
    D3D12_RESOURCE_BARRIER barrier{};
    barrier.Type = D3D12_RESOURCE_BARRIER_TYPE_TRANSITION;
    barrier.Transition.pResource = resource;
    barrier.Transition.Subresource = D3D12_RESOURCE_BARRIER_ALL_SUBRESOURCES;
    barrier.Transition.StateBefore = before;
    barrier.Transition.StateAfter = after;
    list_->ResourceBarrier(1, &barrier);
  }

  // Changes the draw data in place, so it must run just once on each frame's data. At a scale of
  // 1.5 a vertex at (10, 20) moves to (15, 30) and a display of 1120 by 760 becomes 1680 by 1140.
  // Clip rectangles are scaled along with the vertices, or the drawing would be cut off in the
  // wrong places.
  static void to_pixels(ImDrawData* data, float scale) {
    if (scale == 1.0f) return;
    for (int n = 0; n < data->CmdListsCount; ++n) {
      for (ImDrawVert& vertex : data->CmdLists[n]->VtxBuffer) {
        vertex.pos.x *= scale;
        vertex.pos.y *= scale;
      }
    }
    data->ScaleClipRects(ImVec2(scale, scale));
    data->DisplayPos = ImVec2(data->DisplayPos.x * scale, data->DisplayPos.y * scale);
    data->DisplaySize = ImVec2(data->DisplaySize.x * scale, data->DisplaySize.y * scale);
    // The scale is now part of the coordinates, so it is reset to 1 to keep it from being applied
    // twice.
    data->FramebufferScale = ImVec2(1.0f, 1.0f);
  }

  // Queues a fence signal behind all work submitted so far and returns its value. Values only grow
  // and begin at 1, which leaves 0 free to mean no submission.
  UINT64 signal() {
    const UINT64 value = ++fence_value_;
    queue_->Signal(fence_, value);
    return value;
  }

  // Returns at once for a slot not yet used or a value already reached. A removed device sets its
  // fences to the highest value, so the endless wait also ends when the device is lost.
  void wait_for(UINT64 value) {
    if (value == 0 || fence_->GetCompletedValue() >= value) return;
    fence_->SetEventOnCompletion(value, fence_event_);
    WaitForSingleObject(fence_event_, INFINITE);
  }

  // Blocks until the GPU has run everything submitted. The null checks let the destructor call it
  // after a start() that stopped before the fence or its event existed.
  void finish_queue() {
    if (queue_ == nullptr || fence_ == nullptr || fence_event_ == nullptr) return;
    wait_for(signal());
  }

  GLFWwindow* window_;
  HWND hwnd_;
  platform::GraphicsAdapter adapter_;
  IDXGIFactory4* factory_ = nullptr;
  ID3D12Device* device_ = nullptr;
  ID3D12CommandQueue* queue_ = nullptr;
  ID3D12DescriptorHeap* rtv_heap_ = nullptr;
  ID3D12DescriptorHeap* srv_heap_ = nullptr;
  std::array<Frame, kFramesInFlight> frames_{};
  // Kept apart from the frames' allocators, so reading back does not reset the one a frame slot
  // was just recorded in.
  ID3D12CommandAllocator* readback_allocator_ = nullptr;
  ID3D12GraphicsCommandList* list_ = nullptr;
  ID3D12Fence* fence_ = nullptr;
  // The last value signalled.
  UINT64 fence_value_ = 0;
  HANDLE fence_event_ = nullptr;
  IDCompositionDevice* composition_ = nullptr;
  IDCompositionTarget* target_ = nullptr;
  IDCompositionVisual* visual_ = nullptr;
  IDXGISwapChain3* swap_chain_ = nullptr;
  HANDLE latency_wait_ = nullptr;
  std::array<ID3D12Resource*, kBackBuffers> back_buffers_{};
  UINT width_ = 0;
  UINT height_ = 0;
  // Counts presented frames, not rendered ones; it selects the frame slot.
  std::uint64_t frame_count_ = 0;
  // A frame has been submitted by the latest render and may be read back or presented.
  bool rendered_ = false;
  // Set by a failed resize or a removed device and not cleared again.
  bool lost_ = false;
  bool backend_started_ = false;
  std::unique_ptr<ui::TextureRenderer> textures_;
};

}  // namespace

// On failure the half-started renderer is destroyed on return, which releases whatever start() had
// made; the caller gets only the reason.
Result<std::unique_ptr<WindowRenderer>> open_d3d12_renderer(GLFWwindow* window,
                                                            const platform::GraphicsAdapter& adapter,
                                                            const RendererSwitches& switches) {
  auto renderer = std::make_unique<D3d12Renderer>(window, adapter);
  if (Result<void> started = renderer->start(switches); !started) return make_error(started.error());
  return std::unique_ptr<WindowRenderer>(std::move(renderer));
}

}  // namespace tolvane::launcher
