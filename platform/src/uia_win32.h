#pragma once
// What the UI Automation provider needs of the system beyond MinGW-w64's headers, which declare
// the provider's base interfaces but not the control patterns, the control-type and event ids or
// half of uiautomationcore's functions. uiautomationcore.dll has no MinGW import library: its
// functions are looked up while the program runs, and a table of them is what the bridge calls, so
// that tests can record what it raises.

#include <windows.h>

#include <ole2.h>
#include <uiautomationclient.h>
#include <uiautomationcore.h>

#include <functional>
#include <memory>

#include "platform/accessibility.h"
#include "platform/shared_library.h"

namespace tolvane::platform::uia {

// uiautomationcoreapi.h would give these, but it names a parameter `new` and so does not compile
// as C++.
inline constexpr HRESULT kElementNotEnabled = static_cast<HRESULT>(0x80040200);    // UIA_E_ELEMENTNOTENABLED
inline constexpr HRESULT kElementNotAvailable = static_cast<HRESULT>(0x80040201);  // UIA_E_ELEMENTNOTAVAILABLE
inline constexpr HRESULT kInvalidOperation = static_cast<HRESULT>(0x80131509);     // UIA_E_INVALIDOPERATION
inline constexpr int kAppendRuntimeId = 3;                                         // UiaAppendRuntimeId
inline constexpr long kRootObjectId = -25;                                         // UiaRootObjectId

// Control types (UIA_*ControlTypeId).
inline constexpr CONTROLTYPEID kButton = 50000;
inline constexpr CONTROLTYPEID kCheckBox = 50002;
inline constexpr CONTROLTYPEID kEdit = 50004;
inline constexpr CONTROLTYPEID kHyperlink = 50005;
inline constexpr CONTROLTYPEID kImage = 50006;
inline constexpr CONTROLTYPEID kListItem = 50007;
inline constexpr CONTROLTYPEID kMenu = 50009;
inline constexpr CONTROLTYPEID kMenuBar = 50010;
inline constexpr CONTROLTYPEID kMenuItem = 50011;
inline constexpr CONTROLTYPEID kProgressBar = 50012;
inline constexpr CONTROLTYPEID kRadioButton = 50013;
inline constexpr CONTROLTYPEID kText = 50020;
inline constexpr CONTROLTYPEID kToolTip = 50022;
inline constexpr CONTROLTYPEID kGroup = 50026;
inline constexpr CONTROLTYPEID kWindow = 50032;
inline constexpr CONTROLTYPEID kPane = 50033;

// Events (UIA_*EventId).
inline constexpr EVENTID kStructureChangedEvent = 20002;
inline constexpr EVENTID kFocusChangedEvent = 20005;
inline constexpr EVENTID kLiveRegionChangedEvent = 20024;

// StructureChangeType.
inline constexpr int kChildrenInvalidated = 2;

// LiveSetting: a toast waits for what is being read to end, an error toast interrupts it.
inline constexpr int kPolite = 1;
inline constexpr int kAssertive = 2;

// ToggleState and ExpandCollapseState.
enum ToggleStateValue : int { kToggleOff = 0, kToggleOn = 1 };
enum ExpandCollapseValue : int { kCollapsed = 0, kExpanded = 1, kLeafNode = 3 };

// The control patterns this provider offers, in the layout of uiautomationcore's interface
// definitions (method order is the vtable's).
struct IInvokeProvider : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Invoke() = 0;
};

struct IToggleProvider : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Toggle() = 0;
  virtual HRESULT STDMETHODCALLTYPE get_ToggleState(int* state) = 0;
};

struct ISelectionItemProvider : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Select() = 0;
  virtual HRESULT STDMETHODCALLTYPE AddToSelection() = 0;
  virtual HRESULT STDMETHODCALLTYPE RemoveFromSelection() = 0;
  virtual HRESULT STDMETHODCALLTYPE get_IsSelected(BOOL* selected) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_SelectionContainer(IRawElementProviderSimple** container) = 0;
};

struct IExpandCollapseProvider : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Expand() = 0;
  virtual HRESULT STDMETHODCALLTYPE Collapse() = 0;
  virtual HRESULT STDMETHODCALLTYPE get_ExpandCollapseState(int* state) = 0;
};

struct IValueProvider : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE SetValue(LPCWSTR value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Value(BSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_IsReadOnly(BOOL* read_only) = 0;
};

struct IRangeValueProvider : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE SetValue(double value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Value(double* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_IsReadOnly(BOOL* read_only) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Maximum(double* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Minimum(double* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_LargeChange(double* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_SmallChange(double* value) = 0;
};

struct IScrollItemProvider : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE ScrollIntoView() = 0;
};

inline constexpr IID kIidInvokeProvider = {
    0x54fcb24b, 0xe18e, 0x47a2, {0xb4, 0xd3, 0xec, 0xcb, 0xe7, 0x75, 0x99, 0xa2}};
inline constexpr IID kIidToggleProvider = {
    0x56d00bd0, 0xc4f4, 0x433c, {0xa8, 0x36, 0x1a, 0x52, 0xa5, 0x7e, 0x08, 0x92}};
inline constexpr IID kIidSelectionItemProvider = {
    0x2acad808, 0xb2d4, 0x452d, {0xa4, 0x07, 0x91, 0xff, 0x1a, 0xd1, 0x67, 0xb2}};
inline constexpr IID kIidExpandCollapseProvider = {
    0xd847d3a5, 0xcab0, 0x4a98, {0x8c, 0x32, 0xec, 0xb4, 0x5c, 0x59, 0xad, 0x24}};
inline constexpr IID kIidValueProvider = {0xc7935180, 0x6fb3, 0x4201, {0xb1, 0x74, 0x7d, 0xf7, 0x3a, 0xdb, 0xf6, 0x4a}};
inline constexpr IID kIidRangeValueProvider = {
    0x36dc7aef, 0x33e6, 0x4691, {0xaf, 0xe1, 0x2b, 0xe7, 0x27, 0x4b, 0x3d, 0x33}};
inline constexpr IID kIidScrollItemProvider = {
    0x2360c714, 0x4bf1, 0x4b26, {0xba, 0x65, 0x9b, 0x21, 0x31, 0x61, 0x27, 0xeb}};

// uiautomationcore's provider-side functions. Any of them may be missing (an older system, Wine):
// the bridge then does without what it gives.
struct Functions {
  LRESULT(WINAPI* return_raw_element_provider)(HWND, WPARAM, LPARAM, IRawElementProviderSimple*) = nullptr;
  HRESULT(WINAPI* host_provider_from_hwnd)(HWND, IRawElementProviderSimple**) = nullptr;
  HRESULT(WINAPI* raise_automation_event)(IRawElementProviderSimple*, EVENTID) = nullptr;
  HRESULT(WINAPI* raise_property_changed_event)(IRawElementProviderSimple*, PROPERTYID, VARIANT, VARIANT) = nullptr;
  HRESULT(WINAPI* raise_structure_changed_event)(IRawElementProviderSimple*, int, int*, int) = nullptr;
  BOOL(WINAPI* clients_are_listening)() = nullptr;
};

// The functions of the loaded library; those it lacks stay null.
Functions functions_of(const SharedLibrary& library);

// The bridge on `window` with the given functions (those of uiautomationcore, or a test's). The
// calling thread must own the window; the bridge is destroyed on it too.
std::unique_ptr<AccessibilityBridge> open_bridge(HWND window, Functions functions, std::function<void()> wake);

}  // namespace tolvane::platform::uia
