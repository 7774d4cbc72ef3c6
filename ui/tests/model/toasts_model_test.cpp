// Toasts on the input clock: at most four, 8.0 s for errors and 4.5 s otherwise, dropped at their
// expiry, removed when clicked; the layer's place and shadow; and the logic step's repaint at the
// first expiry instead of the minute repaint.

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app_test_fixture.h"
#include "base/utf8.h"
#include "testsupport/recording_platform.h"
#include "ui/app/frame_logic.h"
#include "ui/views/toasts/toasts_model.h"

namespace tolvane::ui {
namespace {

std::vector<std::string> texts(const std::vector<Toast>& toasts) {
  std::vector<std::string> out;
  for (const Toast& toast : toasts) out.push_back(toast.text);
  return out;
}

TEST(ToastsModel, AFifthToastPushesTheOldestOut) {
  std::vector<Toast> toasts;
  for (int i = 1; i <= 5; ++i) push_toast(toasts, 10.0, "toast " + std::to_string(i), false);
  EXPECT_EQ(texts(toasts), (std::vector<std::string>{"toast 2", "toast 3", "toast 4", "toast 5"}));
}

TEST(ToastsModel, ErrorsStayEightSecondsOthersFourAndAHalf) {
  std::vector<Toast> toasts;
  push_toast(toasts, 100.0, "installed", false);
  push_toast(toasts, 100.0, "failed", true);
  EXPECT_EQ(toasts[0].expiry, 104.5);
  EXPECT_EQ(toasts[1].expiry, 108.0);
  EXPECT_EQ(earliest_toast_expiry(toasts), 104.5);
  struct Case {
    double now;
    std::vector<std::string> left;
  };
  for (const Case& c :
       {Case{104.49, {"installed", "failed"}}, Case{104.5, {"failed"}}, Case{107.99, {"failed"}}, Case{108.0, {}}}) {
    std::vector<Toast> copy = toasts;
    drop_expired_toasts(copy, c.now);
    EXPECT_EQ(texts(copy), c.left) << c.now;
  }
  EXPECT_EQ(earliest_toast_expiry({}), std::nullopt);
}

TEST(ToastsModel, EachToastHasANumberOfItsOwnThatNoLaterToastRepeats) {
  std::vector<Toast> toasts;
  push_toast(toasts, 5.0, "a", false);
  push_catalog_toast(toasts, 5.0, "b", false);
  push_toast(toasts, 5.0, "c", true);
  ASSERT_EQ(toasts.size(), 3u);
  EXPECT_LT(toasts[0].id, toasts[1].id) << "raised in the same frame";
  EXPECT_LT(toasts[1].id, toasts[2].id);
  const std::uint64_t last = toasts[2].id;
  drop_expired_toasts(toasts, 100.0);
  ASSERT_TRUE(toasts.empty());
  // A toast raised a moment after the others ended is another toast.
  push_toast(toasts, 5.5, "d", false);
  EXPECT_GT(toasts[0].id, last);
  push_toast(toasts, 5.5, "e", false);
  drop_expired_toasts(toasts, 100.0);
  push_toast(toasts, 5.5, "f", false);
  EXPECT_GT(toasts[0].id, last + 2) << "the input time did not move, and still no number comes back";
}

TEST(ToastsModel, AClickRemovesThatToastTheLastOfSeveral) {
  std::vector<Toast> toasts;
  for (const char* text : {"a", "b", "c"}) push_toast(toasts, 0.0, text, false);
  remove_clicked_toast(toasts, {false, false, false});
  EXPECT_EQ(toasts.size(), 3u);
  remove_clicked_toast(toasts, {true, false, true});
  EXPECT_EQ(texts(toasts), (std::vector<std::string>{"a", "b"}));
  remove_clicked_toast(toasts, {true});
  EXPECT_EQ(texts(toasts), (std::vector<std::string>{"b"}));
}

TEST(ToastsModel, LayerSitsAboveTheStatusBarAtTheRightEdge) {
  const Rect column = toast_column({0, 0, 1120, 760}, 100.0f);
  EXPECT_EQ(column, (Rect{720, 614, 1100, 714}));
  // Edges rounded to 1/32 pt on a fractional window width.
  const Rect odd = toast_column({0, 0, 1000.51f, 700}, 10.0f);
  EXPECT_EQ(odd.right * 32.0f, std::round(odd.right * 32.0f));
  EXPECT_EQ(odd.left * 32.0f, std::round(odd.left * 32.0f));
  EXPECT_EQ(toast_shadow(kDarkPalette), (Shadow{{0, 8}, 24, 0, premultiplied(0x000000, 140)}));
  EXPECT_EQ(toast_shadow(kLightPalette), (Shadow{{0, 8}, 24, 0, premultiplied(0x000000, 36)}));
  EXPECT_EQ(toast_tone(kDarkPalette, {"x", 0, true}), kDarkPalette.danger);
  EXPECT_EQ(toast_tone(kLightPalette, {"x", 0, false}), kLightPalette.success);
}

// One unit a character, whatever its script, for lines measured as data.
float characters(std::string_view line) {
  float count = 0;
  for (std::size_t at = 0; at < line.size();) {
    next_code_point(line, at);
    ++count;
  }
  return count;
}

TEST(ToastLines, WordsFillLinesAndLongWordsBreakInsideTheWidth) {
  const struct {
    const char* name;
    std::string text;
    float width;
    std::vector<std::string> lines;
    bool rtl = false;
  } cases[] = {
      {"words", "Couldn't save the settings", 12, {"Couldn't", "save the", "settings"}},
      {"a line feed ends a line", "one\ntwo three\n", 20, {"one", "two three", ""}},
      {"a path breaks after its separators",
       "kept as /home/user/.config/com.kesmark.tolvane/data/storage.txt.bad.",
       24,
       {"kept as", "/home/user/.config/", "com.kesmark.tolvane/", "data/storage.txt.bad."}},
      {"Windows paths too",
       "C:\\Users\\Someone\\AppData\\Roaming\\storage.txt",
       20,
       {"C:\\Users\\Someone\\", "AppData\\Roaming\\", "storage.txt"}},
      // A separator early on the line would leave most of it empty.
      {"at the last character that fits", "/abcdefghijklmnopqrstuvwxyz", 10, {"/abcdefghi", "jklmnopqrs", "tuvwxyz"}},
      // A separator between two letters of the other direction would jump to the line's far end
      // were the line to end beside it: such a stretch breaks between letters.
      {"a path in a right-to-left text",
       "تعذّر حفظ الإعدادات (couldn't write /home/user/data/storage.1234.tmp)",
       16,
       {"تعذّر حفظ", "الإعدادات", "(couldn't", "write /home/use", "r/data/storage.1", "234.tmp)"},
       true},
      {"the same text left to right",
       "تعذّر حفظ الإعدادات (couldn't write /home/user/data/storage.1234.tmp)",
       16,
       {"تعذّر حفظ", "الإعدادات", "(couldn't write", "/home/user/data/", "storage.1234.", "tmp)"},
       false},
      // A character and the marks or joiners that go with it stay together.
      {"marks stay with their character", "abe\u0301e\u0301e\u0301x", 4, {"abe\u0301", "e\u0301e\u0301", "x"}},
      {"so do joined emoji", "a\U0001F468\u200D\U0001F469b", 2, {"a", "\U0001F468\u200D\U0001F469", "b"}},
      {"a character wider than the line", "abc", 0.5f, {"a", "b", "c"}},
      {"nothing", "", 10, {""}},
  };
  for (const auto& c : cases) EXPECT_EQ(toast_lines(c.text, c.rtl, c.width, characters), c.lines) << c.name;
}

class ToastRepaint : public testing::AppTest {};

TEST_F(ToastRepaint, TheLogicStepWakesTheWindowWhenTheFirstToastEnds) {
  Settings settings = default_settings();
  settings.kesmark.automatic_checks = AutoCheck::Off;
  LauncherApp app = make_app(settings);
  testsupport::RecordingPlatform platform;
  std::vector<double> repaints;
  const auto step = [&](double input_time) {
    FrameEnvironment frame;
    frame.input_time = input_time;
    frame.system_language = &kLanguages[0];
    frame.repaint_after = [&](double seconds) { repaints.push_back(seconds); };
    update_frame(app, frame, platform.hooks());
  };
  step(10.0);
  backend->push(native::event::Notice{true, "Download failed", ""});
  step(20.0);                                        // the error toast ends at 28.0
  push_toast(app.toasts, 21.0, "Installed", false);  // ends at 25.5
  step(22.0);
  drop_expired_toasts(app.toasts, 40.0);
  step(40.0);
  EXPECT_EQ(repaints, (std::vector<double>{60.0, 8.0, 3.5, 60.0}));
}

}  // namespace
}  // namespace tolvane::ui
