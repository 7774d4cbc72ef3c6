/*
 * Checks how the product's brand profile is built, replaced and read. The first tests pin the
 * built-in profile row by row against the built-in catalog and the icon files in the source tree.
 * The later ones hand product lists to install_repository_catalog and follow them into the profile
 * returned by active_profile and into the answers of find_repository_product. Base profile,
 * installed catalog and the run's budgets are state shared by the whole process, so the tests on
 * ProfileStateTest count on beginning with nothing installed. Profiles are often compared by
 * address, because "nothing changed" here means the same object and not merely an equal one.
 */
#include "model/brand_profile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <limits>
#include <map>
#include <thread>

#include "model/deployment_addresses.h"
#include "profile_state_fixture.h"
#include "test_files.h"
#include "testsupport/paths.h"
#include "testsupport/temp_dir.h"

namespace tolvane::native {
namespace {

using test_files::sha256_hex;
using test_files::write_file;
using testsupport::TempDir;

// Compared as a whole, both languages included. The same text answers too many installs, too many
// products and too many bytes, so a refusal does not tell which limit was hit.
constexpr std::string_view kLimitText =
    "Repository catalog limit reached; restart Tolvane / أعد تشغيل Tolvane لتحديث قائمة التطبيقات";
// 32 × 1024 × 1024 bytes, the budget that all catalogs installed in one run share.
constexpr std::uint64_t k32MiB = 33'554'432;

// Changes only the ASCII letters A to Z and leaves other bytes as they are, so the result does not
// depend on the locale.
std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
  return text;
}

// Stands in for the feed library's icon check: the length and the digest must match the record.
bool size_and_digest_match(std::string_view bytes, const model::RepositoryIcon& icon) {
  // The cheap length comparison goes first, so no digest is computed for a file of the wrong size.
  // The record's digest may be in upper case, hence the lowering before the comparison.
  return bytes.size() == icon.size && sha256_hex(bytes) == lower(icon.sha256);
}

// The prefix followed by the number (GCC 12 misreports "literal" + std::to_string(n) at -O3).
std::string numbered(std::string prefix, int number) {
  // The prefix is a by-value copy that can be extended in place. Calls nest:
  // numbered(numbered("p", 2) + "x", 7) gives "p2x7".
  prefix += std::to_string(number);
  return prefix;
}

// Returns the first row with this id, or null if there is none. The pointer leads into
// profile.icons, so it is good only as long as that profile lives.
const model::ProfileIcon* icon_of(const model::BrandProfile& profile, std::string_view id) {
  for (const model::ProfileIcon& icon : profile.icons) {
    if (icon.id == id) return &icon;
  }
  return nullptr;
}

// Every profile of this build takes catalogs and leaves the screenshot texts, the spare text and
// the two optional links empty.
void expect_catalog_profile_extras(const model::BrandProfile& profile) {
  EXPECT_TRUE(profile.screenshot_base.empty());
  EXPECT_TRUE(profile.screenshot_path.empty());
  EXPECT_TRUE(profile.spare_text.empty());
  EXPECT_FALSE(profile.github_url.has_value());
  EXPECT_FALSE(profile.community_url.has_value());
  EXPECT_TRUE(profile.catalog_override);
}

// ---------------------------------------------------------------------------------------------
// The built-in profile

TEST(BuiltinProfile, AppRowsFollowTheBuiltinCatalog) {
  const model::BrandProfile& profile = model::builtin_profile();
  const std::vector<model::RepositoryProduct> catalog = model::builtin_catalog();
  // The catalog has one entry more because its first product is the launcher, which the profile
  // keeps outside apps. App row i therefore belongs to catalog entry i + 1, and both sizes must
  // hold before the loop may index that far.
  ASSERT_EQ(profile.apps.size(), 15u);
  ASSERT_EQ(catalog.size(), 16u);
  std::map<std::string, int> categories;
  int with_repository = 0;
  int marked_new = 0;
  for (std::size_t i = 0; i < profile.apps.size(); ++i) {
    const model::ProfileApp& app = profile.apps[i];
    SCOPED_TRACE(app.id);
    EXPECT_EQ(app.id, catalog[i + 1].id);
    EXPECT_EQ(app.name, catalog[i + 1].name);
    EXPECT_EQ(app.category, catalog[i + 1].category.en);
    ++categories[app.category];
    // A repository is optional, but where one is given its name has to be the app id under the
    // organisation. The count after the loop shows that two of the 15 apps go without.
    if (!app.repo.empty()) {
      ++with_repository;
      EXPECT_EQ(app.repo, std::string(model::kGitHubOrganisation) + "/" + app.id);
    }
    EXPECT_TRUE(app.aliases.empty());
    EXPECT_TRUE(app.uninstall_names.empty());
    EXPECT_EQ(app.accent, (model::Rgb{0x23, 0x70, 0xB4}));
    EXPECT_EQ(app.dark, (model::Rgb{0x19, 0x4B, 0x82}));
    EXPECT_EQ(app.light, (model::Rgb{0x82, 0xBE, 0xFF}));
    // The flag is added up as a number, so a value above 1 would make the sum something other than
    // a count of new apps.
    ASSERT_LE(app.is_new, 1);
    marked_new += app.is_new;
  }
  // The four groups add up to the 15 app rows (9 + 4 + 1 + 1), so a product moved to another
  // category fails here even when its own row still agrees with the catalog.
  EXPECT_EQ(categories, (std::map<std::string, int>{
                            {"Creative Studio", 9}, {"Productivity", 4}, {"Engineering", 1}, {"Security", 1}}));
  EXPECT_EQ(with_repository, 13);
  EXPECT_EQ(marked_new, 12);

  const model::ProfileApp& launcher = profile.launcher;
  EXPECT_EQ(launcher.id, "tolvane");
  EXPECT_EQ(launcher.name, "Tolvane");
  EXPECT_EQ(launcher.category, "Platform");
  EXPECT_EQ(launcher.repo, std::string(model::kGitHubOrganisation) + "/tolvane");
  EXPECT_EQ(launcher.accent, model::kDefaultAccent);
  EXPECT_EQ(launcher.is_new, 0);
}

TEST(BuiltinProfile, DetailsAppIdsAndTexts) {
  const model::BrandProfile& profile = model::builtin_profile();
  ASSERT_EQ(profile.details.size(), 15u);
  int planned = 0;
  int published = 0;
  // Details run parallel to apps without any shift: row i of both describes the same product.
  for (std::size_t i = 0; i < profile.details.size(); ++i) {
    const model::ProfileDetails& details = profile.details[i];
    const model::ProfileApp& app = profile.apps[i];
    EXPECT_EQ(details.id, app.id);
    EXPECT_EQ(details.category, app.category);
    EXPECT_TRUE(details.features.empty());
    EXPECT_TRUE(details.pictures.empty());
    EXPECT_EQ(details.badge_text, "Published builds only");
    // Only two wordings are allowed, each starting with the app's name. Any other text lands in
    // the last branch and is printed, and the two counters must come to 13 + 2 = 15.
    if (details.description ==
        app.name +
            " is a planned Kesmark Desktop product. Alpha is free today. Installers appear when published to "
            "the verified download channel.") {
      ++planned;
    } else if (details.description == app.name +
                                          " is a Kesmark Desktop product. Installers appear here when offered by a "
                                          "verified download channel.") {
      ++published;
    } else {
      ADD_FAILURE() << details.description;
    }
  }
  EXPECT_EQ(planned, 13);
  EXPECT_EQ(published, 2);

  // Unlike apps, this list includes the launcher, in first place. Entry i therefore pairs with app
  // i - 1, and the loop starts at 1.
  ASSERT_EQ(profile.app_ids.size(), 16u);
  EXPECT_EQ(profile.app_ids.front(), (model::ProfileAppId{"tolvane", "com.kesmark.tolvane"}));
  for (std::size_t i = 1; i < profile.app_ids.size(); ++i) {
    EXPECT_EQ(profile.app_ids[i],
              (model::ProfileAppId{profile.apps[i - 1].id, "com.kesmark." + profile.apps[i - 1].id}));
  }

  EXPECT_EQ(profile.site_url, model::kMakerSiteUrl);
  EXPECT_TRUE(profile.site_url.starts_with("https://"));
  // The placeholder {n} stays unreplaced in the profile; the number is not known when the text is
  // stored.
  EXPECT_EQ(profile.tray_updates_one, "Tolvane · {n} update available");
  EXPECT_EQ(profile.tray_updates_many, "Tolvane · {n} updates available");
  EXPECT_EQ(profile.tray_show, "Show Tolvane");
  EXPECT_EQ(profile.tray_visit_site, "Visit " + profile.site_url.substr(std::string_view("https://").size()));
  EXPECT_EQ(profile.tray_source_repository, "Source repository");
  EXPECT_EQ(profile.tray_community, "Kesmark Community");
  EXPECT_EQ(profile.tray_quit, "Quit Tolvane");
  EXPECT_EQ(profile.tray_check_updates, "Check for Updates");
  EXPECT_EQ(profile.brand_name, "Kesmark");
  EXPECT_EQ(profile.family_name, "Kesmark Desktop");
  EXPECT_NE(profile.trademark.find("Kesmark"), std::string::npos);
  EXPECT_TRUE(profile.social_accounts.empty());
  expect_catalog_profile_extras(profile);
}

TEST(BuiltinProfile, IconsAreTheCatalogsIconFiles) {
  const model::BrandProfile& profile = model::builtin_profile();
  const std::vector<model::RepositoryProduct> catalog = model::builtin_catalog();
  ASSERT_EQ(profile.icons.size(), 16u);
  // Icons include the launcher, so icon i, app id i and catalog entry i share one index here,
  // without the shift that the app rows need.
  for (std::size_t i = 0; i < profile.icons.size(); ++i) {
    const model::ProfileIcon& icon = profile.icons[i];
    const model::RepositoryProduct& product = catalog[i];
    SCOPED_TRACE(product.id);
    EXPECT_EQ(icon.id, profile.app_ids[i].id);
    EXPECT_EQ(icon.id, product.id);
    EXPECT_EQ(icon.uri, "bytes://kesmark/" + product.id + ".svg");
    EXPECT_EQ(icon.scale, 1.0F);
    // The record of the catalog matches the image built into the program, and that image is the
    // file kept in the repository.
    EXPECT_EQ(icon.bytes.size(), product.icon.size);
    // Compared without lowering, so the built-in records have to hold their digests in the same
    // letter case that sha256_hex produces.
    EXPECT_EQ(sha256_hex(icon.bytes), product.icon.sha256);
    EXPECT_EQ(icon.bytes, test_files::read_file(testsupport::source_dir() / "model/src/icons" / (product.id + ".svg")));
    EXPECT_TRUE(icon.bytes.starts_with("<svg xmlns=\"http://www.w3.org/2000/svg\""));
    EXPECT_TRUE(icon.bytes.ends_with("</svg>\n"));
  }
  // The launcher's image is stored twice, as the first icon row and as a field of its own, and the
  // two must stay equal.
  EXPECT_EQ(profile.launcher_icon, profile.icons.front());
  EXPECT_EQ(profile.launcher_icon.uri, "bytes://kesmark/tolvane.svg");
  // The exact byte count means that any edit of this image that alters its length has to be
  // matched here as well as in the catalog record.
  EXPECT_EQ(profile.launcher_icon.bytes.size(), 579u);
}

// ---------------------------------------------------------------------------------------------
// The base profile and the active profile

using ActiveProfile = ProfileStateTest;

TEST_F(ActiveProfile, BuiltinStandsInUntilTheBaseIsSet) {
  EXPECT_EQ(model::active_profile().get(), &model::builtin_profile());
  // Naming the built-in profile as the base is accepted and leaves the same object active.
  EXPECT_TRUE(model::set_base_profile(model::builtin_profile()));
  EXPECT_EQ(model::active_profile().get(), &model::builtin_profile());

  // Once a base is set, a different one is refused and the first stays in force. The object is
  // static because a base profile is used by address and not as a copy.
  static const model::BrandProfile other{};
  EXPECT_FALSE(model::set_base_profile(other));
  EXPECT_EQ(model::active_profile().get(), &model::builtin_profile());
}

TEST_F(ActiveProfile, ProductLookupsUseTheBuiltinCatalogUntilOneIsInstalled) {
  std::optional<model::RepositoryProduct> launcher = model::find_repository_product("tolvane");
  ASSERT_TRUE(launcher.has_value());
  EXPECT_EQ(*launcher, model::builtin_catalog().front());
  EXPECT_FALSE(model::find_repository_product("nothing").has_value());
  // Ids are matched with their exact case; the product's id is "photo".
  EXPECT_FALSE(model::find_repository_product("Photo").has_value());

  ASSERT_TRUE(model::install_repository_catalog({product("alpha")}).ok());
  // An installed catalog replaces the built-in one for lookups completely. Ids found only in the
  // built-in catalog, the launcher's included, are no longer found.
  EXPECT_TRUE(model::find_repository_product("alpha").has_value());
  EXPECT_FALSE(model::find_repository_product("tolvane").has_value());
  EXPECT_FALSE(model::find_repository_product("photo").has_value());
}

TEST_F(ActiveProfile, ABaseProfileWithoutCatalogOverrideIgnoresInstalledCatalogs) {
  // Static because active_profile hands out this very object later, so it has to outlive the call
  // that sets it. The lambda allows one field of the copy to be changed before the object becomes
  // const.
  static const model::BrandProfile release_feed_profile = [] {
    model::BrandProfile profile = model::builtin_profile();
    profile.catalog_override = false;
    return profile;
  }();
  ASSERT_TRUE(model::set_base_profile(release_feed_profile));
  // The install itself reports success even though the active profile stays the base.
  ASSERT_TRUE(model::install_repository_catalog({product("alpha")}).ok());
  EXPECT_EQ(model::active_profile().get(), &release_feed_profile);
}

TEST_F(ActiveProfile, InstalledProfilesStayValidAfterTheyAreReplaced) {
  ASSERT_TRUE(model::install_repository_catalog({product("alpha")}).ok());
  // The snapshot is a temporary that ends with this statement, so the reference relies on
  // installed profiles being kept after a later install replaces them. The checks on first after
  // the second install read exactly such a replaced profile.
  const model::BrandProfile& first = *model::active_profile();
  EXPECT_NE(&first, &model::builtin_profile());
  ASSERT_TRUE(model::install_repository_catalog({product("beta")}).ok());
  const model::BrandProfile& second = *model::active_profile();
  EXPECT_NE(&second, &first);
  ASSERT_EQ(first.apps.size(), 1u);
  EXPECT_EQ(first.apps.front().id, "alpha");
  EXPECT_EQ(second.apps.front().id, "beta");
}

// ---------------------------------------------------------------------------------------------
TEST_F(ActiveProfile, ASnapshotKeepsItsProfileWhileAnotherThreadInstallsCatalogs) {
  ASSERT_TRUE(model::install_repository_catalog({product("alpha")}).ok());
  // Holding the snapshot in a variable keeps "alpha" readable through all 40 replacements below.
  const model::ProfileSnapshot taken = model::active_profile();
  std::atomic<bool> done{false};
  std::thread installer([&] {
    // EXPECT and not ASSERT: a fatal check would leave the lambda before done is set, and the
    // reading loop would never end. With the install of "alpha" this makes 41 installs, below the
    // limit of 128.
    for (int i = 1; i <= 40; ++i) EXPECT_TRUE(model::install_repository_catalog({product(numbered("p", i))}).ok());
    done = true;
  });
  // Reads the cell while it is replaced: each snapshot is one whole profile, and the one taken
  // first never changes.
  bool seen_done = false;
  while (!seen_done) {
    // The flag is read before the snapshot is taken. When it is seen as true, the loop still
    // finishes one pass, and that pass looks at the state after the installer's last catalog.
    seen_done = done.load();
    const model::ProfileSnapshot now = model::active_profile();
    ASSERT_NE(now, nullptr);
    ASSERT_EQ(now->apps.size(), 1u);
    ASSERT_EQ(taken->apps.size(), 1u);
    EXPECT_EQ(taken->apps.front().id, "alpha");
  }
  installer.join();
  EXPECT_EQ(taken->apps.front().id, "alpha");
  EXPECT_EQ(model::active_profile()->apps.front().id, numbered("p", 40));
}

// Installing catalogs: limits

using CatalogInstall = ProfileStateTest;

TEST_F(CatalogInstall, EmptyListAtStartChangesNothing) {
  // With nothing installed yet, an empty list is accepted but builds no profile, so the built-in
  // one remains the active object.
  EXPECT_TRUE(model::install_repository_catalog({}).ok());
  EXPECT_EQ(model::active_profile().get(), &model::builtin_profile());
  EXPECT_TRUE(model::find_repository_product("tolvane").has_value());
}

TEST_F(CatalogInstall, EmptyListAfterACatalogMakesAnEmptyProfile) {
  ASSERT_TRUE(model::install_repository_catalog({product("alpha"), product("tolvane")}).ok());
  ASSERT_TRUE(model::install_repository_catalog({}).ok());
  const model::BrandProfile& profile = *model::active_profile();
  // Once a catalog is in force, an empty list is a real replacement. It yields a new profile
  // without rows and does not bring the built-in profile or its lookups back.
  EXPECT_NE(&profile, &model::builtin_profile());
  EXPECT_TRUE(profile.apps.empty());
  EXPECT_TRUE(profile.details.empty());
  EXPECT_TRUE(profile.app_ids.empty());
  EXPECT_TRUE(profile.icons.empty());
  EXPECT_TRUE(profile.catalog_override);
  EXPECT_FALSE(model::find_repository_product("alpha").has_value());
  EXPECT_FALSE(model::find_repository_product("tolvane").has_value());
}

// Traced count: "first" is install 1, its repeat adds nothing, and p2 to p128 add 127, which makes
// 128. The next differing list is the 129th and is refused.
TEST_F(CatalogInstall, OneHundredTwentyEightInstallsPerRunAndRepeatsDoNotCount) {
  ASSERT_TRUE(model::install_repository_catalog({product("first")}).ok());
  const model::BrandProfile* installed = model::active_profile().get();
  // The same list again is no install: no new profile, nothing counted.
  ASSERT_TRUE(model::install_repository_catalog({product("first")}).ok());
  EXPECT_EQ(model::active_profile().get(), installed);
  for (int i = 2; i <= 128; ++i) {
    ASSERT_TRUE(model::install_repository_catalog({product(numbered("p", i))}).ok()) << i;
  }
  const model::BrandProfile* last = model::active_profile().get();
  Result<void> refused = model::install_repository_catalog({product("tiny", 1)});
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(), kLimitText);
  // A refusal has to leave everything in place: the same profile object and the same lookups as
  // before the call.
  EXPECT_EQ(model::active_profile().get(), last);
  EXPECT_TRUE(model::find_repository_product("p128").has_value());
  EXPECT_FALSE(model::find_repository_product("tiny").has_value());
  // The list in force may still be handed in again.
  EXPECT_TRUE(model::install_repository_catalog({product("p128")}).ok());
}

