// A UI Automation client in a process of its own, as a screen reader is: it walks a window's whole
// tree through the system's client functions, again and again, reading each element's name,
// control type and off-screen state on the way.
//   uia_walker WINDOW WALKS FILE
// WINDOW is the window's handle in decimal; after each walk a line "<walk> <elements>" is added
// to FILE, so that whoever started it sees how far it came when a walk never returns. Ends with 0
// once every walk is done, with 1 when the window gives no tree.

#include <windows.h>

#include <oleauto.h>
#include <uiautomationclient.h>
#include <uiautomationcore.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <type_traits>

namespace {

using Node = void*;  // HUIANODE
struct TrueCondition {
  int type = 0;  // ConditionType_True
};
struct Request {
  TrueCondition* view_condition;
  int scope;  // TreeScope_Element
  PROPERTYID* properties;
  int property_count;
  PATTERNID* patterns;
  int pattern_count;
  int mode;  // AutomationElementMode_Full
};

struct Client {
  HRESULT(WINAPI* node_from_handle)(HWND, Node*) = nullptr;
  HRESULT(WINAPI* get_property_value)(Node, PROPERTYID, VARIANT*) = nullptr;
  HRESULT(WINAPI* navigate)(Node, int, TrueCondition*, Request*, SAFEARRAY**, BSTR*) = nullptr;
  HRESULT(WINAPI* node_from_variant)(VARIANT*, Node*) = nullptr;
  BOOL(WINAPI* node_release)(Node) = nullptr;

  bool open() {
    HMODULE library = LoadLibraryW(L"uiautomationcore.dll");
    if (library == nullptr) return false;
    const auto look_up = [&](auto& pointer, const char* name) {
      pointer = reinterpret_cast<std::remove_reference_t<decltype(pointer)>>(
          reinterpret_cast<void*>(GetProcAddress(library, name)));
      return pointer != nullptr;
    };
    return look_up(node_from_handle, "UiaNodeFromHandle") && look_up(get_property_value, "UiaGetPropertyValue") &&
           look_up(navigate, "UiaNavigate") && look_up(node_from_variant, "UiaHUiaNodeFromVariant") &&
           look_up(node_release, "UiaNodeRelease");
  }

  void read(Node node, PROPERTYID property) const {
    VARIANT v;
    VariantInit(&v);
    if (SUCCEEDED(get_property_value(node, property, &v))) VariantClear(&v);
  }

  Node step(Node node, int direction) const {
    TrueCondition condition;
    Request request{&condition, 1, nullptr, 0, nullptr, 0, 1};
    SAFEARRAY* data = nullptr;
    BSTR structure = nullptr;
    if (FAILED(navigate(node, direction, &condition, &request, &data, &structure)) || data == nullptr) return nullptr;
    Node found = nullptr;
    VARIANT* first = nullptr;
    if (SUCCEEDED(SafeArrayAccessData(data, reinterpret_cast<void**>(&first)))) {
      VARIANT kept;
      VariantInit(&kept);
      if (SUCCEEDED(VariantCopy(&kept, first))) node_from_variant(&kept, &found);
      SafeArrayUnaccessData(data);
    }
    SafeArrayDestroy(data);
    SysFreeString(structure);
    return found;
  }

  // The elements below `node` and itself, at most `budget` of them.
  int walk(Node node, int budget) const {
    read(node, UIA_NamePropertyId);
    read(node, UIA_ControlTypePropertyId);
    read(node, UIA_IsOffscreenPropertyId);
    int seen = 1;
    Node child = step(node, NavigateDirection_FirstChild);
    while (child != nullptr && seen < budget) {
      seen += walk(child, budget - seen);
      Node next = step(child, NavigateDirection_NextSibling);
      node_release(child);
      child = next;
    }
    if (child != nullptr) node_release(child);
    return seen;
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fputs("usage: uia_walker WINDOW WALKS FILE\n", stderr);
    return 2;
  }
  const auto window = reinterpret_cast<HWND>(static_cast<std::intptr_t>(std::strtoll(argv[1], nullptr, 10)));
  const int walks = std::atoi(argv[2]);
  CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  Client client;
  if (!client.open()) {
    std::fputs("uiautomationcore lacks the node functions\n", stderr);
    return 1;
  }
  for (int i = 1; i <= walks; ++i) {
    Node root = nullptr;
    if (FAILED(client.node_from_handle(window, &root)) || root == nullptr) {
      std::fprintf(stderr, "walk %d: the window gave no tree\n", i);
      return 1;
    }
    const int elements = client.walk(root, 1000);
    client.node_release(root);
    std::ofstream(argv[3], std::ios::app) << i << ' ' << elements << '\n';
  }
  CoUninitialize();
  return 0;
}
