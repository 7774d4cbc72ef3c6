// The launcher by keys alone, as a keyboard-only user meets it: the real program (tolvane_under_test)
// against the signed loopback mirror, driven with key presses only (xdotool key; the Win32 window
// driver's keys under Wine), never a pointer event. From the start it reaches quill's card, opens
// its details, starts the install from the card (focus staying in the card as Install gives way),
// opens the release notes from the card's "..." menu and comes back to it, opens the settings
// dialog, changes a setting and closes it, and opens each menu and chooses an entry of a submenu,
// in English and in Arabic. Each step's screenshot must show the focus mark around the control that
// the widget log says holds focus.

#include <cmath>
#include <tuple>
#include <utility>

#include "mirrored_program.h"
#include "ui/i18n/translation_catalog.h"
#include "ui/widgets/palette.h"

namespace tolvane::launcher {
namespace {

class Keyboard : public MirroredProgram {
 protected:
  Keyboard() : MirroredProgram("keyboard") {}

  // A text of the interface in the language shown.
  std::string shown(std::string_view english) const {
    if (!arabic_) return std::string(english);
    const ui::LanguageCatalog* catalog = ui::language_by_code("ar");
    ui::ensure_parsed(*catalog);
    return std::string(ui::tr_in(*catalog, english).value_or(english));
  }

  // Presses keys as xdotool names them ("Tab", "shift+Tab", "Return", "ctrl+r"), each chord at once,
  // and waits for the frame that shows what they did.
  void press(const std::string& keys) {
    const std::optional<FrameInput> before = frame_input();
    ASSERT_TRUE(before) << "no frame logged";
    if (windows_build()) {
      ASSERT_TRUE(drive_windows({"keys", "Tolvane", keys}));
    } else {
      if (!focused_window_) {
        xdotool("windowfocus --sync " + window_id());
        focused_window_ = true;
      }
      xdotool("key --delay 60 " + keys);
    }
    ASSERT_TRUE(wait_for_keys(*before, transitions(keys))) << "the program never took " << keys;
  }
  // A press and a release for each key of each chord.
  static std::uint64_t transitions(const std::string& keys) {
    std::uint64_t count = 0;
    bool in_name = false;
    for (char c : keys) {
      const bool separator = c == ' ' || c == '+';
      if (!separator && !in_name) count += 2;
      in_name = !separator;
    }
    return count;
  }
  std::optional<Widget> focused_widget(std::chrono::milliseconds limit = 2s) {
    return find([](const Widget& w) { return w.focused; }, limit);
  }
  // Tab until `match` holds focus.
  bool tab_to(const std::function<bool(const Widget&)>& match, int limit = 50, const std::string& key = "Tab") {
    for (int i = 0; i < limit; ++i) {
      press(key);
      const std::optional<Widget> w = focused_widget(300ms);
      if (w && match(*w)) return true;
    }
    return false;
  }
  // The screenshot shows the focus mark, in the palette's accent, around the focused control. The
  // screen is taken again until it shows the frame the widget log is of (it may lag the log).
  // `which` picks the focused control among those the log marks focused: in the frame focus moves,
  // the one it leaves may still be marked, drawn before the one it comes to took it.
  void expect_mark(
      const std::string& name, bool dark,
      const std::function<bool(const Widget&)>& which = [](const Widget& w) { return w.focused; }) {
    const std::optional<Widget> w = find(which, 2s);
    ASSERT_TRUE(w) << name << ": nothing holds focus";
    screenshot(name);
    // Under Wine the screenshot is of the whole shared screen, wherever the window lies on it.
    if (windows_build()) return;
    int origin_x = 0;
    int origin_y = 0;
    std::istringstream lines(output_of("xdotool getwindowgeometry --shell " + window_id()));
    for (std::string line; std::getline(lines, line);) {
      if (line.starts_with("X=")) origin_x = std::stoi(line.substr(2));
      if (line.starts_with("Y=")) origin_y = std::stoi(line.substr(2));
    }
    // The focused control may still be moving (a list scrolling to it): its place is read again
    // with each new screen.
    std::optional<Widget> marked_widget = w;
    std::size_t marked = 0;
    std::size_t band = 0;
    const bool shown = wait_for(
        [&] {
          std::tie(marked, band) = mark_pixels(*marked_widget, dark, origin_x, origin_y);
          if (marked > band / 8) return true;
          if (const std::optional<Widget> now = find(which, 0ms); now && now->id == w->id) marked_widget = now;
          RgbaImage shot = take_screenshot(shots / (name + ".png"));
          if (shot.width > 0) last_shot = std::move(shot);
          return false;
        },
        10s);
    EXPECT_TRUE(shown) << name << ": no focus mark around " << w->id << " (" << marked << " of " << band << " pixels)";
  }
  // How many pixels of the band 1 to 5 pixels outside the control's rectangle, where the mark's 2
  // pixels lie, have the accent; and how many the band has.
  std::pair<std::size_t, std::size_t> mark_pixels(const Widget& w, bool dark, int origin_x, int origin_y) const {
    const std::uint32_t accent = ui::palette_for(dark).accent >> 8;
    std::size_t marked = 0;
    std::size_t band = 0;
    const auto near = [&](int x, int y) {
      if (x < 0 || y < 0 || x >= static_cast<int>(last_shot.width) || y >= static_cast<int>(last_shot.height))
        return false;
      const std::size_t i = (static_cast<std::size_t>(y) * last_shot.width + x) * 4;
      for (int c = 0; c < 3; ++c) {
        if (std::abs(int{last_shot.rgba[i + c]} - int((accent >> (16 - 8 * c)) & 0xff)) > 60) return false;
      }
      return true;
    };
    const int left = origin_x + static_cast<int>(std::floor(w.left)) - 5;
    const int right = origin_x + static_cast<int>(std::ceil(w.right)) + 4;
    const int top = origin_y + static_cast<int>(std::floor(w.top)) - 5;
    const int bottom = origin_y + static_cast<int>(std::ceil(w.bottom)) + 4;
    for (int x = left; x <= right; ++x) {
      for (int y = top; y <= bottom; ++y) {
        const bool edge = x < left + 4 || x > right - 4 || y < top + 4 || y > bottom - 4;
        if (!edge) continue;
        ++band;
        marked += near(x, y) ? 1 : 0;
      }
    }
    return {marked, band};
  }

