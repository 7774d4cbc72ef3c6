// Drives the desktop for the end-to-end tests of the Windows build, as xdotool and ImageMagick's
// import do on X. The input goes in through SendInput, so the program under test reads it as a
// user's; under Wine, whose programs cannot wait for a Linux one, this is what the tests run.
//
//   window_driver_win32 click <title> <x> <y>   moves the pointer to that point of the window's
//                                               client area, then presses and releases the left
//                                               button, each step a few frames apart
//   window_driver_win32 keys <title> <chords>   brings the window to the front and presses each
//                                               chord of the space-separated list ("Tab",
//                                               "shift+Tab", "Return", "ctrl+f"), its keys down in
//                                               order and up in reverse, chords a little apart,
//                                               and prints when each chord went in, "sent <t>"
//                                               (microseconds of the system clock since 1970)
//   window_driver_win32 keys-at-once <title> <chords>
//                                               the same keys in one SendInput call, all of them
//                                               queued together, as the fastest typist or a
//                                               loaded machine delivers them
//   window_driver_win32 type <title> <text>     the text's characters as Unicode key presses and
//                                               releases in one SendInput call (a burst of
//                                               WM_CHAR)
//   window_driver_win32 shot <file>             writes the whole screen to a PNG file
//   window_driver_win32 origin <title>          prints where the window's client area starts
//                                               on the screen, "x y"
//   window_driver_win32 memory <program>        prints a line for each running process of that
//                                               file name: "<id> <parent id> <resident bytes>
//                                               <peak resident bytes>"
//
// It sees the screen in its pixels whatever the system's scale (it is DPI aware).
//
// Ends with 0 once the input is queued (or the file written), 1 with a line on stderr otherwise.
// One run per click: under Wine each start of a program takes a good part of a second.

#include <windows.h>
// After windows.h, which they need.
#include <psapi.h>
#include <tlhelp32.h>

#include <chrono>
#include <cstdio>
#include <cwchar>
#include <cwctype>
#include <string>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace {

int fail(const char* what) {
  std::fprintf(stderr, "window_driver_win32: %s (error %lu)\n", what, GetLastError());
  return 1;
}

bool send(INPUT input) { return SendInput(1, &input, sizeof(INPUT)) == 1; }

bool send_mouse(DWORD flags, LONG dx = 0, LONG dy = 0) {
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dx = dx;
  input.mi.dy = dy;
  input.mi.dwFlags = flags;
  return send(input);
}

struct TitleSearch {
  const wchar_t* title;
  HWND found = nullptr;
};

// The program also keeps hidden windows of the same title (the tray's): the visible one is meant.
BOOL CALLBACK visible_with_title(HWND window, LPARAM data) {
  auto* search = reinterpret_cast<TitleSearch*>(data);
  wchar_t text[256];
  if (!IsWindowVisible(window) || GetWindowTextW(window, text, 256) == 0 || std::wcscmp(text, search->title) != 0) {
    return TRUE;
  }
  search->found = window;
  return FALSE;
}

