// The AT-SPI bridge against a real screen-reader client: libatspi, in a private session bus whose
// accessibility bus and registry at-spi2-core starts.

#include <atspi/atspi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/accessibility.h"
#include "testsupport/private_bus_linux.h"

namespace tolvane::platform {
namespace {

using namespace std::chrono_literals;

// Runs the client's main loop (which delivers events) until `done` holds or `timeout` passes.
bool pump_until(const std::function<bool()>& done, std::chrono::milliseconds timeout = 5000ms) {
  // A steady clock, so that a change of the system's time neither cuts the wait short nor
  // stretches it.
  const auto until = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < until) {
    // FALSE keeps the iteration from blocking. The queue is drained before `done` is asked, so the
    // predicate sees the events that have already arrived.
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    if (done()) return true;
    std::this_thread::sleep_for(5ms);
  }
  // One more round after the deadline, so that an event which arrived during the last sleep still
  // counts.
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
  return done();
}

// A reference libatspi hands out, released at the end of its scope.
template <typename T>
struct Ref {
  // Either null or one reference that this object owns and must drop once.
  T* p = nullptr;
  Ref() = default;
  // Takes over the caller's reference without adding one, so a borrowed pointer must be given a
  // reference of its own first.
  explicit Ref(T* raw) : p(raw) {}
  // Empties the source, so the reference is dropped once. Declaring the move operations also
  // removes copying, which would drop it twice.
  Ref(Ref&& other) noexcept : p(other.p) { other.p = nullptr; }
  Ref& operator=(Ref&& other) noexcept {
    // The old reference goes into `other` and is released when that ends. A polling loop can
    // therefore assign to the same variable again and again without leaking.
    std::swap(p, other.p);
    return *this;
  }
  ~Ref() {
    if (p != nullptr) g_object_unref(p);
  }
  // Lends the pointer: it is valid only as long as this Ref holds it.
  T* get() const { return p; }
  explicit operator bool() const { return p != nullptr; }
};
using Accessible = Ref<AtspiAccessible>;

// Takes ownership of a string that libatspi allocated with GLib, hence g_free rather than free or
// delete. Null becomes an empty string, and g_free accepts null.
std::string take_string(gchar* text) {
  std::string out = text == nullptr ? "" : text;
  g_free(text);
  return out;
}

std::string name_of(AtspiAccessible* object) {
  GError* error = nullptr;
  std::string name = take_string(atspi_accessible_get_name(object, &error));
  // A failed call puts its message in place of the name, so a failed assertion prints the reason
  // and the object doesn't pass for one without a name.
  if (error != nullptr) {
    name = "<error: " + std::string(error->message) + ">";
    g_error_free(error);
  }
  return name;
}

AtspiRole role_of(AtspiAccessible* object) { return atspi_accessible_get_role(object, nullptr); }

std::vector<Accessible> children_of(AtspiAccessible* object) {
  std::vector<Accessible> children;
  const gint count = atspi_accessible_get_child_count(object, nullptr);
  // A child that can't be fetched stays in the list as an empty Ref, which keeps places equal to
  // child indexes; whoever walks the list has to test for it. A count of zero or less gives an
  // empty list.
  for (gint i = 0; i < count; ++i) children.emplace_back(atspi_accessible_get_child_at_index(object, i, nullptr));
  return children;
}

// The first object under `root` (itself included) whose name is `name`, depth first.
Accessible find_named(AtspiAccessible* root, const std::string& name) {
  // `root` is only borrowed, while the result owns a reference, so one is added here.
  if (name_of(root) == name) return Accessible(static_cast<AtspiAccessible*>(g_object_ref(root)));
  for (Accessible& child : children_of(root)) {
    if (!child) continue;
    // The search stops at the first hit, so with two objects of one name the earlier in tree order
    // wins.
    if (Accessible found = find_named(child.get(), name)) return found;
  }
  return {};
}

bool has_state(AtspiAccessible* object, AtspiStateType state) {
  // The set comes with a reference of its own, which the Ref drops after the check.
  Ref<AtspiStateSet> states(atspi_accessible_get_state_set(object));
  return atspi_state_set_contains(states.get(), state);
}

// One program's bridge as the desktop's registry holds it.
Accessible find_application(const std::string& name) {
  Accessible found;
  pump_until([&] {
    Accessible desktop(atspi_get_desktop(0));
    // The client library caches what it has read. Without clearing it in each round, an
    // application that registers later could stay unseen until the timeout.
    atspi_accessible_clear_cache(desktop.get());
    for (Accessible& app : children_of(desktop.get())) {
      if (app && name_of(app.get()) == name) {
        found = std::move(app);
        return true;
      }
    }
    return false;
  });
  // Empty if the time ran out: the result of the wait isn't looked at, so callers assert on the
  // reference.
  return found;
}

AccessibleNode node(std::uint64_t id, std::uint64_t parent, AccessibleRole role, const char* name,
                    AccessibleBounds bounds = {}) {
  AccessibleNode n;
  n.id = id;
  n.parent = parent;
  n.role = role;
  n.name = name;
  n.bounds = bounds;
  // Only these three roles take the keyboard focus here; windows, regions, groups, labels, alerts
  // and progress bars keep the default.
  n.states.focusable =
      role == AccessibleRole::Button || role == AccessibleRole::TextField || role == AccessibleRole::CheckBox;
  return n;
}

// A window with a library region holding one card, a search field, a check box and a progress bar.
AccessibleTree sample_tree() {
  AccessibleTree tree;
  // The client area's corner on the screen. Bounds are relative to it, so the install button at
  // 20, 130 lies at 120, 180 on the screen.
  tree.origin_x = 100;
  tree.origin_y = 50;
  tree.window_focused = true;
  tree.nodes.push_back(node(1, 0, AccessibleRole::Window, "Tolvane", {0, 0, 800, 600}));
  tree.nodes.push_back(node(2, 1, AccessibleRole::Region, "Library", {0, 40, 800, 500}));
  tree.nodes.push_back(node(3, 2, AccessibleRole::Group, "Atlas", {10, 50, 200, 120}));
  tree.nodes.push_back(node(4, 3, AccessibleRole::Button, "Install Atlas", {20, 130, 80, 30}));
  tree.nodes.push_back(node(5, 3, AccessibleRole::Button, "Product page for Atlas", {110, 130, 80, 30}));
  // Applies to the node pushed just before, the product page button. Adding a node between the two
  // lines would disable the wrong one.
  tree.nodes.back().states.enabled = false;
  tree.nodes.push_back(node(6, 1, AccessibleRole::TextField, "Search", {300, 5, 200, 30}));
  tree.nodes.back().value = "atl\xC3\xA4s";  // "atläs": five characters, six bytes
  tree.nodes.back().description = "Search the library";
  tree.nodes.push_back(node(7, 1, AccessibleRole::CheckBox, "Show hidden apps", {520, 5, 150, 30}));
  tree.nodes.back().states.checkable = true;
  tree.nodes.back().states.checked = true;
  // Its parent is card 3 although it comes last in the vector: a child need not follow its parent
  // directly, and the card's children are 4, 5 and 8.
  tree.nodes.push_back(node(8, 3, AccessibleRole::ProgressBar, "Downloading Atlas", {20, 170, 180, 8}));
  tree.nodes.back().progress = 0.25;
  tree.focused = 6;
  // The focus is held twice, as an id in the tree and as a state on the node. Place 5 is id 6, the
  // search field, so both agree; a test that moves the focus has to change both.
  tree.nodes[5].states.focused = true;
  return tree;
}

class AccessibilityBridgeLinux : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The client finds the accessibility bus through the session bus only: no display of the
    // machine's own desktop may point it elsewhere.
    if (const char* display = std::getenv("DISPLAY")) saved_display_ = display;
    unsetenv("DISPLAY");
    // An address inherited from the environment would lead the client to that bus instead of the
    // private one.
    unsetenv("AT_SPI_BUS_ADDRESS");
    // Comes after the variables are cleared and before atspi_init, which must find the private
    // session in place.
    session_ = new testsupport::PrivateSessionBus();
    if (session_->ready()) atspi_init();
  }
  static void TearDownTestSuite() {
    // libatspi keeps its connection for the process; the daemons go with the session.
    delete session_;
    session_ = nullptr;
    // Put back only if it was set before, so that an unset variable doesn't come back as an empty
    // one.
    if (saved_display_) setenv("DISPLAY", saved_display_->c_str(), 1);
  }

  void SetUp() override {
    // Skipping in SetUp also skips the test's body, so no test runs against a client that was
    // never initialised.
    if (!session_->ready()) GTEST_SKIP() << "no dbus-daemon";
  }

  // A bridge under a name of the test's own, with its wake-ups counted.
  std::unique_ptr<AccessibilityBridge> open(const std::string& name) {
    // The callback holds a pointer to the fixture, so a bridge must end before its test object
    // does. The tests keep it in a local variable, which ensures that.
    return open_accessibility_bridge(nullptr, name, [this] { ++wakes_; });
  }

  // Atomic, so that the count holds even if the callback runs on a thread other than the test's.
  std::atomic<int> wakes_{0};
  static inline testsupport::PrivateSessionBus* session_ = nullptr;
  static inline std::optional<std::string> saved_display_;
};

