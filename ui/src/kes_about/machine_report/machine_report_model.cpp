/*
 * Writes a profile as JSON and hands back what finishing the writer gives, the text or its
 * failure.
 */
#include "ui/kes_about/machine_report_model.h"

#include "model/json.h"

namespace tolvane::ui {

Result<std::string> profile_report_text(const feed::Profile& profile) {
  model::JsonWriter writer(model::JsonFormat::pretty_with(2, "\n"));
  feed::serialize_profile(writer, profile);
  return std::move(writer).finish();
}

}  // namespace tolvane::ui
