// The real program as a screen reader meets it: inside a private session bus whose accessibility
// bus and registry at-spi2-core starts, a libatspi client comes to a window that has rested and
// finds its tree at the first question, lists the library's cards by name, finds a card scrolled
// out of sight not showing and brings it into view, reads the menu bar as a menu bar of menus,
// finds the search field as a text field and types into it, invokes an app's Install (named with
// its app) against the loopback mirror, hears the toast that tells how it went announced, and
// hears the focus move when Tab moves it; in English and in Arabic.

#include <atspi/atspi.h>

#include "mirrored_program.h"
#include "testsupport/private_bus_linux.h"
#include "ui/i18n/message_template.h"
#include "ui/i18n/translation_catalog.h"

namespace tolvane::launcher {
namespace {

// A reference libatspi hands out, released at the end of its scope.
template <typename T>
struct Ref {
  T* p = nullptr;
  Ref() = default;
  explicit Ref(T* raw) : p(raw) {}
  Ref(Ref&& other) noexcept : p(std::exchange(other.p, nullptr)) {}
  Ref& operator=(Ref&& other) noexcept {
    std::swap(p, other.p);
    return *this;
  }
  ~Ref() {
    if (p != nullptr) g_object_unref(p);
  }
  T* get() const { return p; }
  explicit operator bool() const { return p != nullptr; }
};
using Accessible = Ref<AtspiAccessible>;

void pump() {
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
}

// Polls `done` with the client's main loop running (it delivers the events).
bool pump_until(const std::function<bool()>& done, std::chrono::milliseconds limit = 20s) {
  return wait_for(
      [&] {
        pump();
        return done();
      },
      limit);
}

std::string take(gchar* text) {
  std::string out = text == nullptr ? "" : text;
  g_free(text);
  return out;
}

std::string name_of(AtspiAccessible* a) { return take(atspi_accessible_get_name(a, nullptr)); }
AtspiRole role_of(AtspiAccessible* a) { return atspi_accessible_get_role(a, nullptr); }

bool has_state(AtspiAccessible* a, AtspiStateType state) {
  AtspiStateSet* states = atspi_accessible_get_state_set(a);
  const bool has = states != nullptr && atspi_state_set_contains(states, state);
  if (states != nullptr) g_object_unref(states);
  return has;
}

std::vector<Accessible> children_of(AtspiAccessible* a) {
  std::vector<Accessible> out;
  atspi_accessible_clear_cache(a);
  const gint n = atspi_accessible_get_child_count(a, nullptr);
  for (gint i = 0; i < n; ++i) {
    Accessible child(atspi_accessible_get_child_at_index(a, i, nullptr));
    if (child) out.push_back(std::move(child));
  }
  return out;
}

// Every object below `root` that `match` picks, depth first.
void collect(AtspiAccessible* root, const std::function<bool(AtspiAccessible*)>& match, std::vector<Accessible>& out) {
  for (Accessible& child : children_of(root)) {
    if (match(child.get())) out.emplace_back(static_cast<AtspiAccessible*>(g_object_ref(child.get())));
    collect(child.get(), match, out);
  }
}
Accessible first(AtspiAccessible* root, const std::function<bool(AtspiAccessible*)>& match) {
  std::vector<Accessible> found;
  collect(root, match, found);
  return found.empty() ? Accessible() : std::move(found.front());
}
std::function<bool(AtspiAccessible*)> with(AtspiRole role, std::string name = {}) {
  return [role, name](AtspiAccessible* a) { return role_of(a) == role && (name.empty() || name_of(a) == name); };
}

// The focus events the client hears: the names of the objects that gained focus.
struct FocusLog {
  std::vector<std::string> gained;
  static void record(AtspiEvent* event, void* self) {
    if (event->detail1 == 1 && event->source != nullptr) {
      static_cast<FocusLog*>(self)->gained.push_back(name_of(event->source));
    }
    g_boxed_free(ATSPI_TYPE_EVENT, event);
  }
};

// The announcements the client hears: their texts and how urgently they are to be read.
struct AnnouncementLog {
  std::vector<std::pair<std::string, int>> said;
  static void record(AtspiEvent* event, void* self) {
    if (G_VALUE_HOLDS_STRING(&event->any_data)) {
      const gchar* text = g_value_get_string(&event->any_data);
      static_cast<AnnouncementLog*>(self)->said.emplace_back(text == nullptr ? "" : text, event->detail1);
    }
    g_boxed_free(ATSPI_TYPE_EVENT, event);
  }
  bool mentions(std::string_view part) const {
    return std::any_of(said.begin(), said.end(),
                       [&](const auto& s) { return s.first.find(part) != std::string::npos; });
  }
};

class ScreenReader : public MirroredProgram {
 protected:
  ScreenReader() : MirroredProgram("screen-reader") {}

