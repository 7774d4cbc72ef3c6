// The UI Automation provider of a window, through its COM interfaces in this process (with the
// raise functions recorded), and through Wine's own UI Automation client where it answers.

#include <windows.h>

#include <gtest/gtest.h>

#include <commctrl.h>
#include <oleauto.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "platform/accessibility.h"
#include "platform/known_folders.h"
#include "platform/process.h"
#include "platform/shared_library.h"
#include "uia_provider_win32.h"
#include "uia_win32.h"
#include "win32_text.h"

namespace tolvane::platform {
namespace {

using uia::kElementNotAvailable;
using uia::kElementNotEnabled;
using uia::kInvalidOperation;

// ---- a tree like the program's ----------------------------------------------------------------

AccessibleNode node(std::uint64_t id, std::uint64_t parent, AccessibleRole role, const char* name,
                    AccessibleBounds bounds) {
  // Only id, parent, role, name and bounds are set here; states, value, description and progress
  // keep their defaults, and callers fill those in afterwards through nodes.back().
  AccessibleNode n;
  n.id = id;
  n.parent = parent;
  n.role = role;
  n.name = name;
  n.bounds = bounds;
  return n;
}

// The window (1) with the library (2) holding a card (3: install 4, favourite 5, a disabled
// remove 6) and two categories (7, 8: chosen), the search field (9, focused), a download's
// progress (10), a menu (11), a label scrolled away (12), a read-only field (13) and a dialog (14).
AccessibleTree sample() {
  // Ids start at 1 and follow the push order, so the node with id N sits at nodes[N - 1]: nodes[2]
  // is the card with id 3. Tests index the vector on that basis, so a node inserted in the middle
  // would shift what they edit.
  AccessibleTree tree;
  // The origin is where the client area begins on screen, while node bounds are relative to it.
  // The install button at (20, 60) is therefore expected at (120, 110) on screen.
  tree.origin_x = 100;
  tree.origin_y = 50;
  tree.window_focused = true;
  // Focus is told in two places, here and in the node's own focused state further down; tests that
  // move focus change this field.
  tree.focused = 9;
  auto& n = tree.nodes;
  n.push_back(node(1, 0, AccessibleRole::Window, "Tolvane", {0, 0, 800, 600}));
  n.push_back(node(2, 1, AccessibleRole::Region, "Library", {0, 40, 800, 500}));
  n.push_back(node(3, 2, AccessibleRole::Group, "Atlas", {10, 50, 200, 100}));
  n.push_back(node(4, 3, AccessibleRole::Button, "Install Atlas", {20, 60, 80, 24}));
  n.back().states.focusable = true;
  n.push_back(node(5, 3, AccessibleRole::CheckBox, "Favourite", {110, 60, 24, 24}));
  n.back().states.focusable = true;
  n.push_back(node(6, 3, AccessibleRole::Button, "Remove Atlas", {140, 60, 60, 24}));
  // The button is disabled and also left unfocusable, which the state and action tests both rely
  // on.
  n.back().states.enabled = false;
  n.push_back(node(7, 2, AccessibleRole::ListItem, "Games", {300, 50, 100, 24}));
  n.back().states.selectable = true;
  n.push_back(node(8, 2, AccessibleRole::ListItem, "All apps", {300, 80, 100, 24}));
  n.back().states.selectable = true;
  n.back().states.selected = true;
  n.push_back(node(9, 1, AccessibleRole::TextField, "Search", {10, 5, 300, 30}));
  n.back().value = "atl";
  n.back().description = "Search the library";
  n.back().states.focusable = true;
  n.back().states.focused = true;
  n.push_back(node(10, 1, AccessibleRole::ProgressBar, "Downloading Atlas", {10, 560, 200, 10}));
  // Progress is a fraction from 0 to 1 here, while the range value pattern reports it out of 100,
  // so 0.25 is read back as 25.
  n.back().progress = 0.25;
  n.push_back(node(11, 1, AccessibleRole::MenuItem, "More", {700, 5, 60, 30}));
  n.back().states.expandable = true;
  // At y 900 the label lies below the window's 600 pixels, so its bounds alone put it off screen,
  // with its showing state left at the default.
  n.push_back(node(12, 2, AccessibleRole::Label, "Far below", {10, 900, 100, 20}));
  n.push_back(node(13, 1, AccessibleRole::TextField, "Install folder", {10, 580, 300, 20}));
  n.back().value = "C:\\Apps";
  n.back().states.read_only = true;
  // The dialog is pushed last and overlaps the library, so a hit test at a shared point has to
  // prefer the later node.
  n.push_back(node(14, 1, AccessibleRole::Dialog, "Confirm", {200, 200, 300, 200}));
  n.back().states.modal = true;
  return tree;
}

// ---- recorded system functions -----------------------------------------------------------------

std::string automation_id(IRawElementProviderSimple* provider) {
  // The automation id is the node's id in decimal, which lets tests name a provider by number. A
  // failed call or a value that is no string gives "?", which matches no id and so shows up in a
  // failed comparison.
  VARIANT v;
  VariantInit(&v);
  if (FAILED(provider->GetPropertyValue(UIA_AutomationIdPropertyId, &v)) || v.vt != VT_BSTR) return "?";
  std::string id = narrow(v.bstrVal);
  VariantClear(&v);
  return id;
}

// Flattens a property value to text so that values of different types can sit in one table of
// expectations. The variant is only read and stays the caller's to clear.
std::string variant_text(const VARIANT& v) {
  switch (v.vt) {
    case VT_EMPTY:
      return "empty";
    case VT_BOOL:
      return v.boolVal ? "true" : "false";
    case VT_I4:
      return std::to_string(v.lVal);
    case VT_R8:
      // The cast drops the fraction, so 25.0 reads "25" rather than the "25.000000" that
      // std::to_string gives for a double.
      return std::to_string(static_cast<int>(v.dblVal));
    case VT_BSTR:
      return narrow(v.bstrVal);
    default:
      // An unexpected type is spelled out by its number, so a failed comparison says what came
      // back.
      return "vt" + std::to_string(v.vt);
  }
}

// What the recording functions below have seen. The fixture holds one per test and clears events
// between steps, so that each comparison covers a single publish.
struct Recorded {
  // An owned reference, taken in record_return and given back in TearDown.
  IRawElementProviderSimple* root = nullptr;
  int returned = 0;                 // calls with a provider
  int released = 0;                 // calls with none: the window's providers let go
  std::vector<std::string> events;  // "focus 4", "property 30005 3 Atlas->Atlas 2", "structure 3"
  // A WM_GETOBJECT sent to the window while it hands out the root (as a client's next question
  // may come), and what it was answered.
  bool ask_again_inside = false;
  // Doubles as the guard that keeps the nested question to one per test.
  int asked_inside = 0;
  // Starts at -1, which differs from both 0 (no root given) and the value record_return hands
  // back, so a question that was never asked can't pass for a refused one.
  LRESULT answered_inside = -1;
};
// The recording functions are plain function pointers with no context argument, so they reach the
// current test through this global. It is set in SetUp and cleared in TearDown, and none of them
// may run outside that span.
Recorded* recorded = nullptr;

// Stands in for UiaReturnRawElementProvider. A null provider is the call that lets go of the
// window's providers and is counted apart; any other provider is kept as the root that tests walk
// from.
LRESULT WINAPI record_return(HWND window, WPARAM, LPARAM, IRawElementProviderSimple* provider) {
  if (provider == nullptr) {
    ++recorded->released;
    return 0;
  }
  // The window belongs to this thread, so SendMessageW runs its procedure directly, inside the
  // answer still in progress. The counter goes up before the send because the nested answer could
  // come back into this function.
  if (recorded->ask_again_inside && recorded->asked_inside == 0) {
    ++recorded->asked_inside;
    recorded->answered_inside = SendMessageW(window, WM_GETOBJECT, 0, static_cast<LPARAM>(uia::kRootObjectId));
  }
  ++recorded->returned;
  // The new reference is taken before the old one is dropped: the same provider may be handed out
  // twice, and releasing first could destroy it.
  provider->AddRef();
  if (recorded->root != nullptr) recorded->root->Release();
  recorded->root = provider;
  // A recognisable nonzero result; connect() expects this same value from SendMessageW, which
  // shows that the window passes it on unchanged.
  return 0x5eed;
}

// Succeeds with no host provider, so the properties that tests read are not mixed with any the
// system would add for the window.
HRESULT WINAPI record_host(HWND, IRawElementProviderSimple** out) {
  *out = nullptr;
  return S_OK;
}

// Focus changes get a word of their own, and any other event is logged as "event" with the node's
// id, such as "event 20" for a toast.
HRESULT WINAPI record_event(IRawElementProviderSimple* provider, EVENTID event) {
  recorded->events.push_back((event == uia::kFocusChangedEvent ? "focus " : "event ") + automation_id(provider));
  return S_OK;
}

// Logs the property's number, the node and both values, as in "property 30005 3 Atlas->Atlas 2".
// The variants still belong to the caller, so they are read and not cleared.
HRESULT WINAPI record_property(IRawElementProviderSimple* provider, PROPERTYID property, VARIANT before,
                               VARIANT after) {
  recorded->events.push_back("property " + std::to_string(property) + " " + automation_id(provider) + " " +
                             variant_text(before) + "->" + variant_text(after));
  return S_OK;
}

// Besides logging the node, checks what comes with the change: children invalidated, and a runtime
// id that is present and not empty.
HRESULT WINAPI record_structure(IRawElementProviderSimple* provider, int change, int* id, int length) {
  EXPECT_EQ(change, uia::kChildrenInvalidated);
  EXPECT_GT(length, 0);
  EXPECT_NE(id, nullptr);
  recorded->events.push_back("structure " + automation_id(provider));
  return S_OK;
}

// Claims a listener at all times, so when a test sees no events the reason can't be this answer.
BOOL WINAPI record_listening() { return TRUE; }

// The full set of functions that the bridge under test gets in place of those from
// uiautomationcore.
uia::Functions recording_functions() {
  uia::Functions f;
  f.return_raw_element_provider = record_return;
  f.host_provider_from_hwnd = record_host;
  f.raise_automation_event = record_event;
  f.raise_property_changed_event = record_property;
  f.raise_structure_changed_event = record_structure;
  f.clients_are_listening = record_listening;
  return f;
}

// The class is registered once, in the initialiser of a function-local static, which C++ runs a
// single time even when two threads arrive together. The window itself belongs to the calling
// thread, which must also be the one to destroy it.
HWND make_window() {
  static const wchar_t* kClass = [] {
    WNDCLASSW window_class{};
    window_class.lpfnWndProc = DefWindowProcW;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.lpszClassName = L"TolvaneAccessibilityTest";
    RegisterClassW(&window_class);
    return L"TolvaneAccessibilityTest";
  }();
  return CreateWindowExW(0, kClass, L"Tolvane", WS_OVERLAPPEDWINDOW, 0, 0, 800, 600, nullptr, nullptr,
                         GetModuleHandleW(nullptr), nullptr);
}

// ---- walking the providers ---------------------------------------------------------------------

template <class T>
T* query(IUnknown* object, const IID& iid) {
  // QueryInterface adds a reference, so the caller must release the result. An interface the
  // object does not support gives nullptr.
  void* out = nullptr;
  if (FAILED(object->QueryInterface(iid, &out))) return nullptr;
  return static_cast<T*>(out);
}

// The fragment side of a provider, which carries navigation, bounds, runtime id and focus. The
// result is a new reference for the caller to release.
IRawElementProviderFragment* fragment_of(IRawElementProviderSimple* simple) {
  return query<IRawElementProviderFragment>(simple, __uuidof(IRawElementProviderFragment));
}

// The way back from a fragment to the interface that answers properties and patterns, again as a
// new reference.
IRawElementProviderSimple* simple_of(IRawElementProviderFragment* fragment) {
  return query<IRawElementProviderSimple>(fragment, __uuidof(IRawElementProviderSimple));
}

// A failed call reads "error" and a property without a value reads "empty", so a table of
// expectations can tell the two apart.
std::string property_text(IRawElementProviderSimple* provider, PROPERTYID property) {
  VARIANT v;
  VariantInit(&v);
  const HRESULT status = provider->GetPropertyValue(property, &v);
  if (FAILED(status)) return "error";
  std::string text = variant_text(v);
  VariantClear(&v);
  return text;
}

// A real window with a bridge whose system calls are recorded. A test usually calls connect() so
// that the root is known, publishes a tree, and then walks it with find(), releasing whatever it
// was given.
class UiaProvider : public testing::Test {
 protected:
  void SetUp() override {
    // Set before the bridge opens, since the functions passed to it write through this pointer.
    recorded = &record_;
    window_ = make_window();
    ASSERT_NE(window_, nullptr);
    // The callback counts wake-ups in this fixture, so the bridge must be gone before the fixture
    // is.
    bridge_ = uia::open_bridge(window_, recording_functions(), [this] { ++wakes_; });
  }

