/*
 * Holds the calculations behind the details body, without drawing: which picture leads, how wide
 * the thumbnails are, how the description splits and which facts a release shows. The three
 * picture functions share one clamped index, so a stored index past the end acts as the last
 * picture. They need a count of at least one.
 */
#include "ui/details/details_body_model.h"

#include <algorithm>
#include <cmath>

#include "base/trim.h"
#include "model/version.h"
#include "ui/app/app_labels.h"
#include "ui/app/app_texts.h"
#include "ui/app/format.h"

namespace tolvane::ui {

std::size_t lead_picture(std::size_t index, std::size_t count) { return std::min(index, count - 1); }

std::size_t previous_picture(std::size_t index, std::size_t count) {
  // The count is added before the 1 is taken away, because the numbers are unsigned: the first of
  // 3 gives (3 + 0 - 1) % 3 = 2, the last.
  return (count + lead_picture(index, count) - 1) % count;
}

std::size_t next_picture(std::size_t index, std::size_t count) { return (lead_picture(index, count) + 1) % count; }

std::string picture_caption_line(std::string_view caption, std::size_t index, std::size_t count) {
  std::string line(caption);
  // A lone picture gets no counter; the second of three ends in " · 2/3".
  if (count < 2) return line;
  line += " · ";
  line += std::to_string(lead_picture(index, count) + 1);
  line += "/";
  line += std::to_string(count);
  return line;
}

float thumbnail_width(float width, std::size_t count) {
  const float n = static_cast<float>(count);
  // Four thumbnails share the width left by three gaps. Rounding down keeps the row from growing
  // wider than its space, and the floor of 1 keeps a very narrow one from vanishing.
  return std::max(1.0f, std::floor((width - kThumbnailGap * (n - 1.0f)) / n));
}

// The results are views into the description, so its text must outlive them.
std::vector<std::string_view> description_paragraphs(std::string_view description) {
  std::vector<std::string_view> paragraphs;
  std::size_t start = 0;
  while (start <= description.size()) {
    const std::size_t end = description.find("\n\n", start);
    const std::string_view piece =
        description.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    const std::string_view trimmed = trim_unicode_whitespace(piece);
    // Three or more line breaks in a row leave breaks at the start of the next piece or an empty
    // piece; trimming removes the first and this test the second.
    if (!trimmed.empty()) paragraphs.push_back(trimmed);
    if (end == std::string_view::npos) break;
    start = end + 2;
  }
  return paragraphs;
}

std::vector<model::PackageKind> details_download_kinds(model::HostOs os) {
  using model::PackageKind;
  switch (os) {
    case model::HostOs::Windows:
      return {PackageKind::Msi, PackageKind::PortableZip};
    case model::HostOs::MacOs:
      return {PackageKind::Dmg};
    case model::HostOs::Linux:
      return {PackageKind::AppImage, PackageKind::TarGz};
    case model::HostOs::FreeBsd:
      return {PackageKind::TarGz};
    case model::HostOs::Unsupported:
      break;
  }
  return {};
}

std::vector<ReleaseFact> release_facts(const AppRow& row, const model::ProfileDetails& details,
                                       std::uint8_t platform_os, std::uint8_t platform_arch) {
  std::vector<ReleaseFact> facts;
  const model::Release* release = known_release(row);
  // Without a known release there are no facts, not even the platforms.
  if (release == nullptr) return facts;
  // Reading the label without a test relies on there being one whenever a release is known.
  facts.push_back({"Version", *latest_version_label(row)});
  if (release->published_at) facts.push_back({"Released", format_date(*release->published_at)});
  const auto os = static_cast<model::HostOs>(platform_os);
  if (os != model::HostOs::Unsupported) {
    std::vector<std::string> names{row.app->id};
    names.insert(names.end(), row.app->aliases.begin(), row.app->aliases.end());
    const std::vector<model::PackageKind> kinds = details_download_kinds(os);
    // All kinds go in together, so a single size is shown and not one per package kind. Without a
    // fitting asset the fact is left out.
    if (const auto choice =
            model::choose_asset(*release, names, {os, static_cast<model::HostArch>(platform_arch)}, kinds)) {
      facts.push_back({"Download", byte_size_text(choice->asset->size)});
    }
  }
  facts.push_back({"Platforms", localized_product_text(*row.profile, details.id, details.badge_text)});
  return facts;
}

}  // namespace tolvane::ui