TEST_F(CatalogInstall, AtMost512Products) {
  std::vector<model::RepositoryProduct> products;
  // Each product declares an icon of one byte, so the declared icons add only 513 bytes and the
  // refusal comes from the number of products, not from the byte budget.
  for (int i = 0; i < 513; ++i) products.push_back(product(numbered("p", i), 1));
  Result<void> refused = model::install_repository_catalog(products);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(), kLimitText);
  EXPECT_EQ(model::active_profile().get(), &model::builtin_profile());

  // Dropping one product leaves exactly 512, the largest accepted list. It also shows that the
  // refused attempt does not block a later install.
  products.pop_back();
  ASSERT_TRUE(model::install_repository_catalog(products).ok());
  EXPECT_EQ(model::active_profile()->apps.size(), 512u);
}

// A one-product list whose catalog size is exactly `total`: the declared icon size makes up the
// difference to the JSON text, so no icon bytes exist anywhere.
std::vector<model::RepositoryProduct> list_of_size(const std::string& id, std::uint64_t total) {
  std::vector<model::RepositoryProduct> list = {repository_product(id)};
  // The declared size is itself written in the text, so changing it can change the text's length,
  // and one pass may miss the total. Suppose the text takes 400 bytes with a one-digit size and
  // the total is 1000: the first pass stores 600, the text grows to 402, the second stores 598,
  // and further passes change nothing. The total must be larger than the text, since the
  // subtraction is unsigned.
  for (int round = 0; round < 4; ++round) {
    const std::uint64_t text = model::catalog_size(list) - list.front().icon.size;
    list.front().icon.size = total - text;
  }
  // Confirms that the rounds have settled, because the limit test is only meaningful if the list
  // hits its size to the byte.
  EXPECT_EQ(model::catalog_size(list), total);
  return list;
}