  void keyboard_session(bool arabic) {
    arabic_ = arabic;
    settings.language = arabic ? "ar" : "en";
    ASSERT_TRUE(write_settings_file(settings_file(), settings).saved());
    start_program();
    ASSERT_TRUE(find(button(shown("Install")), 30s)) << "the library never offered quill";
    const auto is = [](std::string id) { return [id](const Widget& w) { return w.id == id; }; };
    const auto in_search = [](const Widget& w) { return w.focused && w.id == "kesmark-pane-search"; };

    // Quill's card, and its details by Return; Escape closes them and gives focus back to the card.
    ASSERT_TRUE(tab_to(is("card-openquill"))) << "Tab never reached quill's card";
    expect_mark("01-card", true);
    press("Return");
    ASSERT_TRUE(find(is("details-icon"), 10s)) << "Return on the card opened no details";
    press("Escape");
    ASSERT_TRUE(wait_for([&] { return !shows(is("details-icon")); }, 5s)) << "Escape left the drawer open";
    const std::optional<Widget> card = find([](const Widget& w) { return w.focused && w.id == "card-openquill"; }, 5s);
    ASSERT_TRUE(card) << "focus did not come back to quill's card";
    const auto in_card = [&](const Widget& w) {
      const float x = (w.left + w.right) / 2;
      const float y = (w.top + w.bottom) / 2;
      return x > card->left && x < card->right && y > card->top && y < card->bottom;
    };

    // The install, from the card's own button: the same download a click starts. Install gives way
    // to what the card shows while it runs, and focus stays in the card, where Tab goes on from.
    docs.server().clear_requests();
    write_file(system32() / "hold", "");
    ASSERT_TRUE(tab_to([&](const Widget& w) { return in_card(w) && w.role == "button" && w.text == shown("Install"); }))
        << "Tab never reached the card's Install";
    const std::optional<Widget> install = focused_widget();
    ASSERT_TRUE(install);
    expect_mark("02-install-button", true);
    press("Return");
    ASSERT_TRUE(wait_for(
        [&] {
          for (const ts::Request& r : docs.server().requests())
            if (r.path == installer_path) return true;
          return false;
        },
        20s))
        << "Return on Install downloaded nothing";
    ASSERT_TRUE(wait_for([&] { return fs::exists(system32() / "running"); }, 30s)) << "msiexec never started";
    const auto replaced = [&](const Widget& w) { return w.focused && w.id != install->id && in_card(w); };
    ASSERT_TRUE(find(replaced, 10s)) << "focus left the card when its Install went";
    expect_mark("02b-install-replaced", true, replaced);
    press("Tab");
    const std::optional<Widget> after = focused_widget();
    ASSERT_TRUE(after) << "Tab after the replaced Install found no focus";
    EXPECT_FALSE(after->id.starts_with("window-control-")) << "Tab went back to the window's start: " << after->id;
    register_quill();
    fs::remove(system32() / "hold");
    ASSERT_TRUE(find(button(shown("Open")), 30s)) << "the card never read installed";
    screenshot("03-installed");

    // "..." > Release notes: the dialog takes focus, and Escape gives it back to the "...".
    const auto more = [&](const Widget& w) { return w.id == "card-menu-button" && in_card(w); };
    ASSERT_TRUE(tab_to(more)) << "Tab never reached the card's \"...\"";
    const std::optional<Widget> more_button = focused_widget();
    ASSERT_TRUE(more_button);
    press("Return");
    ASSERT_TRUE(tab_to([&](const Widget& w) { return w.text == shown("Release notes"); }, 10, "Down"))
        << "the card's menu holds no Release notes";
    expect_mark("03b-release-notes-entry", true);
    const std::optional<Widget> entry = focused_widget();
    ASSERT_TRUE(entry);
    press("Return");
    const auto in_dialog = [&](const Widget& w) {
      return w.focused && w.id != more_button->id && w.id != entry->id && w.text != shown("Release notes");
    };
    ASSERT_TRUE(find(in_dialog, 10s)) << "focus stayed behind the release notes";
    expect_mark("03c-release-notes", true, in_dialog);
    press("Escape");
    const auto back = [&](const Widget& w) { return w.focused && w.id == more_button->id && in_card(w); };
    ASSERT_TRUE(find(back, 10s)) << "Escape did not give focus back to the card's \"...\"";
    expect_mark("03d-back-on-more", true, back);

    // The settings dialog: a check box changed with Space, closed with Escape.
    ASSERT_TRUE(tab_to([&](const Widget& w) { return w.label == shown("Settings"); }));
    expect_mark("04-settings-button", true);
    press("Return");
    std::optional<Widget> box;
    ASSERT_TRUE(tab_to([](const Widget& w) { return w.role == "check-box"; }, 30)) << "no setting took focus";
    box = focused_widget();
    expect_mark("05-setting", true);
    press("space");
    screenshot("06-setting-changed");
    // A segment of the theme control, left as it is.
    const auto theme_segment = [&](const Widget& w) { return w.role == "item" && w.text == shown("Dark"); };
    ASSERT_TRUE(tab_to(theme_segment, 40)) << "Tab never reached the theme control";
    expect_mark("05b-segment", true);
    ASSERT_TRUE(tab_to([&](const Widget& w) { return w.text == shown("Done"); }, 40)) << "Tab never reached Done";
    expect_mark("06-done", true);
    press("Return");
    ASSERT_TRUE(wait_for([&] { return !shows([&](const Widget& w) { return w.id == box->id; }); }, 5s))
        << "Done left the dialog open";
    press("ctrl+f");
    ASSERT_TRUE(find(in_search, 10s)) << "Ctrl+F never put the keyboard in the search field";
    expect_mark("06b-search-field", true, in_search);

    // Each menu by F10 and the arrows; View's Theme submenu chooses the light theme.
    press("F10");
    const std::optional<Widget> file = find([&](const Widget& w) { return w.focused && w.text == shown("File"); }, 10s);
    ASSERT_TRUE(file) << "F10 never put the focus on the first menu";
    expect_mark("07-menu-bar", true);
    // A menu opens over the frames after its key: the first of them that holds focus in it.
    const auto in_menu = [&](const Widget& w) { return w.focused && w.top > file->bottom - 1.0f; };
    for (int menu = 0; menu < 4; ++menu) {
      press("Down");
      EXPECT_TRUE(find(in_menu, 10s)) << "menu " << menu << " took no focus";
      expect_mark("08-menu-" + std::to_string(menu), true);
      press("Escape");
      press(arabic ? "Left" : "Right");
    }
    press("F10");
    press(arabic ? "Left" : "Right");
    press("Down");
    ASSERT_TRUE(tab_to([&](const Widget& w) { return w.text == shown("Theme"); }, 6, "Down"));
    press(arabic ? "Left" : "Right");
    ASSERT_TRUE(tab_to([&](const Widget& w) { return w.text == shown("Light"); }, 6, "Down"));
    expect_mark("09-submenu-entry", true);
    press("Return");
    // The light theme shows: the screen changes and the menus are closed.
    screenshot("10-light-theme");
    EXPECT_FALSE(shows([&](const Widget& w) { return w.text == shown("Light"); })) << "the menus stayed open";
    // Ctrl+F, given at once, puts the keyboard in the search field.
    press("ctrl+f");
    EXPECT_TRUE(find(in_search, 10s)) << "Ctrl+F never put the keyboard in the search field";
    expect_mark("11-search-field", false, in_search);

    // The mark in the light theme on a card, a button, a segment and a menu entry.
    ASSERT_TRUE(tab_to(is("card-openquill"))) << "Tab never reached quill's card";
    expect_mark("12-card-light", false);
    ASSERT_TRUE(tab_to([&](const Widget& w) { return w.label == shown("Settings"); }));
    expect_mark("13-settings-button-light", false);
    press("Return");
    ASSERT_TRUE(tab_to(theme_segment, 40)) << "Tab never reached the theme control";
    expect_mark("14-segment-light", false);
    press("Escape");
    ASSERT_TRUE(wait_for([&] { return !shows(theme_segment); }, 5s)) << "Escape left the dialog open";
    press("F10");
    press("Down");
    EXPECT_TRUE(find(in_menu, 10s)) << "the menu took no focus";
    expect_mark("15-menu-entry-light", false);
    press("Escape");
    press("Escape");
  }

