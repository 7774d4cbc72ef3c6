#pragma once
// Ordering the hits of one result group, best first, in time that grows with the number of hits
// rather than faster.

#include <cstddef>
#include <span>
#include <vector>

#include "search/hits.h"

namespace tolvane::search::detail {

// Puts the best `limit` of `hits` at their front, best score first and equal scores by ascending
// position, and returns how many that is. `hits` must come in ascending position. When a limit
// leaves hits out, only the kept ones are sorted; `buffer` is scratch space kept by the caller.
std::size_t rank_hits(std::span<SearchHit> hits, std::size_t limit, std::vector<SearchHit>& buffer);

}  // namespace tolvane::search::detail
