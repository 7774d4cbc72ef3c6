#pragma once
// FeedResult<T>: the value of a feed operation, or the one FeedError that ended it.

#include "base/result.h"
#include "feed/feed_error.h"

namespace tolvane::feed {

template <typename T>
using FeedResult = Result<T, FeedError>;

}  // namespace tolvane::feed