TEST_F(CatalogInstall, ThirtyTwoMebibytesPerRunExactly) {
  const std::vector<model::RepositoryProduct> small = {product("small", 1000)};
  // The budget covers the sum of all installs in the run. If this list took 1,500 bytes,
  // 33,552,932 would remain: a list of that size fits and one of 33,552,933 does not.
  const std::uint64_t small_size = model::catalog_size(small);
  ASSERT_TRUE(model::install_repository_catalog(small).ok());

  // One byte over what is left is refused and changes nothing ...
  Result<void> refused = model::install_repository_catalog(list_of_size("big", k32MiB - small_size + 1));
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(), kLimitText);
  EXPECT_TRUE(model::find_repository_product("small").has_value());
  // ... while exactly what is left is accepted, after which nothing more fits.
  ASSERT_TRUE(model::install_repository_catalog(list_of_size("big", k32MiB - small_size)).ok());
  // This also proves that the refused list was not charged, as otherwise the exact remainder would
  // no longer have fitted.
  EXPECT_TRUE(model::find_repository_product("big").has_value());
  // Even an empty list costs two bytes for its brackets. It differs from the list in force, so it
  // counts as an install and finds no room.
  EXPECT_FALSE(model::install_repository_catalog({}).ok());
}

TEST_F(CatalogInstall, SizesSaturateInsteadOfWrapping) {
  // With wrapping arithmetic, twice this value plus a text of T bytes would come out as T - 2, a
  // small number that would pass the byte limit. Stopping at the maximum keeps the sum too large.
  const std::uint64_t huge = std::numeric_limits<std::uint64_t>::max();
  const std::vector<model::RepositoryProduct> list = {product("a", huge), product("b", huge)};
  EXPECT_EQ(model::catalog_size(list), huge);
  EXPECT_FALSE(model::install_repository_catalog(list).ok());
}