  static void SetUpTestSuite() {
    // One session bus for the whole program: libatspi keeps its connection for the process.
    session_ = new ts::PrivateSessionBus();
    if (session_->ready()) atspi_init();
  }
  static void TearDownTestSuite() {
    delete session_;
    session_ = nullptr;
  }

  void SetUp() override {
    if (!session_->ready()) GTEST_SKIP() << "no dbus-daemon";
    MirroredProgram::SetUp();
  }

  // The program's application on the desktop, once it is there.
  Accessible application() {
    Accessible found;
    pump_until([&] {
      Accessible desktop(atspi_get_desktop(0));
      for (Accessible& app : children_of(desktop.get())) {
        if (name_of(app.get()) == "Tolvane") {
          found = std::move(app);
          return true;
        }
      }
      return false;
    });
    return found;
  }

  // When the last logged frame was drawn, in microseconds of the system clock since 1970.
  std::optional<std::int64_t> last_frame_drawn() const {
    const std::optional<FrameHeader> header = frame_header();
    if (!header) return std::nullopt;
    return header->drawn;
  }

  // Waits for the loop to go idle with the library drawn: the first filler's card is on screen and
  // no frame has come for a second.
  bool wait_for_idle_library() {
    return wait_for(
        [&] {
          const std::optional<std::int64_t> drawn = last_frame_drawn();
          if (!drawn || !find(showing("Filler App 01"), 0ms)) return false;
          const auto now =
              std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
                  .count();
          return now - *drawn > 1'000'000;
        },
        60s);
  }