  // A library of several screenfuls: Tab from the start down to the last app's card (quill's, by
  // name), far below the first screenful, which scrolls into sight with the focus mark around it;
  // on round the window Tab comes back to the first app's card, far above the view by then.
  void long_library_session(bool arabic) {
    arabic_ = arabic;
    std::vector<RepositoryProduct> products = {quill};
    for (int i = 1; i <= 9; ++i) {
      RepositoryProduct more = native::repository_product("more" + std::to_string(i));
      more.name = "More " + std::to_string(i);
      // From the loopback mirror, like quill's.
      more.icon = quill.icon;
      more.source = quill.source;
      products.push_back(std::move(more));
    }
    publish("/repo/example.json", "example", std::move(products), true);
    settings.language = arabic ? "ar" : "en";
    ASSERT_TRUE(write_settings_file(settings_file(), settings).saved());
    start_program();
    const auto is = [](std::string id) { return [id](const Widget& w) { return w.id == id; }; };
    ASSERT_TRUE(find(is("card-openmore1"), 30s)) << "the library never listed the ten apps";
    std::this_thread::sleep_for(1s);
    // Sorted by name, quill's card comes last, rows below the first screenful.
    const std::optional<Widget> first = find(is("card-openmore1"), 5s);
    ASSERT_TRUE(first);
    const float card_height = first->bottom - first->top;
    ASSERT_TRUE(tab_to(is("card-openquill"), 90)) << "Tab never reached quill's card";
    const std::optional<Widget> now = focused_widget();
    ASSERT_TRUE(now);
    // The first card stays drawn far above the view, where Tab comes into the library from above;
    // the library scrolls down to the focused card over the frames after the key.
    if (const std::optional<Widget> first_now = find(
            [&](const Widget& w) { return w.id == "card-openmore1" && w.top < first->top - 2 * card_height; }, 10s);
        first_now) {
      EXPECT_GT(now->top - first_now->top, 2 * card_height) << "quill's card lies rows below the first one";
      EXPECT_LT(first_now->top, first->top - 2 * card_height) << "the library scrolled down to it";
    } else {
      ADD_FAILURE() << "the first card is not drawn";
    }
    expect_mark("20-last-card", true);
    // On past the last card and round the window, Tab comes back into the library at its first.
    ASSERT_TRUE(tab_to([](const Widget& w) { return w.id.starts_with("card-open"); }, 40));
    // Another card at once, or the first one once the library has scrolled back to it.
    const std::optional<Widget> again = find(
        [&](const Widget& w) {
          return w.focused && (w.id != "card-openmore1" || std::abs(w.top - first->top) <= 1.0f);
        },
        10s);
    ASSERT_TRUE(again) << "the first card's place never settled";
    EXPECT_EQ(again->id, "card-openmore1");
    EXPECT_NEAR(again->top, first->top, 1.0f) << "the library scrolled back to the top";
    expect_mark("21-first-card-again", true);
  }