TEST_F(CatalogInstall, CatalogSizeIsTheCompactTextPlusDeclaredIconSizes) {
  // The empty list serializes to a pair of brackets, hence 2.
  EXPECT_EQ(model::catalog_size({}), 2u);
  const std::vector<model::RepositoryProduct> list = {product("a", 10), product("b", 32)};
  // 42 is 10 + 32, the two declared icon sizes. They count although no icon file exists.
  EXPECT_EQ(model::catalog_size(list), model::serialize_repository_products(list).size() + 42);
}

// ---------------------------------------------------------------------------------------------
// Installing catalogs: the rows of the new profile

using CatalogProfile = ProfileStateTest;

TEST_F(CatalogProfile, RowsOfEachProduct) {
  model::RepositoryProduct launcher = product("tolvane");
  model::RepositoryProduct known = product("photo");
  known.tagline.en = "Pictures, edited";
  model::RepositoryProduct unknown = product("newcomer");
  // The launcher is placed in the middle on purpose: it has to be recognised by its id and not by
  // its position.
  ASSERT_TRUE(model::install_repository_catalog({known, launcher, unknown}).ok());
  const model::BrandProfile& profile = *model::active_profile();

  EXPECT_EQ(profile.app_ids, (std::vector<model::ProfileAppId>{{"photo", "org.example.photo"},
                                                               {"tolvane", "org.example.tolvane"},
                                                               {"newcomer", "org.example.newcomer"}}));
  // Three products give three app ids in the list's order but only two app rows, since the
  // launcher gets no row of its own there.
  ASSERT_EQ(profile.apps.size(), 2u);
  const model::ProfileApp& photo = profile.apps[0];
  EXPECT_EQ(photo.id, "photo");
  EXPECT_EQ(photo.name, "Name of photo");
  // For an installed product the category shown is the English tagline, whereas the built-in rows
  // use the catalog's category.
  EXPECT_EQ(photo.category, "Pictures, edited");
  EXPECT_EQ(photo.repo, "");
  // An id known to the built-in profile takes over that row's flag, here 0. An unknown id counts
  // as new and gets 1, as the newcomer shows.
  EXPECT_EQ(photo.is_new, model::builtin_profile().apps.front().is_new);
  EXPECT_EQ(photo.is_new, 0);
  EXPECT_EQ(photo.accent, model::kDefaultAccent);
  const model::ProfileApp& newcomer = profile.apps[1];
  EXPECT_EQ(newcomer.id, "newcomer");
  EXPECT_EQ(newcomer.is_new, 1);
  EXPECT_EQ(newcomer.accent, model::kDefaultAccent);
  EXPECT_EQ(newcomer.dark, model::kDefaultDark);
  EXPECT_EQ(newcomer.light, model::kDefaultLight);

  ASSERT_EQ(profile.details.size(), 2u);
  // The tagline fills both the category and the description, so the same text appears twice in the
  // row.
  EXPECT_EQ(profile.details[0],
            (model::ProfileDetails{"photo", "Pictures, edited", "Pictures, edited", {}, {}, "Published builds only"}));
  EXPECT_EQ(profile.details[1].id, "newcomer");

  // Without cached files the built-in images serve the built-in ids; the newcomer has none.
  ASSERT_EQ(profile.icons.size(), 2u);
  // Icon rows do include the launcher, and they skip products without an image. Their index
  // therefore matches neither apps nor app_ids here, and rows have to be looked up by id.
  EXPECT_EQ(profile.icons[0], *icon_of(model::builtin_profile(), "photo"));
  EXPECT_EQ(profile.icons[1], model::builtin_profile().launcher_icon);
  EXPECT_EQ(icon_of(profile, "newcomer"), nullptr);
}

