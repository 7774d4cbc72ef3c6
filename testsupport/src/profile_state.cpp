/*
 * Resets the model's profile state through its testing hook.
 */
#include "testsupport/profile_state.h"

#include "brand_profile_testing.h"

namespace tolvane::testsupport {

void reset_profile_state() { model::testing::reset_profile_state(); }

}  // namespace tolvane::testsupport
