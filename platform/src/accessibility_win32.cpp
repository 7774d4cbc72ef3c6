// The window's controls for UI Automation: the window is subclassed (comctl32) so that its
// WM_GETOBJECT for the UI Automation root answers with the fragment root of the providers, and each
// published tree is compared with the last so that focus, property and structure events tell the
// clients what changed. uiautomationcore.dll is loaded while the program runs; where it is missing
// the bridge stays inactive and the window answers as before.

#include <windows.h>

#include <commctrl.h>

#include <atomic>
#include <optional>
#include <utility>

#include "accessibility_changes.h"
#include "platform/accessibility.h"
#include "platform/shared_library.h"
#include "uia_provider_win32.h"
#include "uia_win32.h"

namespace tolvane::platform {

namespace uia {

Functions functions_of(const SharedLibrary& library) {
  Functions f;
  const auto look_up = [&](auto& pointer, const char* name) {
    pointer = reinterpret_cast<std::remove_reference_t<decltype(pointer)>>(library.symbol(name));
  };
  look_up(f.return_raw_element_provider, "UiaReturnRawElementProvider");
  look_up(f.host_provider_from_hwnd, "UiaHostProviderFromHwnd");
  look_up(f.raise_automation_event, "UiaRaiseAutomationEvent");
  look_up(f.raise_property_changed_event, "UiaRaiseAutomationPropertyChangedEvent");
  look_up(f.raise_structure_changed_event, "UiaRaiseStructureChangedEvent");
  look_up(f.clients_are_listening, "UiaClientsAreListening");
  return f;
}

namespace {

// Our subclass among any others the window has.
constexpr UINT_PTR kSubclassId = 0x7501a11;

// The runtime id UI Automation gives a window's own element, for events about the root.
std::vector<int> window_runtime_id(HWND window) {
  return {42, static_cast<int>(reinterpret_cast<std::intptr_t>(window))};
}

// A provider for one node of the current tree, the root for the window node.
IRawElementProviderSimple* provider_for(const std::shared_ptr<Shared>& shared, std::uint64_t id, std::uint64_t window) {
  return id == window ? make_root_provider(shared) : make_node_provider(shared, id);
}

class Bridge final : public AccessibilityBridge {
 public:
  Bridge(HWND window, Functions functions, std::function<void()> wake)
      : shared_(std::make_shared<Shared>(window, functions, std::move(wake))) {}

  bool attach() {
    attached_ = SetWindowSubclass(shared_->window, &Bridge::procedure, kSubclassId, reinterpret_cast<DWORD_PTR>(this));
    return attached_;
  }

  ~Bridge() override {
    {
      std::lock_guard lock(shared_->mutex);
      shared_->open = false;
      shared_->tree = {};
      shared_->index = {};
      shared_->requests.clear();
    }
    if (attached_) {
      RemoveWindowSubclass(shared_->window, &Bridge::procedure, kSubclassId);
      release_clients();
    }
  }

  bool active() const override { return active_.load(); }

  void publish(AccessibleTree tree) override {
    tree = uia::well_formed(std::move(tree));
    // Only this thread writes the shared tree, so it may read it without the lock.
    std::optional<AccessibleChanges> changes;
    if (active_.load()) changes = diff_accessible_trees(shared_->tree, tree);
    AccessibleTreeIndex index(tree);
    AccessibleTree before;
    AccessibleTreeIndex before_index;
    {
      std::lock_guard lock(shared_->mutex);
      if (!shared_->open) return;
      before = std::exchange(shared_->tree, std::move(tree));
      before_index = std::exchange(shared_->index, std::move(index));
    }
    if (changes && !changes->empty() && listening()) raise_events(*changes, before, before_index);
  }

  std::vector<AccessibleRequest> take_requests() override {
    std::lock_guard lock(shared_->mutex);
    return std::exchange(shared_->requests, {});
  }

 private:
  static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR, DWORD_PTR data) {
    Bridge* bridge = reinterpret_cast<Bridge*>(data);
    switch (message) {
      case WM_GETOBJECT:
        if (static_cast<long>(lparam) == kRootObjectId) return bridge->answer(wparam, lparam);
        break;
      case WM_DESTROY:
        // UI Automation lets go of the window's providers; they answer "not available" from now on.
        {
          std::lock_guard lock(bridge->shared_->mutex);
          bridge->shared_->open = false;
        }
        bridge->release_clients();
        break;
      case WM_NCDESTROY:
        RemoveWindowSubclass(window, &Bridge::procedure, kSubclassId);
        bridge->attached_ = false;
        break;
      default:
        break;
    }
    return DefSubclassProc(window, message, wparam, lparam);
  }

