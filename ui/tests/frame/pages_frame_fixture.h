#pragma once
// Headless frames over the application state on a recording backend, for the settings pages, the
// repository list, the add-repository window and the about dialog.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "../model/app_test_fixture.h"
#include "headless_frame.h"
#include "testsupport/recording_platform.h"

namespace tolvane::ui::testing {

class PagesFrame : public AppTest {
 protected:
  // Tall enough that every row of the settings page is on screen and can be clicked.
  HeadlessFrame h{{900.0f, 3000.0f}};

  // One frame of `draw`, then hover, press and release on the widget `id` of that frame.
  void click(std::string_view id, const std::function<void(Ui&)>& draw) {
    h.frame(draw);
    const WidgetRecord* found = h.log().find(id);
    if (found == nullptr) found = h.log().find_label(id);
    ASSERT_NE(found, nullptr) << "no widget " << id;
    h.click(found->rect, draw);
    h.move_pointer({-100, -100});
    h.frame(draw);
  }
  bool shown(std::string_view id) const { return h.log().find(id) != nullptr || h.log().find_label(id) != nullptr; }
  bool enabled(std::string_view id) const {
    const WidgetRecord* found = h.log().find(id);
    if (found == nullptr) found = h.log().find_label(id);
    return found != nullptr && found->enabled;
  }
  bool selected(std::string_view id) const {
    const WidgetRecord* found = h.log().find(id);
    return found != nullptr && found->selected;
  }
};

}  // namespace tolvane::ui::testing
