#pragma once
// Whether the tests run as a Windows program under Wine, for the few behaviours where Wine is
// known to differ from Windows; such a test skips itself there and says why.

namespace tolvane::testsupport {

bool running_under_wine();

}  // namespace tolvane::testsupport
