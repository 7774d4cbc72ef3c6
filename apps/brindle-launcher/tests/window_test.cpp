// The real window on a display: its size and limits, its visibility, a drawn frame read back as
// pixels, and a clean teardown.

#include "window.h"
#include "window_framework.h"
#include "window_icon.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <ostream>
#include <string_view>
#include <thread>
#include <vector>

#include "imgui.h"

namespace tolvane::launcher {
namespace {

std::unique_ptr<Window> open_window(const WindowOptions& options) {
  auto window = Window::open(options);
  if (!window) {
    ADD_FAILURE() << window.error();
    return nullptr;
  }
  return std::move(window).value();
}

struct Size {
  int width;
  int height;
  bool operator==(const Size&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Size& size) { return out << size.width << "x" << size.height; }

Size window_size(const Window& window) {
  Size size{};
  glfwGetWindowSize(window.handle(), &size.width, &size.height);
  return size;
}

struct Rgba {
  std::uint8_t r, g, b, a;
};

// The back buffer as rows of RGBA pixels, top row first.
struct Pixels {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> bytes;

  Rgba at(int x, int y) const {
    const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 4;
    return {bytes[i], bytes[i + 1], bytes[i + 2], bytes[i + 3]};
  }
};

Pixels read_back(Window& window) {
  RgbaImage image = window.read_back();
  return Pixels{static_cast<int>(image.width), static_cast<int>(image.height), std::move(image.rgba)};
}

// The back-end the system offers first, and OpenGL by the back-end switch.
WindowOptions on_backend(bool opengl) {
  WindowOptions options;
  if (opengl) options.renderer = RendererSwitches{{RendererBackend::OpenGl}};
  return options;
}

// Direct3D 12 can draw here: a window on it alone opens (it draws a texture before it does).
bool windows_with_direct3d12() {
  WindowOptions options;
  options.hidden = true;
  options.renderer = RendererSwitches{{RendererBackend::Direct3D12}};
  return static_cast<bool>(Window::open(options));
}

// Colour channels match within one step of rounding from float to byte.
bool same_colour(Rgba pixel, Rgba colour) {
  auto near = [](int a, int b) { return std::abs(a - b) <= 1; };
  return near(pixel.r, colour.r) && near(pixel.g, colour.g) && near(pixel.b, colour.b);
}

Rgba to_bytes(const std::array<float, 4>& colour) {
  auto byte = [](float f) { return static_cast<std::uint8_t>(f * 255.0f + 0.5f); };
  return {byte(colour[0]), byte(colour[1]), byte(colour[2]), byte(colour[3])};
}

TEST(Window, OpensVisibleAtItsSizeOnDirect3D12WhereTheSystemHasItElseOpenGl) {
  const WindowOptions options;
  // GLFW 3.3 has no way to read a title or class name back; these are what open() passes on.
  EXPECT_EQ(options.title, "Tolvane");
  EXPECT_EQ(options.app_id, "com.kesmark.tolvane");
  EXPECT_FALSE(options.hidden);

  const bool direct3d = windows_with_direct3d12();  // before: one window at a time
  const auto window = open_window(options);
  ASSERT_NE(window, nullptr);
  GLFWwindow* handle = window->handle();
  EXPECT_EQ(window_size(*window), (Size{1120, 760}));
  EXPECT_EQ(glfwGetWindowAttrib(handle, GLFW_VISIBLE), GLFW_TRUE);
  EXPECT_EQ(glfwGetWindowAttrib(handle, GLFW_RESIZABLE), GLFW_TRUE);
  EXPECT_EQ(glfwGetWindowAttrib(handle, GLFW_DECORATED), GLFW_FALSE);  // the UI draws its own frame
  EXPECT_EQ(window->backend(), direct3d ? RendererBackend::Direct3D12 : RendererBackend::OpenGl);
  EXPECT_EQ(window->adapter().backend,
            direct3d ? platform::GraphicsBackend::Direct3D12 : platform::GraphicsBackend::OpenGl);
  EXPECT_FALSE(window->adapter().name.empty());
  if (window->backend() == RendererBackend::Direct3D12) {
    EXPECT_EQ(glfwGetWindowAttrib(handle, GLFW_CLIENT_API), GLFW_NO_API);
  } else {
    const int major = glfwGetWindowAttrib(handle, GLFW_CONTEXT_VERSION_MAJOR);
    const int minor = glfwGetWindowAttrib(handle, GLFW_CONTEXT_VERSION_MINOR);
    EXPECT_TRUE(major > 3 || (major == 3 && minor >= 3)) << major << "." << minor;
    EXPECT_EQ(glfwGetWindowAttrib(handle, GLFW_OPENGL_PROFILE), GLFW_OPENGL_CORE_PROFILE);
  }
  EXPECT_FALSE(window->should_close());
}

TEST(Window, AFailingDirect3D12DeviceFallsBackToOpenGl) {
  WindowOptions options;
  options.renderer = RendererSwitches{};
  options.renderer->fail_d3d12_device = true;
  auto window = open_window(options);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->backend(), RendererBackend::OpenGl);
  EXPECT_EQ(glfwGetWindowAttrib(window->handle(), GLFW_CLIENT_API), GLFW_OPENGL_API);
  window->frame([] { ImGui::Text("drawn"); });
  EXPECT_FALSE(window->lost());
  window.reset();  // one window at a time