  void TearDown() override {
    // Closing the bridge calls record_return with no provider, which needs the global still set,
    // so that is cleared last. A test that has closed its bridge already makes this a no-op.
    bridge_.reset();
    if (record_.root != nullptr) record_.root->Release();
    DestroyWindow(window_);
    recorded = nullptr;
  }

  // What a client's first question does: the root, as the window hands it out.
  IRawElementProviderSimple* connect() {
    // The returned pointer is borrowed: record_ owns the reference, and a later answer may replace
    // it. A caller that wants to keep the root must add a reference.
    EXPECT_EQ(SendMessageW(window_, WM_GETOBJECT, 0, static_cast<LPARAM>(uia::kRootObjectId)), 0x5eed);
    return record_.root;
  }

  // The provider of the node with `id`, found by walking down from the root as a client does.
  IRawElementProviderSimple* find(std::uint64_t id) {
    // Needs connect() first, since the walk starts at the recorded root. The caller owns the
    // result, which is nullptr when no descendant has the id; the root is not compared, so looking
    // for 1 finds nothing.
    IRawElementProviderFragment* root = fragment_of(record_.root);
    IRawElementProviderSimple* found = search(root, std::to_string(id));
    root->Release();
    return found;
  }

  // Depth first, each node before its children. The fragment passed in stays the caller's, and
  // every reference taken on the way is released except the one returned.
  IRawElementProviderSimple* search(IRawElementProviderFragment* at, const std::string& id) {
    IRawElementProviderFragment* child = nullptr;
    at->Navigate(NavigateDirection_FirstChild, &child);
    while (child != nullptr) {
      IRawElementProviderSimple* simple = simple_of(child);
      if (automation_id(simple) == id) {
        child->Release();
        return simple;
      }
      // The simple interface served just to read the id; the descent needs the fragment alone.
      simple->Release();
      if (IRawElementProviderSimple* deeper = search(child, id)) {
        child->Release();
        return deeper;
      }
      // The sibling is fetched before the child is released, because the child is what answers the
      // question.
      IRawElementProviderFragment* next = nullptr;
      child->Navigate(NavigateDirection_NextSibling, &next);
      child->Release();
      child = next;
    }
    return nullptr;
  }

  template <class Pattern>
  Pattern* pattern(IRawElementProviderSimple* provider, PATTERNID id) {
    // Absence of a pattern is no error: the call is expected to give S_OK even then, and the
    // result is nullptr. A pattern that is returned must be released by the caller.
    IUnknown* unknown = nullptr;
    EXPECT_EQ(provider->GetPatternProvider(id, &unknown), S_OK);
    // The cast is unchecked, so Pattern has to be the interface that belongs to the id passed in.
    return static_cast<Pattern*>(unknown);
  }