HWND visible_window(const wchar_t* title) {
  TitleSearch search{title};
  EnumWindows(&visible_with_title, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

int origin(const wchar_t* title) {
  HWND window = visible_window(title);
  if (window == nullptr) return fail("no visible window of that title");
  POINT point{0, 0};
  if (!ClientToScreen(window, &point)) return fail("the window has no client area");
  std::printf("%ld %ld\n", static_cast<long>(point.x), static_cast<long>(point.y));
  return 0;
}

int click(const wchar_t* title, long x, long y) {
  HWND window = visible_window(title);
  if (window == nullptr) return fail("no visible window of that title");
  POINT point{x, y};
  if (!ClientToScreen(window, &point)) return fail("the window has no client area");
  // Absolute input counts 0..65535 across the primary screen.
  const long width = GetSystemMetrics(SM_CXSCREEN);
  const long height = GetSystemMetrics(SM_CYSCREEN);
  if (width <= 1 || height <= 1) return fail("no screen");
  const LONG dx = static_cast<LONG>((point.x * 65535 + (width - 1) / 2) / (width - 1));
  const LONG dy = static_cast<LONG>((point.y * 65535 + (height - 1) / 2) / (height - 1));
  if (!send_mouse(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, dx, dy)) return fail("SendInput refused the move");
  // The program sees the pointer over the widget before the press, and the press before the
  // release.
  Sleep(120);
  if (!send_mouse(MOUSEEVENTF_LEFTDOWN)) return fail("SendInput refused the press");
  Sleep(200);
  return send_mouse(MOUSEEVENTF_LEFTUP) ? 0 : fail("SendInput refused the release");
}

// The virtual key of a key named as xdotool names it; 0 when unknown.
WORD virtual_key(const std::wstring& name) {
  static const struct {
    const wchar_t* name;
    WORD key;
  } kKeys[] = {{L"Tab", VK_TAB},  {L"Return", VK_RETURN}, {L"Escape", VK_ESCAPE}, {L"space", VK_SPACE},
               {L"Up", VK_UP},    {L"Down", VK_DOWN},     {L"Left", VK_LEFT},     {L"Right", VK_RIGHT},
               {L"F10", VK_F10},  {L"Menu", VK_APPS},     {L"shift", VK_SHIFT},   {L"ctrl", VK_CONTROL},
               {L"alt", VK_MENU}, {L"BackSpace", VK_BACK}};
  for (const auto& k : kKeys) {
    if (name == k.name) return k.key;
  }
  if (name.size() == 1 && std::iswalnum(name[0])) return static_cast<WORD>(std::towupper(name[0]));
  return 0;
}

INPUT key_input(WORD key, bool down) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = key;
  input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(key, MAPVK_VK_TO_VSC));
  const bool extended = key == VK_UP || key == VK_DOWN || key == VK_LEFT || key == VK_RIGHT || key == VK_APPS;
  input.ki.dwFlags = (down ? 0 : KEYEVENTF_KEYUP) | (extended ? KEYEVENTF_EXTENDEDKEY : 0);
  return input;
}

bool send_key(WORD key, bool down) { return send(key_input(key, down)); }

bool send_all(const std::vector<INPUT>& inputs) {
  return SendInput(static_cast<UINT>(inputs.size()), const_cast<INPUT*>(inputs.data()), sizeof(INPUT)) == inputs.size();
}

// Brings the window of that title to the front; false when there is none.
bool bring_to_front(const wchar_t* title) {
  TitleSearch search{title};
  EnumWindows(&visible_with_title, reinterpret_cast<LPARAM>(&search));
  if (search.found == nullptr) return false;
  SetForegroundWindow(search.found);
  Sleep(60);
  return true;
}

// The keys of each space-separated chord ("ctrl+f"), in the order they go down; false when a name
// is unknown.
bool parse_chords(const std::wstring& chords, std::vector<std::vector<WORD>>& out) {
  std::size_t start = 0;
  while (start < chords.size()) {
    std::size_t end = chords.find(L' ', start);
    if (end == std::wstring::npos) end = chords.size();
    const std::wstring chord = chords.substr(start, end - start);
    start = end + 1;
    if (chord.empty()) continue;
    std::vector<WORD> pressed;
    for (std::size_t from = 0; from <= chord.size();) {
      std::size_t plus = chord.find(L'+', from);
      if (plus == std::wstring::npos) plus = chord.size();
      const WORD key = virtual_key(chord.substr(from, plus - from));
      if (key == 0) return false;
      pressed.push_back(key);
      from = plus + 1;
    }
    out.push_back(std::move(pressed));
  }
  return true;
}

int keys_at_once(const wchar_t* title, const std::wstring& chords) {
  std::vector<std::vector<WORD>> parsed;
  if (!parse_chords(chords, parsed)) return fail("a key of unknown name");
  if (!bring_to_front(title)) return fail("no visible window of that title");
  std::vector<INPUT> inputs;
  for (const std::vector<WORD>& pressed : parsed) {
    for (WORD key : pressed) inputs.push_back(key_input(key, true));
    for (auto key = pressed.rbegin(); key != pressed.rend(); ++key) inputs.push_back(key_input(*key, false));
  }
  return send_all(inputs) ? 0 : fail("SendInput refused the keys");
}

int type(const wchar_t* title, const std::wstring& text) {
  if (!bring_to_front(title)) return fail("no visible window of that title");
  std::vector<INPUT> inputs;
  for (wchar_t unit : text) {
    for (bool down : {true, false}) {
      INPUT input{};
      input.type = INPUT_KEYBOARD;
      input.ki.wScan = static_cast<WORD>(unit);
      input.ki.dwFlags = KEYEVENTF_UNICODE | (down ? 0 : KEYEVENTF_KEYUP);
      inputs.push_back(input);
    }
  }
  return send_all(inputs) ? 0 : fail("SendInput refused the characters");
}