TEST_F(AccessibilityBridgeLinux, ClientFindsTheWindowWithRolesNamesStatesAndPlaces) {
  auto bridge = open("Tolvane tree test");
  // Embedded in the registry, whose own questions don't count as a client's.
  std::this_thread::sleep_for(300ms);
  EXPECT_FALSE(bridge->active()) << "no client has asked yet";
  // Looking the application up asks for its name, and that is the first question from a real
  // client: the bridge is idle before this line and active after it.
  Accessible app = find_application("Tolvane tree test");
  ASSERT_TRUE(app) << "the registry does not list the bridge";
  EXPECT_TRUE(pump_until([&] { return bridge->active(); })) << "a client asked, so the bridge is active";
  EXPECT_GT(wakes_.load(), 0) << "the frame loop is woken to publish its first tree";
  EXPECT_EQ(role_of(app.get()), ATSPI_ROLE_APPLICATION);

  bridge->publish(sample_tree());
  // The tree arrives some time after publishing, and the client may have cached a count of 0. Each
  // round therefore clears the cache and asks again.
  ASSERT_TRUE(pump_until([&] {
    atspi_accessible_clear_cache(app.get());
    return atspi_accessible_get_child_count(app.get(), nullptr) == 1;
  }));
  Accessible window(atspi_accessible_get_child_at_index(app.get(), 0, nullptr));
  ASSERT_TRUE(window);
  EXPECT_EQ(name_of(window.get()), "Tolvane");
  EXPECT_EQ(role_of(window.get()), ATSPI_ROLE_FRAME);
  // Follows from window_focused in the sample tree.
  EXPECT_TRUE(has_state(window.get(), ATSPI_STATE_ACTIVE));
  {
    // Above the window stands the application object, which bears the name given on opening and
    // not the window's title.
    Accessible parent(atspi_accessible_get_parent(window.get(), nullptr));
    EXPECT_EQ(name_of(parent.get()), "Tolvane tree test");
  }

  std::vector<Accessible> top = children_of(window.get());
  // Direct children only, in the order of the vector: the region, the search field and the check
  // box. The card and its controls lie deeper.
  ASSERT_EQ(top.size(), 3u);
  EXPECT_EQ(role_of(top[0].get()), ATSPI_ROLE_LANDMARK);
  EXPECT_EQ(name_of(top[0].get()), "Library");
  std::vector<Accessible> cards = children_of(top[0].get());
  ASSERT_EQ(cards.size(), 1u);
  EXPECT_EQ(role_of(cards[0].get()), ATSPI_ROLE_GROUPING);
  EXPECT_EQ(name_of(cards[0].get()), "Atlas");
  std::vector<Accessible> controls = children_of(cards[0].get());
  // The two buttons and the progress bar, ids 4, 5 and 8.
  ASSERT_EQ(controls.size(), 3u);
  EXPECT_EQ(name_of(controls[0].get()), "Install Atlas");
  EXPECT_EQ(role_of(controls[0].get()), ATSPI_ROLE_PUSH_BUTTON);
  EXPECT_TRUE(has_state(controls[0].get(), ATSPI_STATE_ENABLED));
  EXPECT_FALSE(has_state(controls[1].get(), ATSPI_STATE_ENABLED)) << "the disabled button";
  EXPECT_EQ(atspi_accessible_get_index_in_parent(controls[1].get(), nullptr), 1);

  {
    Ref<AtspiComponent> component(atspi_accessible_get_component_iface(controls[0].get()));
    ASSERT_TRUE(component);
    AtspiRect* screen = atspi_component_get_extents(component.get(), ATSPI_COORD_TYPE_SCREEN, nullptr);
    AtspiRect* window_rect = atspi_component_get_extents(component.get(), ATSPI_COORD_TYPE_WINDOW, nullptr);
    ASSERT_TRUE(screen != nullptr && window_rect != nullptr);
    EXPECT_EQ(screen->x, 120) << "screen coordinates add the client area's corner";
    EXPECT_EQ(screen->y, 180);
    EXPECT_EQ(screen->width, 80);
    EXPECT_EQ(screen->height, 30);
    // Window coordinates leave the origin out and give the bounds as they stand in the tree.
    EXPECT_EQ(window_rect->x, 20);
    EXPECT_EQ(window_rect->y, 130);
    // The caller owns the rectangles, which are plain GLib memory and not objects, so they can't
    // be kept in a Ref.
    g_free(screen);
    g_free(window_rect);
    // The button covers 20 to 100 across and 130 to 160 down in window coordinates, so 5, 5 misses
    // it.
    Accessible hit(atspi_component_get_accessible_at_point(component.get(), 5, 5, ATSPI_COORD_TYPE_WINDOW, nullptr));
    EXPECT_FALSE(hit) << "a button holds nothing at a point outside it";
  }
  {
    Ref<AtspiComponent> window_component(atspi_accessible_get_component_iface(window.get()));
    // Less the origin of 100, 50 the point is 50, 145. That lies in the region, in the card and in
    // the install button, and the innermost of them must answer.
    Accessible hit(
        atspi_component_get_accessible_at_point(window_component.get(), 150, 195, ATSPI_COORD_TYPE_SCREEN, nullptr));
    ASSERT_TRUE(hit);
    EXPECT_EQ(name_of(hit.get()), "Install Atlas") << "the deepest control under the point";
  }

  Accessible search = find_named(window.get(), "Search");
  ASSERT_TRUE(search);
  EXPECT_EQ(role_of(search.get()), ATSPI_ROLE_ENTRY);
  EXPECT_TRUE(has_state(search.get(), ATSPI_STATE_FOCUSED));
  EXPECT_TRUE(has_state(search.get(), ATSPI_STATE_EDITABLE));
  EXPECT_TRUE(has_state(search.get(), ATSPI_STATE_SINGLE_LINE));
  EXPECT_EQ(take_string(atspi_accessible_get_description(search.get(), nullptr)), "Search the library");
  {
    Ref<AtspiText> text(atspi_accessible_get_text_iface(search.get()));
    ASSERT_TRUE(text);
    EXPECT_EQ(atspi_text_get_character_count(text.get(), nullptr), 5) << "counted in characters";
    // An end of -1 means up to the end of the text.
    EXPECT_EQ(take_string(atspi_text_get_text(text.get(), 0, -1, nullptr)), "atl\xC3\xA4s");
    // Offsets count characters: 3 to 5 covers the last two, which take three bytes. Counted in
    // bytes, the range would cut off the final letter.
    EXPECT_EQ(take_string(atspi_text_get_text(text.get(), 3, 5, nullptr)), "\xC3\xA4s");
    // The answer is the Unicode code point, U+00E4 for the letter at place 3, and not its first
    // byte in UTF-8.
    EXPECT_EQ(atspi_text_get_character_at_offset(text.get(), 3, nullptr), 0xE4);
  }

  Accessible check = find_named(window.get(), "Show hidden apps");
  ASSERT_TRUE(check);
  EXPECT_EQ(role_of(check.get()), ATSPI_ROLE_CHECK_BOX);
  EXPECT_TRUE(has_state(check.get(), ATSPI_STATE_CHECKED));
  EXPECT_TRUE(has_state(check.get(), ATSPI_STATE_CHECKABLE));

  Accessible progress = find_named(window.get(), "Downloading Atlas");
  ASSERT_TRUE(progress);
  EXPECT_EQ(role_of(progress.get()), ATSPI_ROLE_PROGRESS_BAR);
  {
    Ref<AtspiValue> value(atspi_accessible_get_value_iface(progress.get()));
    ASSERT_TRUE(value);
    // The fraction in the tree is passed on as it is, on a scale that ends at 1 and not at 100.
    EXPECT_DOUBLE_EQ(atspi_value_get_current_value(value.get(), nullptr), 0.25);
    EXPECT_DOUBLE_EQ(atspi_value_get_maximum_value(value.get(), nullptr), 1.0);
  }
}

