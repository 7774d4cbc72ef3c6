#pragma once
// Shared inside the model: the built-in catalog without a copy per call.

#include <vector>

#include "model/catalog.h"

namespace tolvane::model {

// The parsed built-in catalog; built on first use and never destroyed.
const std::vector<RepositoryProduct>& builtin_catalog_products();

}  // namespace tolvane::model
