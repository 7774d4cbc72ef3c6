// The built-in catalog: the document the program carries, read once.

#include "catalog_internal.h"

#include <string>
#include <utility>

#include "embedded_data.h"
#include "model/catalog.h"

namespace tolvane::model {

namespace {

std::vector<RepositoryProduct> read_builtin_catalog() {
  Result<std::vector<RepositoryProduct>> products = parse_repository_products(embedded::builtin_catalog);
  if (!products) return {};
  for (RepositoryProduct& product : *products) product.repo_id = "kesmark";
  return std::move(products).value();
}

}  // namespace

const std::vector<RepositoryProduct>& builtin_catalog_products() {
  // Parsed on first use; the list never changes. Never destroyed, so that a thread still running
  // at exit can read it.
  static const auto* const products = new std::vector<RepositoryProduct>(read_builtin_catalog());
  return *products;
}

std::vector<RepositoryProduct> builtin_catalog() { return builtin_catalog_products(); }

std::string_view builtin_catalog_document() { return embedded::builtin_catalog; }

}  // namespace tolvane::model