TEST_F(AccessibilityBridgeLinux, ActionsFocusAndTypingBecomeRequestsOnce) {
  auto bridge = open("Tolvane action test");
  Accessible app = find_application("Tolvane action test");
  ASSERT_TRUE(app);
  bridge->publish(sample_tree());
  // Declared outside the predicate so that the object found in the last round outlives the wait.
  Accessible install;
  ASSERT_TRUE(pump_until([&] {
    atspi_accessible_clear_cache(app.get());
    install = find_named(app.get(), "Install Atlas");
    return static_cast<bool>(install);
  }));
  // Read only now, because the client's arrival has already woken the loop; the comparison below
  // must count the action's own wake-up.
  const int wakes_before = wakes_.load();

  Ref<AtspiAction> action(atspi_accessible_get_action_iface(install.get()));
  ASSERT_TRUE(action);
  EXPECT_EQ(atspi_action_get_n_actions(action.get(), nullptr), 1);
  EXPECT_EQ(take_string(atspi_action_get_action_name(action.get(), 0, nullptr)), "click");
  // The call returns with the bridge's answer, so the request can be checked next without pumping
  // the main loop.
  EXPECT_TRUE(atspi_action_do_action(action.get(), 0, nullptr));
  EXPECT_GT(wakes_.load(), wakes_before) << "a request wakes the frame loop";
  // The request names the control by its id in the tree, 4, and carries no text for an activation.
  EXPECT_EQ(bridge->take_requests(), (std::vector<AccessibleRequest>{{AccessibleAction::Activate, 4, ""}}));
  EXPECT_TRUE(bridge->take_requests().empty()) << "each request is handed over once";

  Accessible disabled = find_named(app.get(), "Product page for Atlas");
  Ref<AtspiAction> disabled_action(atspi_accessible_get_action_iface(disabled.get()));
  // The refusal shows in the answer itself, and no request may be queued for the frame loop
  // either.
  EXPECT_FALSE(atspi_action_do_action(disabled_action.get(), 0, nullptr)) << "a disabled button does nothing";
  EXPECT_TRUE(bridge->take_requests().empty());

  Accessible search = find_named(app.get(), "Search");
  Ref<AtspiEditableText> editable(atspi_accessible_get_editable_text_iface(search.get()));
  ASSERT_TRUE(editable);
  // The next three edits each queue a whole new text. None of them changes the tree, so the insert
  // and the delete still start from the published value and not from "birch".
  EXPECT_TRUE(atspi_editable_text_set_text_contents(editable.get(), "birch", nullptr));
  // "atl" + "X" + the last two characters: the place is counted in characters, as is the range of
  // the delete that follows, which drops "at".
  EXPECT_TRUE(atspi_editable_text_insert_text(editable.get(), 3, "X", 1, nullptr));
  EXPECT_TRUE(atspi_editable_text_delete_text(editable.get(), 0, 2, nullptr));
  // The object found is a temporary that ends with this statement; the component holds a reference
  // of its own and stays usable.
  Ref<AtspiComponent> check(atspi_accessible_get_component_iface(find_named(app.get(), "Show hidden apps").get()));
  EXPECT_TRUE(atspi_component_grab_focus(check.get(), nullptr));
  // Insert and delete work on the field's text as the tree shows it ("atläs").
  EXPECT_EQ(bridge->take_requests(), (std::vector<AccessibleRequest>{
                                         {AccessibleAction::SetValue, 6, "birch"},
                                         {AccessibleAction::SetValue, 6, "atlX\xC3\xA4s"},
                                         {AccessibleAction::SetValue, 6, "l\xC3\xA4s"},
                                         {AccessibleAction::Focus, 7, ""},
                                     }));
}

