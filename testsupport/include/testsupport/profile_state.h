#pragma once
// The model's process-wide profile state, put back to its start for tests that change it.

namespace tolvane::testsupport {

// Forgets the base profile, the installed catalog and profile, and the install counters, as at
// the start of the process. Profiles already handed out stay valid.
void reset_profile_state();

}  // namespace tolvane::testsupport