TEST_F(CatalogProfile, SharedFieldsComeFromTheBuiltinProfile) {
  ASSERT_TRUE(model::install_repository_catalog({product("alpha")}).ok());
  const model::BrandProfile& profile = *model::active_profile();
  const model::BrandProfile& builtin = model::builtin_profile();
  // The installed list has no launcher product at all, yet the launcher row remains, because it is
  // taken from the built-in profile and not from the catalog.
  EXPECT_EQ(profile.launcher, builtin.launcher);
  EXPECT_EQ(profile.site_url, builtin.site_url);
  EXPECT_EQ(profile.social_accounts, builtin.social_accounts);
  EXPECT_EQ(profile.tray_updates_one, builtin.tray_updates_one);
  EXPECT_EQ(profile.tray_updates_many, builtin.tray_updates_many);
  EXPECT_EQ(profile.tray_show, builtin.tray_show);
  EXPECT_EQ(profile.tray_visit_site, builtin.tray_visit_site);
  EXPECT_EQ(profile.tray_source_repository, builtin.tray_source_repository);
  EXPECT_EQ(profile.tray_community, builtin.tray_community);
  EXPECT_EQ(profile.tray_quit, builtin.tray_quit);
  EXPECT_EQ(profile.tray_check_updates, builtin.tray_check_updates);
  EXPECT_EQ(profile.brand_name, builtin.brand_name);
  EXPECT_EQ(profile.family_name, builtin.family_name);
  EXPECT_EQ(profile.trademark, builtin.trademark);
  EXPECT_EQ(profile.launcher_icon, builtin.launcher_icon);
  expect_catalog_profile_extras(profile);
}

