// Quick clicks on the real program: press and release sent together, as a touchpad tap or
// xdotool's chained mousedown and mouseup give them, at full speed and with the program sharing
// one CPU with a busy loop. Every menu and submenu must reach the screen whole (the screenshot
// changes under each of its items' rectangles from the widget log), in English and in Arabic; the
// About dialog keeps its size in Arabic and closes on Escape; a card's Install, a dialog's button
// and the window's close button act on the first click. Screenshots of each open menu go to the
// test's output folder. Under Wine, whose programs can neither wait for xdotool nor read its exit
// code, the test skips.

#include <algorithm>
#include <cmath>
#include <set>

#include "mirrored_program.h"
#include "png_image.h"
#include "ui/i18n/translation_catalog.h"

namespace tolvane::launcher {
namespace {

// How fast the program runs beside the test.
enum class Pace { Full, SharedCpu };

// A pixel counts as changed when a channel moved by more than this.
constexpr int kChangedChannel = 8;
// An item counts as drawn when at least this share of the pixels under it changed: its text (a
// short word on a wide menu item over a fill of the same colour covers some 8 %), where an item
// laid out off its popup leaves the screen as it was.
constexpr double kDrawnShare = 0.03;

class QuickClicks : public MirroredProgram, public ::testing::WithParamInterface<Pace> {
 protected:
  QuickClicks() : MirroredProgram("quick-clicks") {}

  void SetUp() override {
    // Before anything is written: under Wine the program's folders are the prefix's own, which
    // the end-to-end flow uses meanwhile.
    if (windows_build()) GTEST_SKIP() << "under Wine the quick clicks are not given (no xdotool)";
    MirroredProgram::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(std::system("command -v taskset >/dev/null"), 0) << "taskset is needed (util-linux)";
    if (GetParam() == Pace::SharedCpu) {
      // The program and a busy loop on the first CPU this test may use; the loop ends by itself.
      const std::string cpu = "$(taskset -pc $$ | sed 's/.*: //; s/[-,].*//')";
      const fs::path pid = home.path() / "busy.pid";
      ASSERT_EQ(std::system(("cpu=" + cpu +
                             "; taskset -c $cpu timeout 300 sh -c 'while :; do :; done' >/dev/null 2>&1 & echo $! > '" +
                             pid.string() + "'; echo $cpu > '" + (home.path() / "busy.cpu").string() + "'")
                                .c_str()),
                0);
      busy_pid = read_file(pid);
      std::string pinned = read_file(home.path() / "busy.cpu");
      while (!pinned.empty() && (pinned.back() == '\n' || pinned.back() == ' ')) pinned.pop_back();
      ASSERT_FALSE(pinned.empty());
      command_prefix = {"taskset", "-c", pinned};
    }
  }

  void TearDown() override {
    if (windows_build()) return;
    MirroredProgram::TearDown();
    while (!busy_pid.empty() && (busy_pid.back() == '\n' || busy_pid.back() == ' ')) busy_pid.pop_back();
    if (!busy_pid.empty()) {
      EXPECT_EQ(std::system(("kill " + busy_pid).c_str()), 0);
    }
  }

  std::string pace_name() const { return GetParam() == Pace::Full ? "full" : "shared-cpu"; }

  // The window's X id and size; nothing moves or resizes it (no window manager runs).
  const std::string& window() {
    if (window_.empty()) {
      window_ = window_id();
      const std::string geometry = output_of("xdotool getwindowgeometry --shell " + window_);
      std::istringstream lines(geometry);
      for (std::string line; std::getline(lines, line);) {
        if (line.starts_with("WIDTH=")) size_.first = std::stoi(line.substr(6));
        if (line.starts_with("HEIGHT=")) size_.second = std::stoi(line.substr(7));
      }
    }
    return window_;
  }

  // Moves there, presses and releases at once: the three events reach the program together.
  void quick_click(float x, float y) {
    xdotool("mousemove --window " + window() + " " + at(x, y) + " mousedown 1 mouseup 1");
  }
  void quick_click(const Widget& w) { quick_click((w.left + w.right) / 2, (w.top + w.bottom) / 2); }
  void hover(const Widget& w) {
    xdotool("mousemove --window " + window() + " " + at((w.left + w.right) / 2, (w.top + w.bottom) / 2));
  }
  static std::string at(float x, float y) {
    return std::to_string(std::lround(x)) + " " + std::to_string(std::lround(y));
  }

