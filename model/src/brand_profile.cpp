// The process-wide profile state: the base profile, the installed catalog and its profile.

#include "model/brand_profile.h"

#include <atomic>
#include <cstddef>
#include <fstream>
#include <limits>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <utility>

#include "base/ascii.h"
#include "brand_profile_testing.h"
#include "catalog_internal.h"

namespace tolvane::model {

namespace {

constexpr std::size_t kMaxCatalogProducts = 512;
constexpr std::uint64_t kMaxInstalls = 128;
constexpr std::uint64_t kMaxInstalledBytes = 33'554'432;  // 32 MiB of catalog text and icons per run
constexpr std::size_t kMaxIconBytes = 262'144;
constexpr std::string_view kLimitText =
    "Repository catalog limit reached; restart Tolvane / أعد تشغيل Tolvane لتحديث قائمة التطبيقات";

// The base profile cell: written once by the program's entry before other threads start, then
// only read.
std::atomic<const BrandProfile*> g_base_profile{nullptr};

// The installed catalog and its profile. Written only by install_repository_catalog; every field
// is guarded by `lock` (the profile lock).
struct CatalogState {
  std::mutex lock;
  std::vector<RepositoryProduct> installed_catalog;
  // Position of each id's first product in installed_catalog (the views look products up by id
  // many times per frame).
  std::unordered_map<std::string_view, std::size_t> installed_index;
  ProfileSnapshot installed_profile;
  std::uint64_t install_count = 0;
  std::uint64_t installed_bytes = 0;
  // Every profile made in this run. Readers may keep references to a snapshot's rows after they let
  // the snapshot go, so none is ever freed.
  std::vector<ProfileSnapshot> profiles;
};

CatalogState& catalog_state() {
  // Never destroyed, so that threads still running at exit keep valid references.
  static auto* const state = new CatalogState();
  return *state;
}

const BrandProfile& base_profile() {
  const BrandProfile* base = g_base_profile.load(std::memory_order_acquire);
  return base != nullptr ? *base : builtin_profile();
}

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
  return b > std::numeric_limits<std::uint64_t>::max() - a ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

// The first product of each id wins, as a scan from the front would find it.
std::unordered_map<std::string_view, std::size_t> index_by_id(const std::vector<RepositoryProduct>& products) {
  std::unordered_map<std::string_view, std::size_t> index;
  index.reserve(products.size());
  for (std::size_t i = 0; i < products.size(); ++i) index.emplace(products[i].id, i);
  return index;
}

const std::unordered_map<std::string_view, std::size_t>& builtin_index() {
  static const auto* const index =
      new std::unordered_map<std::string_view, std::size_t>(index_by_id(builtin_catalog_products()));
  return *index;
}

bool ends_with_png(std::string_view url) { return ends_with_ignoring_ascii_case(url, ".png"); }

// The file's bytes when it opens, reads and holds at most kMaxIconBytes; one byte more than that
// is read so that an oversized file is told apart without reading it whole.
std::optional<std::string> read_icon_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes(kMaxIconBytes + 1, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (in.bad()) return std::nullopt;
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  if (bytes.size() > kMaxIconBytes) return std::nullopt;
  return bytes;
}

std::optional<ProfileIcon> cached_icon(const RepositoryProduct& product, const IconVerifier& verify_icon) {
  if (!product.icon_path || !verify_icon) return std::nullopt;
  std::optional<std::string> bytes = read_icon_file(*product.icon_path);
  if (!bytes || !verify_icon(*bytes, product.icon)) return std::nullopt;
  std::string uri = "bytes://repo/" + product.repo_id + "/" + product.icon.sha256;
  uri += ends_with_png(product.icon.url) ? ".png" : ".svg";
  return ProfileIcon{product.id, std::move(uri), std::move(*bytes), 1.0F};
}

const ProfileApp* builtin_row(const BrandProfile& builtin, std::string_view id) {
  for (const ProfileApp& app : builtin.apps) {
    if (app.id == id) return &app;
  }
  return builtin.launcher.id == id ? &builtin.launcher : nullptr;
}

const ProfileIcon* builtin_icon(const BrandProfile& builtin, std::string_view id) {
  for (const ProfileIcon& icon : builtin.icons) {
    if (icon.id == id) return &icon;
  }
  return nullptr;
}

BrandProfile profile_from_catalog(const std::vector<RepositoryProduct>& products, const IconVerifier& verify_icon) {
  const BrandProfile& builtin = builtin_profile();
  BrandProfile profile;
  for (const RepositoryProduct& product : products) {
    const ProfileApp* known = builtin_row(builtin, product.id);
    profile.app_ids.push_back({product.id, product.app_id});
    if (product.id != builtin.launcher.id) {
      const std::string& label = product.tagline.en;
      profile.apps.push_back(ProfileApp{product.id,
                                        product.name,
                                        label,
                                        std::string(),
                                        {},
                                        {},
                                        known ? known->accent : kDefaultAccent,
                                        known ? known->dark : kDefaultDark,
                                        known ? known->light : kDefaultLight,
                                        known ? known->is_new : std::uint8_t{1}});
      profile.details.push_back(ProfileDetails{product.id, label, label, {}, {}, "Published builds only"});
    }
    // A cached icon that is missing, oversized or does not match its record is passed over
    // silently: the built-in image of the same id serves instead, if there is one.
    if (std::optional<ProfileIcon> icon = cached_icon(product, verify_icon)) {
      profile.icons.push_back(std::move(*icon));
    } else if (const ProfileIcon* fallback = builtin_icon(builtin, product.id)) {
      profile.icons.push_back(*fallback);
    }
  }
  profile.launcher = builtin.launcher;
  profile.site_url = builtin.site_url;
  profile.social_accounts = builtin.social_accounts;
  profile.tray_updates_one = builtin.tray_updates_one;
  profile.tray_updates_many = builtin.tray_updates_many;
  profile.tray_show = builtin.tray_show;
  profile.tray_visit_site = builtin.tray_visit_site;
  profile.tray_source_repository = builtin.tray_source_repository;
  profile.tray_community = builtin.tray_community;
  profile.tray_quit = builtin.tray_quit;
  profile.tray_check_updates = builtin.tray_check_updates;
  profile.brand_name = builtin.brand_name;
  profile.family_name = builtin.family_name;
  profile.trademark = builtin.trademark;
  profile.launcher_icon = builtin.launcher_icon;
  profile.catalog_override = true;
  return profile;
}

}  // namespace

bool set_base_profile(const BrandProfile& profile) {
  const BrandProfile* empty = nullptr;
  return g_base_profile.compare_exchange_strong(empty, &profile, std::memory_order_acq_rel);
}

ProfileSnapshot active_profile() {
  const BrandProfile& base = base_profile();
  if (base.catalog_override) {
    CatalogState& state = catalog_state();
    const std::lock_guard guard(state.lock);
    if (state.installed_profile) return state.installed_profile;
  }
  // The base profile lives for the whole run, so its snapshot owns nothing.
  return ProfileSnapshot(std::shared_ptr<void>(), &base);
}

bool visit_repository_product(std::string_view id, const std::function<void(const RepositoryProduct&)>& use) {
  CatalogState& state = catalog_state();
  const std::lock_guard guard(state.lock);
  const bool installed = state.installed_profile != nullptr;
  const std::vector<RepositoryProduct>& products = installed ? state.installed_catalog : builtin_catalog_products();
  const auto& index = installed ? state.installed_index : builtin_index();
  const auto found = index.find(id);
  if (found == index.end()) return false;
  use(products[found->second]);
  return true;
}

std::optional<RepositoryProduct> find_repository_product(std::string_view id) {
  std::optional<RepositoryProduct> copy;
  visit_repository_product(id, [&](const RepositoryProduct& product) { copy = clone_repository_product(product); });
  return copy;
}

std::uint64_t catalog_size(const std::vector<RepositoryProduct>& products) {
  std::uint64_t size = serialize_repository_products(products).size();
  for (const RepositoryProduct& product : products) size = saturating_add(size, product.icon.size);
  return size;
}

Result<void> install_repository_catalog(const std::vector<RepositoryProduct>& products,
                                        const IconVerifier& verify_icon) {
  CatalogState& state = catalog_state();
  const std::lock_guard guard(state.lock);
  // The same list again changes nothing and is not counted; so is an empty list at start.
  if (products == state.installed_catalog) return {};

  const std::uint64_t size = catalog_size(products);
  if (products.size() > kMaxCatalogProducts || state.install_count >= kMaxInstalls ||
      saturating_add(state.installed_bytes, size) > kMaxInstalledBytes) {
    return make_error(std::string(kLimitText));
  }

  // Everything that can fail is done before the state changes, so a failure leaves the last
  // installed catalog and profile in force.
  auto profile = std::make_shared<const BrandProfile>(profile_from_catalog(products, verify_icon));
  std::vector<RepositoryProduct> catalog = products;
  // Its views stay valid when the vector is moved into the state below: the elements do not move.
  auto index = index_by_id(catalog);
  state.profiles.push_back(profile);
  state.installed_catalog = std::move(catalog);
  state.installed_index = std::move(index);
  state.installed_profile = std::move(profile);
  ++state.install_count;
  state.installed_bytes = saturating_add(state.installed_bytes, size);
  return {};
}

void testing::reset_profile_state() {
  CatalogState& state = catalog_state();
  const std::lock_guard guard(state.lock);
  state.installed_catalog.clear();
  state.installed_index.clear();
  state.installed_profile.reset();
  state.install_count = 0;
  state.installed_bytes = 0;
  g_base_profile.store(nullptr, std::memory_order_release);
}

}  // namespace tolvane::model
