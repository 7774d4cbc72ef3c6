// The Component interface of a control: where it lies on screen, in the window and in its parent,
// the control under a point, and focus.

#include <cstdint>
#include <string_view>
#include <vector>

#include "accessibility_linux.h"

namespace tolvane::platform {

// Answers where a control lies and what lies under a point, and passes focus and scroll requests
// on to the frame loop. Coordinate type 0 is the screen, 2 the parent's corner, and any other
// value is treated as the window. Positions are floats in the tree and are cut to whole numbers
// only when they go into a reply. GrabFocus and ScrollTo reply once the request is queued, before
// the frame loop has acted on it.
int handle_component(AtspiObjects& objects, sd_bus_message* message, const AccessibleNode& n, const char* member,
                     sd_bus_error* error) {
  const std::string_view m(member);
  std::uint32_t coords = 0;
  const AccessibleBounds screen = objects.screen_bounds(n);
  // Window coordinates are the client area's; a parent's are relative to the parent's corner.
  auto place = [&](std::uint32_t type) {
    AccessibleBounds b = type == 0 ? screen : n.bounds;
    // With the parent at x = 100 and the control at x = 130 in the window, type 2 gives 30. A node
    // whose parent is 0 or not found keeps its window coordinates.
    if (type == 2 && n.parent != 0) {
      if (const AccessibleNode* parent = objects.node(n.parent)) {
        b.x -= parent->bounds.x;
        b.y -= parent->bounds.y;
      }
    }
    return b;
  };
  if (m == "GetExtents") {
    if (sd_bus_message_read(message, "u", &coords) < 0) return -EINVAL;
    const AccessibleBounds b = place(coords);
    return reply_with(message, "(iiii)", static_cast<std::int32_t>(b.x), static_cast<std::int32_t>(b.y),
                      static_cast<std::int32_t>(b.width), static_cast<std::int32_t>(b.height));
  }
  if (m == "GetPosition") {
    if (sd_bus_message_read(message, "u", &coords) < 0) return -EINVAL;
    const AccessibleBounds b = place(coords);
    return reply_with(message, "ii", static_cast<std::int32_t>(b.x), static_cast<std::int32_t>(b.y));
  }
  if (m == "GetSize") {
    // A size is the same in every coordinate system, so no type is read.
    return reply_with(message, "ii", static_cast<std::int32_t>(n.bounds.width),
                      static_cast<std::int32_t>(n.bounds.height));
  }
  if (m == "Contains" || m == "GetAccessibleAtPoint") {
    std::int32_t x = 0;
    std::int32_t y = 0;
    if (sd_bus_message_read(message, "iiu", &x, &y, &coords) < 0) return -EINVAL;
    // The same three coordinate types as in `place`, but for whichever candidate the walk below
    // tries.
    auto inside = [&](const AccessibleNode& candidate) {
      AccessibleBounds b = coords == 0 ? objects.screen_bounds(candidate) : candidate.bounds;
      if (coords == 2 && candidate.parent != 0) {
        if (const AccessibleNode* parent = objects.node(candidate.parent)) {
          b.x -= parent->bounds.x;
          b.y -= parent->bounds.y;
        }
      }
      // The left and top edges belong to the control, the right and bottom ones do not: at x = 10
      // with width 20 it holds 10 to 29, so two controls side by side never both claim a point.
      return static_cast<float>(x) >= b.x && static_cast<float>(y) >= b.y && static_cast<float>(x) < b.x + b.width &&
             static_cast<float>(y) < b.y + b.height;
    };
    if (m == "Contains") return reply_with(message, "b", inside(n) ? 1 : 0);
    // The deepest child under the point: walk down while a child holds it.
    const AccessibleNode* at = nullptr;
    for (const AccessibleNode* step = &n;;) {
      const AccessibleNode* next = nullptr;
      const std::vector<std::uint64_t>& kids = objects.index().children(step->id);
      // Children are tried from the last to the first, so where siblings overlap the later one
      // wins.
      for (auto kid = kids.rbegin(); kid != kids.rend() && next == nullptr; ++kid) {
        const AccessibleNode* candidate = objects.node(*kid);
        if (candidate != nullptr && inside(*candidate)) next = candidate;
      }
      if (next == nullptr) break;
      at = next;
      step = next;
    }
    sd_bus_message* raw = nullptr;
    int rc = sd_bus_message_new_method_return(message, &raw);
    const BusMessage reply(raw);
    // `at` is still null when no child holds the point; the client then gets the null reference,
    // not the control it asked.
    if (rc >= 0) rc = at != nullptr ? objects.append_reference(raw, at->id) : objects.append_null_reference(raw);
    if (rc >= 0) rc = sd_bus_send(nullptr, raw, nullptr);
    return rc < 0 ? rc : 1;
  }
  if (m == "GetLayer") return reply_with(message, "u", n.role == AccessibleRole::Window ? 7u : 3u);
  if (m == "GetMDIZOrder") return reply_with(message, "n", static_cast<std::int16_t>(0));
  if (m == "GetAlpha") return reply_with(message, "d", 1.0);
  if (m == "GrabFocus") {
    // A control that can't take focus or is disabled answers false, and nothing is queued.
    const bool can = n.states.focusable && n.states.enabled;
    if (can) objects.request(AccessibleAction::Focus, n.id);
    return reply_with(message, "b", can ? 1 : 0);
  }
  if (m == "ScrollTo") {
    // Whatever the type asks (top, bottom, edges, anywhere), the control is brought just into view:
    // the frame loop scrolls the areas that hold it.
    std::uint32_t type = 0;
    if (sd_bus_message_read(message, "u", &type) < 0) return -EINVAL;
    // The window has nothing around it that could scroll it into view.
    if (n.role == AccessibleRole::Window) return reply_with(message, "b", 0);
    objects.request(AccessibleAction::ScrollIntoView, n.id);
    return reply_with(message, "b", 1);
  }
  if (m == "ScrollToPoint" || m == "SetExtents" || m == "SetPosition" || m == "SetSize") {
    // The layout belongs to the program, so a client's wish to move or resize a control is
    // declined, not reported as an unknown method.
    return reply_with(message, "b", 0);
  }
  return sd_bus_error_setf(error, SD_BUS_ERROR_UNKNOWN_METHOD, "no method %s.%s here", kComponent, member);
}

}  // namespace tolvane::platform