  // The window as the display shows it now, as raw pixels (quicker to take than a PNG).
  RgbaImage grab() {
    const std::string id = window();
    const fs::path raw = grabbed();
    EXPECT_EQ(std::system(("import -window " + id + " -depth 8 'rgba:" + raw.string() + "'").c_str()), 0);
    RgbaImage image;
    image.width = size_.first;
    image.height = size_.second;
    const std::string bytes = read_file(raw);
    if (bytes.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4) {
      ADD_FAILURE() << "a screenshot of " << bytes.size() << " bytes";
      return {};
    }
    image.rgba.assign(bytes.begin(), bytes.end());
    return image;
  }
  fs::path grabbed() const { return home.path() / "grab.rgba"; }
  // Keeps the last screenshot grabbed as a PNG, with the widget log beside it.
  void keep(const std::string& name) {
    const fs::path file = shots / (pace_name() + "-" + name);
    EXPECT_EQ(std::system(("convert -size " + std::to_string(size_.first) + "x" + std::to_string(size_.second) +
                           " -depth 8 'rgba:" + grabbed().string() + "' '" + file.string() + ".png'")
                              .c_str()),
              0);
    std::error_code ignored;
    fs::copy_file(widget_file(), file.string() + ".widgets.txt", fs::copy_options::overwrite_existing, ignored);
  }

  // The share of the pixels under `w` that differ between the two shots.
  static double changed_share(const RgbaImage& before, const RgbaImage& after, const Widget& w) {
    if (before.width != after.width || before.height != after.height || after.width == 0) return 0.0;
    const int left = std::max(0, static_cast<int>(std::ceil(w.left)));
    const int top = std::max(0, static_cast<int>(std::ceil(w.top)));
    const int right = std::min(static_cast<int>(after.width), static_cast<int>(std::floor(w.right)));
    const int bottom = std::min(static_cast<int>(after.height), static_cast<int>(std::floor(w.bottom)));
    if (right <= left || bottom <= top) return 0.0;
    std::size_t changed = 0;
    for (int y = top; y < bottom; ++y) {
      for (int x = left; x < right; ++x) {
        const std::size_t i = (static_cast<std::size_t>(y) * after.width + static_cast<std::size_t>(x)) * 4;
        for (std::size_t c = 0; c < 3; ++c) {
          if (std::abs(int{before.rgba[i + c]} - int{after.rgba[i + c]}) > kChangedChannel) {
            ++changed;
            break;
          }
        }
      }
    }
    return static_cast<double>(changed) / static_cast<double>((right - left) * (bottom - top));
  }

  static std::set<std::string> ids(const std::vector<Widget>& widgets) {
    std::set<std::string> out;
    for (const Widget& w : widgets) out.insert(w.id);
    return out;
  }

  // After `open` (a click or a hover), waits until the widgets it added are all on screen; keeps
  // the screenshot as `name`. Returns the added widgets.
  std::vector<Widget> expect_drawn(const std::string& name, const std::function<void()>& open) {
    const std::set<std::string> before_ids = ids(widgets());
    const RgbaImage before = grab();
    open();
    std::vector<Widget> added;
    std::vector<std::string> missing;
    RgbaImage after;
    const bool drawn = wait_for(
        [&] {
          added.clear();
          for (const Widget& w : widgets()) {
            if (!before_ids.contains(w.id) && w.right - w.left >= 4 && w.bottom - w.top >= 4) added.push_back(w);
          }
          if (added.empty()) return false;
          after = grab();
          missing.clear();
          for (const Widget& w : added) {
            if (changed_share(before, after, w) < kDrawnShare) missing.push_back(w.id.empty() ? w.text : w.id);
          }
          return missing.empty();
        },
        15s);
    if (after.width == 0) grab();
    keep(name);
    std::string list;
    for (const std::string& id : missing) list += " [" + id + "]";
    EXPECT_TRUE(drawn) << name << ": " << (added.empty() ? "nothing opened" : "not on screen:" + list);
    return added;
  }

