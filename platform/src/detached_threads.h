#pragma once
// The count of detached threads that have not ended yet, kept by each system's thread start.

namespace tolvane::platform {

// Before a detached thread is created; paired with detached_thread_ended once its body and
// everything the body held are gone, or at once when the thread could not be created.
void detached_thread_starting();
void detached_thread_ended();

}  // namespace tolvane::platform