// Events the client hears, as "type source-name detail1".
struct EventLog {
  std::vector<std::string> events;
  // Static, so that it fits a C callback; `self` is the log's address given when the listener was
  // made.
  static void record(AtspiEvent* event, void* self) {
    // The name is asked for on delivery, not taken from the event. An event about a renaming
    // therefore already shows the new name.
    const std::string source = event->source != nullptr ? name_of(event->source) : "";
    static_cast<EventLog*>(self)->events.push_back(std::string(event->type) + " " + source + " " +
                                                   std::to_string(event->detail1));
    // The callback owns the event and has to free it, after the last use of its fields.
    g_boxed_free(ATSPI_TYPE_EVENT, event);
  }
  bool has(const std::string& text) const {
    for (const std::string& e : events) {
      if (e == text) return true;
    }
    return false;
  }
};

TEST_F(AccessibilityBridgeLinux, ChangesBetweenTreesReachTheClientAsEvents) {
  auto bridge = open("Tolvane event test");
  Accessible app = find_application("Tolvane event test");
  ASSERT_TRUE(app);
  bridge->publish(sample_tree());
  // Waiting for the first tree to arrive before listening separates its arrival from the changes
  // published later.
  ASSERT_TRUE(pump_until([&] {
    atspi_accessible_clear_cache(app.get());
    return static_cast<bool>(find_named(app.get(), "Install Atlas"));
  }));

  EventLog log;
  // The listener keeps a bare pointer to the log, so the log is declared first and outlives it.
  Ref<AtspiEventListener> listener(atspi_event_listener_new(&EventLog::record, &log, nullptr));
  for (const char* type : {"object:state-changed:focused", "object:state-changed:checked",
                           "object:property-change:accessible-name", "object:children-changed", "focus:"}) {
    ASSERT_TRUE(atspi_event_listener_register(listener.get(), type, nullptr)) << type;
  }
  // A predicate that never holds turns the call into a fixed wait which, unlike a plain sleep,
  // still runs the main loop.
  pump_until([] { return false; }, 200ms);  // the registry tells the bridge's bus of the listener

  // Focus moves from the search field to the install button, the check box clears, the card is
  // renamed and a second card arrives.
  AccessibleTree next = sample_tree();
  next.focused = 4;
  next.nodes[5].states.focused = false;
  next.nodes[3].states.focused = true;
  // Place 6 is id 7, the check box; place 2 in the next line is id 3, the card.
  next.nodes[6].states.checked = false;
  next.nodes[2].name = "Atlas 2";
  next.nodes.push_back(node(9, 2, AccessibleRole::Group, "Birch", {220, 50, 200, 120}));
  bridge->publish(next);
  // The events may come in any order, so the wait ends when all five are there. The last number is
  // the new state, 1 for set and 0 for cleared, or for a child its place: Birch is the second in
  // Library, hence 1.
  EXPECT_TRUE(pump_until([&] {
    return log.has("object:state-changed:focused Install Atlas 1") &&
           log.has("object:state-changed:focused Search 0") &&
           log.has("object:state-changed:checked Show hidden apps 0") &&
           log.has("object:property-change:accessible-name Atlas 2 0") &&
           log.has("object:children-changed:add Library 1");
  })) << ::testing::PrintToString(log.events);

  // The same tree again raises nothing.
  log.events.clear();
  bridge->publish(next);
  // Silence can't be waited for, so the full time passes before the log is checked.
  pump_until([] { return false; }, 200ms);
  EXPECT_TRUE(log.events.empty()) << ::testing::PrintToString(log.events);

  // A control that went away is no longer there for the client.
  Accessible birch = find_named(app.get(), "Birch");
  ASSERT_TRUE(birch);
  // Going back to the first tree drops id 9. The event must carry the place it had, 1, although
  // nothing stands there any more.
  bridge->publish(sample_tree());
  EXPECT_TRUE(pump_until([&] { return log.has("object:children-changed:remove Library 1"); }))
      << ::testing::PrintToString(log.events);
  // The reference found earlier is still held, so the client can ask about a control which has
  // left the tree.
  EXPECT_TRUE(has_state(birch.get(), ATSPI_STATE_DEFUNCT));
  Accessible library = find_named(app.get(), "Library");
  // Otherwise the client could answer from its cache with the count from before the removal.
  atspi_accessible_clear_cache(library.get());
  EXPECT_EQ(atspi_accessible_get_child_count(library.get(), nullptr), 1);
  // The listener writes into this test's log: no later test's events may reach it.
  for (const char* type : {"object:state-changed:focused", "object:state-changed:checked",
                           "object:property-change:accessible-name", "object:children-changed", "focus:"}) {
    atspi_event_listener_deregister(listener.get(), type, nullptr);
  }
}

