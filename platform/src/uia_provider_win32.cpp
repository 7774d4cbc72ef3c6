/*
 * Answers UI Automation's questions about a window's controls from a tree of plain nodes. The free
 * functions turn a node's role and states into control types, patterns and property values. A
 * Provider keeps just an id and the Shared state, and looks its node up again under Shared's mutex
 * when it needs it, so it can outlive tree updates and reports kElementNotAvailable once the node
 * has gone. Reads are answered straight from the tree. Actions only check the node there, then
 * queue an AccessibleRequest and wake the program, so they return before anything has happened.
 */
#include "uia_provider_win32.h"

#include <oleauto.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <string>
#include <unordered_set>
#include <utility>

#include "platform/utf16.h"

namespace tolvane::platform::uia {

// Compacts the nodes in place, keeping their order, so that ids are unique and not zero and a
// parent always stands before its children, which also rules out cycles. Dropping a node drops its
// descendants: of 1, 2 (parent 1), 3 (parent 9) and 4 (parent 3), node 3 goes because 9 was never
// seen, then 4 because 3 was never added, and two nodes remain.
AccessibleTree well_formed(AccessibleTree tree) {
  std::unordered_set<std::uint64_t> seen;
  seen.reserve(tree.nodes.size());
  std::size_t kept = 0;
  for (std::size_t i = 0; i < tree.nodes.size(); ++i) {
    AccessibleNode& node = tree.nodes[i];
    if (node.id == 0 || seen.contains(node.id)) continue;
    if (kept == 0) {
      node.parent = 0;  // the first node is the window, whatever it says
    } else if (!seen.contains(node.parent)) {
      continue;
    }
    // Recorded before the move below, while the node is still whole.
    seen.insert(node.id);
    // The test avoids moving a node onto itself, which could empty its strings.
    if (kept != i) tree.nodes[kept] = std::move(node);
    ++kept;
  }
  tree.nodes.resize(kept);
  return tree;
}

// Once `open` is false, requests are dropped without notice.
void Shared::request(AccessibleRequest request) {
  {
    std::lock_guard lock(mutex);
    if (!open) return;
    requests.push_back(std::move(request));
  }
  // Called after the lock is released, so a wake that runs the program's side at once doesn't find
  // the mutex still held here.
  if (wake) wake();
}

// Splits the 64-bit id over two ints, low half first, so that no two ids share a runtime id:
// 0x100000002 gives the prefix, 2, 1.
std::vector<int> runtime_id(std::uint64_t id) {
  return {kAppendRuntimeId, static_cast<int>(static_cast<std::uint32_t>(id)), static_cast<int>(id >> 32)};
}

CONTROLTYPEID control_type(AccessibleRole role) {
  switch (role) {
    case AccessibleRole::Window:
    case AccessibleRole::Dialog:
      return kWindow;
    case AccessibleRole::Region:
      return kPane;
    case AccessibleRole::Group:
      return kGroup;
    case AccessibleRole::MenuBar:
      return kMenuBar;
    case AccessibleRole::Menu:
      return kMenu;  // a menu bar's title is an item of the bar: see node_control_type
    case AccessibleRole::MenuItem:
      return kMenuItem;
    case AccessibleRole::Button:
      return kButton;
    case AccessibleRole::Link:
      return kHyperlink;
    case AccessibleRole::CheckBox:
      return kCheckBox;
    case AccessibleRole::TextField:
      return kEdit;
    case AccessibleRole::Label:
    case AccessibleRole::Alert:
      return kText;
    case AccessibleRole::Image:
      return kImage;
    case AccessibleRole::ListItem:
      return kListItem;
    case AccessibleRole::ProgressBar:
      return kProgressBar;
    case AccessibleRole::ToolTip:
      return kToolTip;
    case AccessibleRole::RadioButton:
      return kRadioButton;
  }
  // Reached only by a value outside the roles listed above.
  return kPane;
}

CONTROLTYPEID node_control_type(const AccessibleNode& node) {
  // A menu that opens from the node itself (a menu bar's title, a submenu's opener) is, to UI
  // Automation, a menu item that expands; the popup it opens is the menu.
  if (node.role == AccessibleRole::Menu && node.states.expandable) return kMenuItem;
  return control_type(node.role);
}

bool offers_toggle(const AccessibleNode& node) {
  // A radio button is chosen, never toggled off: it offers SelectionItem.
  if (node.role == AccessibleRole::RadioButton) return false;
  // Other roles can be checkable as well, such as a menu item with a check mark; offers_invoke
  // then leaves that item to the toggle pattern.
  return node.role == AccessibleRole::CheckBox || node.states.checkable;
}

bool offers_selection_item(const AccessibleNode& node) {
  return node.states.selectable || node.role == AccessibleRole::RadioButton;
}

bool offers_expand_collapse(const AccessibleNode& node) { return node.states.expandable; }

bool offers_invoke(const AccessibleNode& node) {
  switch (node.role) {
    case AccessibleRole::Button:
    case AccessibleRole::Link:
    case AccessibleRole::Alert:  // a click dismisses a toast
      return true;
    case AccessibleRole::MenuItem:
    case AccessibleRole::ListItem:
      // What a click does to these is already one of the other patterns where they toggle, get
      // chosen or open.
      return !offers_toggle(node) && !offers_selection_item(node) && !offers_expand_collapse(node);
    default:
      return false;
  }
}

bool offers_value(const AccessibleNode& node) { return node.role == AccessibleRole::TextField; }

bool offers_range_value(const AccessibleNode& node) {
  // Negative progress means there is no value to tell: the node is still a progress bar, but
  // without the pattern.
  return node.role == AccessibleRole::ProgressBar && node.progress >= 0;
}

// Every control can be brought into view; the window is the view itself.
bool offers_scroll_item(const AccessibleNode& node) { return node.role != AccessibleRole::Window; }

namespace {

VARIANT empty_variant() {
  VARIANT v;
  VariantInit(&v);
  return v;
}

VARIANT bool_variant(bool value) {
  VARIANT v = empty_variant();
  v.vt = VT_BOOL;
  // VARIANT_TRUE is -1, not 1, so a plain bool must not be stored here.
  v.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
  return v;
}

VARIANT int_variant(int value) {
  VARIANT v = empty_variant();
  v.vt = VT_I4;
  v.lVal = value;
  return v;
}

VARIANT double_variant(double value) {
  VARIANT v = empty_variant();
  v.vt = VT_R8;
  v.dblVal = value;
  return v;
}

// A BSTR of the UTF-8 text; invalid sequences become U+FFFD rather than losing the whole text.
BSTR bstr_of(const std::string& text) {
  // MultiByteToWideChar fails on a length of zero, so empty text needs its own path. It gives a
  // real, empty BSTR, which leaves null to mean failure alone.
  if (text.empty()) return SysAllocStringLen(L"", 0);
  // The API takes its length as an int; the cap keeps the cast in range.
  const int size = static_cast<int>(std::min<std::size_t>(text.size(), INT_MAX / 2));
  const int units = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
  if (units <= 0) return nullptr;
  // SysAllocStringLen adds room for the terminator and writes it, so `units` counts the text
  // alone.
  BSTR bstr = SysAllocStringLen(nullptr, static_cast<UINT>(units));
  if (bstr == nullptr) return nullptr;
  MultiByteToWideChar(CP_UTF8, 0, text.data(), size, bstr, units);
  return bstr;
}

// The caller owns the BSTR through the variant and frees it with VariantClear. If no string could
// be made, the variant stays empty.
VARIANT text_variant(const std::string& text) {
  VARIANT v = empty_variant();
  BSTR bstr = bstr_of(text);
  if (bstr == nullptr) return v;
  v.vt = VT_BSTR;
  v.bstrVal = bstr;
  return v;
}

// Takes `window` by address as well as by value: the window node is recognised by being the same
// object, so callers must pass nodes of one tree, not copies.
bool off_screen(const AccessibleNode& node, const AccessibleNode* window) {
  // Scrolled out of the area that holds it.
  if (!node.states.showing) return true;
  const AccessibleBounds& b = node.bounds;
  // Written as a negated "greater than" so that NaN counts as no size too.
  if (!(b.width > 0) || !(b.height > 0)) return true;
  if (window == nullptr || &node == window) return false;
  const AccessibleBounds& w = window->bounds;
  if (!(w.width > 0) || !(w.height > 0)) return false;  // the window gave no size: nothing to clip by
  // A node that only touches the window's edge is outside. In a window from x 0 with width 800, a
  // node at 790 with width 20 is on screen, one at 800 is not, and neither is one at -20 with
  // width 20.
  return b.x >= w.x + w.width || b.y >= w.y + w.height || b.x + b.width <= w.x || b.y + b.height <= w.y;
}

int toggle_state(const AccessibleNode& node) { return node.states.checked ? kToggleOn : kToggleOff; }

// Expandable is tested first: a node that can't open is a leaf, whatever its `expanded` state
// says.
int expand_collapse_state(const AccessibleNode& node) {
  if (!node.states.expandable) return kLeafNode;
  return node.states.expanded ? kExpanded : kCollapsed;
}

// Turns a fraction into a percentage within 0 and 100: 0.42 gives 42 and 1.5 gives 100. NaN gives
// 0, since fmax returns its other argument.
double range_value(const AccessibleNode& node) { return std::fmin(std::fmax(node.progress, 0.0), 1.0) * 100.0; }

}  // namespace

// An empty variant tells UI Automation that the provider doesn't supply the property, so it falls
// back to its default. The pattern-availability answers use the same offers_ functions as
// GetPatternProvider; change the rule there, not here, or the two will disagree. `focused` and
// `window` come from the caller because a node alone can't tell them.
VARIANT node_property(const AccessibleNode& node, PROPERTYID property, bool focused, const AccessibleNode* window) {
  switch (property) {
    case UIA_ControlTypePropertyId:
      return int_variant(node_control_type(node));
    case UIA_NamePropertyId:
      return node.name.empty() ? empty_variant() : text_variant(node.name);
    case UIA_HelpTextPropertyId:
      return node.description.empty() ? empty_variant() : text_variant(node.description);
    case UIA_AutomationIdPropertyId:
      // Stable while the control is shown, which is what scripts and screen readers key on.
      return text_variant(std::to_string(node.id));
    case UIA_IsEnabledPropertyId:
      return bool_variant(node.states.enabled);
    case UIA_HasKeyboardFocusPropertyId:
      return bool_variant(focused);
    case UIA_IsKeyboardFocusablePropertyId:
      return bool_variant(node.states.focusable);
    case UIA_IsOffscreenPropertyId:
      return bool_variant(off_screen(node, window));
    case UIA_IsControlElementPropertyId:
    case UIA_IsContentElementPropertyId:
      return bool_variant(true);
    case UIA_IsDialogPropertyId:
      return bool_variant(node.role == AccessibleRole::Dialog);
    case UIA_LiveSettingPropertyId:
      // Only alerts are live regions; assertive ones ask to interrupt the speech, the others to
      // wait for a pause.
      if (node.role != AccessibleRole::Alert) return empty_variant();
      return int_variant(node.assertive ? kAssertive : kPolite);
    case UIA_IsInvokePatternAvailablePropertyId:
      return bool_variant(offers_invoke(node));
    case UIA_IsTogglePatternAvailablePropertyId:
      return bool_variant(offers_toggle(node));
    case UIA_IsSelectionItemPatternAvailablePropertyId:
      return bool_variant(offers_selection_item(node));
    case UIA_IsExpandCollapsePatternAvailablePropertyId:
      return bool_variant(offers_expand_collapse(node));
    case UIA_IsValuePatternAvailablePropertyId:
      return bool_variant(offers_value(node));
    case UIA_IsRangeValuePatternAvailablePropertyId:
      return bool_variant(offers_range_value(node));
    case UIA_IsScrollItemPatternAvailablePropertyId:
      return bool_variant(offers_scroll_item(node));
    case UIA_ToggleToggleStatePropertyId:
      return offers_toggle(node) ? int_variant(toggle_state(node)) : empty_variant();
    case UIA_SelectionItemIsSelectedPropertyId:
      return offers_selection_item(node) ? bool_variant(node.states.selected) : empty_variant();
    case UIA_ExpandCollapseExpandCollapseStatePropertyId:
      return offers_expand_collapse(node) ? int_variant(expand_collapse_state(node)) : empty_variant();
    case UIA_ValueValuePropertyId:
      return offers_value(node) ? text_variant(node.value) : empty_variant();
    case UIA_ValueIsReadOnlyPropertyId:
      // A disabled field reads as read-only too, in step with get_IsReadOnly.
      return offers_value(node) ? bool_variant(node.states.read_only || !node.states.enabled) : empty_variant();
    case UIA_RangeValueValuePropertyId:
      return offers_range_value(node) ? double_variant(range_value(node)) : empty_variant();
    default:
      return empty_variant();
  }
}

namespace {

// One provider: of the window's client area (the fragment root) or of one node. Every pattern's
// interface is on every provider, so that QueryInterface answers the same for the object's whole
// life; GetPatternProvider hands out only those the node offers.
class Provider final : public IRawElementProviderSimple,
                       public IRawElementProviderFragment,
                       public IRawElementProviderFragmentRoot,
                       public IInvokeProvider,
                       public IToggleProvider,
                       public ISelectionItemProvider,
                       public IExpandCollapseProvider,
                       public IValueProvider,
                       public IRangeValueProvider,
                       public IScrollItemProvider {
 public:
  Provider(std::shared_ptr<Shared> shared, std::uint64_t id, bool root)
      : shared_(std::move(shared)), id_(id), root_(root) {}

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    // COM identity needs the same pointer for every IUnknown query. The class inherits IUnknown
    // through each of its interfaces, so the cast must name one of them, and it must stay this
    // one.
    if (iid == __uuidof(IUnknown) || iid == __uuidof(IRawElementProviderSimple)) {
      *out = static_cast<IRawElementProviderSimple*>(this);
    } else if (iid == __uuidof(IRawElementProviderFragment)) {
      *out = static_cast<IRawElementProviderFragment*>(this);
    } else if (iid == __uuidof(IRawElementProviderFragmentRoot) && root_) {
      *out = static_cast<IRawElementProviderFragmentRoot*>(this);
    } else if (iid == kIidInvokeProvider) {
      *out = static_cast<IInvokeProvider*>(this);
    } else if (iid == kIidToggleProvider) {
      *out = static_cast<IToggleProvider*>(this);
    } else if (iid == kIidSelectionItemProvider) {
      *out = static_cast<ISelectionItemProvider*>(this);
    } else if (iid == kIidExpandCollapseProvider) {
      *out = static_cast<IExpandCollapseProvider*>(this);
    } else if (iid == kIidValueProvider) {
      *out = static_cast<IValueProvider*>(this);
    } else if (iid == kIidRangeValueProvider) {
      *out = static_cast<IRangeValueProvider*>(this);
    } else if (iid == kIidScrollItemProvider) {
      *out = static_cast<IScrollItemProvider*>(this);
    } else {
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  // The count is copied to a local because the object may be gone by the return, deleted here or
  // by another thread's Release.
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

  // IRawElementProviderSimple
  HRESULT STDMETHODCALLTYPE get_ProviderOptions(enum ProviderOptions* out) override {
    if (out == nullptr) return E_POINTER;
    // Answered from any thread: the tree is read under the lock.
    *out = ProviderOptions_ServerSideProvider;
    return S_OK;
  }

  // A pattern that the node doesn't offer, or that isn't known here, gives S_OK with a null
  // pointer; UI Automation takes that as "not supported".
  HRESULT STDMETHODCALLTYPE GetPatternProvider(PATTERNID pattern, IUnknown** out) override {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    return with_node([&](const AccessibleNode& node, std::size_t) {
      IUnknown* offered = nullptr;
      if (pattern == UIA_InvokePatternId && offers_invoke(node)) offered = static_cast<IInvokeProvider*>(this);
      if (pattern == UIA_TogglePatternId && offers_toggle(node)) offered = static_cast<IToggleProvider*>(this);
      if (pattern == UIA_SelectionItemPatternId && offers_selection_item(node)) {
        offered = static_cast<ISelectionItemProvider*>(this);
      }
      if (pattern == UIA_ExpandCollapsePatternId && offers_expand_collapse(node)) {
        offered = static_cast<IExpandCollapseProvider*>(this);
      }
      if (pattern == UIA_ValuePatternId && offers_value(node)) offered = static_cast<IValueProvider*>(this);
      if (pattern == UIA_RangeValuePatternId && offers_range_value(node)) {
        offered = static_cast<IRangeValueProvider*>(this);
      }
      if (pattern == UIA_ScrollItemPatternId && offers_scroll_item(node) && !root_) {
        offered = static_cast<IScrollItemProvider*>(this);
      }
      if (offered != nullptr) {
        // The pointer handed out is one more reference to this same object, which the client
        // releases.
        offered->AddRef();
        *out = offered;
      }
      return S_OK;
    });
  }

  HRESULT STDMETHODCALLTYPE GetPropertyValue(PROPERTYID property, VARIANT* out) override {
    if (out == nullptr) return E_POINTER;
    // Done before the lookup, so the client gets a valid empty variant even when the node has
    // gone.
    VariantInit(out);
    return with_node([&](const AccessibleNode& node, std::size_t) {
      const AccessibleTree& tree = shared_->tree;
      // A control has focus only while its window does. A zero `focused` means nothing has it, and
      // must not match a node whose id is zero.
      const bool focused = tree.window_focused && tree.focused == node.id && tree.focused != 0;
      // Whether the window has focus, or is on screen, is the window's own to say. Its name is the tree's where it
      // gives one (the window's title otherwise, from the window's own provider).
      if (root_ && (property == UIA_HasKeyboardFocusPropertyId || property == UIA_IsOffscreenPropertyId)) return S_OK;
      *out = node_property(node, property, focused, tree.nodes.empty() ? nullptr : &tree.nodes.front());
      return S_OK;
    });
  }

  // Only the root is tied to a window handle. The others answer S_OK with null, which marks them
  // as fragments inside that window.
  HRESULT STDMETHODCALLTYPE get_HostRawElementProvider(IRawElementProviderSimple** out) override {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    if (!root_) return S_OK;
    if (!available()) return kElementNotAvailable;
    // Without the system function the root still works, but with no host provider to fill in the
    // window's own properties.
    if (shared_->functions.host_provider_from_hwnd == nullptr) return S_OK;
    return shared_->functions.host_provider_from_hwnd(shared_->window, out);
  }

  // IRawElementProviderFragment
  HRESULT STDMETHODCALLTYPE Navigate(enum NavigateDirection direction, IRawElementProviderFragment** out) override {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    // Under the lock only the target's id is picked; its provider is made afterwards. The target
    // may vanish in between, and then the new provider answers kElementNotAvailable. Where nothing
    // lies in the asked direction the result is S_OK with null.
    std::uint64_t target = 0;
    bool to_root = false;
    const HRESULT status = with_node([&](const AccessibleNode& node, std::size_t) {
      const AccessibleTreeIndex& index = shared_->index;
      const std::uint64_t self = root_ ? window_id() : node.id;
      switch (direction) {
        case NavigateDirection_Parent:
          if (root_) break;  // the window's own provider lies above
          // The window must be reached through a root provider, because with_node refuses a node
          // provider that stands for the first node.
          to_root = node.parent == window_id();
          target = node.parent;
          break;
        case NavigateDirection_NextSibling:
        case NavigateDirection_PreviousSibling: {
          if (root_) break;
          const std::vector<std::uint64_t>& siblings = index.children(node.parent);
          const int place = index.index_in_parent(node.id);
          if (place < 0) break;
          // Among siblings 5, 6 and 7, node 6 has place 1, so next gives 7 and previous gives 5.
          // From 7 the next place is 3, past the end, and the target stays 0.
          const int next = direction == NavigateDirection_NextSibling ? place + 1 : place - 1;
          if (next >= 0 && next < static_cast<int>(siblings.size())) target = siblings[next];
          break;
        }
        case NavigateDirection_FirstChild:
        case NavigateDirection_LastChild: {
          // Before the first tree there is no window node, so the root has no children.
          if (self == 0) break;
          const std::vector<std::uint64_t>& children = index.children(self);
          if (!children.empty()) {
            target = direction == NavigateDirection_FirstChild ? children.front() : children.back();
          }
          break;
        }
      }
      return S_OK;
    });
    if (FAILED(status)) return status;
    if (to_root) {
      *out = as_fragment(make_root_provider(shared_));
    } else if (target != 0) {
      *out = as_fragment(make_node_provider(shared_, target));
    }
    return S_OK;
  }

  // Built from the stored id without looking at the tree, so a provider whose node has gone can
  // still be told apart as long as the window is open.
  HRESULT STDMETHODCALLTYPE GetRuntimeId(SAFEARRAY** out) override {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    if (!available()) return kElementNotAvailable;
    if (root_) return S_OK;  // the window's own provider gives the root its id
    const std::vector<int> id = runtime_id(id_);
    SAFEARRAY* array = SafeArrayCreateVector(VT_I4, 0, static_cast<ULONG>(id.size()));
    if (array == nullptr) return E_OUTOFMEMORY;
    for (LONG i = 0; i < static_cast<LONG>(id.size()); ++i) {
      int value = id[i];
      SafeArrayPutElement(array, &i, &value);
    }
    *out = array;
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE get_BoundingRectangle(struct UiaRect* out) override {
    if (out == nullptr) return E_POINTER;
    *out = UiaRect{0, 0, 0, 0};
    return with_node([&](const AccessibleNode& node, std::size_t) {
      // The root's rectangle is the window's, which its own provider gives.
      if (root_) return S_OK;
      const AccessibleTree& tree = shared_->tree;
      // Node bounds are relative to the tree's origin, while UI Automation wants screen
      // coordinates: with the origin at 100, a node at 20 is reported at 120.
      out->left = tree.origin_x + static_cast<double>(node.bounds.x);
      out->top = tree.origin_y + static_cast<double>(node.bounds.y);
      // Clients never see a negative size; it becomes zero.
      out->width = std::fmax(0.0, node.bounds.width);
      out->height = std::fmax(0.0, node.bounds.height);
      return S_OK;
    });
  }

  HRESULT STDMETHODCALLTYPE GetEmbeddedFragmentRoots(SAFEARRAY** out) override {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE SetFocus() override {
    // The root queues nothing: focus on the window itself is left to the window's own provider.
    if (root_) return available() ? S_OK : kElementNotAvailable;
    return act([](const AccessibleNode& node) -> HRESULT { return node.states.focusable ? S_OK : kInvalidOperation; },
               AccessibleAction::Focus);
  }

  HRESULT STDMETHODCALLTYPE get_FragmentRoot(IRawElementProviderFragmentRoot** out) override {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    if (!available()) return kElementNotAvailable;
    // The new root starts with one reference, QueryInterface adds the client's, and Release takes
    // the first away, so exactly one is left. If the query fails, Release deletes the object.
    IRawElementProviderSimple* root = make_root_provider(shared_);
    const HRESULT status =
        root->QueryInterface(__uuidof(IRawElementProviderFragmentRoot), reinterpret_cast<void**>(out));
    root->Release();
    return status;
  }

  // IRawElementProviderFragmentRoot
  HRESULT STDMETHODCALLTYPE ElementProviderFromPoint(double x, double y, IRawElementProviderFragment** out) override {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    std::uint64_t hit = 0;
    const HRESULT status = with_node([&](const AccessibleNode&, std::size_t) {
      const AccessibleTree& tree = shared_->tree;
      // Screen coordinates back to the tree's, the reverse of get_BoundingRectangle.
      const double px = x - tree.origin_x;
      const double py = y - tree.origin_y;
      const auto contains = [&](const AccessibleNode& node) {
        const AccessibleBounds& b = node.bounds;
        // The right and bottom edges are excluded, so where two controls meet at x 100 the point
        // belongs to the right one only.
        return px >= b.x && py >= b.y && px < b.x + b.width && py < b.y + b.height;
      };
      // Down from the window, into the last-drawn child that holds the point: what lies on top.
      std::uint64_t at = window_id();
      // Goes one level deeper each round and stops where no child holds the point. A child that
      // reaches outside its parent is found only where the parent holds the point too. The descent
      // ends because a well-formed tree has no cycles.
      while (at != 0) {
        std::uint64_t deeper = 0;
        const std::vector<std::uint64_t>& children = shared_->index.children(at);
        // Backwards, since later siblings are drawn over earlier ones.
        for (auto it = children.rbegin(); it != children.rend(); ++it) {
          const std::size_t i = shared_->index.find(*it);
          if (i != AccessibleTreeIndex::npos && contains(tree.nodes[i])) {
            deeper = *it;
            break;
          }
        }
        if (deeper == 0) break;
        hit = deeper;
        at = deeper;
      }
      return S_OK;
    });
    if (FAILED(status)) return status;
    *out = as_fragment(hit != 0 ? make_node_provider(shared_, hit) : make_root_provider(shared_));
    return S_OK;
  }

  // Gives null when the window itself has focus or when the focused id isn't in the tree; UI
  // Automation then takes the root as the focused element.
  HRESULT STDMETHODCALLTYPE GetFocus(IRawElementProviderFragment** out) override {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    std::uint64_t focused = 0;
    const HRESULT status = with_node([&](const AccessibleNode&, std::size_t) {
      const AccessibleTree& tree = shared_->tree;
      if (tree.focused != 0 && tree.focused != window_id() &&
          shared_->index.find(tree.focused) != AccessibleTreeIndex::npos) {
        focused = tree.focused;
      }
      return S_OK;
    });
    if (FAILED(status)) return status;
    if (focused != 0) *out = as_fragment(make_node_provider(shared_, focused));
    return S_OK;
  }

  // IInvokeProvider
  HRESULT STDMETHODCALLTYPE Invoke() override {
    // Queues the default action, Activate, the same one that toggling, choosing and opening use.
    // Success means that the request was accepted, not that it has been carried out.
    return act([](const AccessibleNode& node) { return offers_invoke(node) ? S_OK : kInvalidOperation; });
  }

  // IToggleProvider
  HRESULT STDMETHODCALLTYPE Toggle() override {
    return act([](const AccessibleNode& node) { return offers_toggle(node) ? S_OK : kInvalidOperation; });
  }
  HRESULT STDMETHODCALLTYPE get_ToggleState(int* out) override {
    return read<int>(out, [](const AccessibleNode& node) { return toggle_state(node); });
  }

  // ISelectionItemProvider. A click chooses; nothing un-chooses but choosing another.
  HRESULT STDMETHODCALLTYPE Select() override { return choose(); }
  HRESULT STDMETHODCALLTYPE AddToSelection() override { return choose(); }
  // Succeeds on an item that isn't selected, as there is nothing to do, and refuses on a selected
  // one.
  HRESULT STDMETHODCALLTYPE RemoveFromSelection() override {
    bool selected = false;
    const HRESULT status = with_node([&](const AccessibleNode& node, std::size_t) {
      if (!offers_selection_item(node)) return kInvalidOperation;
      selected = node.states.selected;
      return S_OK;
    });
    if (FAILED(status)) return status;
    return selected ? kInvalidOperation : S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_IsSelected(BOOL* out) override {
    return read<BOOL>(out, [](const AccessibleNode& node) { return node.states.selected ? TRUE : FALSE; });
  }
  // The container is simply the node's parent, given as the root provider when that is the window.
  // The root has none.
  HRESULT STDMETHODCALLTYPE get_SelectionContainer(IRawElementProviderSimple** out) override {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    std::uint64_t parent = 0;
    bool to_root = false;
    const HRESULT status = with_node([&](const AccessibleNode& node, std::size_t) {
      if (root_) return S_OK;
      parent = node.parent;
      to_root = node.parent == window_id();
      return S_OK;
    });
    if (FAILED(status)) return status;
    if (to_root) {
      *out = make_root_provider(shared_);
    } else if (parent != 0) {
      *out = make_node_provider(shared_, parent);
    }
    return S_OK;
  }

  // IExpandCollapseProvider
  HRESULT STDMETHODCALLTYPE Expand() override { return open_or_close(true); }
  HRESULT STDMETHODCALLTYPE Collapse() override { return open_or_close(false); }
  HRESULT STDMETHODCALLTYPE get_ExpandCollapseState(int* out) override {
    return read<int>(out, [](const AccessibleNode& node) { return expand_collapse_state(node); });
  }

  // IValueProvider
  HRESULT STDMETHODCALLTYPE SetValue(LPCWSTR value) override {
    if (value == nullptr) return E_INVALIDARG;
    const std::wstring_view wide(value);
    // On Windows wchar_t is a UTF-16 unit, so the text can be viewed as char16_t. Strict
    // conversion refuses a value with a lone surrogate outright rather than entering altered text.
    std::optional<std::string> text =
        utf16_to_utf8_strict(std::u16string_view(reinterpret_cast<const char16_t*>(wide.data()), wide.size()));
    if (!text) return E_INVALIDARG;
    return act(
        [](const AccessibleNode& node) -> HRESULT {
          // A disabled field passes this test and is then refused by act with kElementNotEnabled,
          // which tells the client more than an invalid operation would.
          if (!offers_value(node) || node.states.read_only) return kInvalidOperation;
          return S_OK;
        },
        AccessibleAction::SetValue, std::move(*text));
  }
  HRESULT STDMETHODCALLTYPE get_Value(BSTR* out) override {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    return with_node([&](const AccessibleNode& node, std::size_t) {
      *out = bstr_of(node.value);
      // Null can only mean failure here, because bstr_of makes a real string for empty text.
      return *out == nullptr ? E_OUTOFMEMORY : S_OK;
    });
  }
  // Both IValueProvider's and IRangeValueProvider's: a progress bar is never written to.
  HRESULT STDMETHODCALLTYPE get_IsReadOnly(BOOL* out) override {
    return read<BOOL>(out, [](const AccessibleNode& node) {
      return !offers_value(node) || node.states.read_only || !node.states.enabled ? TRUE : FALSE;
    });
  }

  // IRangeValueProvider
  HRESULT STDMETHODCALLTYPE SetValue(double) override {
    // A closed window is reported first, so the client learns that the element has gone rather
    // than that it is read-only.
    if (!available()) return kElementNotAvailable;
    return kInvalidOperation;
  }
  HRESULT STDMETHODCALLTYPE get_Value(double* out) override {
    return read<double>(out, [](const AccessibleNode& node) { return range_value(node); });
  }
  HRESULT STDMETHODCALLTYPE get_Maximum(double* out) override {
    // The bounds of 0 and 100 must match range_value's percentage. Both step sizes are 0, as the
    // value can't be changed by the client.
    return read<double>(out, [](const AccessibleNode&) { return 100.0; });
  }
  HRESULT STDMETHODCALLTYPE get_Minimum(double* out) override {
    return read<double>(out, [](const AccessibleNode&) { return 0.0; });
  }
  HRESULT STDMETHODCALLTYPE get_LargeChange(double* out) override {
    return read<double>(out, [](const AccessibleNode&) { return 0.0; });
  }
  HRESULT STDMETHODCALLTYPE get_SmallChange(double* out) override {
    return read<double>(out, [](const AccessibleNode&) { return 0.0; });
  }

  // IScrollItemProvider: a disabled control is brought into view as well, to be read.
  HRESULT STDMETHODCALLTYPE ScrollIntoView() override {
    if (root_) return kInvalidOperation;
    // Uses with_node and request directly, because act would turn a disabled node away.
    const HRESULT status = with_node(
        [](const AccessibleNode& node, std::size_t) { return offers_scroll_item(node) ? S_OK : kInvalidOperation; });
    if (FAILED(status)) return status;
    shared_->request(AccessibleRequest{AccessibleAction::ScrollIntoView, id_, {}});
    return S_OK;
  }

 private:
  // Private, so that a provider can't live on the stack or be deleted directly; Release is the one
  // way to end it.
  ~Provider() = default;

  static IRawElementProviderFragment* as_fragment(IRawElementProviderSimple* simple) {
    // Every provider is a fragment; the one reference moves to the other interface.
    return static_cast<IRawElementProviderFragment*>(static_cast<Provider*>(simple));
  }

  // The window node's id in the current tree (the lock is held), or 0 before any tree.
  std::uint64_t window_id() const { return shared_->tree.nodes.empty() ? 0 : shared_->tree.nodes.front().id; }

  // The answer can be out of date as soon as the lock is released. Anything that reads the tree
  // goes through with_node, which checks `open` and reads under one lock.
  bool available() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->open;
  }

  // Runs `f` on the node under the lock; kElementNotAvailable where it has gone. The root
  // stands for the window node, and for an empty one before the first tree.
  template <class F>
  HRESULT with_node(F&& f) const {
    // Held for the whole of `f`, so the node reference is valid only inside it: copy out what is
    // needed later. `f` must not call request or available, which take the same mutex.
    std::lock_guard lock(shared_->mutex);
    if (!shared_->open) return kElementNotAvailable;
    if (root_) {
      // Made once and kept, so a root asked before the first tree has a node to hand to `f`.
      static const AccessibleNode no_window = [] {
        AccessibleNode node;
        node.role = AccessibleRole::Window;
        return node;
      }();
      return f(shared_->tree.nodes.empty() ? no_window : shared_->tree.nodes.front(), std::size_t{0});
    }
    const std::size_t i = shared_->index.find(id_);
    // Index 0 is the window, which only a root provider may stand for; otherwise one element would
    // appear under two identities.
    if (i == AccessibleTreeIndex::npos || i == 0) return kElementNotAvailable;
    return f(shared_->tree.nodes[i], i);
  }

  // Shared by the simple getters: `out` is zeroed first, so a failed call leaves a defined value.
  // Whether the node offers the pattern isn't checked.
  template <class T, class F>
  HRESULT read(T* out, F&& f) const {
    if (out == nullptr) return E_POINTER;
    *out = T{};
    return with_node([&](const AccessibleNode& node, std::size_t) {
      *out = f(node);
      return S_OK;
    });
  }

  // Queues the action for the node where `allowed` lets it and the node is enabled.
  template <class F>
  HRESULT act(F&& allowed, AccessibleAction action = AccessibleAction::Activate, std::string text = {}) {
    // The window node takes no actions, so every pattern method that comes through here fails on
    // the root.
    if (root_) return kInvalidOperation;
    const HRESULT status = with_node([&](const AccessibleNode& node, std::size_t) -> HRESULT {
      // Asked before the enabled test, so a missing pattern is reported as such even on a disabled
      // node, and choose and open_or_close can stop early.
      if (const HRESULT why = allowed(node); FAILED(why)) return why;
      if (!node.states.enabled) return kElementNotEnabled;
      return S_OK;
    });
    if (FAILED(status)) return status;
    // Queued after with_node has returned, since request takes the lock again. The tree may change
    // in between, so whoever handles the queue must expect an id that no longer exists.
    shared_->request(AccessibleRequest{action, id_, std::move(text)});
    return S_OK;
  }

  HRESULT choose() {
    bool selected = false;
    const HRESULT status = act([&](const AccessibleNode& node) -> HRESULT {
      if (!offers_selection_item(node)) return kInvalidOperation;
      // Choosing what is chosen already does nothing, as a click on it would not change the choice.
      selected = node.states.selected;
      // E_ABORT only makes act stop before it queues anything. The client never sees it, as
      // `selected` turns the result into S_OK, even for a disabled item.
      return selected ? E_ABORT : S_OK;
    });
    return selected ? S_OK : status;
  }

  // Opening and closing both send Activate, so the state has to be compared first: Expand on an
  // open menu would otherwise queue a click on it. When the node is already as asked, E_ABORT
  // stops act and the client gets S_OK; when it isn't, one request is queued.
  HRESULT open_or_close(bool expand) {
    bool already = false;
    const HRESULT status = act([&](const AccessibleNode& node) -> HRESULT {
      if (!offers_expand_collapse(node)) return kInvalidOperation;
      already = node.states.expanded == expand;
      return already ? E_ABORT : S_OK;
    });
    return already ? S_OK : status;
  }

  // Shared ownership keeps the mutex and the `open` flag alive for clients that hold a provider
  // after the window has closed.
  const std::shared_ptr<Shared> shared_;
  // Zero for the root, which finds its node by position instead.
  const std::uint64_t id_;
  const bool root_;
  // Starts at one, the reference that the make_ functions hand to their caller. Atomic, because
  // clients may call from several threads.
  std::atomic<ULONG> references_{1};
};

}  // namespace

IRawElementProviderSimple* make_root_provider(const std::shared_ptr<Shared>& shared) {
  return static_cast<IRawElementProviderSimple*>(new Provider(shared, 0, true));
}

// Doesn't check that the id is in the tree; a wrong one shows as kElementNotAvailable when the
// node is first needed. The caller owns the returned reference.
IRawElementProviderSimple* make_node_provider(const std::shared_ptr<Shared>& shared, std::uint64_t id) {
  return static_cast<IRawElementProviderSimple*>(new Provider(shared, id, false));
}

}  // namespace tolvane::platform::uia
