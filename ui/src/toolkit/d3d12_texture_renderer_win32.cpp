/*
 * Creates, refills and releases RGBA textures on a Direct3D 12 device, giving each a slot in a
 * shared descriptor heap and using the slot's GPU address as the handle. Pixels travel from the
 * caller's memory into a temporary upload buffer, then by a recorded copy into the texture. One
 * command allocator, one list and one fence serve all uploads, which works because each submitted
 * copy is waited for before the next is recorded. Replacing, updating and releasing also wait for
 * the queue first, so these calls block the calling thread.
 */
#include <windows.h>
#include <d3d12.h>

#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "ui/toolkit/d3d12_texture_renderer.h"

namespace tolvane::ui {

namespace {

// Takes the pointer by reference and nulls it, so releasing the same variable twice does nothing
// the second time.
template <typename T>
void release(T*& p) {
  if (p != nullptr) p->Release();
  p = nullptr;
}

// The device, queue and heap are borrowed: they are stored without taking a reference and are not
// released here, so they must outlive this object.
class D3d12TextureRenderer final : public TextureRenderer {
 public:
  D3d12TextureRenderer(ID3D12Device* device, ID3D12CommandQueue* queue, ID3D12DescriptorHeap* heap, unsigned first_slot)
      : device_(device), queue_(queue), heap_(heap) {
    const D3D12_DESCRIPTOR_HEAP_DESC description = heap_->GetDesc();
    // Pushed from the highest slot down, so that pop_back hands out the lowest first: 4
    // descriptors with first_slot 1 push 3, 2, 1 and give out 1. Slots below first_slot are left
    // to the heap's other users.
    for (unsigned slot = description.NumDescriptors; slot > first_slot; --slot) free_slots_.push_back(slot - 1);
    step_ = device_->GetDescriptorHandleIncrementSize(D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV);
    // The chain stops at the first failure and leaves ok_ false; create_texture then returns null
    // and finish_queue does nothing.
    ok_ = SUCCEEDED(device_->CreateFence(0, D3D12_FENCE_FLAG_NONE, __uuidof(ID3D12Fence),
                                         reinterpret_cast<void**>(&fence_))) &&
          SUCCEEDED(device_->CreateCommandAllocator(D3D12_COMMAND_LIST_TYPE_DIRECT, __uuidof(ID3D12CommandAllocator),
                                                    reinterpret_cast<void**>(&allocator_))) &&
          SUCCEEDED(device_->CreateCommandList(0, D3D12_COMMAND_LIST_TYPE_DIRECT, allocator_, nullptr,
                                               __uuidof(ID3D12GraphicsCommandList), reinterpret_cast<void**>(&list_)));
    // A new command list starts out open for recording, but upload begins with Reset, which needs
    // a closed one.
    if (list_ != nullptr) list_->Close();
    // An auto-reset event: each wait that it ends also clears it, ready for the next.
    event_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  }

  ~D3d12TextureRenderer() override {
    // Work already queued may still use the textures, the allocator and the fence, so it has to
    // end before they are released.
    finish_queue();
    for (auto& [handle, texture] : textures_) release(texture.resource);
    release(list_);
    release(allocator_);
    release(fence_);
    if (event_ != nullptr) CloseHandle(event_);
  }
  D3d12TextureRenderer(const D3d12TextureRenderer&) = delete;
  D3d12TextureRenderer& operator=(const D3d12TextureRenderer&) = delete;

  // Returns null when the setup failed or no slot is free. The entry is stored before the resource
  // exists because replace_texture finds its texture by handle.
  void* create_texture(int width, int height, const std::uint8_t* rgba) override {
    if (!ok_ || free_slots_.empty()) return nullptr;
    const unsigned slot = free_slots_.back();
    free_slots_.pop_back();
    D3D12_GPU_DESCRIPTOR_HANDLE gpu = heap_->GetGPUDescriptorHandleForHeapStart();
    // Descriptors lie step_ bytes apart: with a step of 32, slot 3 starts 96 bytes into the heap.
    gpu.ptr += static_cast<UINT64>(slot) * step_;
    void* handle = reinterpret_cast<void*>(static_cast<std::uintptr_t>(gpu.ptr));
    textures_[handle] = Texture{nullptr, slot, 0, 0};
    replace_texture(handle, width, height, rgba);
    return handle;
  }