  // Waits until none of `gone` is in the widget log and the screen has stopped changing.
  void expect_closed(const std::vector<Widget>& gone, const std::string& what) {
    const std::set<std::string> gone_ids = ids(gone);
    EXPECT_TRUE(wait_for(
        [&] {
          for (const Widget& w : widgets()) {
            if (gone_ids.contains(w.id)) return false;
          }
          return true;
        },
        15s))
        << what << " did not close";
    RgbaImage last = grab();
    wait_for(
        [&] {
          RgbaImage now = grab();
          const bool still = now.rgba == last.rgba;
          last = std::move(now);
          return still;
        },
        5s);
  }

  static std::function<bool(const Widget&)> titled(std::string text) {
    return [text](const Widget& w) {
      return (w.role == "button" || w.role == "item") && (w.text == text || w.label == text || w.id == text);
    };
  }

  // A menu title's text in the language shown.
  std::string shown(std::string_view english) const {
    if (!arabic) return std::string(english);
    const ui::LanguageCatalog* catalog = ui::language_by_code("ar");
    ui::ensure_parsed(*catalog);
    return std::string(ui::tr_in(*catalog, english).value_or(english));
  }

  // Opens each menu with a quick click and each submenu of View by hovering its opener, checks
  // that their items reach the screen, and closes the menu with a quick click on the menu bar's
  // empty end.
  void walk_menus() {
    const std::string language = arabic ? "ar" : "en";
    for (const std::string_view title : {"File", "View", "Tools", "Help"}) {
      const std::optional<Widget> opener = find(titled(shown(title)));
      ASSERT_TRUE(opener) << "no menu title " << title;
      const std::vector<Widget> items =
          expect_drawn(language + "-" + std::string(title), [&] { quick_click(*opener); });
      std::vector<Widget> all = items;
      if (title == "View") {
        for (const std::string_view sub : {"Language", "Theme", "Layout"}) {
          const std::optional<Widget> sub_opener = find(titled(shown(sub)), 5s);
          ASSERT_TRUE(sub_opener) << "no submenu " << sub;
          const std::vector<Widget> sub_items =
              expect_drawn(language + "-View-" + std::string(sub), [&] { hover(*sub_opener); });
          all.insert(all.end(), sub_items.begin(), sub_items.end());
        }
      }
      quick_click(empty_menu_bar(*opener));
      expect_closed(all, std::string(title));
      ASSERT_FALSE(HasFatalFailure());
    }
  }

  // A point on the menu bar that no widget covers, beyond the last title.
  std::pair<float, float> empty_menu_bar(const Widget& title) {
    const std::optional<Widget> help = find(titled(shown("Help")), 0ms);
    const Widget& end = help ? *help : title;
    return {arabic ? end.left - 120.0f : end.right + 120.0f, (title.top + title.bottom) / 2};
  }
  void quick_click(std::pair<float, float> point) { quick_click(point.first, point.second); }

  // The widget among `widgets` that `match` picks; fails the test when there is none.
  static std::optional<Widget> among(const std::vector<Widget>& widgets,
                                     const std::function<bool(const Widget&)>& match, std::string_view what) {
    for (const Widget& w : widgets) {
      if (match(w)) return w;
    }
    ADD_FAILURE() << "no " << what;
    return std::nullopt;
  }

  // Picks a language through View › Language. Items are clicked where the screen shows them: a
  // popup's first frame is laid out (and logged) before it is placed.
  void choose_language(std::string_view entry, bool to_arabic) {
    const std::string language = arabic ? "ar" : "en";
    const std::optional<Widget> view = find(titled(shown("View")));
    ASSERT_TRUE(view);
    const std::optional<Widget> opener = among(expect_drawn(language + "-View-to-choose", [&] { quick_click(*view); }),
                                               titled(shown("Language")), "Language");
    ASSERT_TRUE(opener);
    const std::optional<Widget> choice = among(expect_drawn(language + "-Language-to-choose", [&] { hover(*opener); }),
                                               titled(std::string(entry)), entry);
    ASSERT_TRUE(choice);
    quick_click(*choice);
    arabic = to_arabic;
    const bool switched = find(titled(shown("Help")), 15s).has_value();
    grab();
    keep(std::string(to_arabic ? "ar" : "en") + "-chosen");
    ASSERT_TRUE(switched) << "the menu bar is not in the new language";
    expect_closed({*choice}, "the Language menu");
  }

