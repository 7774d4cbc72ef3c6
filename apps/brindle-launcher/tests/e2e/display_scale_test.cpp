// The real program at the display scales its users have: started at 96 dpi, then with the
// system's scale at 150 % and 200 % (Xft.dpi through xrdb on X; LogPixels in the Wine prefix's
// HKCU\Control Panel\Desktop under Wine, where 150 % is checked), in English and in Arabic. At each
// scale the window's pixel size, the header's height, a card's rectangle and the body text's
// glyph height are that scale times their 96-dpi values, within a pixel; a screenshot of each
// start is kept.

#include <cmath>
#include <cstdlib>

#include "mirrored_program.h"

namespace tolvane::launcher {
namespace {

class DisplayScaleTest : public MirroredProgram {
 protected:
  DisplayScaleTest() : MirroredProgram("display-scale") {}

  void TearDown() override {
    if (windows_build()) set_dpi(96);
    MirroredProgram::TearDown();
  }

  // The system's scale for the programs started from now on.
  void set_dpi(int dpi) {
    if (windows_build()) {
      const std::unique_ptr<platform::Registry> registry = platform::open_system_registry();
      Result<std::unique_ptr<platform::RegistryKey>> desktop = registry->create_user_key("Control Panel\\Desktop");
      ASSERT_TRUE(desktop) << desktop.error();
      const Result<void> written = (*desktop)->write("LogPixels", platform::RegistryValue::dword(dpi));
      ASSERT_TRUE(written) << written.error();
      return;
    }
    const std::string command = "echo 'Xft.dpi: " + std::to_string(dpi) + "' | xrdb -merge";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
  }

  struct Measured {
    int width = 0;  // the frame, in pixels
    int height = 0;
    float scale = 0.0f;
    float header = 0.0f;  // the header's height, pixels
    Widget card;
    int glyphs = 0;  // the ink height of the card's tagline, pixels
  };

  // The frame's size and scale, from the first line of the widget log.
  static bool frame_line(const std::string& log, Measured& out) {
    if (!log.starts_with("#frame\t")) return false;
    std::istringstream fields(log.substr(7, log.find('\n') - 7));
    return static_cast<bool>(fields >> out.width >> out.height >> out.scale);
  }

  // Where the window's top-left pixel is on the screenshots of the whole screen.
  bool window_origin(int& x, int& y) {
    if (windows_build()) {
      Result<platform::ProcessOutcome> ran = run_window_driver({"origin", "Tolvane"});
      if (!ran || !ran->status.success()) return false;
      std::istringstream fields(ran->output);
      return static_cast<bool>(fields >> x >> y);
    }
    const std::string geometry = output_of("xdotool getwindowgeometry --shell " + window_id());
    bool found_x = false;
    bool found_y = false;
    std::istringstream lines(geometry);
    for (std::string line; std::getline(lines, line);) {
      if (line.starts_with("X=")) x = std::stoi(line.substr(2)), found_x = true;
      if (line.starts_with("Y=")) y = std::stoi(line.substr(2)), found_y = true;
    }
    return found_x && found_y;
  }

  // How many rows of `box` (window pixels) on the last screenshot hold ink: a pixel far from the
  // colour of the box's top-left corner.
  int ink_rows(const Widget& box, int origin_x, int origin_y) const {
    const auto pixel = [&](int x, int y) {
      const std::size_t i = (static_cast<std::size_t>(y) * last_shot.width + x) * 4;
      return std::array<int, 3>{last_shot.rgba[i], last_shot.rgba[i + 1], last_shot.rgba[i + 2]};
    };
    const int left = origin_x + static_cast<int>(std::ceil(box.left));
    const int right = origin_x + static_cast<int>(std::floor(box.right));
    const int top = origin_y + static_cast<int>(std::ceil(box.top));
    const int bottom = origin_y + static_cast<int>(std::floor(box.bottom));
    if (left < 0 || top < 0 || right > static_cast<int>(last_shot.width) ||
        bottom > static_cast<int>(last_shot.height) || right <= left || bottom <= top)
      return -1;
    const std::array<int, 3> ground = pixel(left, top);
    int first = -1;
    int last = -1;
    for (int y = top; y < bottom; ++y) {
      for (int x = left; x < right; ++x) {
        const std::array<int, 3> c = pixel(x, y);
        if (std::abs(c[0] - ground[0]) + std::abs(c[1] - ground[1]) + std::abs(c[2] - ground[2]) > 120) {
          if (first < 0) first = y;
          last = y;
          break;
        }
      }
    }
    return first < 0 ? 0 : last - first + 1;
  }

