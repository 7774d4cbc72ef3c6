#pragma once
// The Dear ImGui context the benchmarks draw into: no window, a display of the given size, the
// font atlas built and, as the OpenGL 3 back-end sets it, draw lists past 65,536 vertices going on
// with a vertex offset.

#include "imgui.h"

namespace tolvane::ui::testing {

inline void create_headless_context(float width, float height) {
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  io.DisplaySize = ImVec2(width, height);
  io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
  unsigned char* pixels = nullptr;
  int w = 0;
  int h = 0;
  io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
}

}  // namespace tolvane::ui::testing