// A toast reaches the client when it appears, and again when it says something else: as an
// announcement carrying its text (assertive for an error, polite else) and as a notification
// that shows.
TEST_F(AccessibilityBridgeLinux, AlertsAreAnnouncedWithTheirTextAndUrgency) {
  auto bridge = open("Tolvane alert test");
  Accessible app = find_application("Tolvane alert test");
  ASSERT_TRUE(app);
  AccessibleTree tree = sample_tree();
  // The region goes out first without toasts, so that the toasts appear later as new nodes, with
  // the listener already in place.
  tree.nodes.push_back(node(9, 1, AccessibleRole::Region, "Notifications", {500, 500, 300, 100}));
  bridge->publish(tree);
  ASSERT_TRUE(pump_until([&] {
    atspi_accessible_clear_cache(app.get());
    return static_cast<bool>(find_named(app.get(), "Notifications"));
  }));

  // A log of its own, because an announcement's text travels in the event's data, which EventLog
  // doesn't record.
  struct Announcements {
    std::vector<std::string> said;  // "type source detail1 text"
    static void record(AtspiEvent* event, void* self) {
      const std::string source = event->source != nullptr ? name_of(event->source) : "";
      // The data need not be a string, as with a change of state; the text is then empty and the
      // entry ends in a space. The string is copied here because the event is freed below.
      const std::string text = G_VALUE_HOLDS_STRING(&event->any_data) ? g_value_get_string(&event->any_data) : "";
      static_cast<Announcements*>(self)->said.push_back(std::string(event->type) + " " + source + " " +
                                                        std::to_string(event->detail1) + " " + text);
      g_boxed_free(ATSPI_TYPE_EVENT, event);
    }
    bool has(const std::string& text) const { return std::find(said.begin(), said.end(), text) != said.end(); }
  } log;
  Ref<AtspiEventListener> listener(atspi_event_listener_new(&Announcements::record, &log, nullptr));
  const char* const types[] = {"object:announcement", "object:state-changed:showing"};
  for (const char* type : types) ASSERT_TRUE(atspi_event_listener_register(listener.get(), type, nullptr)) << type;
  pump_until([] { return false; }, 200ms);

  tree.nodes.push_back(node(10, 9, AccessibleRole::Alert, "Atlas is installed", {510, 510, 280, 40}));
  AccessibleNode error = node(11, 9, AccessibleRole::Alert, "Birch couldn't be installed", {510, 555, 280, 40});
  // Raises the number in the announcement from 1, polite, to 2, assertive.
  error.assertive = true;
  tree.nodes.push_back(error);
  bridge->publish(tree);
  EXPECT_TRUE(pump_until([&] {
    return log.has("object:announcement Atlas is installed 1 Atlas is installed") &&
           log.has("object:announcement Birch couldn't be installed 2 Birch couldn't be installed") &&
           log.has("object:state-changed:showing Atlas is installed 1 ");
  })) << ::testing::PrintToString(log.said);
  Accessible toast = find_named(app.get(), "Atlas is installed");
  ASSERT_TRUE(toast);
  EXPECT_EQ(role_of(toast.get()), ATSPI_ROLE_NOTIFICATION);
  Ref<AtspiAction> dismiss(atspi_accessible_get_action_iface(toast.get()));
  ASSERT_TRUE(dismiss) << "a toast is dismissed as a click dismisses it";
  EXPECT_EQ(take_string(atspi_action_get_action_name(dismiss.get(), 0, nullptr)), "click");

  log.said.clear();
  // Eleven nodes make this place 9, id 10: the first toast. The error is last in the vector and
  // stays unchanged.
  tree.nodes[tree.nodes.size() - 2].name = "Atlas is up to date";
  bridge->publish(tree);
  EXPECT_TRUE(pump_until([&] { return log.has("object:announcement Atlas is up to date 1 Atlas is up to date"); }))
      << ::testing::PrintToString(log.said);
  // The wait above ends at the first hit, so a repeat of the other toast gets this extra time to
  // show up.
  pump_until([] { return false; }, 200ms);
  for (const std::string& said : log.said) {
    EXPECT_EQ(said.find("Birch"), std::string::npos) << "an unchanged toast is said once: " << said;
  }
  for (const char* type : types) atspi_event_listener_deregister(listener.get(), type, nullptr);
}