TEST_F(CatalogProfile, TheInstalledCatalogIsACopy) {
  std::vector<model::RepositoryProduct> list = {product("alpha")};
  ASSERT_TRUE(model::install_repository_catalog(list).ok());
  // Changing the caller's list after the install must not show through in later lookups.
  list.front().name = "changed";
  EXPECT_EQ(model::find_repository_product("alpha")->name, "Name of alpha");
}

// One product whose icon record names a file of the scratch folder.
struct IconCase {
  // The cases fill these fields by position, so reordering them would silently swap the flags: the
  // three booleans in a row are missing, record_matches and upper_case_digest.
  std::string name;
  std::string product_id;
  std::string url;    // the icon record's address
  std::string bytes;  // the file's content; none written when `missing`
  bool missing = false;
  bool record_matches = true;  // the record's size and digest describe the bytes
  bool upper_case_digest = false;
  // Expected: the uri of the product's icon row, "builtin" for the built-in row, "" for none.
  std::string expected;
};

TEST_F(CatalogProfile, CachedIconFiles) {
  // The length is given explicitly so that exactly the eight signature bytes are taken. What
  // follows is plain text and no picture data, and the case still expects the file to be served.
  const std::string png = std::string("\x89PNG\r\n\x1A\n", 8) + "rest of the picture";
  const std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\"/>";
  // 256 × 1024 bytes, the largest cached file accepted. The content is no SVG at all, yet the case
  // expects an svg uri, so that ending is not derived from the bytes.
  const std::string at_cap(262'144, 'x');
  // The record of this file describes its size and digest correctly, which leaves the one extra
  // byte as the only reason to turn it down.
  const std::string over_cap(262'145, 'x');
  const std::vector<IconCase> cases = {
      {"verified svg", "newcomer", "https://example.test/i.svg", svg, false, true, false, "svg"},
      {"verified svg of a built-in id", "photo", "https://example.test/i.svg", svg, false, true, false, "svg"},
      {"verified png", "newcomer", "https://example.test/I.PNG", png, false, true, false, "png"},
      {"digest as written in the record", "newcomer", "https://example.test/i.svg", svg, false, true, true, "svg"},
      {"largest file", "newcomer", "https://example.test/i.svg", at_cap, false, true, false, "svg"},
      {"file one byte too large", "newcomer", "https://example.test/i.svg", over_cap, false, true, false, ""},
      {"too large, built-in id", "photo", "https://example.test/i.svg", over_cap, false, true, false, "builtin"},
      {"digest mismatch", "newcomer", "https://example.test/i.svg", svg, false, false, false, ""},
      {"digest mismatch, built-in id", "photo", "https://example.test/i.svg", svg, false, false, false, "builtin"},
      {"missing file", "newcomer", "https://example.test/i.svg", svg, true, true, false, ""},
      {"missing file, launcher", "tolvane", "https://example.test/i.svg", svg, true, true, false, "builtin"},
  };
  TempDir scratch;
  int round = 0;
  for (const IconCase& c : cases) {
    SCOPED_TRACE(c.name);
    model::RepositoryProduct p = product(c.product_id);
    // The name carries no extension, so the ending expected in the uri cannot come from the file's
    // path.
    const std::string file_name = numbered("icon-", ++round);
    // In the missing case the path points to a file that was never written, while the record is
    // still filled in as if it existed.
    p.icon_path = c.missing ? scratch.path() / file_name : write_file(scratch.path(), file_name, c.bytes);
    p.icon.url = c.url;
    p.icon.size = c.bytes.size();
    // The replacement has the length of a real digest and the size stays correct, so a mismatch
    // case fails on the digest alone.
    p.icon.sha256 = c.record_matches ? sha256_hex(c.bytes) : std::string(64, '0');
    if (c.upper_case_digest) {
      std::transform(p.icon.sha256.begin(), p.icon.sha256.end(), p.icon.sha256.begin(),
                     [](char ch) { return ch >= 'a' && ch <= 'f' ? static_cast<char>(ch - 'a' + 'A') : ch; });
    }
    // A second product makes every round a different list.
    ASSERT_TRUE(model::install_repository_catalog({p, product(numbered("round", round))}, size_and_digest_match).ok());
    const model::ProfileIcon* icon = icon_of(*model::active_profile(), c.product_id);
    if (c.expected.empty()) {
      // The fallback depends on the id: a product that the built-in profile knows keeps its
      // built-in image when the cached file is refused, and any other product gets no icon row.
      EXPECT_EQ(icon, nullptr);
    } else if (c.expected == "builtin") {
      ASSERT_NE(icon, nullptr);
      EXPECT_EQ(*icon, *icon_of(model::builtin_profile(), c.product_id));
    } else {
      ASSERT_NE(icon, nullptr);
      // The digest goes into the uri exactly as the record spells it, upper case included,
      // although the verifier compares it in lower case.
      EXPECT_EQ(icon->uri, "bytes://repo/example/" + p.icon.sha256 + "." + c.expected);
      EXPECT_EQ(icon->bytes, c.bytes);
      EXPECT_EQ(icon->scale, 1.0F);
    }
  }
}

TEST_F(CatalogProfile, WithoutAVerifierNoCachedFileIsTrusted) {
  TempDir scratch;
  const std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\"/>";
  model::RepositoryProduct photo = product("photo");
  model::RepositoryProduct newcomer = product("newcomer");
  // Iterates over pointers so that the two products themselves are filled in and not copies of
  // them.
  for (model::RepositoryProduct* p : {&photo, &newcomer}) {
    p->icon_path = write_file(scratch.path(), p->id + ".svg", svg);
    p->icon.size = svg.size();
    p->icon.sha256 = sha256_hex(svg);
  }
  // File, size and digest all agree here, so the absent verifier argument is the only reason why
  // neither file is used.
  ASSERT_TRUE(model::install_repository_catalog({photo, newcomer}).ok());
  EXPECT_EQ(*icon_of(*model::active_profile(), "photo"), *icon_of(model::builtin_profile(), "photo"));
  EXPECT_EQ(icon_of(*model::active_profile(), "newcomer"), nullptr);
}

TEST_F(CatalogProfile, ReadersSeeWholeProfilesWhileCatalogsAreInstalled) {
  std::atomic<bool> done{false};
  std::atomic<int> torn{0};
  std::vector<std::thread> readers;
  for (int t = 0; t < 3; ++t) {
    readers.emplace_back([&] {
      while (!done.load()) {
        // The built-in profile is exempt from the comparison below because it has 15 app rows
        // against 16 app ids, and it is active until the first install lands.
        const model::BrandProfile& profile = *model::active_profile();
        // Each installed list has as many app rows as app-id rows; a half-built profile would not.
        if (profile.apps.size() != profile.app_ids.size() && &profile != &model::builtin_profile()) ++torn;
        (void)model::find_repository_product("p1");
      }
    });
  }
  // 100 installs stay below the limit of 128. The lists have one to five products: for i = 7 they
  // are p0x7, p1x7 and p2x7. The round number in each id makes every list differ from the one
  // before, so none is skipped as a repeat, and no list contains the launcher, which would upset
  // the row counts.
  for (int i = 0; i < 100; ++i) {
    std::vector<model::RepositoryProduct> list;
    for (int j = 0; j <= i % 5; ++j) list.push_back(product(numbered(numbered("p", j) + "x", i)));
    ASSERT_TRUE(model::install_repository_catalog(list).ok());
  }
  // Has to come before the joins, since the readers loop until they see it.
  done = true;
  for (std::thread& reader : readers) reader.join();
  EXPECT_EQ(torn.load(), 0);
}

}  // namespace
}  // namespace tolvane::native