  // Runs the whole flow in the current language; `t` translates the interface's texts.
  void run_flow(const std::function<std::string(std::string_view)>& t) {
    // More apps than the window shows at once, after quill.
    std::vector<RepositoryProduct> products{model::clone_repository_product(quill)};
    for (int i = 1; i <= 24; ++i) {
      RepositoryProduct filler = model::clone_repository_product(quill);
      const std::string number = (i < 10 ? "0" : "") + std::to_string(i);
      filler.id = "filler-" + number;
      filler.name = "Filler App " + number;
      filler.app_id = "org.example.filler" + number;
      products.push_back(std::move(filler));
    }
    publish("/repo/example.json", "example", std::move(products), true);
    start_program();
    ASSERT_FALSE(HasFatalFailure());
    // No screen reader has asked yet; the window draws its library and goes idle.
    ASSERT_TRUE(wait_for_idle_library()) << "the window never went idle with the library drawn";
    Accessible app = application();
    ASSERT_TRUE(app) << "the registry never listed Tolvane";
    // The first question about the window finds it whole, not an application without children.
    atspi_accessible_clear_cache(app.get());
    ASSERT_EQ(atspi_accessible_get_child_count(app.get(), nullptr), 1) << "the first question found no window";
    {
      Accessible window(atspi_accessible_get_child_at_index(app.get(), 0, nullptr));
      ASSERT_TRUE(window);
      EXPECT_TRUE(first(window.get(), with(ATSPI_ROLE_GROUPING, "Filler App 01"))) << "the first walk found no card";
    }

    // The library's cards as groups named by their apps.
    Accessible library;
    ASSERT_TRUE(pump_until([&] {
      library = first(app.get(), with(ATSPI_ROLE_LANDMARK, t("Library")));
      return library && first(library.get(), with(ATSPI_ROLE_GROUPING, "Quill"));
    })) << "no card for quill in the library";
    std::vector<Accessible> cards;
    collect(library.get(), with(ATSPI_ROLE_GROUPING), cards);
    std::vector<std::string> names;
    for (const Accessible& card : cards) names.push_back(name_of(card.get()));
    EXPECT_NE(std::find(names.begin(), names.end(), "Quill"), names.end()) << ::testing::PrintToString(names);
    screenshot("01-library");

    // The cards beyond the window's view that the tree holds (the last one at least) are there to
    // be read but not showing. Scrolled into view at the client's request, one shows.
    Accessible far;
    for (const Accessible& c : cards) {
      if (!has_state(c.get(), ATSPI_STATE_SHOWING)) {
        far = Accessible(static_cast<AtspiAccessible*>(g_object_ref(c.get())));
      }
    }
    ASSERT_TRUE(far) << "every card says it is showing: " << ::testing::PrintToString(names);
    EXPECT_TRUE(has_state(first(library.get(), with(ATSPI_ROLE_GROUPING, "Filler App 01")).get(), ATSPI_STATE_SHOWING));
    Ref<AtspiComponent> far_component(atspi_accessible_get_component_iface(far.get()));
    ASSERT_TRUE(far_component);
    ASSERT_TRUE(atspi_component_scroll_to(far_component.get(), ATSPI_SCROLL_ANYWHERE, nullptr));
    EXPECT_TRUE(pump_until([&] {
      atspi_accessible_clear_cache(far.get());
      return has_state(far.get(), ATSPI_STATE_SHOWING);
    })) << "the card never came into view";
    screenshot("01b-scrolled");
    // The menu bar holds menus, each a title that opens; none is a list item.
    Accessible bar = first(app.get(), with(ATSPI_ROLE_MENU_BAR, t("Menu bar")));
    ASSERT_TRUE(bar) << "no menu bar";
    std::vector<std::string> menus;
    for (const Accessible& title : children_of(bar.get())) {
      EXPECT_EQ(role_of(title.get()), ATSPI_ROLE_MENU) << name_of(title.get());
      menus.push_back(name_of(title.get()));
    }
    EXPECT_EQ(menus, (std::vector<std::string>{t("File"), t("View"), t("Tools"), t("Help")}));
    EXPECT_FALSE(first(bar.get(), with(ATSPI_ROLE_LIST_ITEM))) << "a menu title read as a list item";

    // The search field, found as a text field, takes the text a screen reader sets.
    Accessible search = first(app.get(), with(ATSPI_ROLE_ENTRY, t("Search apps\u2026")));
    ASSERT_TRUE(search) << "no search field";
    Ref<AtspiEditableText> editable(atspi_accessible_get_editable_text_iface(search.get()));
    ASSERT_TRUE(editable);
    ASSERT_TRUE(atspi_editable_text_set_text_contents(editable.get(), "quill", nullptr));
    EXPECT_TRUE(pump_until([&] {
      atspi_accessible_clear_cache(search.get());
      Ref<AtspiText> text(atspi_accessible_get_text_iface(search.get()));
      return text && take(atspi_text_get_text(text.get(), 0, -1, nullptr)) == "quill";
    })) << "the field never showed the text";
    EXPECT_TRUE(find(showing("quill"), 10s)) << "the window never drew the text";
    screenshot("02-searched");

    // Install through the card's button, once: the button says whose Install it is, and the toast
    // that tells how it went is announced with its text.
    Accessible card = first(library.get(), with(ATSPI_ROLE_GROUPING, "Quill"));
    ASSERT_TRUE(card);
    const std::string install_quill = ui::fill_placeholders(t("Install {name}"), {{"name", "Quill"}});
    Accessible install = first(card.get(), with(ATSPI_ROLE_PUSH_BUTTON, install_quill));
    ASSERT_TRUE(install) << "no \"" << install_quill << "\" on quill's card";
    AnnouncementLog announced;
    Ref<AtspiEventListener> announcements(atspi_event_listener_new(&AnnouncementLog::record, &announced, nullptr));
    ASSERT_TRUE(atspi_event_listener_register(announcements.get(), "object:announcement", nullptr));
    pump_until([] { return false; }, 300ms);
    Ref<AtspiAction> action(atspi_accessible_get_action_iface(install.get()));
    ASSERT_TRUE(action);
    ASSERT_TRUE(atspi_action_do_action(action.get(), 0, nullptr));
    ASSERT_TRUE(wait_for([&] { return fs::exists(system32() / "calls.log"); }, 60s)) << "msiexec never ran";
    screenshot("03-installing");
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(msiexec_calls().size(), 1u) << "one invocation installs once";
    EXPECT_TRUE(pump_until([&] { return announced.mentions("Quill"); }, 30s))
        << "no announcement of the install's result: " << ::testing::PrintToString(announced.said);
    atspi_event_listener_deregister(announcements.get(), "object:announcement", nullptr);

    // Focus moved by the keyboard reaches the client as an event.
    FocusLog log;
    Ref<AtspiEventListener> listener(atspi_event_listener_new(&FocusLog::record, &log, nullptr));
    ASSERT_TRUE(atspi_event_listener_register(listener.get(), "object:state-changed:focused", nullptr));
    pump_until([] { return false; }, 300ms);
    const std::string id = window_id();
    ASSERT_FALSE(id.empty());
    // No window manager runs on the test's display to activate the window: it is given the
    // keyboard directly.
    xdotool("windowfocus --sync " + id);
    for (int press = 0; press < 3 && log.gained.empty(); ++press) {
      xdotool("key Tab");
      pump_until([&] { return !log.gained.empty(); }, 3s);
    }
    EXPECT_FALSE(log.gained.empty()) << "no focus event when Tab moved the focus";
    atspi_event_listener_deregister(listener.get(), "object:state-changed:focused", nullptr);
    screenshot("04-focus");
  }

  static inline ts::PrivateSessionBus* session_ = nullptr;
};

TEST_F(ScreenReader, English) {
  run_flow([](std::string_view source) { return std::string(source); });
}

TEST_F(ScreenReader, Arabic) {
  settings.language = "ar";
  ASSERT_TRUE(write_settings_file(settings_file(), settings).saved());
  const ui::LanguageCatalog* arabic = ui::language_by_code("ar");
  ASSERT_NE(arabic, nullptr);
  ui::set_language(*arabic);
  run_flow([](std::string_view source) { return std::string(ui::tr(source)); });
  ui::set_language(ui::kLanguages[0]);
}

}  // namespace
}  // namespace tolvane::launcher