// A control found a moment ago and gone since (a menu entry that now means something else has
// another id): the client is told it is defunct, and an action on it does nothing.
TEST_F(AccessibilityBridgeLinux, AnActionOnAControlThatWentDoesNothingAndTheClientIsToldItIsGone) {
  auto bridge = open("Tolvane gone test");
  Accessible app = find_application("Tolvane gone test");
  ASSERT_TRUE(app);
  bridge->publish(sample_tree());
  Accessible install;
  ASSERT_TRUE(pump_until([&] {
    atspi_accessible_clear_cache(app.get());
    install = find_named(app.get(), "Install Atlas");
    return static_cast<bool>(install);
  }));
  // Taken while the button exists and kept beyond its end, as a screen reader would that acts on
  // what it found earlier.
  Ref<AtspiAction> action(atspi_accessible_get_action_iface(install.get()));
  ASSERT_TRUE(action);

  EventLog log;
  Ref<AtspiEventListener> listener(atspi_event_listener_new(&EventLog::record, &log, nullptr));
  ASSERT_TRUE(atspi_event_listener_register(listener.get(), "object:state-changed:defunct", nullptr));
  pump_until([] { return false; }, 200ms);  // the registry tells the bridge's bus of the listener

  // In its place, another control of another id.
  AccessibleTree next = sample_tree();
  // Same parent, same place and same bounds, only the id differs: it is the id that decides
  // whether a control is still the same.
  next.nodes[3] = node(9, 3, AccessibleRole::Button, "Open Atlas", {20, 130, 80, 30});
  bridge->publish(next);
  EXPECT_TRUE(pump_until([&] {
    for (const std::string& e : log.events) {
      // The source's name is left out of the match, since asking a control that is gone for its
      // name may yield an error text.
      if (e.starts_with("object:state-changed:defunct ") && e.ends_with(" 1")) return true;
    }
    return false;
  })) << ::testing::PrintToString(log.events);
  EXPECT_TRUE(has_state(install.get(), ATSPI_STATE_DEFUNCT));

  // The test asks only that the action fails; an error is freed if one comes with it, but it isn't
  // required.
  GError* error = nullptr;
  EXPECT_FALSE(atspi_action_do_action(action.get(), 0, &error)) << "the action of a control that went";
  if (error != nullptr) g_error_free(error);
  // Leaves time for a late request, so that the empty list below means something.
  pump_until([] { return false; }, 100ms);
  EXPECT_TRUE(bridge->take_requests().empty()) << "nothing is asked of the frame loop";
  atspi_event_listener_deregister(listener.get(), "object:state-changed:defunct", nullptr);
}

