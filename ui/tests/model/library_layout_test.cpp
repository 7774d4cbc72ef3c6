// The library's geometry and cell texts: grid columns and card cells, the table's columns, a
// row's cells and separators, the card number and hover tint.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library_rows.h"
#include "ui/app/format.h"
#include "ui/views/library/apps_table_model.h"
#include "ui/views/library/cards_grid_model.h"

namespace tolvane::ui {
namespace {

using testing::LibraryTest;
using testing::RowOf;

// Checks the plain functions that turn a width, a count or an app row into positions, colours and
// texts, with no drawing involved. The grid tests take the geometry from grid_geometry and ask it
// for card rectangles. The table tests pass the columns from table_columns on to the cell
// rectangles, and a row goes through app_state before table_cells makes its texts. Tests on the
// LibraryCells fixture load a library first, because they read the active profile and its apps;
// the others need no setup.
TEST(LibraryGrid, ColumnsCardsAndHeight) {
  struct Case {
    float width;
    std::size_t count;
    bool catalog;
    std::size_t columns;
    std::size_t rows;
    float card_width;
    float height;
  };
  // Neighbouring cards share a one-point border, so a card is (width + columns - 1) / columns
  // wide: 959 in two columns gives 960 / 2 = 480. Rows repeat every 279 points (359 for a catalog)
  // and one closing point is added, so a single row is 280 high. The third column starts at
  // exactly 960. A width of 0 still has one column, and no apps means height 0, without the
  // closing point.
  const std::vector<Case> cases = {
      {959, 4, false, 2, 2, 480, 2 * 279 + 1},   {960, 4, false, 3, 2, 962.0f / 3, 2 * 279 + 1},
      {300, 2, false, 1, 2, 300, 2 * 279 + 1},   {0, 1, false, 1, 1, 0, 280},
      {700, 5, true, 2, 3, 350.5f, 3 * 359 + 1}, {700, 0, true, 2, 0, 350.5f, 0},
  };
  for (const Case& c : cases) {
    const GridGeometry grid = grid_geometry(c.width, c.count, c.catalog);
    EXPECT_EQ(grid.columns, c.columns) << c.width;
    EXPECT_EQ(grid.rows, c.rows) << c.width;
    EXPECT_FLOAT_EQ(grid.card_width, c.card_width) << c.width;
    EXPECT_FLOAT_EQ(grid.size.y, c.height) << c.width;
    EXPECT_EQ(grid.size.x, c.width);
  }
  // Three cards in two columns put index 2 at the start of the second row. Card 1 ends at 969,
  // which is the origin 10 plus the full width 959, so the overlap loses nothing at the right
  // edge.
  const GridGeometry grid = grid_geometry(959, 3, false);
  EXPECT_EQ(grid.card({10, 20}, 0), (Rect{10, 20, 490, 300}));
  EXPECT_EQ(grid.card({10, 20}, 1), (Rect{489, 20, 969, 300})) << "479 pt apart: the borders overlap";
  EXPECT_EQ(grid.card({10, 20}, 2), (Rect{10, 299, 490, 579}));
}

// Of a run of rows 100 pt apart, 90 tall, with 300 to 500 in sight: while keys lead focus, those in
// sight, the one just past each edge, and the first and last, whatever the scroll; otherwise those
// in sight alone.
TEST(LibraryGrid, DrawnItemsAreThoseInSightAndWhileKeysLeadTheRowBeyondEachEdgeAndTheEnds) {
  const Rect sight{0, 300, 100, 500};
  // Item i covers 100 * i to 100 * i + 90, so with 300 to 500 in sight item 5 only touches the
  // lower edge and does not count as seen. Keys widen the range by one pitch to 200 to 600: item 2
  // (200 to 290) comes in, while item 1 ends at 190 and item 6 starts at 600.
  const auto drawn = [&](std::size_t index, std::size_t count, bool keys) {
    const Rect item = Rect::from_min_size({0.0f, 100.0f * static_cast<float>(index)}, {100.0f, 90.0f});
    return draws_library_item(item, 100.0f, sight, index, count, keys);
  };
  const auto rows = [&](bool keys) {
    std::vector<std::size_t> drawn_rows;
    for (std::size_t i = 0; i < 40; ++i) {
      if (drawn(i, 40, keys)) drawn_rows.push_back(i);
    }
    return drawn_rows;
  };
  EXPECT_EQ(rows(true), (std::vector<std::size_t>{0, 2, 3, 4, 5, 39}))
      << "3 and 4 in sight, 2 and 5 beyond the edges, 0 and 39 the ends; 1 and 6 lie a whole row away";
  EXPECT_EQ(rows(false), (std::vector<std::size_t>{3, 4})) << "with the pointer, what is in sight alone";
  // The only item covers 0 to 90, outside the visible range, and is drawn because it is both the
  // first and the last.
  EXPECT_TRUE(drawn(0, 1, true)) << "a library of one";
  EXPECT_FALSE(draws_library_item({0, 700, 100, 790}, 100.0f, {0, 300, 0, 500}, 7, 40, true))
      << "nothing is in sight of an empty area";
}

// Each test calls use_library first: until then the fixture's app is empty and app_at has nothing
// to read.
class LibraryCells : public LibraryTest {};

TEST_F(LibraryCells, CardNumberAndTint) {
  use_library(12);
  EXPECT_EQ(card_number(*model::active_profile(), "app01"), "01");
  EXPECT_EQ(card_number(*model::active_profile(), "app12"), "12");
  EXPECT_EQ(card_number(*model::active_profile(), "nothing"), "");
  const Colour background = opaque(0x121316);
  // Without hover the background comes back unchanged, so a card at rest shows no seam against it.
  EXPECT_EQ(card_fill(background, {0xff, 0x00, 0x00}, 0.0f), background);
  // 0x12 + (0xff - 0x12) * 0.05 = 29.85 → 30; 0x13 * 0.95 = 18.05 → 18; 0x16 * 0.95 = 20.9 → 21.
  EXPECT_EQ(card_fill(background, {0xff, 0x00, 0x00}, 1.0f), opaque(0x1e1215));
  // Rounds to the nearest step of 1/32: 10.01 * 32 = 320.32 goes to 320, and 10.02 * 32 = 320.64
  // goes to 321, which is 10.03125.
  EXPECT_EQ(round_to_32nd(10.01f), 10.0f);
  EXPECT_EQ(round_to_32nd(10.02f), 10.03125f);
}

TEST(LibraryTable, ColumnsTakeFixedWidthsAndTheAppColumnTheRest) {
  const auto wide = table_columns(1000);
  // The five fixed columns add up to 654, which leaves 1000 - 654 = 346 for the app column.
  const std::vector<float> expected{346, 176, 84, 84, 104, 206};
  for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(wide[i].width, expected[i]) << i;
  // The rest would be negative here (600 - 654), so the app column stops at its minimum of 220.
  EXPECT_EQ(table_columns(600)[0].width, 220);
  EXPECT_EQ(wide[0].header, "App");
  EXPECT_EQ(wide[0].key, SortKey::Name);
  EXPECT_EQ(wide[2].header, "Installed");
  EXPECT_EQ(wide[4].key, SortKey::Released);
  // The last column has neither a sort key nor a header text, so code that reads a column's key
  // must cope with nullopt.
  EXPECT_EQ(wide[5].key, std::nullopt);
  EXPECT_EQ(wide[5].header, "");
}

TEST(LibraryTable, CellsLeftToRightAndMirrored) {
  const auto columns = table_columns(1000);
  EXPECT_EQ(table_width(columns), 1000);
  const auto ltr = table_cell_rects(columns, 10, 5, 62, false);
  EXPECT_EQ(ltr[0], (Rect{10, 5, 356, 67}));
  EXPECT_EQ(ltr[5], (Rect{804, 5, 1010, 67}));
  // Mirroring keeps the same outer edges, 10 and 1010, and lays the columns from the right: the
  // app column takes 1010 - 346 = 664 to 1010 and the next one ends where it starts.
  const auto rtl = table_cell_rects(columns, 10, 5, 62, true);
  EXPECT_EQ(rtl[0], (Rect{664, 5, 1010, 67}));
  EXPECT_EQ(rtl[1], (Rect{488, 5, 664, 67}));
  EXPECT_EQ(rtl[5], (Rect{10, 5, 216, 67}));
}

TEST(LibraryTable, SeparatorsUnderEveryRowButTheLastId) {
  EXPECT_TRUE(row_has_separator(0, 3));
  EXPECT_TRUE(row_has_separator(1, 3));
  EXPECT_FALSE(row_has_separator(2, 3));
  EXPECT_FALSE(row_has_separator(0, 1));
  // An empty table must give false as well; a comparison with count - 1 would wrap around for an
  // unsigned count of 0.
  EXPECT_FALSE(row_has_separator(0, 0));
}

TEST(LibraryTable, TheBuildNoticeGoesUnderTheBadgeWhenTheyDoNotFitSideBySide) {
  struct Case {
    const char* what;
    Vec2 badge;
    Vec2 notice;
    StatusCellLayout expected;
  };
  // A 176-point cell 62 high, 8 points between the two.
  const Case cases[] = {
      {"no notice", {120, 20}, {0, 0}, {false, 0, 21}},
      {"both fit beside each other", {70, 20}, {80, 16}, {false, 80, 21}},
      {"exactly fits", {88, 20}, {80, 16}, {false, 80, 21}},
      {"one point too wide: under the badge", {89, 20}, {80, 16}, {true, 80, 9}},
      {"a long pill and a long word", {150, 20}, {120, 16}, {true, 120, 9}},
      {"wider than the cell: cut to it", {150, 20}, {200, 16}, {true, 176, 9}},
  };
  for (const Case& c : cases) {
    // Side by side needs badge + 8 + notice <= 176: 88 + 8 + 80 fits exactly, 89 does not. The
    // content is centred in the height: (62 - 20) / 2 = 21 for one line, (62 - 20 - 8 - 16) / 2 =
    // 9 when stacked.
    const StatusCellLayout got = status_cell_layout(176, 62, c.badge, c.notice, 8);
    EXPECT_EQ(got.stacked, c.expected.stacked) << c.what;
    EXPECT_EQ(got.notice_width, c.expected.notice_width) << c.what;
    EXPECT_EQ(got.top, c.expected.top) << c.what;
  }
}

TEST_F(LibraryCells, RowCells) {
  use_library(1);
  const std::int64_t now = 1'700'000'000;
  // A fixed now keeps the relative dates independent of the clock. The RowOf chains turn into an
  // AppRow when passed in here.
  const auto cells = [&](const AppRow& r) { return table_cells(r, app_state(r, 0, 0, true), true, now); };
  const TableCells update = cells(RowOf(app_at(0)).found("2.1.0", now - 3 * 86400).at("2.0.0"));
  EXPECT_EQ(update.status.text, "Update available");
  EXPECT_EQ(update.installed, "2.0.0");
  EXPECT_TRUE(update.installed_known);
  EXPECT_EQ(update.latest, "2.1.0");
  EXPECT_TRUE(update.latest_is_update);
  EXPECT_EQ(update.released, format_date(now - 3 * 86400));
  EXPECT_EQ(update.released_hover, "3 days ago");
  EXPECT_EQ(update.status_hover, std::nullopt);

  const TableCells fresh = cells(RowOf(app_at(0)).found("1.0.0", std::nullopt));
  EXPECT_EQ(fresh.installed, "—");
  EXPECT_FALSE(fresh.installed_known);
  EXPECT_EQ(fresh.latest, "1.0.0");
  // Nothing is installed, so the release found is no update, although it is the latest version.
  EXPECT_FALSE(fresh.latest_is_update);
  EXPECT_EQ(fresh.released, "—") << "no publication time";
  EXPECT_EQ(fresh.released_hover, std::nullopt);

  const TableCells failed = cells(RowOf(app_at(0)).offline("the server answered 503"));
  EXPECT_EQ(failed.latest, "—");
  EXPECT_EQ(failed.released, "—");
  EXPECT_EQ(failed.status_hover, "Couldn't check for updates: the server answered 503");
  // The running job decides the status text even though this row has no check result.
  EXPECT_EQ(cells(RowOf(app_at(0)).downloading(1, 2)).status.text, "Downloading…");
}

}  // namespace
}  // namespace tolvane::ui
