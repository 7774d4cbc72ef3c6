#pragma once
// An app's action area as data: the main control (button, greyed-out state label or progress bar)
// with its text by the width it has, the glyph buttons beside it, whether the "…" menu follows,
// and the request each click sends. Also the package files offered for download and the channel
// build notice of a row.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/release.h"
#include "ui/app/app_row.h"
#include "ui/app/app_state.h"
#include "ui/app/launcher_app.h"
#include "ui/toolkit/geometry.h"
#include "ui/widgets/button_model.h"

namespace tolvane::ui {

enum class CardControl : std::uint8_t { Button, StateLabel, ProgressBar };

// What a click on a control of the action area asks for.
enum class CardRequest : std::uint8_t { None, Install, Launch, Pause, Cancel, OpenAddress, CheckAgain };

struct CardGlyph {
  GlyphKind glyph = GlyphKind::Cross;
  std::string hover_text;  // translated
  CardRequest request = CardRequest::None;
  std::string label;  // what assistive technology is told: the action and its app ("Pause download of Notes")

  friend bool operator==(const CardGlyph&, const CardGlyph&) = default;
};

struct CardActionPlan {
  CardControl control = CardControl::StateLabel;
  std::string text;   // translated
  std::string whole;  // a part of `text` that a cut keeps whole (the version offered); may be empty
  std::string label;  // what assistive technology is told: the text with its app's name ("Install Notes")
  ButtonKind kind = ButtonKind::Outlined;
  float width = 0.0f;             // the bar's width, or the minimum width of a button or state label
  std::optional<float> fraction;  // of a progress bar, when known
  std::string hover_text;         // of the main control; empty for none
  CardRequest request = CardRequest::None;
  std::string address;            // opened by OpenAddress
  std::vector<CardGlyph> glyphs;  // after the main control, in order
  bool menu = false;              // the "…" menu follows

  friend bool operator==(const CardActionPlan&, const CardActionPlan&) = default;
};

// The action area of `row` in `state` for an area `width` wide with `item_spacing` between items.
CardActionPlan plan_card_actions(const LauncherApp& app, const AppRow& row, AppState state, float width,
                                 float item_spacing);

// Sends the request of a click for the app of `row`; an Install is sent only when the app's row in
// `app.apps` has no blocked build at this moment. Returns the address to open for OpenAddress.
std::optional<std::string> run_card_request(LauncherApp& app, const AppRow& row, const CardActionPlan& plan,
                                            CardRequest request);

// "{done} of {total}" with both sizes; the done size alone while the total is unknown.
std::string progress_sizes(std::uint64_t done, std::uint64_t total);

// One package file of the "Download" submenu: "{kind label} · {size}" and its address.
struct DownloadOption {
  std::string text;
  std::string url;

  friend bool operator==(const DownloadOption&, const DownloadOption&) = default;
};

// The kinds still to try for a release, and what choose_asset needs besides.
struct DownloadOptions {
  std::vector<model::PackageKind> kinds;  // remaining, first to try first
  const model::Release* release = nullptr;
  std::vector<std::string> app_names;  // the app's id and its aliases
  std::uint8_t platform_os = 0;
  std::uint8_t platform_arch = 0;
};

// The options for the system's default package kinds.
DownloadOptions download_options(const model::Release& release, const model::ProfileApp& app, std::uint8_t platform_os,
                                 std::uint8_t platform_arch);

// The next kind that has an asset, or none when the kinds are used up.
std::optional<DownloadOption> next_download_option(DownloadOptions& options);

// The label of a package kind ("Installer (.msi)" …), translated.
std::string_view package_kind_label(model::PackageKind kind);

// A glyph whose click throws something away (every cross: cancel, discard) may take the place of
// another control right under the pointer, as "Discard download" takes the pause glyph's: the
// second click of a double click would then discard. Such a glyph ignores pointer clicks until the
// pointer has moved from where it rested when the glyph appeared.
struct DestructiveGlyphGuard {
  std::vector<std::string> shown;  // the destructive glyphs (hover texts) drawn in the last frame
  std::optional<Vec2> resting;     // where the pointer rested when one of them appeared
};
inline constexpr float kPointerSettleDistance = 4.0f;  // a smaller move is the same resting hand
bool is_destructive(const CardGlyph& glyph);
// One frame of the guard for `plan` with the pointer at `pointer` (none outside the window);
// true when a pointer click on the plan's destructive glyphs counts in this frame.
bool destructive_glyphs_armed(DestructiveGlyphGuard& guard, const CardActionPlan& plan, std::optional<Vec2> pointer);

// The channel's verdict on a row's build, when it gave one worth showing.
struct BuildNotice {
  bool blocked = false;              // "Build blocked" in the danger colour, else "Build warning" in the warning colour
  std::string text;                  // translated
  std::vector<std::string> notices;  // the hover popup's lines in the interface language

  friend bool operator==(const BuildNotice&, const BuildNotice&) = default;
};
std::optional<BuildNotice> build_notice_plan(const AppRow& row, bool arabic);

}  // namespace tolvane::ui