  std::string busy_pid;
  bool arabic = false;
  std::string window_;
  std::pair<int, int> size_{0, 0};
};

TEST_P(QuickClicks, MenusDialogsAndButtonsTakeTheFirstQuickClickInBothDirections) {
  start_program();
  ASSERT_TRUE(find(button("Install"), 60s)) << "the library never offered quill";
  expect_closed({}, "the start");

  walk_menus();
  ASSERT_FALSE(HasFatalFailure());

  // A dialog's button: About, then its Close.
  const auto open_about = [&](const std::string& name) {
    std::vector<Widget> dialog;
    const std::optional<Widget> help = find(titled(shown("Help")));
    if (!help) {
      ADD_FAILURE() << "no Help menu";
      return dialog;
    }
    const std::optional<Widget> about = among(expect_drawn(name + "-Help", [&] { quick_click(*help); }),
                                              titled(shown("About Tolvane")), "About Tolvane");
    if (!about) return dialog;
    dialog = expect_drawn(name, [&] { quick_click(*about); });
    return dialog;
  };
  const std::vector<Widget> about_en = open_about("en-About");
  ASSERT_FALSE(HasFailure());
  const std::optional<Widget> close_button = find(titled("Close"), 0ms);
  ASSERT_TRUE(close_button) << "About has no Close";
  quick_click(*close_button);
  expect_closed(about_en, "the About dialog");
  ASSERT_FALSE(HasFailure());

  // Arabic, chosen from the menu; every menu again, mirrored.
  choose_language("\u0627\u0644\u0639\u0631\u0628\u064A\u0629", true);
  ASSERT_FALSE(HasFatalFailure());
  walk_menus();
  ASSERT_FALSE(HasFatalFailure());

  // The About dialog in Arabic: its body is as wide as the window allows (at most 580 pt), the
  // product name is whole, and Escape closes it.
  const std::vector<Widget> about_ar = open_about("ar-About");
  ASSERT_FALSE(HasFailure());
  float left = 1e9f;
  float right = -1e9f;
  for (const Widget& w : about_ar) {
    if (w.role == "dialog") continue;  // the panel itself, margins and all
    left = std::min(left, w.left);
    right = std::max(right, w.right);
  }
  // The product name at 30 pt, below the window's own title.
  EXPECT_TRUE(
      find([](const Widget& w) { return w.text == "Tolvane" && w.top > 60.0f && w.right - w.left > 80.0f; }, 0ms))
      << "the product name is cut";
  EXPECT_GE(right - left, 300.0f) << "the About dialog is a strip";
  EXPECT_LE(right - left, 581.0f);
  xdotool("key Escape");
  expect_closed(about_ar, "the About dialog on Escape");
  ASSERT_FALSE(HasFailure());

  // Back to English through the mirrored menu.
  choose_language("English", false);
  ASSERT_FALSE(HasFatalFailure());

  // A card's "…" menu: whole and inside the window.
  const std::optional<Widget> more = find([](const Widget& w) { return w.id == "card-menu-button"; });
  ASSERT_TRUE(more);
  const std::vector<Widget> card_menu = expect_drawn("en-card-menu", [&] { quick_click(*more); });
  for (const Widget& w : card_menu) {
    EXPECT_TRUE(w.left >= 0 && w.top >= 0 && w.right <= static_cast<float>(size_.first) &&
                w.bottom <= static_cast<float>(size_.second))
        << w.text << " leaves the window";
  }
  const std::optional<Widget> file = find(titled("File"));
  ASSERT_TRUE(file);
  quick_click(empty_menu_bar(*file));
  expect_closed(card_menu, "the card's menu");

  // A card's Install on the first quick click.
  const std::optional<Widget> install = find(button("Install"));
  ASSERT_TRUE(install);
  quick_click(*install);
  EXPECT_TRUE(wait_for([&] { return !shows(button("Install")); }, 20s)) << "Install did not act";

  // The window's close button ends the program (the settings keep no tray).
  const std::optional<Widget> close_window = find([](const Widget& w) { return w.id == "window-control-3"; });
  ASSERT_TRUE(close_window);
  quick_click(*close_window);
  expect_clean_exit();
}

INSTANTIATE_TEST_SUITE_P(Paces, QuickClicks, ::testing::Values(Pace::Full, Pace::SharedCpu),
                         [](const ::testing::TestParamInfo<Pace>& info) {
                           return info.param == Pace::Full ? std::string("FullSpeed") : std::string("SharingOneCpu");
                         });

}  // namespace
}  // namespace tolvane::launcher
