#pragma once
// Putting a finished file in place of another in one step, and the names of the temporary
// siblings that carry the new bytes there.

#include <filesystem>
#include <optional>
#include <string_view>

#include "base/result.h"

namespace tolvane::native {

// A sibling of `target` that no other writer uses, in this process or in another:
// "{stem}.{unique}{ending}" (ending with its dot, such as ".tmp"), where {unique} is 17 to 32
// lower-case hexadecimal digits.
std::filesystem::path unique_sibling(const std::filesystem::path& target, std::string_view ending);

// The stem of the target that `name` is a unique sibling of, when `name` has that form with
// `ending`; none for every other name.
std::optional<std::string_view> unique_sibling_stem(std::string_view name, std::string_view ending);

// Renames `from` over `to` and returns once the rename is on the disk. On Windows the rename fails
// while another handle holds the target without delete sharing (a reader, or another writer's
// rename in flight); such holds are brief, so it is tried again for about half a second before
// the error is given. The error is the system's text.
Result<void> replace_file(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace tolvane::native
