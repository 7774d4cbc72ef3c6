// The settings file as the run's first window finds it, through the real window, create_app with
// the real first-window set-up (apply_stored_settings) and the real window_opened: for each kind
// of file (fields a newer program added at each level, a value this program does not know, one of
// another type, an overlong value, a nesting flood, a map that is not one, a file that cannot be
// read, and a disk that refuses the save), the notice that is due is drawn once in the first
// frames, the user changes known neighbours of the unknown fields, the window's own auto-save
// writes the change (trying a refused one again until it goes through), and the file then keeps
// every known field, the text of every unknown field byte for byte in its place, and a copy
// where one is due. The frame with the notice is kept as a screenshot.

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb_image_write.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "launcher_ui.h"
#include "model/brand_profile.h"
#include "platform/path_text.h"
#include "program_parts.h"
#include "settings_file.h"
#include "testsupport/failing_disk.h"
#include "testsupport/profile_state.h"
#include "testsupport/recording_backend.h"
#include "testsupport/temp_dir.h"
#include "ui/app/launcher_app.h"
#include "ui/i18n/translation_catalog.h"
#include "ui/settings/notation.h"
#include "ui/settings/settings_text.h"
#include "ui/toolkit/gui.h"
#include "window_app.h"
#include "window_framework.h"

