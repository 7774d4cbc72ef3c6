#pragma once
// Headless Dear ImGui frames for widget tests: a context with a display size and a built font
// atlas, the program's fonts and visuals, and no window or GPU. Input is injected between frames;
// what was drawn is read back from the widget log and the draw lists.

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "../system_font_files.h"
#include "imgui.h"
#include "ui/text/install_fonts.h"
#include "ui/text/text_engine.h"
#include "ui/toolkit/gui.h"
#include "ui/toolkit/ui.h"
#include "ui/widgets/visuals.h"

namespace tolvane::ui::testing {

class HeadlessFrame {
 public:
  explicit HeadlessFrame(Vec2 display = {800.0f, 600.0f}, ThemePreference theme = ThemePreference::Dark)
      : context_(ImGui::CreateContext()) {
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(display.x, display.y);
    io.DeltaTime = 1.0f / 60.0f;
    // The keys as ImGui's GLFW back-end maps them (GLFW key codes).
    io.KeyMap[ImGuiKey_Escape] = 256;
    io.KeyMap[ImGuiKey_Enter] = 257;
    io.KeyMap[ImGuiKey_Tab] = 258;
    io.KeyMap[ImGuiKey_RightArrow] = 262;
    io.KeyMap[ImGuiKey_LeftArrow] = 263;
    io.KeyMap[ImGuiKey_DownArrow] = 264;
    io.KeyMap[ImGuiKey_UpArrow] = 265;
    unsigned char* pixels = nullptr;
    int width = 0;
    int height = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
    install_fonts(engine_, nullptr, noto_arabic());
    gui_.emplace(engine_, UrlOpener([this](std::string_view url) -> Result<void> {
                   opened_urls.emplace_back(url);
                   return {};
                 }));
    install_visuals(*gui_, theme);
  }
  ~HeadlessFrame() {
    gui_.reset();
    ImGui::DestroyContext(context_);
  }
  HeadlessFrame(const HeadlessFrame&) = delete;
  HeadlessFrame& operator=(const HeadlessFrame&) = delete;

  Gui& gui() { return *gui_; }
  TextEngine& engine() { return engine_; }
  const WidgetLog& log() const { return gui_->widget_log(); }
  double now() const { return now_; }

  // One frame in which `draw` lays out the whole window.
  void frame_gui(const std::function<void(Gui&)>& draw) {
    now_ += 1.0 / 60.0;
    ImGui::NewFrame();
    gui_->begin_frame(now_);
    draw(*gui_);
    gui_->end_frame();
    ImGui::Render();
    for (int key : released_keys_) ImGui::GetIO().KeysDown[key] = false;
    released_keys_.clear();
  }
  // One frame whose central panel runs `draw`.
  void frame(const std::function<void(Ui&)>& draw) {
    frame_gui([&](Gui& gui) { gui.central_panel("test", draw); });
  }

  void move_pointer(Vec2 at) { ImGui::GetIO().MousePos = ImVec2(at.x, at.y); }
  void set_primary(bool down) { ImGui::GetIO().MouseDown[0] = down; }
  // Down for the next frame only.
  void tap_key(int key_index, bool ctrl = false) {
    ImGuiIO& io = ImGui::GetIO();
    io.KeysDown[key_index] = true;
    io.KeyCtrl = ctrl;
    released_keys_.push_back(key_index);
  }

  // Hovers, presses and releases the centre of `rect`, one frame each; true when `draw` saw a
  // click in the release frame (it sets `clicked` itself).
  template <typename Draw>
  void click(const Rect& rect, Draw draw) {
    click_at(rect.centre(), [&] { frame(draw); });
  }
  // Hovers, presses and releases `at`, one frame each, every frame drawn by `frame`.
  void click_at(Vec2 at, const std::function<void()>& frame) {
    move_pointer(at);
    frame();
    set_primary(true);
    frame();
    set_primary(false);
    frame();
  }

  // The record of `id` in the last frame's widget log; fails the test when there is none.
  WidgetRecord record(std::string_view id) const {
    const WidgetRecord* found = log().find(id);
    EXPECT_NE(found, nullptr) << "no widget " << id;
    return found != nullptr ? *found : WidgetRecord{};
  }

  // The colour (ImGui's straight alpha) of the first filled quad with exactly these corners in the
  // last frame's draw data; none when nothing was filled there.
  std::optional<ImU32> fill_colour(const Rect& rect) const {
    const ImDrawData* data = ImGui::GetDrawData();
    for (int l = 0; l < data->CmdListsCount; ++l) {
      const ImDrawList* list = data->CmdLists[l];
      const auto& v = list->VtxBuffer;
      for (int i = 0; i + 3 < v.Size; ++i) {
        const auto at = [&](int k, float x, float y) { return v[i + k].pos.x == x && v[i + k].pos.y == y; };
        if (at(0, rect.left, rect.top) && at(1, rect.right, rect.top) && at(2, rect.right, rect.bottom) &&
            at(3, rect.left, rect.bottom)) {
          return v[i].col;
        }
      }
    }
    return std::nullopt;
  }

  std::vector<std::string> opened_urls;

 private:
  ImGuiContext* context_;
  TextEngine engine_;
  std::optional<Gui> gui_;
  double now_ = 0.0;
  std::vector<int> released_keys_;
};

}  // namespace tolvane::ui::testing
