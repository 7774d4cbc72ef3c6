#pragma once
// The textures of a Direct3D 12 device (Windows only): each is a shader resource view in a
// shader-visible descriptor heap, and its handle (the ImTextureID) is the view's GPU descriptor
// handle, as Dear ImGui's Direct3D 12 back-end reads it.

#include <memory>

#include "ui/graphics/texture_renderer.h"

struct ID3D12Device;
struct ID3D12CommandQueue;
struct ID3D12DescriptorHeap;

namespace tolvane::ui {

// Textures in `heap` (CBV/SRV/UAV, shader visible) from slot `first_slot` to its end, uploaded
// through `queue`, the queue the frames are drawn on. Before a texture the frames may still read
// is changed or released, the renderer waits for the queue to finish its work. The device, queue
// and heap must outlive it.
std::unique_ptr<TextureRenderer> d3d12_texture_renderer(ID3D12Device* device, ID3D12CommandQueue* queue,
                                                        ID3D12DescriptorHeap* heap, unsigned first_slot);

}  // namespace tolvane::ui