  // The handle outlives the change of size, since the new view is written into the slot that the
  // old one had. An unknown handle is ignored.
  void replace_texture(void* handle, int width, int height, const std::uint8_t* rgba) override {
    const auto found = textures_.find(handle);
    if (found == textures_.end()) return;
    Texture& texture = found->second;
    // The frames in flight may still sample the old resource and read the old view.
    finish_queue();
    release(texture.resource);
    texture.width = width;
    texture.height = height;
    D3D12_HEAP_PROPERTIES heap{};
    heap.Type = D3D12_HEAP_TYPE_DEFAULT;
    D3D12_RESOURCE_DESC description{};
    description.Dimension = D3D12_RESOURCE_DIMENSION_TEXTURE2D;
    // A texture needs at least one texel each way, so an empty size still makes a 1 by 1 resource,
    // while the entry keeps the size that was asked for.
    description.Width = static_cast<UINT64>(std::max(width, 1));
    description.Height = static_cast<UINT>(std::max(height, 1));
    description.DepthOrArraySize = 1;
    description.MipLevels = 1;
    description.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
    description.SampleDesc.Count = 1;
    description.Layout = D3D12_TEXTURE_LAYOUT_UNKNOWN;
    // Created as a copy destination, so the first upload can copy into it without a transition
    // beforehand.
    if (FAILED(device_->CreateCommittedResource(&heap, D3D12_HEAP_FLAG_NONE, &description,
                                                D3D12_RESOURCE_STATE_COPY_DEST, nullptr, __uuidof(ID3D12Resource),
                                                reinterpret_cast<void**>(&texture.resource)))) {
      texture.resource = nullptr;
      return;
    }
    D3D12_SHADER_RESOURCE_VIEW_DESC view{};
    view.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
    view.ViewDimension = D3D12_SRV_DIMENSION_TEXTURE2D;
    view.Texture2D.MipLevels = 1;
    view.Shader4ComponentMapping = D3D12_DEFAULT_SHADER_4_COMPONENT_MAPPING;
    // Views are written through the CPU address of a slot, while the handle holds the GPU address
    // of the same slot; both use the same offset.
    D3D12_CPU_DESCRIPTOR_HANDLE cpu = heap_->GetCPUDescriptorHandleForHeapStart();
    cpu.ptr += static_cast<SIZE_T>(texture.slot) * step_;
    device_->CreateShaderResourceView(texture.resource, &view, cpu);
    if (width > 0 && height > 0) upload(texture, 0, height, rgba, D3D12_RESOURCE_STATE_COPY_DEST);
  }

  void update_rows(void* handle, int width, int top, int rows, const std::uint8_t* rgba) override {
    const auto found = textures_.find(handle);
    if (found == textures_.end() || found->second.resource == nullptr || rows <= 0) return;
    // upload takes the source's row length from the stored width, so rows of another width would
    // be read at the wrong offsets.
    if (width != found->second.width) return;
    finish_queue();
    // A completed upload leaves the texture in the pixel shader state, which is therefore the
    // state to leave before copying again.
    upload(found->second, top, rows, rgba, D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE);
  }

  // The freed slot goes to the back of the list and is the next one handed out, so a handle kept
  // after this call may come to name a different texture.
  void release_texture(void* handle) override {
    const auto found = textures_.find(handle);
    if (found == textures_.end()) return;
    finish_queue();
    release(found->second.resource);
    free_slots_.push_back(found->second.slot);
    textures_.erase(found);
  }

 private:
  struct Texture {
    ID3D12Resource* resource = nullptr;
    unsigned slot = 0;
    int width = 0;
    int height = 0;
  };

  // Waits until the queue has done everything handed to it so far.
  void finish_queue() {
    if (!ok_) return;
    // The fence starts at 0 and each wait signals the next higher number. The queue reaches the
    // signal only after the work submitted before it, so a completed value that high means all of
    // that work is done.
    const UINT64 value = ++fence_value_;
    if (FAILED(queue_->Signal(fence_, value))) return;
    if (fence_->GetCompletedValue() < value) {
      fence_->SetEventOnCompletion(value, event_);
      WaitForSingleObject(event_, INFINITE);
    }
  }