  LRESULT answer(WPARAM wparam, LPARAM lparam) {
    {
      std::lock_guard lock(shared_->mutex);
      if (!shared_->open) return DefSubclassProc(shared_->window, WM_GETOBJECT, wparam, lparam);
    }
    // While UI Automation takes the root, this thread waits for UI Automation's own thread, and
    // meanwhile answers the messages other threads send it: a second WM_GETOBJECT then (a client's
    // next walk, or UI Automation asking on behalf of one) would wait for that same thread from
    // inside the first, and the window could stop for good where that thread waits on a call that
    // needs this one. It gets no provider; the client asks again.
    if (answering_) return DefSubclassProc(shared_->window, WM_GETOBJECT, wparam, lparam);
    answering_ = true;
    IRawElementProviderSimple* root = make_root_provider(shared_);
    const LRESULT result = shared_->functions.return_raw_element_provider(shared_->window, wparam, lparam, root);
    root->Release();
    answering_ = false;
    // A client has come: the frame loop starts building trees.
    if (!active_.exchange(true) && shared_->wake) shared_->wake();
    return result;
  }

  void release_clients() {
    if (active_.load() && shared_->functions.return_raw_element_provider != nullptr) {
      shared_->functions.return_raw_element_provider(shared_->window, 0, 0, nullptr);
    }
  }

  bool listening() const {
    return shared_->functions.clients_are_listening == nullptr || shared_->functions.clients_are_listening();
  }

  void raise_property(IRawElementProviderSimple* provider, PROPERTYID property, const AccessibleNode& before,
                      const AccessibleNode& after, bool focused_before, bool focused_after) {
    if (shared_->functions.raise_property_changed_event == nullptr) return;
    const AccessibleNode* window = shared_->tree.nodes.empty() ? nullptr : &shared_->tree.nodes.front();
    VARIANT old_value = node_property(before, property, focused_before, window);
    VARIANT new_value = node_property(after, property, focused_after, window);
    shared_->functions.raise_property_changed_event(provider, property, old_value, new_value);
    VariantClear(&old_value);
    VariantClear(&new_value);
  }

