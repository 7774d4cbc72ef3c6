#pragma once
// The seam through which the tests reset the process-wide profile state (testsupport's
// reset_profile_state); the program never calls it.

namespace tolvane::model::testing {

// Forgets the base profile, the installed catalog and profile, and the counters. Profiles already
// handed out stay valid.
void reset_profile_state();

}  // namespace tolvane::model::testing
