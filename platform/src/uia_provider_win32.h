#pragma once
// The UI Automation providers of one window: the fragment root (the window's client area) and one
// fragment per node of the last published tree. Providers are small COM objects that name a node by
// its id and read the tree under the bridge's lock whenever they are asked, on whatever thread UI
// Automation asks; a provider whose node has gone, or whose bridge has closed, answers
// UIA_E_ELEMENTNOTAVAILABLE. What they are asked to do becomes a request for the frame loop.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "accessibility_changes.h"
#include "uia_win32.h"

namespace tolvane::platform::uia {

// The tree as published, less any node that would make it ambiguous or cyclic: one with id 0, one
// that repeats an id, and one whose parent does not come before it. Ids must answer for one node
// each, and every walk down or up the tree must end.
AccessibleTree well_formed(AccessibleTree tree);

// What the bridge and its providers share; the providers keep it alive after the bridge has gone.
struct Shared {
  Shared(HWND window, Functions functions, std::function<void()> wake)
      : window(window), functions(functions), wake(std::move(wake)) {}

  const HWND window;
  const Functions functions;
  const std::function<void()> wake;

  std::mutex mutex;  // guards what follows
  bool open = true;
  AccessibleTree tree;  // well formed
  AccessibleTreeIndex index;
  std::vector<AccessibleRequest> requests;

  // Queues a request and wakes the frame loop; takes the lock itself.
  void request(AccessibleRequest request);
};

// A new provider (one reference, the caller's) for the window's client area, or for the node `id`.
IRawElementProviderSimple* make_root_provider(const std::shared_ptr<Shared>& shared);
IRawElementProviderSimple* make_node_provider(const std::shared_ptr<Shared>& shared, std::uint64_t id);

// The node's runtime id as UI Automation wants it: appended to the window's own.
std::vector<int> runtime_id(std::uint64_t id);

CONTROLTYPEID control_type(AccessibleRole role);
// The node's control type: its role's, but a menu that opens from the node is a menu item.
CONTROLTYPEID node_control_type(const AccessibleNode& node);

// The patterns a node offers, by what it does.
bool offers_invoke(const AccessibleNode& node);
bool offers_toggle(const AccessibleNode& node);
bool offers_selection_item(const AccessibleNode& node);
bool offers_expand_collapse(const AccessibleNode& node);
bool offers_value(const AccessibleNode& node);
bool offers_range_value(const AccessibleNode& node);
bool offers_scroll_item(const AccessibleNode& node);

// A property of the node as a VARIANT (VT_EMPTY where the node has none, so that UI Automation
// takes the window's own or the default); `focused` is whether it holds keyboard focus and `window`
// is the window node, whose bounds tell what is off screen. The caller clears the VARIANT.
VARIANT node_property(const AccessibleNode& node, PROPERTYID property, bool focused, const AccessibleNode* window);

}  // namespace tolvane::platform::uia