  bool focused_window_ = false;
  bool arabic_ = false;
};

// Chords and bursts at a fast typist's speed, with the program on one CPU beside a busy loop:
// each chord acts once and every character reaches the field it was typed into. Under Wine (whose
// programs cannot pin a Linux one to a CPU) the window driver gives each chord's keys one after the
// other at once, or all of them in one SendInput call, and the burst as Unicode characters in one
// call: the Win32 path from WM_KEYDOWN and WM_CHAR into the same input queue.
class KeysAtSpeed : public Keyboard, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    Keyboard::SetUp();
    if (HasFatalFailure() || windows_build()) return;
    ASSERT_EQ(std::system("command -v taskset >/dev/null"), 0) << "taskset is needed (util-linux)";
    // The program and a busy loop on the first CPU this test may use; the loop ends by itself.
    const fs::path pid = home.path() / "busy.pid";
    const fs::path cpu = home.path() / "busy.cpu";
    ASSERT_EQ(std::system(("cpu=$(taskset -pc $$ | sed 's/.*: //; s/[-,].*//'); taskset -c $cpu timeout 300 sh -c "
                           "'while :; do :; done' >/dev/null 2>&1 & echo $! > '" +
                           pid.string() + "'; echo $cpu > '" + cpu.string() + "'")
                              .c_str()),
              0);
    busy_pid_ = trimmed(read_file(pid));
    const std::string pinned = trimmed(read_file(cpu));
    ASSERT_FALSE(pinned.empty());
    command_prefix = {"taskset", "-c", pinned};
  }
  void TearDown() override {
    Keyboard::TearDown();
    if (!busy_pid_.empty()) {
      EXPECT_EQ(std::system(("kill " + busy_pid_).c_str()), 0);
    }
  }
  static std::string trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
  }

  // Gives the chords as they come, with xdotool's own 12 ms between keys or (`at_once`) none, under
  // Wine one key after the other or all in one SendInput call; then waits for the frame that shows
  // what they did.
  void quickly(const std::string& chords, bool at_once, std::uint64_t transitions) {
    const std::optional<FrameInput> before = frame_input();
    ASSERT_TRUE(before) << "no frame logged";
    if (windows_build()) {
      ASSERT_TRUE(drive_windows({at_once ? "keys-at-once" : "keys", "Tolvane", chords}));
    } else {
      xdotool(std::string("key ") + (at_once ? "--delay 0 " : "") + chords);
    }
    ASSERT_TRUE(wait_for_keys(*before, transitions))
        << "the program never took " << chords << (at_once ? " (at once)" : "");
  }
  std::string focused_id() {
    const std::optional<Widget> w = focused_widget(0ms);
    return w ? w->id : std::string("(none)");
  }
  std::string search_text() {
    const std::optional<Widget> w = find([](const Widget& f) { return f.id == "kesmark-pane-search"; }, 0ms);
    return w ? w->text : std::string("(no search field)");
  }

  std::string busy_pid_;
};

