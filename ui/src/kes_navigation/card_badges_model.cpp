/*
 * Works out which badges a library card shows and when its app stops counting as new. The badges
 * come from the settings and from the catalog product, if there is one. For the timer, the view
 * asks seen_timer_eligible whether the card counts in this frame, then passes the answer to
 * advance_seen_timer, which keeps its times in the caller's memory.
 */
#include "ui/kes_navigation/card_badges_model.h"

#include <variant>

#include "feed/repository_list.h"
#include "model/brand_profile.h"
#include "ui/app/seen_key.h"
#include "ui/i18n/translation_catalog.h"
#include "ui/kes_navigation/navigation_model.h"

namespace tolvane::ui {
namespace {

std::string repository_name(const LauncherApp& app, const std::string& repository_id) {
  for (const feed::RepositoryConfig& config : app.settings.kesmark.repositories) {
    if (config.id != repository_id) continue;
    return current_language().code == "ar" ? config.name.ar : config.name.en;
  }
  // A repository that the settings do not list is shown by its id.
  return repository_id;
}

}  // namespace

CardBadges card_badges_for(const LauncherApp& app, const AppRow& row) {
  CardBadges badges;
  if (!model::visit_repository_product(
          row.id(), [&](const model::RepositoryProduct& product) { badges = card_badges_for(app, row, &product); })) {
    badges = card_badges_for(app, row, nullptr);
  }
  return badges;
}

CardBadges card_badges_for(const LauncherApp& app, const AppRow& row, const model::RepositoryProduct* product) {
  CardBadges badges;
  badges.is_new = is_unseen_key(app, seen_key(product, row.id()));
  if (product != nullptr) {
    if (product->repo_id != feed::kCoreRepositoryId) badges.repository = repository_name(app, product->repo_id);
    badges.delisted = product->delisted;
    badges.unsupported_source = std::holds_alternative<model::ProductSource::Unsupported>(product->source.value);
  }
  return badges;
}

bool seen_timer_eligible(const LauncherApp& app, bool card_visible) {
  const std::string_view view = app.settings.kesmark.selected_navigation;
  // The installed, updates and hidden views do not time their cards.
  const bool timed_view =
      view == "all" || view == "new" || view.substr(0, kCategoryKeyPrefix.size()) == kCategoryKeyPrefix;
  return timed_view && !app.dialog && !app.details_app && card_visible;
}

SeenStep advance_seen_timer(SeenTimesMemory& memory, std::string_view key, bool timed, double now) {
  if (!timed) {
    if (const auto found = memory.find(key); found != memory.end()) memory.erase(found);
    return SeenStep::Idle;
  }
  auto found = memory.find(key);
  if (found == memory.end()) found = memory.emplace(std::string(key), SeenTimes{now, now}).first;
  SeenTimes& times = found->second;
  // This needs the previous frame's time, so it has to come before last is updated. After too long
  // a gap the count starts again: with first 10, last 12 and now 40, the gap is 28, and if that is
  // over the limit first becomes 40.
  if (now - times.last > kSeenGapSeconds) times.first = now;
  times.last = now;
  return now - times.first >= kSeenAfterSeconds ? SeenStep::Seen : SeenStep::Waiting;
}

}  // namespace tolvane::ui
