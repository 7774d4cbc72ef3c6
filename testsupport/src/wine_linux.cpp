/*
 * On Linux the answer is fixed, with no check at run time.
 */
#include "testsupport/wine.h"

namespace tolvane::testsupport {

bool running_under_wine() { return false; }

}  // namespace tolvane::testsupport