  // Copies rows [top, top + rows) of the texture from `rgba` (whole rows, tightly packed) through
  // an upload buffer, and leaves the texture ready to be sampled.
  void upload(Texture& texture, int top, int rows, const std::uint8_t* rgba, D3D12_RESOURCE_STATES state) {
    // Rows in the buffer must start at multiples of 256 bytes: a width of 100 needs 400 bytes,
    // which is rounded up to 512.
    const UINT pitch = (static_cast<UINT>(texture.width) * 4 + D3D12_TEXTURE_DATA_PITCH_ALIGNMENT - 1) &
                       ~(D3D12_TEXTURE_DATA_PITCH_ALIGNMENT - 1u);
    const UINT64 size = static_cast<UINT64>(pitch) * static_cast<UINT64>(rows);
    D3D12_HEAP_PROPERTIES heap{};
    heap.Type = D3D12_HEAP_TYPE_UPLOAD;
    D3D12_RESOURCE_DESC description{};
    description.Dimension = D3D12_RESOURCE_DIMENSION_BUFFER;
    description.Width = size;
    description.Height = 1;
    description.DepthOrArraySize = 1;
    description.MipLevels = 1;
    description.Format = DXGI_FORMAT_UNKNOWN;
    description.SampleDesc.Count = 1;
    description.Layout = D3D12_TEXTURE_LAYOUT_ROW_MAJOR;
    ID3D12Resource* staging = nullptr;
    if (FAILED(device_->CreateCommittedResource(&heap, D3D12_HEAP_FLAG_NONE, &description,
                                                D3D12_RESOURCE_STATE_GENERIC_READ, nullptr, __uuidof(ID3D12Resource),
                                                reinterpret_cast<void**>(&staging)))) {
      return;
    }
    void* mapped = nullptr;
    // An empty range says that the CPU will only write to the mapping and not read it.
    const D3D12_RANGE nothing_read{0, 0};
    if (SUCCEEDED(staging->Map(0, &nothing_read, &mapped))) {
      const std::size_t row = static_cast<std::size_t>(texture.width) * 4;
      for (int y = 0; y < rows; ++y) {
        // The two sides step differently: at a width of 100, row y is read from y * 400 and
        // written to y * 512.
        std::memcpy(static_cast<std::uint8_t*>(mapped) + static_cast<std::size_t>(y) * pitch,
                    rgba + static_cast<std::size_t>(y) * row, row);
      }
      staging->Unmap(0, nullptr);
      // An allocator may be reset only once the GPU has finished its commands, which the wait at
      // the end of the previous upload ensures.
      allocator_->Reset();
      list_->Reset(allocator_, nullptr);
      D3D12_RESOURCE_BARRIER barrier{};
      barrier.Type = D3D12_RESOURCE_BARRIER_TYPE_TRANSITION;
      barrier.Transition.pResource = texture.resource;
      barrier.Transition.Subresource = D3D12_RESOURCE_BARRIER_ALL_SUBRESOURCES;
      // A transition must change the state, so a texture that is already a copy destination skips
      // this one.
      if (state != D3D12_RESOURCE_STATE_COPY_DEST) {
        barrier.Transition.StateBefore = state;
        barrier.Transition.StateAfter = D3D12_RESOURCE_STATE_COPY_DEST;
        list_->ResourceBarrier(1, &barrier);
      }
      D3D12_TEXTURE_COPY_LOCATION from{};
      from.pResource = staging;
      from.Type = D3D12_TEXTURE_COPY_TYPE_PLACED_FOOTPRINT;
      from.PlacedFootprint.Footprint.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
      from.PlacedFootprint.Footprint.Width = static_cast<UINT>(texture.width);
      from.PlacedFootprint.Footprint.Height = static_cast<UINT>(rows);
      from.PlacedFootprint.Footprint.Depth = 1;
      from.PlacedFootprint.Footprint.RowPitch = pitch;
      D3D12_TEXTURE_COPY_LOCATION to{};
      to.pResource = texture.resource;
      to.Type = D3D12_TEXTURE_COPY_TYPE_SUBRESOURCE_INDEX;
      to.SubresourceIndex = 0;
      list_->CopyTextureRegion(&to, 0, static_cast<UINT>(top), 0, &from, nullptr);
      barrier.Transition.StateBefore = D3D12_RESOURCE_STATE_COPY_DEST;
      barrier.Transition.StateAfter = D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE;
      list_->ResourceBarrier(1, &barrier);
      list_->Close();
      ID3D12CommandList* lists[] = {list_};
      queue_->ExecuteCommandLists(1, lists);
      // The copy reads from the staging buffer, so it has to finish before that buffer is released
      // below.
      finish_queue();
    }
    staging->Release();
  }

  ID3D12Device* device_;
  ID3D12CommandQueue* queue_;
  ID3D12DescriptorHeap* heap_;
  UINT step_ = 0;
  bool ok_ = false;
  ID3D12Fence* fence_ = nullptr;
  UINT64 fence_value_ = 0;
  HANDLE event_ = nullptr;
  ID3D12CommandAllocator* allocator_ = nullptr;
  ID3D12GraphicsCommandList* list_ = nullptr;
  std::vector<unsigned> free_slots_;
  std::unordered_map<void*, Texture> textures_;
};

}  // namespace

std::unique_ptr<TextureRenderer> d3d12_texture_renderer(ID3D12Device* device, ID3D12CommandQueue* queue,
                                                        ID3D12DescriptorHeap* heap, unsigned first_slot) {
  return std::make_unique<D3d12TextureRenderer>(device, queue, heap, first_slot);
}

}  // namespace tolvane::ui