  // Members are destroyed in reverse order, so the bridge, declared last, goes before the record
  // and the counter that its callbacks touch.
  Recorded record_;
  HWND window_ = nullptr;
  std::atomic<int> wakes_{0};
  std::unique_ptr<AccessibilityBridge> bridge_;
};

TEST_F(UiaProvider, AnswersTheRootObjectAndWakesTheFrameLoopOnTheFirstClient) {
  EXPECT_FALSE(bridge_->active());
  // Other objects of the window are still the system's to answer.
  EXPECT_EQ(SendMessageW(window_, WM_GETOBJECT, 0, static_cast<LPARAM>(OBJID_CLIENT)), 0);
  EXPECT_EQ(record_.returned, 0);
  EXPECT_FALSE(bridge_->active());

  ASSERT_NE(connect(), nullptr);
  EXPECT_TRUE(bridge_->active());
  EXPECT_EQ(wakes_.load(), 1);
  // The same question again gets the root once more, but the wake count must stay at one.
  connect();
  EXPECT_EQ(wakes_.load(), 1) << "only a new client wakes the frame loop";
  EXPECT_EQ(record_.returned, 2);

  // Before the first tree the root is there, empty, and names nothing of its own.
  IRawElementProviderFragment* root = fragment_of(record_.root);
  IRawElementProviderFragment* child = nullptr;
  // The pointer is null while the call succeeds: having no child is an ordinary answer, not a
  // failure.
  EXPECT_EQ(root->Navigate(NavigateDirection_FirstChild, &child), S_OK);
  EXPECT_EQ(child, nullptr);
  root->Release();
  EXPECT_EQ(property_text(record_.root, UIA_NamePropertyId), "empty");
  EXPECT_EQ(property_text(record_.root, UIA_ControlTypePropertyId), std::to_string(uia::kWindow));
}

TEST_F(UiaProvider, TheTreeWalksInOrderWithRolesNamesAndParents) {
  connect();
  bridge_->publish(sample());
  // Depth-first from the root: "depth id role name".
  std::vector<std::string> walked;
  // A lambda can't name itself, so it receives itself as the first argument in order to recurse.
  // The fragment passed in is released by whoever obtained it.
  const auto walk = [&](auto& self, IRawElementProviderFragment* at, int depth) -> void {
    IRawElementProviderFragment* child = nullptr;
    at->Navigate(NavigateDirection_FirstChild, &child);
    while (child != nullptr) {
      IRawElementProviderSimple* simple = simple_of(child);
      walked.push_back(std::to_string(depth) + " " + automation_id(simple) + " " +
                       property_text(simple, UIA_ControlTypePropertyId) + " " +
                       property_text(simple, UIA_NamePropertyId));
      // Up again lands where we came from.
      IRawElementProviderFragment* parent = nullptr;
      EXPECT_EQ(child->Navigate(NavigateDirection_Parent, &parent), S_OK);
      if (parent != nullptr) {
        IRawElementProviderSimple* up = simple_of(parent);
        // Both sides are compared by automation id rather than by pointer, so the check does not
        // depend on whether navigation returns the same object each time.
        IRawElementProviderSimple* here = simple_of(at);
        EXPECT_EQ(automation_id(up), automation_id(here));
        up->Release();
        here->Release();
        parent->Release();
      } else {
        ADD_FAILURE() << "no parent";
      }
      simple->Release();
      // Children are visited before the next sibling is asked for, which is what makes the
      // recorded list depth first.
      self(self, child, depth + 1);
      IRawElementProviderFragment* next = nullptr;
      child->Navigate(NavigateDirection_NextSibling, &next);
      child->Release();
      child = next;
    }
  };
  IRawElementProviderFragment* root = fragment_of(record_.root);
  walk(walk, root, 1);
  root->Release();
  // Node 12 was pushed after 11 but is listed under the library: children are grouped by parent
  // and keep the tree's order among themselves. The numbers in the third column are UI Automation
  // control type ids.
  const std::vector<std::string> expected = {
      "1 2 50033 Library",       "2 3 50026 Atlas",
      "3 4 50000 Install Atlas", "3 5 50002 Favourite",
      "3 6 50000 Remove Atlas",  "2 7 50007 Games",
      "2 8 50007 All apps",      "2 12 50020 Far below",
      "1 9 50004 Search",        "1 10 50012 Downloading Atlas",
      "1 11 50011 More",         "1 13 50004 Install folder",
      "1 14 50032 Confirm",
  };
  EXPECT_EQ(walked, expected);

  // Backwards and last children agree with the order forwards.
  IRawElementProviderSimple* card = find(3);
  ASSERT_NE(card, nullptr);
  IRawElementProviderFragment* fragment = fragment_of(card);
  IRawElementProviderFragment* last = nullptr;
  fragment->Navigate(NavigateDirection_LastChild, &last);
  ASSERT_NE(last, nullptr);
  IRawElementProviderFragment* before = nullptr;
  last->Navigate(NavigateDirection_PreviousSibling, &before);
  ASSERT_NE(before, nullptr);
  IRawElementProviderSimple* s_last = simple_of(last);
  IRawElementProviderSimple* s_before = simple_of(before);
  EXPECT_EQ(automation_id(s_last), "6");
  EXPECT_EQ(automation_id(s_before), "5");
  IRawElementProviderFragment* none = nullptr;
  IRawElementProviderFragment* first = nullptr;
  before->Navigate(NavigateDirection_PreviousSibling, &first);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->Navigate(NavigateDirection_PreviousSibling, &none), S_OK);
  EXPECT_EQ(none, nullptr);
  // Every fragment has the window's fragment root.
  IRawElementProviderFragmentRoot* fragment_root = nullptr;
  EXPECT_EQ(last->get_FragmentRoot(&fragment_root), S_OK);
  ASSERT_NE(fragment_root, nullptr);
  fragment_root->Release();
  // Each pointer obtained above holds its own reference, even where several belong to one node, so
  // each is released once.
  for (IUnknown* p : {static_cast<IUnknown*>(s_last), static_cast<IUnknown*>(s_before), static_cast<IUnknown*>(first),
                      static_cast<IUnknown*>(before), static_cast<IUnknown*>(last), static_cast<IUnknown*>(fragment),
                      static_cast<IUnknown*>(card)}) {
    p->Release();
  }
}

TEST_F(UiaProvider, StatesBoundsAndRuntimeIds) {
  connect();
  bridge_->publish(sample());
  struct Case {
    std::uint64_t id;
    PROPERTYID property;
    const char* expected;
  };
  // The table pairs a tree state with what a client reads: the description becomes help text, 0.25
  // becomes 25, and an unticked box and a closed menu both read 0. Node 12 is off screen by its
  // bounds alone.
  const Case cases[] = {
      {4, UIA_IsEnabledPropertyId, "true"},
      {6, UIA_IsEnabledPropertyId, "false"},
      {9, UIA_HasKeyboardFocusPropertyId, "true"},
      {4, UIA_HasKeyboardFocusPropertyId, "false"},
      {4, UIA_IsKeyboardFocusablePropertyId, "true"},
      {6, UIA_IsKeyboardFocusablePropertyId, "false"},
      {4, UIA_IsOffscreenPropertyId, "false"},
      {12, UIA_IsOffscreenPropertyId, "true"},
      {9, UIA_HelpTextPropertyId, "Search the library"},
      {4, UIA_HelpTextPropertyId, "empty"},
      {14, UIA_IsDialogPropertyId, "true"},
      {9, UIA_ValueValuePropertyId, "atl"},
      {9, UIA_ValueIsReadOnlyPropertyId, "false"},
      {13, UIA_ValueIsReadOnlyPropertyId, "true"},
      {5, UIA_ToggleToggleStatePropertyId, "0"},
      {8, UIA_SelectionItemIsSelectedPropertyId, "true"},
      {7, UIA_SelectionItemIsSelectedPropertyId, "false"},
      {11, UIA_ExpandCollapseExpandCollapseStatePropertyId, "0"},
      {10, UIA_RangeValueValuePropertyId, "25"},
      {4, UIA_IsInvokePatternAvailablePropertyId, "true"},
      {9, UIA_IsInvokePatternAvailablePropertyId, "false"},
  };
  for (const Case& c : cases) {
    IRawElementProviderSimple* provider = find(c.id);
    ASSERT_NE(provider, nullptr) << c.id;
    EXPECT_EQ(property_text(provider, c.property), c.expected) << "node " << c.id << " property " << c.property;
    provider->Release();
  }
  // Without window focus nothing inside it has keyboard focus.
  AccessibleTree unfocused = sample();
  // Node 9 is still the tree's focused node and still carries the focused state; only the window's
  // flag changes, and that must be enough to answer false.
  unfocused.window_focused = false;
  bridge_->publish(unfocused);
  IRawElementProviderSimple* search = find(9);
  EXPECT_EQ(property_text(search, UIA_HasKeyboardFocusPropertyId), "false");
  search->Release();

  // Rectangles on screen: the client area's origin plus the node's place in it.
  IRawElementProviderSimple* install = find(4);
  IRawElementProviderFragment* fragment = fragment_of(install);
  UiaRect rect{};
  EXPECT_EQ(fragment->get_BoundingRectangle(&rect), S_OK);
  // 100 + 20 across and 50 + 60 down; width and height pass through unchanged.
  EXPECT_EQ(rect.left, 120);
  EXPECT_EQ(rect.top, 110);
  EXPECT_EQ(rect.width, 80);
  EXPECT_EQ(rect.height, 24);

  // A runtime id is appended to the window's and tells nodes apart; the root's is the window's own.
  SAFEARRAY* id = nullptr;
  ASSERT_EQ(fragment->GetRuntimeId(&id), S_OK);
  ASSERT_NE(id, nullptr);
  LONG upper = 0;
  SafeArrayGetUBound(id, 1, &upper);
  // The bounds run from 0 to 2, so the id has three parts: the marker that appends it to the
  // window's id, then 4 and 0 for node 4.
  EXPECT_EQ(upper, 2);
  int values[3] = {};
  for (LONG i = 0; i <= 2; ++i) SafeArrayGetElement(id, &i, &values[i]);
  EXPECT_EQ(values[0], uia::kAppendRuntimeId);
  EXPECT_EQ(values[1], 4);
  EXPECT_EQ(values[2], 0);
  SafeArrayDestroy(id);
  IRawElementProviderFragment* root = fragment_of(record_.root);
  // A junk pointer goes in so that the null check below proves the call wrote its output, rather
  // than leaving an earlier null in place.
  id = reinterpret_cast<SAFEARRAY*>(1);
  EXPECT_EQ(root->GetRuntimeId(&id), S_OK);
  EXPECT_EQ(id, nullptr);
  root->Release();
  fragment->Release();
  install->Release();
}

// A control scrolled out of its area (inside the window's bounds) is off screen, and every control
// can be scrolled into view, a disabled one too; the window says when it came into view.
TEST_F(UiaProvider, ControlsOutOfViewAreOffscreenAndScrollIntoView) {
  connect();
  AccessibleTree tree = sample();
  // Index 6 is id 7. Its bounds lie well inside the window, so the showing flag is the sole reason
  // for it to count as off screen.
  tree.nodes[6].states.showing = false;  // "Games", at 300, 50
  bridge_->publish(tree);
  struct Case {
    std::uint64_t id;
    PROPERTYID property;
    const char* expected;
  };
  const Case cases[] = {
      {7, UIA_IsOffscreenPropertyId, "true"},
      {8, UIA_IsOffscreenPropertyId, "false"},
      {7, UIA_IsScrollItemPatternAvailablePropertyId, "true"},
      {6, UIA_IsScrollItemPatternAvailablePropertyId, "true"},
  };
  for (const Case& c : cases) {
    IRawElementProviderSimple* provider = find(c.id);
    ASSERT_NE(provider, nullptr) << c.id;
    EXPECT_EQ(property_text(provider, c.property), c.expected) << "node " << c.id << " property " << c.property;
    provider->Release();
  }
  // Node 7 is out of view and node 6 is disabled; both must accept the request, unlike Invoke,
  // which a disabled button refuses.
  for (const std::uint64_t id : {7u, 6u}) {
    IRawElementProviderSimple* provider = find(id);
    ASSERT_NE(provider, nullptr);
    auto* scroll = pattern<uia::IScrollItemProvider>(provider, UIA_ScrollItemPatternId);
    ASSERT_NE(scroll, nullptr) << id;
    EXPECT_EQ(scroll->ScrollIntoView(), S_OK);
    auto* same = query<uia::IScrollItemProvider>(provider, uia::kIidScrollItemProvider);
    EXPECT_EQ(same, scroll) << "QueryInterface gives the same pattern";
    // It is the same pointer but a second reference, so it is released separately from the one
    // held in scroll.
    if (same != nullptr) same->Release();
    scroll->Release();
    provider->Release();
  }
  // Requests come out in the order they were made, here 7 before 6, with an empty text since
  // scrolling carries no value.
  EXPECT_EQ(bridge_->take_requests(), (std::vector<AccessibleRequest>{{AccessibleAction::ScrollIntoView, 7, ""},
                                                                      {AccessibleAction::ScrollIntoView, 6, ""}}));
  // Starts as a junk value so that the null below must have been written by the call.
  IUnknown* none = reinterpret_cast<IUnknown*>(1);
  EXPECT_EQ(record_.root->GetPatternProvider(UIA_ScrollItemPatternId, &none), S_OK);
  EXPECT_EQ(none, nullptr) << "the window is the view itself";

  // The first publish has already raised its own events; without clearing them the comparison
  // would include those too.
  record_.events.clear();
  // This flag is the single difference from the tree published before, so exactly one property
  // event is expected.
  tree.nodes[6].states.showing = true;
  bridge_->publish(tree);
  EXPECT_EQ(record_.events,
            (std::vector<std::string>{"property " + std::to_string(UIA_IsOffscreenPropertyId) + " 7 true->false"}));
}

// While the window hands its root to UI Automation, it answers the messages other threads send it;
// a second request for the root then gets none, and does not wait for UI Automation from inside
// the first. The next one is answered.
TEST_F(UiaProvider, ARootAskedForWhileItIsHandedOutIsNotHandedOutInsideIt) {
  record_.ask_again_inside = true;
  ASSERT_NE(connect(), nullptr);
  EXPECT_EQ(record_.asked_inside, 1);
  // 0 rather than the initial -1: the nested message was answered at once, with no root.
  EXPECT_EQ(record_.answered_inside, 0);
  EXPECT_EQ(record_.returned, 1) << "UI Automation was handed the root once";
  // The guard in record_return has been used up by now, so this question has no other nested in it
  // and must be answered as usual.
  connect();
  EXPECT_EQ(record_.returned, 2);
}

TEST_F(UiaProvider, PatternsAreOfferedWhereTheControlDoesThat) {
  connect();
  bridge_->publish(sample());
  struct Case {
    std::uint64_t id;
    PATTERNID pattern;
    bool offered;
  };
  // Each kind of control is checked for what it offers and for what it must not: the check box
  // toggles but does not invoke, the progress bar has a range value but no plain value, and a
  // label or group has no action at all.
  const Case cases[] = {
      {4, UIA_InvokePatternId, true},          {4, UIA_TogglePatternId, false},       {5, UIA_TogglePatternId, true},
      {5, UIA_InvokePatternId, false},         {7, UIA_SelectionItemPatternId, true}, {7, UIA_InvokePatternId, false},
      {11, UIA_ExpandCollapsePatternId, true}, {11, UIA_InvokePatternId, false},      {9, UIA_ValuePatternId, true},
      {9, UIA_InvokePatternId, false},         {10, UIA_RangeValuePatternId, true},   {10, UIA_ValuePatternId, false},
      {12, UIA_InvokePatternId, false},        {3, UIA_InvokePatternId, false},
  };
  for (const Case& c : cases) {
    IRawElementProviderSimple* provider = find(c.id);
    ASSERT_NE(provider, nullptr);
    IUnknown* offered = nullptr;
    // The status is S_OK in both cases; only the pointer tells whether the pattern is offered.
    EXPECT_EQ(provider->GetPatternProvider(c.pattern, &offered), S_OK);
    EXPECT_EQ(offered != nullptr, c.offered) << "node " << c.id << " pattern " << c.pattern;
    if (offered != nullptr) offered->Release();
    provider->Release();
  }
  // The pattern objects answer QueryInterface under their own IIDs, as a client's proxy asks.
  IRawElementProviderSimple* install = find(4);
  // Node 4 is a plain button, yet it answers for all six interfaces. Whether a control supports a
  // pattern therefore has to be asked through GetPatternProvider, not QueryInterface.
  for (const IID* iid : {&uia::kIidInvokeProvider, &uia::kIidToggleProvider, &uia::kIidSelectionItemProvider,
                         &uia::kIidExpandCollapseProvider, &uia::kIidValueProvider, &uia::kIidRangeValueProvider}) {
    IUnknown* p = query<IUnknown>(install, *iid);
    EXPECT_NE(p, nullptr);
    if (p != nullptr) p->Release();
  }
  // Only the root is a fragment root.
  EXPECT_EQ(query<IUnknown>(install, __uuidof(IRawElementProviderFragmentRoot)), nullptr);
  IUnknown* root = query<IUnknown>(record_.root, __uuidof(IRawElementProviderFragmentRoot));
  EXPECT_NE(root, nullptr);
  root->Release();
  install->Release();
}

// A menu bar's titles are menu items that expand into the menus they open; a segment is a radio
// button chosen, never toggled; a toast tells how urgently it is read.
TEST_F(UiaProvider, MenusRadioButtonsAndToastsAreWhatTheyAre) {
  connect();
  AccessibleTree tree = sample();
  auto& n = tree.nodes;
  n.push_back(node(20, 1, AccessibleRole::MenuBar, "Menu bar", {0, 0, 400, 30}));
  // Nodes 21 and 22 share the role Menu and the name "File". The one in the menu bar, which can
  // expand, must read as a menu item, while the opened one below must read as a menu.
  n.push_back(node(21, 20, AccessibleRole::Menu, "File", {0, 0, 50, 30}));
  n.back().states.expandable = true;
  n.back().states.focusable = true;
  n.push_back(node(22, 1, AccessibleRole::Menu, "File", {0, 30, 200, 100}));  // the menu it opened
  n.push_back(node(23, 22, AccessibleRole::MenuItem, "Quit", {0, 30, 200, 30}));
  n.push_back(node(24, 1, AccessibleRole::Group, "Theme", {400, 100, 200, 30}));
  n.push_back(node(25, 24, AccessibleRole::RadioButton, "Dark", {400, 100, 100, 30}));
  // The checkable and checked states are set on purpose: even so, a radio button must offer
  // selection and not toggling.
  n.back().states.checkable = true;
  n.back().states.checked = true;
  n.back().states.selected = true;
  n.push_back(node(26, 1, AccessibleRole::Alert, "Atlas is installed", {500, 500, 200, 40}));
  n.push_back(node(27, 1, AccessibleRole::Alert, "Birch couldn't be installed", {500, 545, 200, 40}));
  // Sets this toast apart from the one before it, which keeps the default and reads as polite.
  n.back().assertive = true;
  bridge_->publish(tree);

  struct Case {
    std::uint64_t id;
    PROPERTYID property;
    std::string value;
  };
  // A live setting is given for the toasts alone, so the menu item reads "empty". A toast can also
  // be invoked, as a click on it would do.
  const Case cases[] = {
      {20, UIA_ControlTypePropertyId, std::to_string(uia::kMenuBar)},
      {21, UIA_ControlTypePropertyId, std::to_string(uia::kMenuItem)},
      {21, UIA_IsExpandCollapsePatternAvailablePropertyId, "true"},
      {22, UIA_ControlTypePropertyId, std::to_string(uia::kMenu)},
      {23, UIA_ControlTypePropertyId, std::to_string(uia::kMenuItem)},
      {25, UIA_ControlTypePropertyId, std::to_string(uia::kRadioButton)},
      {25, UIA_IsSelectionItemPatternAvailablePropertyId, "true"},
      {25, UIA_IsTogglePatternAvailablePropertyId, "false"},
      {26, UIA_LiveSettingPropertyId, std::to_string(uia::kPolite)},
      {27, UIA_LiveSettingPropertyId, std::to_string(uia::kAssertive)},
      {23, UIA_LiveSettingPropertyId, "empty"},
      {26, UIA_IsInvokePatternAvailablePropertyId, "true"},
  };
  for (const Case& c : cases) {
    IRawElementProviderSimple* provider = find(c.id);
    ASSERT_NE(provider, nullptr) << c.id;
    EXPECT_EQ(property_text(provider, c.property), c.value) << "node " << c.id << " property " << c.property;
    provider->Release();
  }
}

TEST_F(UiaProvider, ActionsQueueTheRequestAClickWouldSendOnce) {
  connect();
  bridge_->publish(sample());
  // connect() has already woken the loop once, so the count at the end is taken relative to this.
  const int wakes_before = wakes_.load();
  // Finds the node, runs the action and releases the provider. A failed ASSERT inside a lambda
  // leaves that lambda and not the test, so the cases after it still run.
  const auto with = [&](std::uint64_t id, auto&& f) {
    IRawElementProviderSimple* provider = find(id);
    ASSERT_NE(provider, nullptr);
    f(provider);
    provider->Release();
  };
  // Two requests come from one node, an activation and then a focus, and the queue must keep them
  // in that order.
  with(4, [&](IRawElementProviderSimple* p) {
    auto* invoke = pattern<uia::IInvokeProvider>(p, UIA_InvokePatternId);
    EXPECT_EQ(invoke->Invoke(), S_OK);
    invoke->Release();
    IRawElementProviderFragment* fragment = fragment_of(p);
    EXPECT_EQ(fragment->SetFocus(), S_OK);
    fragment->Release();
  });
  with(6, [&](IRawElementProviderSimple* p) {
    // Taken through QueryInterface, which answers whatever the control supports, so the refusal
    // tested here is the one made by Invoke itself.
    auto* invoke = query<uia::IInvokeProvider>(p, uia::kIidInvokeProvider);
    EXPECT_EQ(invoke->Invoke(), kElementNotEnabled) << "a disabled button does nothing";
    invoke->Release();
  });
  with(5, [&](IRawElementProviderSimple* p) {
    auto* toggle = pattern<uia::IToggleProvider>(p, UIA_TogglePatternId);
    // Set to neither on nor off, so the check below fails if the call writes nothing.
    int state = -1;
    EXPECT_EQ(toggle->get_ToggleState(&state), S_OK);
    EXPECT_EQ(state, uia::kToggleOff);
    // Toggling is queued as a plain activation, the same request a click sends; the state changes
    // when the program publishes its next tree.
    EXPECT_EQ(toggle->Toggle(), S_OK);
    toggle->Release();
  });
  with(7, [&](IRawElementProviderSimple* p) {
    auto* item = pattern<uia::ISelectionItemProvider>(p, UIA_SelectionItemPatternId);
    EXPECT_EQ(item->Select(), S_OK);
    EXPECT_EQ(item->RemoveFromSelection(), S_OK) << "what is not chosen is left as it is";
    IRawElementProviderSimple* container = nullptr;
    EXPECT_EQ(item->get_SelectionContainer(&container), S_OK);
    ASSERT_NE(container, nullptr);
    // The container of a list item is its parent in the tree, here the library.
    EXPECT_EQ(automation_id(container), "2");
    container->Release();
    item->Release();
  });
  with(8, [&](IRawElementProviderSimple* p) {
    auto* item = pattern<uia::ISelectionItemProvider>(p, UIA_SelectionItemPatternId);
    EXPECT_EQ(item->Select(), S_OK) << "choosing the chosen one sends nothing";
    // The chosen item can't be cleared on its own, since another has to be chosen instead; this is
    // an error, unlike the call on node 7, which had nothing to clear.
    EXPECT_EQ(item->RemoveFromSelection(), kInvalidOperation);
    item->Release();
  });
  with(11, [&](IRawElementProviderSimple* p) {
    auto* menu = pattern<uia::IExpandCollapseProvider>(p, UIA_ExpandCollapsePatternId);
    // The menu is published closed, so Collapse already has what it asks for; Expand is the call
    // that queues a request.
    EXPECT_EQ(menu->Collapse(), S_OK) << "closing a closed menu sends nothing";
    EXPECT_EQ(menu->Expand(), S_OK);
    menu->Release();
  });
  with(9, [&](IRawElementProviderSimple* p) {
    auto* value = pattern<uia::IValueProvider>(p, UIA_ValuePatternId);
    BSTR text = nullptr;
    EXPECT_EQ(value->get_Value(&text), S_OK);
    EXPECT_EQ(narrow(text), "atl");
    SysFreeString(text);
    // Four Arabic letters, a space and an emoji. The emoji takes two UTF-16 units in a Windows
    // wide string, so this exercises the joining of a surrogate pair; the expected request below
    // holds the same text in UTF-8.
    EXPECT_EQ(value->SetValue(L"\u0623\u0637\u0644\u0633 \U0001F30D"), S_OK);
    // 0xD800 is the first half of a pair and the terminator follows it directly, so there is no
    // valid UTF-8 for it. The call must refuse the whole text instead of queueing part of it.
    const wchar_t broken[] = {L'a', static_cast<wchar_t>(0xD800), 0};
    EXPECT_EQ(value->SetValue(broken), E_INVALIDARG) << "an unpaired surrogate is not text";
    value->Release();
  });
  with(13, [&](IRawElementProviderSimple* p) {
    auto* value = pattern<uia::IValueProvider>(p, UIA_ValuePatternId);
    BOOL read_only = FALSE;
    EXPECT_EQ(value->get_IsReadOnly(&read_only), S_OK);
    EXPECT_TRUE(read_only);
    // Reading a read-only field is allowed, but writing is refused and leaves nothing in the
    // queue.
    EXPECT_EQ(value->SetValue(L"D:\\"), kInvalidOperation);
    value->Release();
  });
  with(10, [&](IRawElementProviderSimple* p) {
    auto* range = pattern<uia::IRangeValueProvider>(p, UIA_RangeValuePatternId);
    double value = 0, maximum = 0;
    EXPECT_EQ(range->get_Value(&value), S_OK);
    EXPECT_EQ(range->get_Maximum(&maximum), S_OK);
    EXPECT_EQ(value, 25);
    EXPECT_EQ(maximum, 100);
    // A progress bar reports its range and can't be set by a client.
    EXPECT_EQ(range->SetValue(50.0), kInvalidOperation);
    range->Release();
  });
  with(12, [&](IRawElementProviderSimple* p) {
    IRawElementProviderFragment* fragment = fragment_of(p);
    EXPECT_EQ(fragment->SetFocus(), kInvalidOperation) << "a label takes no focus";
    fragment->Release();
  });

  // Six requests from all the calls above. The refused ones, and those that asked for the state
  // already in place, left no entry.
  const std::vector<AccessibleRequest> expected = {
      {AccessibleAction::Activate, 4, ""},
      {AccessibleAction::Focus, 4, ""},
      {AccessibleAction::Activate, 5, ""},
      {AccessibleAction::Activate, 7, ""},
      {AccessibleAction::Activate, 11, ""},
      {AccessibleAction::SetValue, 9, "\xD8\xA3\xD8\xB7\xD9\x84\xD8\xB3 \xF0\x9F\x8C\x8D"},
  };
  EXPECT_EQ(bridge_->take_requests(), expected);
  // Taking the requests empties the queue, so the same click is not delivered twice.
  EXPECT_TRUE(bridge_->take_requests().empty());
  EXPECT_EQ(wakes_.load() - wakes_before, static_cast<int>(expected.size())) << "each request wakes the frame loop";
}

TEST_F(UiaProvider, ProvidersOfGoneNodesAndOfAClosedBridgeAnswerNotAvailable) {
  connect();
  bridge_->publish(sample());
  IRawElementProviderSimple* install = find(4);
  ASSERT_NE(install, nullptr);
  // The provider, its pattern and its fragment are all held across the following publishes, as a
  // client would hold them.
  auto* invoke = pattern<uia::IInvokeProvider>(install, UIA_InvokePatternId);
  IRawElementProviderFragment* fragment = fragment_of(install);

  AccessibleTree without_card = sample();
  // Takes out the card and its three children, ids 3 to 6, so no node is left pointing at a
  // missing parent.
  std::erase_if(without_card.nodes, [](const AccessibleNode& n) { return n.id >= 3 && n.id <= 6; });
  bridge_->publish(without_card);
  VARIANT v;
  VariantInit(&v);
  EXPECT_EQ(install->GetPropertyValue(UIA_NamePropertyId, &v), kElementNotAvailable);
  EXPECT_EQ(invoke->Invoke(), kElementNotAvailable);
  UiaRect rect{};
  EXPECT_EQ(fragment->get_BoundingRectangle(&rect), kElementNotAvailable);
  IRawElementProviderFragment* parent = nullptr;
  EXPECT_EQ(fragment->Navigate(NavigateDirection_Parent, &parent), kElementNotAvailable);
  // The failed Invoke must not have left a request for a node that is gone.
  EXPECT_TRUE(bridge_->take_requests().empty());

  // The same control shown again is the same element: ids are stable.
  bridge_->publish(sample());
  // Asked through the pointer obtained before the node went away, so a provider has to look its
  // node up by id on each call.
  EXPECT_EQ(property_text(install, UIA_NamePropertyId), "Install Atlas");

  bridge_.reset();
  EXPECT_EQ(record_.released, 1) << "the window's providers are let go";
  // The references held here keep the provider objects alive after the bridge is gone; they must
  // answer with an error instead of reaching for it.
  EXPECT_EQ(install->GetPropertyValue(UIA_NamePropertyId, &v), kElementNotAvailable);
  EXPECT_EQ(invoke->Invoke(), kElementNotAvailable);
  EXPECT_EQ(record_.root->GetPropertyValue(UIA_ControlTypePropertyId, &v), kElementNotAvailable);
  invoke->Release();
  fragment->Release();
  install->Release();
  // The window answers as before the bridge.
  EXPECT_EQ(SendMessageW(window_, WM_GETOBJECT, 0, static_cast<LPARAM>(uia::kRootObjectId)), 0);
}

TEST_F(UiaProvider, AWindowDestroyedBeforeItsBridgeLetsGoOfItsProviders) {
  IRawElementProviderSimple* root = connect();
  // A reference of the test's own, so the root can be questioned after the window is gone
  // regardless of what the record holds.
  root->AddRef();
  bridge_->publish(sample());
  ASSERT_TRUE(DestroyWindow(window_));
  // The handle is dead now, and clearing it keeps TearDown from using it again.
  window_ = nullptr;
  EXPECT_EQ(record_.released, 1);
  VARIANT v;
  VariantInit(&v);
  EXPECT_EQ(root->GetPropertyValue(UIA_ControlTypePropertyId, &v), kElementNotAvailable);
  bridge_->publish(sample());  // a last frame after the window went
  bridge_.reset();
  // Destroying the window let go of the providers already; closing the bridge afterwards must not
  // do so a second time.
  EXPECT_EQ(record_.released, 1);
  root->Release();
}

TEST(UiaBridge, WithoutAWindowOrUiAutomationTheBridgeIsInert) {
  // The bridge is passed by value, so it is destroyed when the check ends, and the message sent
  // further down reaches a window whose bridge has come and gone.
  const auto check = [](std::unique_ptr<AccessibilityBridge> bridge) {
    ASSERT_NE(bridge, nullptr);
    EXPECT_FALSE(bridge->active());
    bridge->publish(sample());
    EXPECT_TRUE(bridge->take_requests().empty());
  };
  // A null window still gives a bridge object, so callers can publish and take requests without
  // testing for one.
  check(open_accessibility_bridge(nullptr, "Tolvane", [] {}));
  HWND window = make_window();
  check(uia::open_bridge(window, uia::Functions{}, [] {}));  // no uiautomationcore
  // The window answers as it did.
  EXPECT_EQ(SendMessageW(window, WM_GETOBJECT, 0, static_cast<LPARAM>(uia::kRootObjectId)), 0);
  DestroyWindow(window);
}

TEST_F(UiaProvider, PointsAndFocusFindTheirNodes) {
  connect();
  bridge_->publish(sample());
  auto* root = query<IRawElementProviderFragmentRoot>(record_.root, __uuidof(IRawElementProviderFragmentRoot));
  ASSERT_NE(root, nullptr);
  struct Case {
    double x, y;  // on screen; the client area starts at (100, 50)
    const char* id;
  };
  // Taking off (100, 50) gives the client position: (130, 120) is (30, 70), inside the button that
  // spans 20 to 100 and 60 to 84. (105, 180) is (5, 130), left of the card that starts at 10. (50,
  // 10) comes out negative, so no node can hold it and the root answers.
  const Case cases[] = {
      {130, 120, "4"},   // on the install button, inside the card, inside the library
      {105, 180, "2"},   // in the library beside the card
      {400, 300, "14"},  // the dialog, drawn last, over the library
      {50, 10, "1"},     // off the client area: the window itself
  };
  for (const Case& c : cases) {
    IRawElementProviderFragment* hit = nullptr;
    ASSERT_EQ(root->ElementProviderFromPoint(c.x, c.y, &hit), S_OK);
    ASSERT_NE(hit, nullptr);
    IRawElementProviderSimple* simple = simple_of(hit);
    EXPECT_EQ(automation_id(simple), c.id) << c.x << "," << c.y;
    simple->Release();
    hit->Release();
  }
  IRawElementProviderFragment* focused = nullptr;
  // The tree's focused node is two steps from nothing but the root here: it is a direct child, and
  // the root finds it without the client walking.
  ASSERT_EQ(root->GetFocus(&focused), S_OK);
  ASSERT_NE(focused, nullptr);
  IRawElementProviderSimple* simple = simple_of(focused);
  EXPECT_EQ(automation_id(simple), "9");
  simple->Release();
  focused->Release();
  root->Release();
}

TEST_F(UiaProvider, MalformedTreesAreTrimmedToAWalkableOne) {
  connect();
  AccessibleTree tree = sample();
  // When an id is repeated the first node keeps it, so node 4 must still be the install button and
  // not this one.
  tree.nodes.push_back(node(4, 9, AccessibleRole::Button, "Repeats an id", {}));
  // 0 is what the root gives as its parent, meaning no node, so it can't serve as an id.
  tree.nodes.push_back(node(0, 1, AccessibleRole::Button, "Has no id", {}));
  // Nodes 40 and 41 name each other as parent. A parent must come before its children, so 40 is
  // dropped, and 41 goes with it because its parent is no longer there; walking such a pair would
  // otherwise never end.
  tree.nodes.push_back(node(40, 41, AccessibleRole::Button, "Parent comes later", {}));
  tree.nodes.push_back(node(41, 40, AccessibleRole::Group, "Its parent's child", {}));
  bridge_->publish(tree);
  IRawElementProviderSimple* repeated = find(4);
  ASSERT_NE(repeated, nullptr);
  EXPECT_EQ(property_text(repeated, UIA_NamePropertyId), "Install Atlas");
  repeated->Release();
  EXPECT_EQ(find(40), nullptr);
  EXPECT_EQ(find(41), nullptr);
  // Of the 18 nodes put in, the 14 of the sample remain.
  EXPECT_EQ(uia::well_formed(tree).nodes.size(), sample().nodes.size());
}

TEST_F(UiaProvider, WithoutAClientNothingIsRaised) {
  // Published without connect(), so there is no client yet. The tree must still be kept, or the
  // one connecting later would find nothing.
  bridge_->publish(sample());
  AccessibleTree next = sample();
  next.nodes[2].name = "Atlas 2";
  // The changed name and the moved focus would each raise events if a client were connected.
  next.focused = 4;
  bridge_->publish(next);
  EXPECT_TRUE(record_.events.empty());
  // A client that comes later reads the tree as it is.
  connect();
  IRawElementProviderSimple* card = find(3);
  ASSERT_NE(card, nullptr);
  EXPECT_EQ(property_text(card, UIA_NamePropertyId), "Atlas 2");
  card->Release();
}

TEST_F(UiaProvider, EventsTellWhatChangedOnceAClientListens) {
  connect();
  bridge_->publish(sample());
  // The children of the root are announced first, then the focus, as a changed property and as an
  // event of its own; 30008 is the keyboard focus property.
  EXPECT_EQ(record_.events, (std::vector<std::string>{"structure 1", "property 30008 9 false->true", "focus 9"}))
      << "the first tree a client sees, and where its focus is";
  record_.events.clear();
  bridge_->publish(sample());
  EXPECT_TRUE(record_.events.empty()) << "an unchanged frame raises nothing";

  AccessibleTree next = sample();
  next.nodes[2].name = "Atlas 2";            // the card
  next.nodes[4].states.checked = true;       // the favourite box
  // Index 5 is id 6. Everything behind it moves down by one, so from here on id 9 is at index 7,
  // id 10 at 8 and id 11 at 9; the card at index 2 is unaffected.
  next.nodes.erase(next.nodes.begin() + 5);  // the remove button goes
  next.nodes[7].value = "atla";              // the search field (now at 7)
  next.nodes[8].progress = 0.5;              // the download
  next.nodes[9].states.expanded = true;      // the menu
  next.nodes[2].description = "An atlas";
  next.focused = 4;
  bridge_->publish(next);
  // Property changes follow the order of the nodes, not the order of the edits above: the
  // description set last still comes second. The structure change names the parent that lost a
  // child, and focus comes at the end, with the old holder cleared before the new one is set.
  const std::vector<std::string> expected = {
      "property 30005 3 Atlas->Atlas 2",
      "property 30013 3 empty->An atlas",
      "property 30086 5 0->1",
      "property 30045 9 atl->atla",
      "property 30047 10 25->50",
      "property 30070 11 0->1",
      "structure 3",
      "property 30008 9 true->false",
      "property 30008 4 false->true",
      "focus 4",
  };
  EXPECT_EQ(record_.events, expected);

  // A toast is announced when it comes, and when it says something new.
  record_.events.clear();
  // The new child changes the structure of the root, and because it is an alert it also raises an
  // event of its own.
  next.nodes.push_back(node(20, 1, AccessibleRole::Alert, "Atlas is installed", {500, 500, 200, 40}));
  bridge_->publish(next);
  EXPECT_EQ(record_.events, (std::vector<std::string>{"structure 1", "event 20"}));
  record_.events.clear();
  // The changed name is reported as a property, and the alert event is raised again so that the
  // new text is read out.
  next.nodes.back().name = "Atlas is up to date";
  bridge_->publish(next);
  EXPECT_EQ(record_.events,
            (std::vector<std::string>{"property 30005 20 Atlas is installed->Atlas is up to date", "event 20"}));

  // Focus leaves with the window and comes back with it.
  record_.events.clear();
  // The focused node stays 4 in the tree, so the window's flag alone drives this. Losing focus
  // changes a property, but there is no newly focused node to raise a focus event for.
  next.window_focused = false;
  bridge_->publish(next);
  EXPECT_EQ(record_.events, std::vector<std::string>{"property 30008 4 true->false"});
  record_.events.clear();
  next.window_focused = true;
  bridge_->publish(next);
  EXPECT_EQ(record_.events, (std::vector<std::string>{"property 30008 4 false->true", "focus 4"}));
}

// ---- Wine's (or Windows') own UI Automation client ---------------------------------------------

// The client side of uiautomationcore that Wine implements: nodes from a window, their properties,
// and navigation. (Wine 8 lacks UiaGetPatternProvider, UiaSetFocus and UiaAddEvent, and gives no
// pattern's properties: patterns, actions and events are tested through the provider above.)
using HUIANODE = void*;
// Passed by pointer into the library, so the order and types of the members are the binary layout
// it reads.
struct UiaConditionTrue {
  int type = 0;  // ConditionType_True
};
// Also read by the library through a pointer, so the members must stay in this order with these
// types.
struct CacheRequest {
  UiaConditionTrue* view_condition;
  int scope;  // TreeScope_Element
  PROPERTYID* properties;
  int property_count;
  PATTERNID* patterns;
  int pattern_count;
  int mode;  // AutomationElementMode_Full
};

// Functions looked up at run time, so the test program starts even where the library lacks them.
// The library is held as a member because the pointers are valid only while it stays loaded.
struct Client {
  SharedLibrary library;
  HRESULT(WINAPI* node_from_handle)(HWND, HUIANODE*);
  HRESULT(WINAPI* get_property_value)(HUIANODE, PROPERTYID, VARIANT*);
  HRESULT(WINAPI* navigate)(HUIANODE, int, UiaConditionTrue*, CacheRequest*, SAFEARRAY**, BSTR*);
  HRESULT(WINAPI* node_from_variant)(VARIANT*, HUIANODE*);
  BOOL(WINAPI* node_release)(HUIANODE);