  // Starts the program in `language`, measures its library once it has settled, keeps a
  // screenshot as `name` and quits.
  Measured start_and_measure(const std::string& language, const std::string& name) {
    Measured m;
    settings.language = language;
    EXPECT_TRUE(write_settings_file(settings_file(), settings).saved());
    std::error_code ignored;
    fs::remove(widget_file(), ignored);
    start_program();
    if (HasFatalFailure()) return m;
    const auto card = [](const Widget& w) { return w.role == "button" && w.id == "card-openquill"; };
    std::optional<Widget> found = find(card, 60s);
    EXPECT_TRUE(found) << name << ": no card";
    const std::string tagline = language == "ar" ? "ملاحظات" : "Notes that write themselves";
    EXPECT_TRUE(find(showing(tagline), 30s)) << name << ": no tagline";
    // The icon arrives after the list; the frame then is the one measured.
    std::this_thread::sleep_for(1500ms);
    screenshot(name);
    const std::string log = frame_log();
    EXPECT_TRUE(frame_line(log, m)) << log.substr(0, 200);
    for (const Widget& w : parse_widgets(log)) {
      // The close button's hit rectangle reaches down to the header's lower edge.
      if (w.id == "window-control-3") m.header = w.bottom;
      if (card(w)) m.card = w;
    }
    int x = 0;
    int y = 0;
    if (language == "en" && window_origin(x, y)) {
      for (const Widget& w : parse_widgets(log)) {
        if (w.role == "label" && w.text == tagline && w.left >= m.card.left && w.right <= m.card.right) {
          m.glyphs = ink_rows(w, x, y);
        }
      }
    }
    ask_to_quit();
    expect_clean_exit();
    return m;
  }
};

TEST_F(DisplayScaleTest, TheWindowAndItsContentsFollowTheSystemScale) {
  std::vector<int> percents = {100, 150, 200};
  // The Windows suite's shared screen is too small for a 200 % window.
  if (windows_build()) percents = {100, 150};
  std::optional<Measured> base;
  for (const int percent : percents) {
    SCOPED_TRACE(std::to_string(percent) + " %");
    set_dpi(96 * percent / 100);
    ASSERT_FALSE(HasFatalFailure());
    const std::string pct = std::to_string(percent);
    const Measured m = start_and_measure("en", pct + "-english");
    ASSERT_FALSE(HasFatalFailure());
    (void)start_and_measure("ar", pct + "-arabic");
    ASSERT_FALSE(HasFatalFailure());
    const float factor = static_cast<float>(percent) / 100.0f;
    EXPECT_FLOAT_EQ(m.scale, factor);
    if (!base) {
      base = m;
      EXPECT_EQ(m.width, 1120);
      EXPECT_EQ(m.height, 760);
      EXPECT_EQ(m.header, 48.0f);
      EXPECT_GT(m.glyphs, 4) << "the tagline shows no text";
      continue;
    }
    EXPECT_NEAR(m.width, base->width * factor, 1.0);
    EXPECT_NEAR(m.height, base->height * factor, 1.0);
    EXPECT_NEAR(m.header, base->header * factor, 1.0);
    EXPECT_NEAR(m.card.left, base->card.left * factor, 1.0);
    EXPECT_NEAR(m.card.top, base->card.top * factor, 1.0);
    EXPECT_NEAR(m.card.right - m.card.left, (base->card.right - base->card.left) * factor, 1.0);
    EXPECT_NEAR(m.card.bottom - m.card.top, (base->card.bottom - base->card.top) * factor, 1.0);
    EXPECT_NEAR(m.glyphs, base->glyphs * factor, 1.0) << "the body text's glyphs";
  }
}

}  // namespace
}  // namespace tolvane::launcher
