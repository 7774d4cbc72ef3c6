/*
 * Turns the environment's text into RendererSwitches, and those switches with the system's
 * adapters into an ordered list of attempts. Nothing is opened here: the result is a plan whose
 * entries are tried from the first on. Values that cannot be used become warnings and leave the
 * defaults in place, so a mistyped variable does not stop the window from opening. The list may
 * come back empty, which callers have to expect.
 */
#include "window_renderer.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "adapter_choice.h"
#include "program_parts.h"

namespace tolvane::launcher {
namespace {

// The casts to unsigned char matter: isspace and tolower are undefined for negative values, which
// a plain char holding a non-ASCII byte can have.
std::string lower_trimmed(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())) != 0) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())) != 0) text.remove_suffix(1);
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// Expects a name already through lower_trimmed, as the comparison is exact.
std::optional<RendererBackend> backend_named(const std::string& name) {
  if (name == "d3d12" || name == "dx12" || name == "direct3d12") return RendererBackend::Direct3D12;
  if (name == "opengl" || name == "gl") return RendererBackend::OpenGl;
  return std::nullopt;
}

}  // namespace

RendererSwitches renderer_switches(const platform::EnvironmentLookup& environment, std::vector<std::string>& warnings) {
  RendererSwitches switches;
  if (const std::optional<std::string> named = environment(kRendererBackendVariable)) {
    std::string_view rest = *named;
    while (!rest.empty()) {
      const std::size_t comma = rest.find(',');
      const std::string name = lower_trimmed(rest.substr(0, comma));
      // Without a comma the rest becomes empty and ends the loop; substr(0, npos) above has then
      // taken the whole remainder.
      rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
      // Empty entries, as in "gl,,d3d12" or a variable set to nothing, are skipped without a
      // warning.
      if (name.empty()) continue;
      const std::optional<RendererBackend> backend = backend_named(name);
      if (!backend) {
        warnings.push_back(std::string(kRendererBackendVariable) + ": no renderer back-end \"" + name +
                           "\" (d3d12, opengl); left out");
      } else if (std::find(switches.backends.begin(), switches.backends.end(), *backend) == switches.backends.end()) {
        // Only the first mention of a back-end counts: "gl, d3d12, opengl" gives OpenGl, then
        // Direct3D12.
        switches.backends.push_back(*backend);
      }
    }
  }
  if (const std::optional<std::string> compiler = environment(kRendererShaderCompilerVariable)) {
    const std::string name = lower_trimmed(*compiler);
    if (name == "dxc") {
      // Dear ImGui's Direct3D 12 back-end has Shader Model 5 shaders, which DXC does not compile.
      warnings.push_back(std::string(kRendererShaderCompilerVariable) +
                         ": DXC cannot compile the GUI's Shader Model 5 shaders; using FXC");
    } else if (!name.empty() && name != "fxc") {
      // Stored as spelled in the environment; the lower-case copy serves only the comparisons.
      switches.shader_compiler = *compiler;
    }
  }
  if (const std::optional<std::string> presentation = environment(kRendererPresentationVariable)) {
    const std::string name = lower_trimmed(*presentation);
    if (name == "window-handle" || name == "hwnd") {
      switches.window_handle_presentation = true;
    } else if (!name.empty() && name != "composition") {
      warnings.push_back(std::string(kRendererPresentationVariable) + ": no presentation \"" + name +
                         "\" (composition, window-handle); presenting through composition");
    }
  }
  return switches;
}

platform::GraphicsAdapter opengl_candidate() {
  platform::GraphicsAdapter adapter;
  adapter.name = "OpenGL";
  adapter.backend = platform::GraphicsBackend::OpenGl;
  return adapter;
}

// Takes one of two paths. Named back-ends, or no power preference, give the back-ends in order;
// otherwise select_adapter picks one candidate and OpenGL follows as the fallback.
std::vector<RendererAttempt> renderer_attempts(const RendererSwitches& switches, std::optional<bool> low_power,
                                               const std::vector<platform::GraphicsAdapter>& system) {
  std::vector<RendererAttempt> attempts;
  const auto first_direct3d = [&]() -> std::optional<platform::GraphicsAdapter> {
    for (const platform::GraphicsAdapter& adapter : system) {
      if (adapter.backend == platform::GraphicsBackend::Direct3D12 && adapter.can_present) return adapter;
    }
    return std::nullopt;
  };
  if (!switches.backends.empty() || !low_power) {
    // The renderer's own choice: the back-ends in order, Direct3D 12 on the system's first adapter.
    const std::vector<RendererBackend> backends =
        switches.backends.empty() ? std::vector{RendererBackend::Direct3D12, RendererBackend::OpenGl}
                                  : switches.backends;
    for (const RendererBackend backend : backends) {
      if (backend == RendererBackend::OpenGl) {
        attempts.push_back({RendererBackend::OpenGl, opengl_candidate()});
      } else if (const std::optional<platform::GraphicsAdapter> adapter = first_direct3d()) {
        // Direct3D 12 is dropped when no adapter can present, so a switch naming only "d3d12" can
        // leave the list empty.
        attempts.push_back({RendererBackend::Direct3D12, *adapter});
      }
    }
    return attempts;
  }
  std::vector<platform::GraphicsAdapter> candidates;
  for (const platform::GraphicsAdapter& adapter : system) {
    if (adapter.backend == platform::GraphicsBackend::Direct3D12) candidates.push_back(adapter);
  }
  // OpenGL competes as the last candidate, so the candidates are not empty even on a system
  // without Direct3D 12 adapters.
  candidates.push_back(opengl_candidate());
  const Result<std::size_t> chosen = select_adapter(*low_power, candidates, true);
  if (!chosen) return attempts;
  const platform::GraphicsAdapter& adapter = candidates[*chosen];
  if (adapter.backend == platform::GraphicsBackend::Direct3D12) {
    attempts.push_back({RendererBackend::Direct3D12, adapter});
  }
  // Added whichever candidate won: a Direct3D 12 choice gives two attempts, an OpenGL choice just
  // this one.
  attempts.push_back({RendererBackend::OpenGl, opengl_candidate()});
  return attempts;
}

}  // namespace tolvane::launcher