int keys(const wchar_t* title, const std::wstring& chords) {
  std::vector<std::vector<WORD>> parsed;
  if (!parse_chords(chords, parsed)) return fail("a key of unknown name");
  if (!bring_to_front(title)) return fail("no visible window of that title");
  for (const std::vector<WORD>& pressed : parsed) {
    for (WORD key : pressed) {
      if (!send_key(key, true)) return fail("SendInput refused a key press");
    }
    for (auto key = pressed.rbegin(); key != pressed.rend(); ++key) {
      if (!send_key(*key, false)) return fail("SendInput refused a key release");
    }
    // The same clock as the program's widget log, which says when each frame was drawn.
    const auto sent =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch());
    std::printf("sent %lld\n", static_cast<long long>(sent.count()));
    Sleep(60);
  }
  return 0;
}

int memory(const wchar_t* program) {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return fail("the processes could not be listed");
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof(entry);
  for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
    if (_wcsicmp(entry.szExeFile, program) != 0) continue;
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_VM_READ, FALSE, entry.th32ProcessID);
    if (process == nullptr) continue;  // it ended meanwhile
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof(counters);
    if (GetProcessMemoryInfo(process, &counters, sizeof(counters))) {
      std::printf("%lu %lu %llu %llu\n", static_cast<unsigned long>(entry.th32ProcessID),
                  static_cast<unsigned long>(entry.th32ParentProcessID),
                  static_cast<unsigned long long>(counters.WorkingSetSize),
                  static_cast<unsigned long long>(counters.PeakWorkingSetSize));
    }
    CloseHandle(process);
  }
  CloseHandle(snapshot);
  return 0;
}

void append(void* context, void* data, int size) {
  auto* out = static_cast<std::string*>(context);
  out->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
}

int shot(const wchar_t* file) {
  const int width = GetSystemMetrics(SM_CXSCREEN);
  const int height = GetSystemMetrics(SM_CYSCREEN);
  if (width <= 0 || height <= 0) return fail("no screen");
  HDC screen = GetDC(nullptr);
  if (screen == nullptr) return fail("no screen device context");
  HDC memory = CreateCompatibleDC(screen);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // rows from the top
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  bool copied = false;
  if (memory != nullptr && bitmap != nullptr) {
    HGDIOBJ old = SelectObject(memory, bitmap);
    copied = BitBlt(memory, 0, 0, width, height, screen, 0, 0, SRCCOPY | CAPTUREBLT) != 0;
    GdiFlush();
    SelectObject(memory, old);
  }
  std::vector<unsigned char> rgba;
  if (copied) {
    const auto* bgra = static_cast<const unsigned char*>(bits);
    rgba.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    for (std::size_t i = 0; i < rgba.size(); i += 4) {
      rgba[i] = bgra[i + 2];
      rgba[i + 1] = bgra[i + 1];
      rgba[i + 2] = bgra[i];
      rgba[i + 3] = 255;
    }
  }
  if (bitmap != nullptr) DeleteObject(bitmap);
  if (memory != nullptr) DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  if (!copied) return fail("the screen could not be copied");
  std::string png;
  if (stbi_write_png_to_func(append, &png, width, height, 4, rgba.data(), width * 4) == 0)
    return fail("the PNG could not be made");
  FILE* out = _wfopen(file, L"wb");
  if (out == nullptr) return fail("the PNG file could not be made");
  const bool written = std::fwrite(png.data(), 1, png.size(), out) == png.size();
  return std::fclose(out) == 0 && written ? 0 : fail("the PNG file could not be written");
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  // Coordinates in the screen's own pixels, not in those of a 96-dpi screen stretched to it.
  SetProcessDPIAware();
  const std::wstring verb = argc > 1 ? argv[1] : L"";
  if (verb == L"click" && argc == 5)
    return click(argv[2], std::wcstol(argv[3], nullptr, 10), std::wcstol(argv[4], nullptr, 10));
  if (verb == L"shot" && argc == 3) return shot(argv[2]);
  if (verb == L"origin" && argc == 3) return origin(argv[2]);
  if (verb == L"keys" && argc == 4) return keys(argv[2], argv[3]);
  if (verb == L"keys-at-once" && argc == 4) return keys_at_once(argv[2], argv[3]);
  if (verb == L"type" && argc == 4) return type(argv[2], argv[3]);
  if (verb == L"memory" && argc == 3) return memory(argv[2]);
  std::fprintf(stderr,
               "usage: window_driver_win32 click <title> <x> <y> | keys <title> <chords> | keys-at-once <title> "
               "<chords> | type <title> <text> | shot <file> | origin <title> | memory <program>\n");
  return 1;
}