TEST_P(KeysAtSpeed, ChordsActOnceAndBurstsKeepEveryCharacter) {
  const bool arabic = GetParam();
  arabic_ = arabic;
  settings.language = arabic ? "ar" : "en";
  ASSERT_TRUE(write_settings_file(settings_file(), settings).saved());
  start_program();
  ASSERT_TRUE(find(button(shown("Install")), 60s)) << "the library never offered quill";
  if (!windows_build()) xdotool("windowfocus --sync " + window_id());
  constexpr const char* kSearch = "kesmark-pane-search";
  // Ctrl+F, Tab out of the field and Shift+Tab back, each chord given at the driver's own speed
  // and with no wait at all.
  std::string after_search;
  for (bool at_once : {false, true, false, true, false, true}) {
    const char* how = at_once ? " (at once)" : "";
    quickly("ctrl+f", at_once, 4);
    EXPECT_EQ(focused_id(), kSearch) << "ctrl+f" << how;
    quickly("Tab", at_once, 2);
    const std::string next = focused_id();
    EXPECT_NE(next, kSearch) << "Tab" << how << " stayed in the search field";
    if (after_search.empty()) after_search = next;
    EXPECT_EQ(next, after_search) << "Tab" << how << " went past the control after the field";
    quickly("shift+Tab", at_once, 4);
    EXPECT_EQ(focused_id(), kSearch) << "shift+Tab" << how << " did not come back";
    quickly("Tab", at_once, 2);
  }
  // A burst into the field, typed a millisecond apart (under Wine, in one SendInput call): every
  // character, in order.
  quickly("ctrl+f", false, 4);
  ASSERT_EQ(focused_id(), kSearch);
  const std::string burst = "quick brown foxes jump over lazy dogs 0123456789 ship it now";
  ASSERT_EQ(burst.size(), 60u);
  // Its keys reach the field as their characters: the text, not the key count, shows they arrived.
  if (windows_build()) {
    ASSERT_TRUE(drive_windows({"type", "Tolvane", burst}));
  } else {
    xdotool("type --delay 1 '" + burst + "'");
  }
  EXPECT_TRUE(wait_for([&] { return search_text().size() >= burst.size(); }, 30s)) << search_text();
  EXPECT_EQ(search_text(), burst);
  // Ctrl+A selects the whole text, and Backspace takes all of it.
  quickly("ctrl+a BackSpace", false, 6);
  EXPECT_EQ(search_text(), "");
}

INSTANTIATE_TEST_SUITE_P(Languages, KeysAtSpeed, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Arabic" : "English"; });

TEST_F(Keyboard, EnglishByKeysOnly) { keyboard_session(false); }

TEST_F(Keyboard, ArabicByKeysOnly) { keyboard_session(true); }

TEST_F(Keyboard, EnglishTabReachesTheLastAppOfALongLibrary) { long_library_session(false); }

TEST_F(Keyboard, ArabicTabReachesTheLastAppOfALongLibrary) { long_library_session(true); }

}  // namespace
}  // namespace tolvane::launcher