// A card scrolled out of its area is there to be read but not showing, and a client can ask to
// bring it into view; when the frame loop has scrolled it there, the client hears it show.
TEST_F(AccessibilityBridgeLinux, AControlOutOfViewIsNotShowingAndScrollToAsksForIt) {
  auto bridge = open("Tolvane scroll test");
  Accessible app = find_application("Tolvane scroll test");
  ASSERT_TRUE(app);
  AccessibleTree tree = sample_tree();
  // The region ends at 40 + 500 = 540 down, so a card at 700 lies below it. The bounds stay
  // truthful, and the state alone says that it isn't showing.
  tree.nodes.push_back(node(9, 2, AccessibleRole::Group, "Birch", {10, 700, 200, 120}));
  tree.nodes.back().states.showing = false;
  tree.nodes.push_back(node(10, 9, AccessibleRole::Button, "Install Birch", {20, 780, 80, 30}));
  tree.nodes.back().states.showing = false;
  // Disabled as well, to show that scrolling to a control doesn't depend on its being usable.
  tree.nodes.back().states.enabled = false;
  bridge->publish(tree);
  Accessible birch;
  ASSERT_TRUE(pump_until([&] {
    atspi_accessible_clear_cache(app.get());
    birch = find_named(app.get(), "Birch");
    return static_cast<bool>(birch);
  }));
  Accessible atlas = find_named(app.get(), "Atlas");
  Accessible install = find_named(app.get(), "Install Birch");
  ASSERT_TRUE(atlas && install);
  EXPECT_TRUE(has_state(atlas.get(), ATSPI_STATE_SHOWING));
  EXPECT_TRUE(has_state(atlas.get(), ATSPI_STATE_VISIBLE));
  EXPECT_FALSE(has_state(birch.get(), ATSPI_STATE_SHOWING)) << "scrolled away";
  EXPECT_TRUE(has_state(birch.get(), ATSPI_STATE_VISIBLE)) << "there to be read";

  EventLog log;
  Ref<AtspiEventListener> listener(atspi_event_listener_new(&EventLog::record, &log, nullptr));
  ASSERT_TRUE(atspi_event_listener_register(listener.get(), "object:state-changed:showing", nullptr));
  pump_until([] { return false; }, 200ms);  // the registry tells the bridge's bus of the listener

  const int wakes_before = wakes_.load();
  Ref<AtspiComponent> card(atspi_accessible_get_component_iface(birch.get()));
  Ref<AtspiComponent> button(atspi_accessible_get_component_iface(install.get()));
  ASSERT_TRUE(card && button);
  // The two calls ask for different edges, yet both become the same kind of request, which carries
  // only the id.
  EXPECT_TRUE(atspi_component_scroll_to(card.get(), ATSPI_SCROLL_TOP_EDGE, nullptr));
  EXPECT_TRUE(atspi_component_scroll_to(button.get(), ATSPI_SCROLL_ANYWHERE, nullptr)) << "disabled, still readable";
  EXPECT_GT(wakes_.load(), wakes_before) << "a request wakes the frame loop";
  EXPECT_EQ(bridge->take_requests(), (std::vector<AccessibleRequest>{{AccessibleAction::ScrollIntoView, 9, ""},
                                                                     {AccessibleAction::ScrollIntoView, 10, ""}}));
  Accessible window(atspi_accessible_get_child_at_index(app.get(), 0, nullptr));
  Ref<AtspiComponent> whole(atspi_accessible_get_component_iface(window.get()));
  // Refused in the answer, and nothing is queued.
  EXPECT_FALSE(atspi_component_scroll_to(whole.get(), ATSPI_SCROLL_ANYWHERE, nullptr)) << "the window is the view";
  EXPECT_TRUE(bridge->take_requests().empty());

  // The sample fills places 0 to 7, so 8 is the card with id 9. Its button stays out of view.
  tree.nodes[8].states.showing = true;  // Birch, scrolled into view
  bridge->publish(tree);
  EXPECT_TRUE(pump_until([&] { return log.has("object:state-changed:showing Birch 1"); }))
      << ::testing::PrintToString(log.events);
  atspi_accessible_clear_cache(birch.get());
  EXPECT_TRUE(has_state(birch.get(), ATSPI_STATE_SHOWING));
  atspi_event_listener_deregister(listener.get(), "object:state-changed:showing", nullptr);
}