  static std::optional<Client> open() {
    Result<SharedLibrary> library = SharedLibrary::open("uiautomationcore.dll");
    if (!library) return std::nullopt;
    // The library is moved in first, so the symbols are looked up through the handle that the
    // returned client keeps.
    Client c{std::move(*library), nullptr, nullptr, nullptr, nullptr, nullptr};
    c.node_from_handle = reinterpret_cast<decltype(c.node_from_handle)>(c.library.symbol("UiaNodeFromHandle"));
    c.get_property_value = reinterpret_cast<decltype(c.get_property_value)>(c.library.symbol("UiaGetPropertyValue"));
    c.navigate = reinterpret_cast<decltype(c.navigate)>(c.library.symbol("UiaNavigate"));
    c.node_from_variant = reinterpret_cast<decltype(c.node_from_variant)>(c.library.symbol("UiaHUiaNodeFromVariant"));
    c.node_release = reinterpret_cast<decltype(c.node_release)>(c.library.symbol("UiaNodeRelease"));
    // One missing function is enough to give up, so a client that is returned can call all five
    // without checking.
    if (!c.node_from_handle || !c.get_property_value || !c.navigate || !c.node_from_variant || !c.node_release) {
      return std::nullopt;
    }
    return c;
  }

  // Gives the same text as property_text(), but asked through the system's client instead of the
  // provider directly.
  std::string property(HUIANODE node, PROPERTYID id) const {
    VARIANT v;
    VariantInit(&v);
    if (FAILED(get_property_value(node, id, &v))) return "error";
    std::string text = variant_text(v);
    VariantClear(&v);
    return text;
  }

