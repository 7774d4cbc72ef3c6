#include "ui/kes_about/machine_report_model.h"

#include "model/json.h"

namespace tolvane::ui {

Result<std::string> profile_report_text(const feed::Profile& profile) {
  native::JsonWriter writer(native::JsonFormat::pretty_with(2, "\n"));
  feed::serialize_profile(writer, profile);
  return std::move(writer).finish();
}

}  // namespace tolvane::ui