  // With Direct3D 12 the only back-end named, nothing can draw.
  options.renderer->backends = {RendererBackend::Direct3D12};
  const auto refused = Window::open(options);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), kNoAdapterError);
}

TEST(Window, ShrinksNoFurtherThanItsMinimumSize) {
  // A window without a sizing border is left at any size a program sets (so says Windows, and
  // Wine with it); the limits are seen on one with a border.
  WindowOptions options;
  options.decorated = true;
  const auto window = open_window(options);
  ASSERT_NE(window, nullptr);
  const Size asked{300, 200};
  glfwSetWindowSize(window->handle(), asked.width, asked.height);
  // A window manager answers a resize asynchronously; give it a moment.
  for (int i = 0; i < 20 && window_size(*window) == (Size{1120, 760}); ++i) window->wait_events(0.05);
  window->poll_events();

  const Size got = window_size(*window);
  // Size limits are hints to an X11 window manager. The bare test display has none and resizes as
  // asked, so there the limit cannot be seen; Windows (and Wine) enforce it themselves.
  const bool x11 = std::string_view(glfwGetVersionString()).find("X11") != std::string_view::npos;
  if (x11 && got == asked) GTEST_SKIP() << "no window manager on this X display enforces size limits";
  EXPECT_EQ(got, (Size{720, 500}));
}

class WindowOnBackEnd : public ::testing::TestWithParam<bool> {};

TEST_P(WindowOnBackEnd, DrawsAFrameThatReadsBackAsPixels) {
  const WindowOptions options = on_backend(GetParam());
  const auto window = open_window(options);
  ASSERT_NE(window, nullptr);

  const Rgba magenta{255, 0, 255, 255};
  const Rgba green{0, 160, 0, 255};
  const ImVec4 green_f(0.0f, 160.0f / 255.0f, 0.0f, 1.0f);
  ImVec2 button_min;
  ImVec2 button_max;
  const auto draw = [&] {
    ImGui::GetBackgroundDrawList()->AddRectFilled(ImVec2(100, 100), ImVec2(300, 200),
                                                  IM_COL32(magenta.r, magenta.g, magenta.b, 255));
    ImGui::SetNextWindowPos(ImVec2(400, 300));
    ImGui::SetNextWindowSize(ImVec2(300, 120));
    ImGui::Begin("Test", nullptr, ImGuiWindowFlags_NoDecoration);
    // The same colour in every state: where the pointer rests on the display is not ours to choose.
    ImGui::PushStyleColor(ImGuiCol_Button, green_f);
    ImGui::PushStyleColor(ImGuiCol_ButtonHovered, green_f);
    ImGui::PushStyleColor(ImGuiCol_ButtonActive, green_f);
    ImGui::Button("Install", ImVec2(200, 60));
    ImGui::PopStyleColor(3);
    button_min = ImGui::GetItemRectMin();
    button_max = ImGui::GetItemRectMax();
    ImGui::End();
  };
  // A new ImGui window settles its layout in its first frame; the second one is what users see.
  window->frame(draw);
  window->render(draw);
  const Pixels pixels = read_back(*window);
  ASSERT_EQ(pixels.width, 1120);
  ASSERT_EQ(pixels.height, 760);

  const Rgba background = to_bytes(options.background);
  int background_count = 0;
  int magenta_count = 0;
  for (int y = 0; y < pixels.height; ++y) {
    for (int x = 0; x < pixels.width; ++x) {
      const Rgba p = pixels.at(x, y);
      if (same_colour(p, background)) ++background_count;
      if (same_colour(p, magenta)) {
        ++magenta_count;
        EXPECT_TRUE(x >= 100 && x < 300 && y >= 100 && y < 200) << "magenta at " << x << "," << y;
      }
    }
  }
  EXPECT_EQ(magenta_count, 200 * 100);
  EXPECT_TRUE(same_colour(pixels.at(20, 20), background));
  EXPECT_TRUE(same_colour(pixels.at(1100, 740), background));
  EXPECT_LT(background_count, pixels.width * pixels.height - magenta_count) << "the ImGui window is missing";

  // The button fills its rectangle in its colour, with the label in light text on it.
  int button_green = 0;
  int label_light = 0;
  for (int y = static_cast<int>(button_min.y); y < static_cast<int>(button_max.y); ++y) {
    for (int x = static_cast<int>(button_min.x); x < static_cast<int>(button_max.x); ++x) {
      const Rgba p = pixels.at(x, y);
      if (same_colour(p, green)) ++button_green;
      if (p.r > 180 && p.g > 180 && p.b > 180) ++label_light;
    }
  }
  const int button_area = static_cast<int>((button_max.x - button_min.x) * (button_max.y - button_min.y));
  EXPECT_EQ(button_area, 200 * 60);
  EXPECT_GT(button_green, button_area * 8 / 10);
  EXPECT_GT(label_light, 20) << "the label's glyphs are missing";
  window->present();
  EXPECT_FALSE(window->lost());
}