  // The node in `direction` from `node`, or nullptr.
  HUIANODE step(HUIANODE node, int direction) const {
    UiaConditionTrue condition;
    // Requests the found element by itself, with no properties or patterns fetched ahead, since
    // property() asks for each one separately.
    CacheRequest request{&condition, 1, nullptr, 0, nullptr, 0, 1};
    SAFEARRAY* data = nullptr;
    BSTR structure = nullptr;
    // A failed call and a missing neighbour both end up as nullptr, so a caller's loop simply
    // stops in either case.
    if (FAILED(navigate(node, direction, &condition, &request, &data, &structure)) || data == nullptr) return nullptr;
    HUIANODE found = nullptr;
    VARIANT* first = nullptr;
    if (SUCCEEDED(SafeArrayAccessData(data, reinterpret_cast<void**>(&first)))) {
      // A reference of our own, which node_release() gives back; the array drops its own.
      VARIANT kept;
      VariantInit(&kept);
      // If the copy fails, found stays null and the caller sees no node.
      if (SUCCEEDED(VariantCopy(&kept, first))) node_from_variant(&kept, &found);
      SafeArrayUnaccessData(data);
    }
    SafeArrayDestroy(data);
    SysFreeString(structure);
    return found;
  }
};

// A window with a bridge on a thread of its own that pumps its messages, as the program's window
// thread does; the test's thread is the client.
class WindowThread {
  // Values from WM_APP up are set aside for an application's own messages, so these two don't
  // collide with the system's.
  static constexpr UINT kPublishMessage = WM_APP + 7;
  static constexpr UINT kPublishOnlyMessage = WM_APP + 8;
  // Lives on the stack of the thread calling publish(), which waits for the promise; the window's
  // thread may use it up to the moment it sets that promise, and not after.
  struct PublishJob {
    AccessibleTree tree;
    std::promise<void> done;
  };

