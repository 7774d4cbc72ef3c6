/*
 * Linux needs no key filtering here, so the call does nothing.
 */
#include "platform/character_keys.h"

namespace tolvane::platform {

void keep_character_keys_out(void*) {}

}  // namespace tolvane::platform