namespace tolvane::launcher {
namespace {

namespace fs = std::filesystem;

fs::path screenshot_dir() {
  if (const char* dir = std::getenv("TOLVANE_SCREENSHOT_DIR"); dir != nullptr && *dir != '\0') return dir;
  return TOLVANE_DEFAULT_SCREENSHOT_DIR;
}

// The frame about to be shown, from the back buffer, kept as a PNG.
void save_screenshot(WindowControl& window, const std::string& name) {
  const RgbaImage image = window.frame_pixels();
  fs::create_directories(screenshot_dir());
  const fs::path file = screenshot_dir() / (name + ".png");
  const int width = static_cast<int>(image.width);
  EXPECT_NE(
      stbi_write_png(file.string().c_str(), width, static_cast<int>(image.height), 4, image.rgba.data(), width * 4), 0)
      << file;
}

std::string file_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void put_file(const fs::path& path, std::string_view bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The fields a newer program added, one or two at each level of the record, as they stand in the
// text, with the known field each follows (what a save must write them after).
struct Unknown {
  std::string after;  // the known field before it in the written text, with its `:`
  std::string text;
};
const Unknown kUnknown[] = {
    {"keep_installers:", "tiles:[]"},
    {"", "pinned:true"},  // first in the built-in repository's entry
    {"public_key:\"BAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=\",", "mirror:Some(\"https://mirror.example/r.json\")"},
    {"view:", "compact_cards:true"},
    {"hidden:[\"cad\"],", "layout:Cards(columns:[3,4])"},
};

// The Settings text of a newer program: known fields away from their defaults, the unknown fields
// above, `fault` as a further field before `hidden`, `tail` after the last field and `status` for
// the user's repository.
std::string settings_text(const std::string& language, const std::string& fault = "", const std::string& status = "Ok",
                          const std::string& tail = "") {
  const feed::RepositoryConfig builtin = feed::default_repository();
  return "(kesmark:(keep_installers:true,tiles:[],repositories:[(pinned:true,id:\"kesmark\",url:\"" +
         feed::builtin_repository_url() + "\",public_key:\"" + builtin.public_key +
         "\",core:true),(id:\"tools\",name:(en:\"Tools\",ar:\"أدوات\"),url:\"https://tools.example/r.json\","
         "public_key:\"BAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=\",mirror:Some(\"https://mirror.example/r.json\"),"
         "status:" +
         status + ")]),view:Table,compact_cards:true,theme:Dark,language:\"" + language + "\",close_to_tray:false," +
         fault + "hidden:[\"cad\"],layout:Cards(columns:[3,4])" + tail + ")";
}

// The whole file: the settings beside an entry of the window's own.
std::string storage_bytes(const std::string& settings) {
  return *ui::write_text_map({{"settings", settings}, {"window", "(w:1120,h:760)"}},
                             ui::PrettyLayout{"\r\n", "    ", " "});
}

enum class Told { Nothing, Unread, Damaged, Unreadable, FailedSave };

struct Case {
  std::string name;
  std::string bytes;
  Told told = Told::Nothing;
  bool copy = false;          // a copy of the file is kept beside it
  bool settings_read = true;  // the stored fields are in force
  bool saved = true;          // the user's change reaches the file
  bool failing_disk = false;  // the disk refuses the save until the notice was drawn
};

// What the window saw, kept past its end.
struct Seen {
  std::string notice;                     // as drawn
  int notice_shown = 0;                   // runs of frames that drew it
  std::vector<std::string> other_toasts;  // any other toast drawn, once a frame
  bool untouched_while_failing = false;   // the file kept its bytes while the disk refused the save
  bool timed_out = false;
};

// The real window's application, with a script between its frames: it waits for the notice (or
// a few frames when none is due), keeps a screenshot, changes known neighbours of the unknown
// fields, lets the auto-save write them, heals a failing disk once its notice was drawn and a
// retry refused, and closes the window a few frames after the file holds the change.
class StoredSettingsWindow final : public WindowApplication {
 public:
  using Match = std::function<bool(const std::string& text)>;
  // `is_notice`: whether a toast's text is the notice due; none when nothing is due at the start.
  StoredSettingsWindow(std::unique_ptr<WindowApplication> inner, LauncherUi& ui, const Case& c, fs::path path,
                       Match is_notice, testsupport::FailingDisk* disk, Seen& seen)
      : inner_(std::move(inner)),
        ui_(ui),
        case_(c),
        path_(std::move(path)),
        is_notice_(std::move(is_notice)),
        disk_(disk),
        seen_(seen) {}

  void handle_viewport(WindowControl& window) override {
    window_ = &window;
    const double now = run_seconds();
    if (start_ == 0.0) start_ = now;
    if (now - start_ > 120.0) {
      seen_.timed_out = true;
      window.close();
    }
    ++frame_;
    switch (step_) {
      case Step::Opening:
        // A notice due at the start comes with the first frames; without one, as many frames pass.
        if (case_.failing_disk || case_.told == Told::Nothing ? frame_ >= 30 : seen_at_ && frame_ >= *seen_at_ + 10) {
          shoot_ = !case_.failing_disk;
          change(ui_.app().settings);
          step_ = Step::Saving;
        }
        break;
      case Step::Saving:
        if (!case_.failing_disk) {
          if (saves_ >= 1) done_at_ = frame_;
        } else if (!healed_ && seen_at_ && saves_ >= 2) {
          // Told, and a retry refused: the file is as it was until the disk heals.
          seen_.untouched_while_failing = file_bytes(path_) == case_.bytes;
          shoot_ = true;
          disk_->heal();
          healed_ = true;
        } else if (healed_ && file_bytes(path_) != case_.bytes) {
          done_at_ = frame_;
        }
        if (done_at_) {
          saves_at_done_ = saves_;
          step_ = Step::Settling;
        }
        break;
      case Step::Settling:
        // Frames and a save more, to see that nothing is told twice.
        if (frame_ >= *done_at_ + 30 && saves_ > saves_at_done_) window.close();
        break;
    }
    inner_->handle_viewport(window);
    window.request_repaint(std::chrono::milliseconds(16));
  }

  void frame_ui(WindowControl& window) override {
    inner_->frame_ui(window);
    // The toasts this frame drew; the notice counts once for each run of frames that show it.
    bool showing = false;
    for (const ui::WidgetRecord& record : window.gui()->widget_log().records()) {
      if (!record.id.starts_with("toast-")) continue;
      if (is_notice_(record.text)) {
        showing = true;
        seen_.notice = record.text;
      } else {
        seen_.other_toasts.push_back(record.text);
      }
    }
    if (showing && !showing_) {
      ++seen_.notice_shown;
      if (!seen_at_) seen_at_ = frame_;
    }
    showing_ = showing;
  }

  void frame_rendered() override {
    if (!shoot_) return;
    shoot_ = false;
    save_screenshot(*window_, "stored-settings-" + case_.name);
  }

  void on_save() override {
    inner_->on_save();
    if (step_ != Step::Opening) ++saves_;
  }
  // Every second instead of every 30; while a refused save waits, the window's own interval,
  // which follows the back-off.
  std::chrono::seconds auto_save_interval() const override {
    const std::chrono::seconds own = inner_->auto_save_interval();
    return own < kAutoSaveInterval ? own : std::chrono::seconds(1);
  }
  std::array<float, 4> clear_colour(bool dark) const override { return inner_->clear_colour(dark); }

  // The user, in the settings page and the repositories' list: known neighbours of the unknown
  // fields change.
  static void change(ui::Settings& settings) {
    settings.view = ui::ViewMode::Grid;
    settings.kesmark.keep_installers = false;
    settings.prereleases = true;
    for (feed::RepositoryConfig& entry : settings.kesmark.repositories) {
      if (entry.id == "tools") entry.enabled = false;
    }
  }

 private:
  enum class Step { Opening, Saving, Settling };

  std::unique_ptr<WindowApplication> inner_;
  LauncherUi& ui_;
  const Case& case_;
  fs::path path_;
  Match is_notice_;
  testsupport::FailingDisk* disk_;
  Seen& seen_;
  Step step_ = Step::Opening;
  double start_ = 0.0;
  int frame_ = 0;
  std::optional<int> seen_at_;
  std::optional<int> done_at_;
  bool showing_ = false;
  bool shoot_ = false;
  WindowControl* window_ = nullptr;
  bool healed_ = false;
  int saves_ = 0;  // since the change
  int saves_at_done_ = 0;
};

class StoredSettings : public ::testing::Test {
 protected:
  StoredSettings() {
    testsupport::reset_profile_state();
    EXPECT_TRUE(model::set_base_profile(model::builtin_profile()));
  }
  ~StoredSettings() override {
    testsupport::reset_profile_state();
    ui::set_language(ui::kLanguages[0]);
  }

  // A fresh run on the case's file: the launcher on a recording backend, the first window's
  // set-up reading the file, the window until the script closes it.
  void run(const Case& c) {
    SCOPED_TRACE(c.name);
    const testsupport::TempDir dir;
    // A long folder name: the notices that name a path must wrap it inside the toast.
    const fs::path path = settings_path_under(dir / "Roaming-folder-of-a-profile-whose-name-runs-on-without-a-break");
    put_file(path, c.bytes);
    const fs::path copy = fs::path(path) += ".bad";
    std::optional<testsupport::FailingDisk> disk;
    if (c.failing_disk) disk.emplace(path.parent_path(), testsupport::FailingDisk::Fault::Full);

    UiHost host;
    auto recording = std::make_unique<testsupport::RecordingBackend>();
    ui::LauncherSetup setup;
    setup.environment = [](std::string_view) { return std::optional<std::string>(); };
    setup.system_language = []() -> const ui::LanguageCatalog& { return ui::kLanguages[0]; };
    auto launcher = std::make_unique<LauncherUi>(
        ui::new_launcher_app(std::move(recording), ui::default_settings(), setup), host.hooks);
    LauncherUi* ui = launcher.get();
    host.app = std::move(launcher);
    host.context = std::make_shared<RunContext>();
    host.hooks = PlatformHooks(LoginItem{}, [] { return false; });
    host.settings_path = path;
    auto [sender, receiver] = make_wake_channel();
    const auto slot = std::make_shared<ContextSlot>(std::move(sender));
    const FirstWindowSetUp first_window = [](UiHost& h, const std::shared_ptr<ContextSlot>&) {
      apply_stored_settings(h);
    };

    // The notice as the window draws it, in the language the stored settings choose: the copy or
    // the reason filled in. The refused save's names the temporary file, so it goes by its start.
    std::string expected;
    StoredSettingsWindow::Match is_notice = [&expected](const std::string& text) { return text == expected; };
    const auto expect_notice = [&](const ui::Settings& settings) {
      ui::set_language(*ui::language_by_code(settings.language == "auto" ? "en" : settings.language));
      switch (c.told) {
        case Told::Nothing:
          is_notice = [](const std::string&) { return false; };
          break;
        case Told::Unread:
          expected = unread_settings_notice(platform::path_text(copy)).text();
          break;
        case Told::Damaged:
          expected = damaged_settings_notice(platform::path_text(copy)).text();
          break;
        case Told::Unreadable:
          expected = unreadable_settings_notice(read_storage_file(path).error).text();
          break;
        case Told::FailedSave:
          expected = failed_save_notice(platform::path_text(path.parent_path())).text();
          expected = expected.substr(0, expected.find(platform::path_text(path.parent_path())));
          is_notice = [&expected](const std::string& text) { return text.starts_with(expected); };
          break;
      }
      ui::set_language(ui::kLanguages[0]);
    };
    Seen seen;
    auto framework = glfw_window_framework();
    WindowOptions options;
    options.adapter_low_power = std::nullopt;
    const Result<void> ran =
        framework->run(options, [&](WindowCreation& creation) -> std::unique_ptr<WindowApplication> {
          std::unique_ptr<WindowApplication> app = create_app(host, slot, false, creation, first_window);
          expect_notice(*host.app->settings());
          return std::make_unique<StoredSettingsWindow>(std::move(app), *ui, c, path, is_notice,
                                                        disk ? &*disk : nullptr, seen);
        });
    ASSERT_TRUE(ran) << ran.error();
    ASSERT_FALSE(seen.timed_out) << "the script did not finish";

    // Told once, and nothing else.
    EXPECT_EQ(seen.notice_shown, c.told == Told::Nothing ? 0 : 1) << seen.notice;
    EXPECT_TRUE(seen.other_toasts.empty()) << seen.other_toasts.front();
    if (c.failing_disk) {
      // What failed: the temporary file in the settings folder that could not be written.
      EXPECT_NE(seen.notice.find(platform::path_text(path.parent_path())), std::string::npos) << seen.notice;
      EXPECT_TRUE(seen.untouched_while_failing) << "a refused save left the file as it was";
    }

    // A copy, byte for byte, where one is due.
    if (c.copy) {
      EXPECT_EQ(file_bytes(copy), c.bytes);
    } else {
      EXPECT_FALSE(fs::exists(copy));
    }
    EXPECT_FALSE(fs::exists(fs::path(path) += ".bad.2"));

    if (!c.saved) {
      EXPECT_EQ(file_bytes(path), c.bytes) << "the file is left as it is";
      return;
    }
    const StorageRead stored = read_storage_file(path);
    ASSERT_EQ(stored.outcome, StorageRead::Outcome::Read) << stored.error;
    const std::string& text = stored.entries.at("settings");
    const ui::SettingsDecoding decoded = ui::decode_settings(text);
    EXPECT_FALSE(decoded.problem.has_value()) << *decoded.problem;
    const ui::Settings& s = decoded.settings;
    // The user's changes.
    EXPECT_EQ(s.view, ui::ViewMode::Grid);
    EXPECT_FALSE(s.kesmark.keep_installers);
    EXPECT_TRUE(s.prereleases);
    if (!c.settings_read) {
      EXPECT_EQ(s.theme, ui::ThemeChoice::System);
      for (const Unknown& unknown : kUnknown) EXPECT_EQ(text.find(unknown.text), std::string::npos) << text;
      return;
    }
    EXPECT_EQ(stored.entries.at("window"), "(w:1120,h:760)");
    // Every known field that read.
    EXPECT_EQ(s.theme, ui::ThemeChoice::Dark);
    EXPECT_FALSE(s.close_to_tray);
    EXPECT_EQ(s.hidden, std::set<std::string>{"cad"});
    const auto tools = std::find_if(s.kesmark.repositories.begin(), s.kesmark.repositories.end(),
                                    [](const feed::RepositoryConfig& entry) { return entry.id == "tools"; });
    ASSERT_NE(tools, s.kesmark.repositories.end()) << text;
    EXPECT_EQ(tools->url, "https://tools.example/r.json");
    EXPECT_FALSE(tools->enabled);
    EXPECT_EQ(tools->name, (model::Localized{"Tools", "أدوات"}));
    // Every unknown field's text, byte for byte, right after the known field it followed.
    for (const Unknown& unknown : kUnknown) {
      const std::size_t at = text.find(unknown.text);
      ASSERT_NE(at, std::string::npos) << unknown.text << " in " << text;
      if (unknown.after.empty()) {
        EXPECT_EQ(text.substr(at - 2, 2), "[(") << "first in its entry: " << text;
        continue;
      }
      // Between the neighbour's name and the unknown field only the neighbour's value.
      const std::size_t neighbour = text.rfind(unknown.after, at);
      ASSERT_NE(neighbour, std::string::npos) << unknown.text << " in " << text;
      const std::string between = text.substr(neighbour + unknown.after.size(), at - neighbour - unknown.after.size());
      EXPECT_EQ(between.find(':'), std::string::npos) << unknown.text << " in " << text;
      EXPECT_TRUE(between.empty() || between.ends_with(",")) << unknown.text << " in " << text;
    }
  }
};

TEST_F(StoredSettings, EveryKindOfFileKeepsWhatItHoldsAndTellsOnce) {
  // Beyond the reader's depth: what follows it cannot be read, what comes before it is kept.
  const std::string flood = ",deep:" + std::string(200, '[') + std::string(200, ']');
  const std::string latin1 = "{\r\n    \"window\": \"caf\xE9\",\r\n    \"settings\": \"()\",\r\n}";
  // name, file, what is told, a copy kept, the stored fields in force, the change saved, a failing
  // disk.
  const std::vector<Case> cases = {
      {"unknown-fields", storage_bytes(settings_text("en")), Told::Nothing, false, true, true, false},
      {"unknown-value", storage_bytes(settings_text("en", "sort:Carousel,")), Told::Unread, true, true, true, false},
      {"unknown-value-arabic", storage_bytes(settings_text("ar", "sort:Carousel,")), Told::Unread, true, true, true,
       false},
      {"unknown-repository-status", storage_bytes(settings_text("en", "", "Revoked")), Told::Unread, true, true, true,
       false},
      {"wrong-type", storage_bytes(settings_text("en", "notify:\"yes\",")), Told::Unread, true, true, true, false},
      {"overlong-value", storage_bytes(settings_text("en", "last_check:Some(" + std::string(400, '9') + "),")),
       Told::Unread, true, true, true, false},
      {"nesting-flood", storage_bytes(settings_text("en", "", "Ok", flood)), Told::Unread, true, true, true, false},
      {"malformed-map", "{\r\n    \"settings\": \"()\",\r\n    oops\r\n}", Told::Damaged, true, false, true, false},
      {"unreadable", latin1, Told::Unreadable, false, false, false, false},
      {"failing-disk", storage_bytes(settings_text("en")), Told::FailedSave, false, true, true, true},
  };
  for (const Case& c : cases) {
    run(c);
    if (HasFatalFailure()) return;
  }
}

}  // namespace
}  // namespace tolvane::launcher