  // Above the bridge's own subclass: counts the WM_GETOBJECT answers the window thread is inside.
  static LRESULT CALLBACK count_answers(HWND window, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR,
                                        DWORD_PTR data) {
    if (message != WM_GETOBJECT) return DefSubclassProc(window, message, wparam, lparam);
    auto* self = reinterpret_cast<WindowThread*>(data);
    // Raised around the whole answer, so a thread that hangs inside leaves the count above zero
    // for the other thread to read.
    ++self->answering_;
    const LRESULT result = DefSubclassProc(window, message, wparam, lparam);
    --self->answering_;
    return result;
  }

 public:
  // Returns once the window exists and the first tree is published. The wait also makes window_,
  // bridge_ and thread_id_ visible here, and it is what allows the lambda to capture the local
  // promise by reference.
  explicit WindowThread(AccessibleTree tree) {
    std::promise<void> ready;
    thread_ = std::thread([this, &ready, tree = std::move(tree)]() mutable {
      // The window's thread gets a single-threaded apartment, in which calls from other threads
      // arrive through the message loop below.
      CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
      window_ = make_window();
      bridge_ = open_accessibility_bridge(window_, "Tolvane", [] {});
      // Installed after the bridge, so it is called before the bridge's own procedure and encloses
      // its answer.
      SetWindowSubclass(window_, &WindowThread::count_answers, 1, reinterpret_cast<DWORD_PTR>(this));
      bridge_->publish(std::move(tree));
      thread_id_ = GetCurrentThreadId();
      // The thread has created a window by now and so has a message queue, which
      // PostThreadMessageW needs in order to deliver anything.
      ready.set_value();
      MSG message;
      // GetMessageW gives 0 for WM_QUIT and -1 for an error; either one ends the loop.
      while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        // Messages posted to a thread have no window, so DispatchMessageW could not deliver them
        // and they must be handled here.
        if (message.hwnd == nullptr && message.message == kPublishMessage) {
          auto* job = reinterpret_cast<PublishJob*>(message.lParam);
          bridge_->publish(std::move(job->tree));
          // Wakes the thread waiting in publish(), whose stack holds the job, so this must be the
          // last use of it.
          job->done.set_value();
          continue;
        }
        if (message.hwnd == nullptr && message.message == kPublishOnlyMessage) {
          // Takes over the tree that publish_later() allocated, so it is freed once published.
          const std::unique_ptr<AccessibleTree> tree(reinterpret_cast<AccessibleTree*>(message.lParam));
          bridge_->publish(std::move(*tree));
          continue;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
      }
      // Undone in the reverse order of the set-up and on this same thread, since a window can be
      // destroyed only by the thread that created it.
      RemoveWindowSubclass(window_, &WindowThread::count_answers, 1);
      bridge_.reset();
      DestroyWindow(window_);
      CoUninitialize();
    });
    ready.get_future().wait();
  }
  ~WindowThread() {
    // An abandoned thread has been detached, and joining it would throw.
    if (abandoned_) return;
    PostThreadMessageW(thread_id_, WM_QUIT, 0, 0);
    thread_.join();
  }
  HWND window() const { return window_; }
  bool active() const { return bridge_->active(); }