INSTANTIATE_TEST_SUITE_P(Renderers, WindowOnBackEnd, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "OpenGl" : "SystemsFirst";
                         });

TEST(Window, OpensHiddenWhenAsked) {
  WindowOptions options;
  options.hidden = true;
  const auto window = open_window(options);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(glfwGetWindowAttrib(window->handle(), GLFW_VISIBLE), GLFW_FALSE);
  window->frame([] { ImGui::Button("Install"); });
  EXPECT_EQ(glfwGetWindowAttrib(window->handle(), GLFW_VISIBLE), GLFW_FALSE);
}

TEST(Window, ClosingTearsDownSoThatItOpensAgain) {
  // The tray-only loop's hide and show: the device and swap chain are made again with the window.
  for (int round = 0; round < 3; ++round) {
    auto window = open_window(WindowOptions{});
    ASSERT_NE(window, nullptr) << "round " << round;
    window->frame([] { ImGui::Text("round"); });
    window.reset();
    EXPECT_EQ(ImGui::GetCurrentContext(), nullptr);
  }
}

TEST(WindowIcon, TheEmbeddedMarkDecodes) {
  const std::optional<RgbaImage> icon = window_icon();
  ASSERT_TRUE(icon);
  EXPECT_EQ(icon->width, 256u);
  EXPECT_EQ(icon->height, 256u);
  EXPECT_EQ(icon->rgba.size(), 256u * 256u * 4u);
  // The window takes it.
  WindowOptions options;
  options.icon = icon;
  EXPECT_NE(open_window(options), nullptr);
}

// A frame application that closes its window once another thread has woken it.
struct WakeCounts {
  int frames = 0;
  int saves = 0;
};

class WakeOnce final : public WindowApplication {
 public:
  WakeOnce(std::shared_ptr<RepaintTarget> target, WakeCounts& counts) : target_(std::move(target)), counts_(counts) {}
  ~WakeOnce() override {
    if (waker_.joinable()) waker_.join();
  }
  void handle_viewport(WindowControl& window) override {
    ++counts_.frames;
    window.request_repaint(std::chrono::hours(1));
    if (counts_.frames == 1) {
      waker_ = std::thread([target = target_] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        target->request_repaint();
      });
    } else {
      window.close();
    }
  }
  void frame_ui(WindowControl&) override { ImGui::Text("waiting"); }
  void on_save() override { ++counts_.saves; }

 private:
  std::shared_ptr<RepaintTarget> target_;
  WakeCounts& counts_;
  std::thread waker_;
};

TEST(WindowFramework, AWakeFromAnotherThreadRunsTheNextFrameAndACloseEndsTheRun) {
  auto framework = glfw_window_framework();
  WakeCounts counts;
  const auto start = std::chrono::steady_clock::now();
  Result<void> ran = framework->run(WindowOptions{}, [&](WindowCreation& creation) {
    EXPECT_FALSE(creation.wayland);
    return std::make_unique<WakeOnce>(creation.context, counts);
  });
  ASSERT_TRUE(ran) << ran.error();
  // Nothing but the wake-up could have run the second frame within the hour asked for.
  EXPECT_EQ(counts.frames, 2);
  EXPECT_EQ(counts.saves, 1);  // once, as the window closed
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
}

}  // namespace
}  // namespace tolvane::launcher
