/*
 * Puts a count into the translated label for the toolbar's update button; zero shows as 0.
 */
#include "ui/views/toolbar/toolbar_model.h"

#include "ui/i18n/message_template.h"
#include "ui/i18n/translation_catalog.h"

namespace tolvane::ui {

std::string update_all_label(std::size_t count) {
  return fill_placeholders(tr("Update all ({count})"), {{"count", std::to_string(count)}});
}

}  // namespace tolvane::ui