// The first question a client asks finds the window's tree, never an empty application: the tree
// the window published while it rested before any client came, or else the one the frame loop
// draws when the client's arrival wakes it.
TEST_F(AccessibilityBridgeLinux, TheFirstQuestionFindsTheTree) {
  {
    auto bridge = open("Tolvane rested test");
    bridge->publish(sample_tree());  // the window came to rest before anyone asked
    std::this_thread::sleep_for(100ms);
    // Publishing alone doesn't make the bridge active; only a client's question does.
    EXPECT_FALSE(bridge->active());
    Accessible app = find_application("Tolvane rested test");
    ASSERT_TRUE(app);
    atspi_accessible_clear_cache(app.get());
    // Asked without a wait around it: a count of 0 that is put right a moment later would fail
    // here.
    EXPECT_EQ(atspi_accessible_get_child_count(app.get(), nullptr), 1) << "asked once";
    EXPECT_TRUE(find_named(app.get(), "Install Atlas"));
  }
  {
    // The frame loop publishes from its own thread once it is woken, as the window does.
    std::unique_ptr<AccessibilityBridge> bridge;
    std::atomic<bool> woken{false};
    // Joins on destruction, since a std::thread that ends while still joinable terminates the
    // program. Declared after the bridge, it is destroyed before it, and so the thread never uses
    // a bridge that is gone.
    struct Frames {
      std::thread thread;
      ~Frames() {
        if (thread.joinable()) thread.join();
      }
    } frames;  // ends before the bridge
    bridge = open_accessibility_bridge(nullptr, "Tolvane woken test", [&] {
      // Only the first wake-up starts a thread; assigning over one that hasn't been joined would
      // terminate the program.
      if (woken.exchange(true)) return;
      // The callback returns at once and the tree is published from the new thread, so the
      // client's first question has to wait for it.
      frames.thread = std::thread([&] { bridge->publish(sample_tree()); });
    });
    Accessible app = find_application("Tolvane woken test");
    ASSERT_TRUE(app);
    atspi_accessible_clear_cache(app.get());
    EXPECT_EQ(atspi_accessible_get_child_count(app.get(), nullptr), 1) << "asked once";
    EXPECT_TRUE(find_named(app.get(), "Install Atlas"));
  }
}

// Not part of the fixture, as it needs no private bus and also runs where no dbus-daemon is
// installed.
TEST(AccessibilityBridgeLinuxAlone, WithoutAnAccessibilityBusTheBridgeStaysSilent) {
  const char* old = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  // Copied, because the pointer from getenv may not outlive the setenv below. The optional keeps
  // an unset variable apart from an empty one, so it can be unset again at the end.
  const std::optional<std::string> saved = old != nullptr ? std::optional<std::string>(old) : std::nullopt;
  setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/tolvane-test-bus", 1);
  const char* old_spi = std::getenv("AT_SPI_BUS_ADDRESS");
  const std::optional<std::string> saved_spi = old_spi != nullptr ? std::optional<std::string>(old_spi) : std::nullopt;
  // With this set, the accessibility bus could be reached without the session bus, and the test
  // wouldn't cover the failure.
  unsetenv("AT_SPI_BUS_ADDRESS");
  auto bridge = open_accessibility_bridge(nullptr, "Tolvane", [] {});
  // A missing bus isn't an error for the caller: it gets a usable bridge that stays inactive,
  // accepts a tree and has no requests.
  ASSERT_NE(bridge, nullptr);
  EXPECT_FALSE(bridge->active());
  bridge->publish(AccessibleTree{});
  EXPECT_TRUE(bridge->take_requests().empty());
  // The environment belongs to the whole process, so later tests need it as it was.
  if (saved)
    setenv("DBUS_SESSION_BUS_ADDRESS", saved->c_str(), 1);
  else
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
  if (saved_spi) setenv("AT_SPI_BUS_ADDRESS", saved_spi->c_str(), 1);
}

}  // namespace
}  // namespace tolvane::platform