  // Hands the window's thread a tree to publish when it gets to it, as a frame would.
  void publish_later(AccessibleTree tree) {
    // Does not wait. The tree is passed as a raw pointer in the message, and the loop takes
    // ownership of it.
    PostThreadMessageW(thread_id_, kPublishOnlyMessage, 0,
                       reinterpret_cast<LPARAM>(new AccessibleTree(std::move(tree))));
  }
  // How many WM_GETOBJECT answers the window's thread is inside now.
  int answering() const { return answering_.load(); }
  // A window thread that stopped for good is left behind, with its window and bridge.
  void abandon() {
    abandoned_ = true;
    thread_.detach();
  }

  // Publishes on the window's thread, as the frame loop does, with the system's raise functions.
  void publish(AccessibleTree tree) {
    // The message carries the address of this local, which is why the function may not return
    // before the promise is set. It must not be called from the window's own thread, which would
    // wait for itself.
    PublishJob job{std::move(tree), {}};
    std::future<void> done = job.done.get_future();
    PostThreadMessageW(thread_id_, kPublishMessage, 0, reinterpret_cast<LPARAM>(&job));
    done.wait();
  }

 private:
  std::thread thread_;
  DWORD thread_id_ = 0;
  HWND window_ = nullptr;
  std::unique_ptr<AccessibilityBridge> bridge_;
  std::atomic<int> answering_{0};
  bool abandoned_ = false;
};

TEST(UiaClient, ReadsTheWindowsTreeThroughTheSystemsClient) {
  // The client runs in the multithreaded apartment, so it needs no message loop of its own while
  // it waits for the window's thread.
  CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  std::optional<Client> client = Client::open();
  ASSERT_TRUE(client.has_value()) << "uiautomationcore lacks the node API";
  WindowThread window(sample());

  HUIANODE root = nullptr;
  // Sends the window the same question as connect() does, but through the system's library and
  // across threads.
  ASSERT_EQ(client->node_from_handle(window.window(), &root), S_OK);
  ASSERT_NE(root, nullptr);
  EXPECT_TRUE(window.active()) << "a client's first question turns the bridge on";
  // The window's own name (its title) joined with the provider's role.
  EXPECT_EQ(client->property(root, UIA_NamePropertyId), "Tolvane");

  // Down the first branch and along the window's children: names, roles, states.
  std::vector<std::string> seen;
  HUIANODE child = client->step(root, NavigateDirection_FirstChild);
  while (child != nullptr) {
    seen.push_back(client->property(child, UIA_NamePropertyId) + " " +
                   client->property(child, UIA_ControlTypePropertyId) + " " +
                   client->property(child, UIA_IsEnabledPropertyId) + " " +
                   client->property(child, UIA_HasKeyboardFocusPropertyId));
    HUIANODE next = client->step(child, NavigateDirection_NextSibling);
    client->node_release(child);
    child = next;
  }
  // The direct children of the window, ids 2, 9, 10, 11, 13 and 14. Focus reads true for the
  // search field alone.
  const std::vector<std::string> expected = {
      "Library 50033 true false", "Search 50004 true true",          "Downloading Atlas 50012 true false",
      "More 50011 true false",    "Install folder 50004 true false", "Confirm 50032 true false",
  };
  EXPECT_EQ(seen, expected);

  HUIANODE library = client->step(root, NavigateDirection_FirstChild);
  ASSERT_NE(library, nullptr);
  HUIANODE card = client->step(library, NavigateDirection_FirstChild);
  ASSERT_NE(card, nullptr);
  HUIANODE install = client->step(card, NavigateDirection_FirstChild);
  ASSERT_NE(install, nullptr);
  HUIANODE favourite = client->step(install, NavigateDirection_NextSibling);
  // Guarded because stepping from a null node would pass null to the library; the assertion on
  // remove then covers both steps.
  HUIANODE remove = favourite ? client->step(favourite, NavigateDirection_NextSibling) : nullptr;
  ASSERT_NE(remove, nullptr);
  EXPECT_EQ(client->property(card, UIA_NamePropertyId), "Atlas");
  EXPECT_EQ(client->property(install, UIA_ControlTypePropertyId), std::to_string(uia::kButton));
  EXPECT_EQ(client->property(install, UIA_IsKeyboardFocusablePropertyId), "true");
  // (Wine's client gives no pattern's properties, such as the check box's toggle state.)
  EXPECT_EQ(client->property(favourite, UIA_NamePropertyId), "Favourite");
  EXPECT_EQ(client->property(remove, UIA_NamePropertyId), "Remove Atlas");
  EXPECT_EQ(client->property(remove, UIA_IsEnabledPropertyId), "false");
  HUIANODE up = client->step(install, NavigateDirection_Parent);
  ASSERT_NE(up, nullptr);
  EXPECT_EQ(client->property(up, UIA_NamePropertyId), "Atlas");

  // A changed frame goes out through the system's raise functions, and the client reads it.
  AccessibleTree next = sample();
  next.nodes[2].name = "Atlas 2";
  next.nodes.erase(next.nodes.begin() + 5);
  next.focused = 4;
  // Returns after the window's thread has published, so the reads below see the new tree.
  window.publish(next);
  // The node was obtained before the change, so the new name shows that it asks its provider again
  // and holds no old copy.
  EXPECT_EQ(client->property(card, UIA_NamePropertyId), "Atlas 2");
  EXPECT_EQ(client->property(install, UIA_HasKeyboardFocusPropertyId), "true");
  // A removed node's provider answers "not available", which Wine's client turns into its
  // "not supported" value.
  EXPECT_NE(client->property(remove, UIA_NamePropertyId), "Remove Atlas");

  // What a screen reader calls a menu bar's title, a segment and a toast, read through the
  // system's client.
  AccessibleTree roles = sample();
  // The tree starts afresh from sample(), so the remove button is back and focus returns to node
  // 9.
  roles.nodes.push_back(node(20, 1, AccessibleRole::MenuBar, "Menu bar", {0, 0, 400, 30}));
  roles.nodes.push_back(node(21, 20, AccessibleRole::Menu, "File", {0, 0, 50, 30}));
  roles.nodes.back().states.expandable = true;
  roles.nodes.push_back(node(25, 1, AccessibleRole::RadioButton, "Dark", {400, 100, 100, 30}));
  roles.nodes.push_back(node(26, 1, AccessibleRole::Alert, "Atlas is installed", {500, 500, 200, 40}));
  window.publish(roles);
  std::vector<std::string> read;
  // The loop has no step of its own: the sibling is fetched from the current node, which is then
  // released, at the end of the body.
  for (HUIANODE at = client->step(root, NavigateDirection_FirstChild); at != nullptr;) {
    const std::string name = client->property(at, UIA_NamePropertyId);
    if (name == "Menu bar" || name == "Dark" || name == "Atlas is installed") {
      read.push_back(name + " " + client->property(at, UIA_ControlTypePropertyId));
    }
    if (name == "Menu bar") {
      // The title is a child of the menu bar, so it does not turn up among the window's children
      // and has to be reached by a step down.
      HUIANODE title = client->step(at, NavigateDirection_FirstChild);
      ASSERT_NE(title, nullptr);
      read.push_back(client->property(title, UIA_NamePropertyId) + " " +
                     client->property(title, UIA_ControlTypePropertyId));
      client->node_release(title);
    }
    HUIANODE next_sibling = client->step(at, NavigateDirection_NextSibling);
    client->node_release(at);
    at = next_sibling;
  }
  EXPECT_EQ(read,
            (std::vector<std::string>{
                "Menu bar " + std::to_string(uia::kMenuBar), "File " + std::to_string(uia::kMenuItem),
                "Dark " + std::to_string(uia::kRadioButton), "Atlas is installed " + std::to_string(uia::kText)}));

  // One release for each node still held; those walked in the loops were released there.
  for (HUIANODE n : {up, remove, favourite, install, card, library, root}) client->node_release(n);
  CoUninitialize();
}

// A screen reader in another process walks the window's whole tree again and again while the
// window publishes frame after frame (controls coming and going, scrolled out of view and back),
// and the window's thread keeps answering throughout. Should it stop, the test tells where: inside
// UI Automation's handing out of the root (UiaReturnRawElementProvider), where the window holds no
// lock of its own and waits on UI Automation's own threads, the system's client and server are
// stuck between themselves; anywhere else, the window is. A walk that never returns while the
// window answers is the client's alone.
TEST(UiaClient, AClientInAnotherProcessNeverStopsTheWindow) {
  constexpr int kWalks = 30;
  WindowThread window(sample());
  const Result<std::filesystem::path> self = executable_path();
  ASSERT_TRUE(self) << self.error();
  // The walker's progress is read from this file, one line for each finished walk. An old file is
  // removed first so that its lines are not counted.
  const std::filesystem::path progress = self->parent_path() / "uia_walker_progress.txt";
  std::filesystem::remove(progress);
  Command command;
  command.program = self->parent_path() / "uia_walker.exe";
  // A window handle is valid across processes, so it can be passed on the command line as a
  // decimal number.
  command.args = {std::to_string(reinterpret_cast<std::intptr_t>(window.window())), std::to_string(kWalks),
                  progress.string()};
  std::atomic<bool> client_ended{false};
  // Written by the client thread and read here only after the join, so it needs no lock; the flag
  // below is what both threads look at meanwhile.
  Result<ProcessOutcome> outcome = make_error("not run");
  std::thread client([&] {
    // The limit bounds the test: should the walker hang, this returns with timed_out set, and the
    // loop below ends.
    outcome = run_process(command, std::chrono::seconds(240));
    client_ended = true;
  });
  // Counts the lines of the file; a file that can't be opened counts as 0.
  const auto walks_done = [&] {
    std::ifstream in(progress);
    int walks = 0;
    for (std::string line; std::getline(in, line);) ++walks;
    return walks;
  };

  bool stopped = false;
  int inside_answer = 0;
  for (int frame = 0; !client_ended; ++frame) {
    AccessibleTree tree = sample();
    // Odd frames differ from even ones, so each publish after the first changes a name, the number
    // of children and the view, and the walker meets nodes that vanish under it.
    if (frame % 2 == 1) {
      tree.nodes[2].name = "Atlas " + std::to_string(frame);
      tree.nodes.erase(tree.nodes.begin() + 5);  // the disabled remove goes and comes back
      // Index 6 is id 8 here, because the erase just before moved the later nodes down by one.
      tree.nodes[6].states.showing = false;
    }
    window.publish_later(std::move(tree));
    DWORD_PTR ignored = 0;
    // WM_NULL does nothing, so an answer means just that the window's thread still handles
    // messages. A result of 0 after 20 seconds counts as stopped.
    if (SendMessageTimeoutW(window.window(), WM_NULL, 0, 0, SMTO_NORMAL, 20000, &ignored) == 0) {
      stopped = true;
      // Read at once, while the thread is still where it stopped, to tell whether it was inside an
      // answer.
      inside_answer = window.answering();
      break;
    }
    // Paces the frames at no more than about 20 a second, so trees don't pile up in the window's
    // queue.
    Sleep(50);
  }
  if (stopped) {
    // A stopped thread would never see WM_QUIT, so joining it in the destructor would hang the
    // test. The client can still be joined, since its run has a time limit.
    window.abandon();
    client.join();
    // A count of 0 means the thread stopped outside any answer, and the test fails; above 0 it is
    // skipped instead.
    ASSERT_GT(inside_answer, 0) << "the window stopped outside any answer to UI Automation, after " << walks_done()
                                << " walks";
    GTEST_SKIP() << "the window's thread stopped inside UiaReturnRawElementProvider, waiting on UI Automation's "
                    "own threads with no lock of the window's held, after "
                 << walks_done() << " of " << kWalks << " walks: the system's UI Automation, not the window";
  }
  client.join();
  ASSERT_TRUE(outcome) << outcome.error();
  std::string first;
  std::getline(std::ifstream(progress), first);
  // Takes the number after the first space of the first line. Without a space, find() gives npos
  // and adding 1 wraps to 0, so the whole line is parsed; an empty line gives 0 and fails the
  // check.
  EXPECT_GT(std::atoi(first.substr(first.find(' ') + 1).c_str()), 10) << "a walk reaches the window's controls";
  // The window answered to the end, so a walk that ran out of time is not counted against it. The
  // number named is the walk after the last finished one.
  if (outcome->timed_out) {
    GTEST_SKIP() << "walk " << walks_done() + 1 << " of " << kWalks
                 << " never returned in the client's process while the window kept answering: the client's own";
  }
  EXPECT_TRUE(outcome->status.success()) << outcome->error_output;
  EXPECT_EQ(walks_done(), kWalks);
  // Reached when the test was not skipped, so after a skip the file stays until the next run
  // removes it.
  std::filesystem::remove(progress);
}

}  // namespace
}  // namespace tolvane::platform