  // Tells the clients what `changes` made of `before`; the current tree is the one after.
  void raise_events(const AccessibleChanges& changes, const AccessibleTree& before,
                    const AccessibleTreeIndex& before_index) {
    const AccessibleTree& after = shared_->tree;
    const AccessibleTreeIndex& after_index = shared_->index;
    const std::uint64_t window = after.nodes.empty() ? 0 : after.nodes.front().id;
    const auto focused_in = [](const AccessibleTree& tree, std::uint64_t id) {
      return tree.window_focused && tree.focused == id && id != 0;
    };

    if (shared_->functions.raise_property_changed_event != nullptr) {
      for (const AccessibleNodeChange& change : changes.changed) {
        const std::size_t was = before_index.find(change.id);
        const std::size_t is = after_index.find(change.id);
        if (was == AccessibleTreeIndex::npos || is == AccessibleTreeIndex::npos) continue;
        const AccessibleNode& old_node = before.nodes[was];
        const AccessibleNode& new_node = after.nodes[is];
        std::vector<PROPERTYID> properties;
        if (change.name) properties.push_back(UIA_NamePropertyId);
        if (change.description) properties.push_back(UIA_HelpTextPropertyId);
        if (change.role) properties.push_back(UIA_ControlTypePropertyId);
        if (change.value && offers_value(new_node)) properties.push_back(UIA_ValueValuePropertyId);
        if (change.progress && offers_range_value(new_node)) properties.push_back(UIA_RangeValueValuePropertyId);
        if (change.states) {
          const AccessibleStates& a = change.states_before;
          const AccessibleStates& b = change.states_after;
          if (a.enabled != b.enabled) properties.push_back(UIA_IsEnabledPropertyId);
          if (a.focusable != b.focusable) properties.push_back(UIA_IsKeyboardFocusablePropertyId);
          if (a.showing != b.showing) properties.push_back(UIA_IsOffscreenPropertyId);
          if (a.checked != b.checked && offers_toggle(new_node)) properties.push_back(UIA_ToggleToggleStatePropertyId);
          if (a.selected != b.selected && offers_selection_item(new_node)) {
            properties.push_back(UIA_SelectionItemIsSelectedPropertyId);
          }
          if (a.expanded != b.expanded && offers_expand_collapse(new_node)) {
            properties.push_back(UIA_ExpandCollapseExpandCollapseStatePropertyId);
          }
          if ((a.read_only != b.read_only || a.enabled != b.enabled) && offers_value(new_node)) {
            properties.push_back(UIA_ValueIsReadOnlyPropertyId);
          }
        }
        if (properties.empty()) continue;
        IRawElementProviderSimple* provider = provider_for(shared_, change.id, window);
        const bool focused_before = focused_in(before, change.id);
        const bool focused_after = focused_in(after, change.id);
        for (const PROPERTYID property : properties) {
          raise_property(provider, property, old_node, new_node, focused_before, focused_after);
        }
        provider->Release();
      }
    }

    if (shared_->functions.raise_structure_changed_event != nullptr) {
      std::vector<std::uint64_t> parents = changes.children_changed;
      // A new window node (the first tree a client sees, or another window) renews the whole tree.
      const std::uint64_t old_window = before.nodes.empty() ? 0 : before.nodes.front().id;
      if (window != old_window) parents.insert(parents.begin(), window);
      for (const std::uint64_t parent : parents) {
        if (parent != window && after_index.find(parent) == AccessibleTreeIndex::npos) continue;
        IRawElementProviderSimple* provider =
            parent == window ? make_root_provider(shared_) : make_node_provider(shared_, parent);
        std::vector<int> id = parent == window ? window_runtime_id(shared_->window) : runtime_id(parent);
        shared_->functions.raise_structure_changed_event(provider, kChildrenInvalidated, id.data(),
                                                         static_cast<int>(id.size()));
        provider->Release();
      }
    }

    if (shared_->functions.raise_automation_event != nullptr) {
      // A toast is read out when it appears, and again when it says something else.
      std::vector<std::uint64_t> said = changes.added;
      for (const AccessibleNodeChange& change : changes.changed) {
        if (change.name || change.role) said.push_back(change.id);
      }
      for (const std::uint64_t id : said) {
        const std::size_t i = after_index.find(id);
        if (i == AccessibleTreeIndex::npos || after.nodes[i].role != AccessibleRole::Alert) continue;
        IRawElementProviderSimple* provider = make_node_provider(shared_, id);
        shared_->functions.raise_automation_event(provider, kLiveRegionChangedEvent);
        provider->Release();
      }
    }

    if (changes.focus_changed || changes.window_focus_changed) {
      const std::uint64_t old_focus = before.window_focused ? before.focused : 0;
      const std::uint64_t new_focus = after.window_focused ? after.focused : 0;
      if (old_focus != new_focus) {
        // The control that lost focus says so where it is still there, then the one that has it.
        const std::size_t was = after_index.find(old_focus);
        const std::size_t had = before_index.find(old_focus);
        if (old_focus != 0 && old_focus != window && was != AccessibleTreeIndex::npos &&
            had != AccessibleTreeIndex::npos) {
          IRawElementProviderSimple* provider = make_node_provider(shared_, old_focus);
          raise_property(provider, UIA_HasKeyboardFocusPropertyId, before.nodes[had], after.nodes[was], true, false);
          provider->Release();
        }
        const std::size_t is = after_index.find(new_focus);
        if (new_focus != 0 && new_focus != window && is != AccessibleTreeIndex::npos) {
          IRawElementProviderSimple* provider = make_node_provider(shared_, new_focus);
          const std::size_t then = before_index.find(new_focus);
          const AccessibleNode& old_node = then != AccessibleTreeIndex::npos ? before.nodes[then] : after.nodes[is];
          raise_property(provider, UIA_HasKeyboardFocusPropertyId, old_node, after.nodes[is], false, true);
          if (shared_->functions.raise_automation_event != nullptr) {
            shared_->functions.raise_automation_event(provider, kFocusChangedEvent);
          }
          provider->Release();
        }
      }
    }
  }

  const std::shared_ptr<Shared> shared_;
  std::atomic<bool> active_{false};
  bool attached_ = false;   // the window thread's own
  bool answering_ = false;  // the window thread's own: in UiaReturnRawElementProvider
};

// Where UI Automation is not there to answer: nothing listens, nothing is asked.
class InertBridge final : public AccessibilityBridge {
 public:
  bool active() const override { return false; }
  void publish(AccessibleTree) override {}
  std::vector<AccessibleRequest> take_requests() override { return {}; }
};

}  // namespace

std::unique_ptr<AccessibilityBridge> open_bridge(HWND window, Functions functions, std::function<void()> wake) {
  if (window == nullptr || !IsWindow(window) || functions.return_raw_element_provider == nullptr) {
    return std::make_unique<InertBridge>();
  }
  auto bridge = std::make_unique<Bridge>(window, functions, std::move(wake));
  if (!bridge->attach()) return std::make_unique<InertBridge>();
  return bridge;
}

}  // namespace uia

std::unique_ptr<AccessibilityBridge> open_accessibility_bridge(void* native_window, const std::string& /*app_name*/,
                                                               std::function<void()> wake) {
  // Loaded once and kept: providers handed to UI Automation must not outlive its code.
  static const Result<SharedLibrary> library = SharedLibrary::open("uiautomationcore.dll");
  if (!library) return uia::open_bridge(nullptr, {}, std::move(wake));
  return uia::open_bridge(static_cast<HWND>(native_window), uia::functions_of(*library), std::move(wake));
}

}  // namespace tolvane::platform
