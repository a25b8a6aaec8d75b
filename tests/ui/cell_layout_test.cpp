/*
 * Checks the text-mode cell layout of the main window and the about box. Every placed item must
 * stay inside the client area and its frame. No two visible items may overlap. Check boxes must
 * fit their captions, and about-box items must keep fixed rows.
 */
#include "ui/tui/cell_layout.h"

#include <gtest/gtest.h>

namespace marlwick::tui {
namespace {

// Strict comparisons keep the frame's border cells free. For example, in a frame at row 2 with
// height 5, an item may use only rows 3 to 5.
bool Inside(const CellRect& item, const CellRect& frame) {
  return item.row > frame.row && item.row + item.height < frame.row + frame.height &&
         item.col > frame.col && item.col + item.width < frame.col + frame.width;
}

// Edges are half-open, so touching rectangles do not overlap. A rectangle at col 0 with width 4
// and one at col 4 do not clash.
bool Overlap(const CellRect& a, const CellRect& b) {
  return a.row < b.row + b.height && b.row < a.row + a.height && a.col < b.col + b.width &&
         b.col < a.col + a.width;
}

TEST(CellLayoutTest, EveryItemInsideItsFrameAndTheWindowInsideTheClientArea) {
  for (const ControlLayout& item : MainWindowLayout()) {
    // Menus and the file list are left out of these placement checks.
    if (item.kind == ControlKind::kMenu || item.kind == ControlKind::kFileList) continue;
    CellRect cells = MainItemCells(item.id, item.caption);
    EXPECT_GE(cells.col, 0) << item.name;
    EXPECT_LE(cells.col + cells.width, kMainClientWidth) << item.name;
    EXPECT_LE(cells.row + cells.height, kMainClientHeight) << item.name;
    if (item.container != item.id) {
      // container indexes the layout array. An item whose container is itself has no frame to fit
      // inside.
      const ControlLayout& frame = MainWindowLayout()[static_cast<size_t>(item.container)];
      EXPECT_TRUE(Inside(cells, MainItemCells(frame.id, frame.caption))) << item.name;
    }
  }
  // Title, menu bar, client area, bottom border and the hint line in 80 x 24.
  EXPECT_LE(kMainClientWidth + 2, 80);
  EXPECT_LE(kMainClientHeight + 4, 24);
}

TEST(CellLayoutTest, NoTwoVisibleItemsShareACell) {
  // The check boxes hold "[X] " and their caption; a label holds its longest text.
  std::vector<std::pair<const char*, CellRect>> placed;
  for (const ControlLayout& item : MainWindowLayout()) {
    if (item.kind == ControlKind::kMenu || item.kind == ControlKind::kFileList ||
        item.kind == ControlKind::kFrame || item.id == Control::cmdStop) {
      continue;  // Cancel takes Update's place, and only one of the two shows
    }
    CellRect cells = MainItemCells(item.id, item.caption);
    if (item.kind == ControlKind::kCheckBox) {
      EXPECT_GE(cells.width, static_cast<int>(std::string(item.caption).size()) + 4) << item.name;
    }
    // Each item is checked against every item placed before it, so each pair is compared once.
    for (const auto& [name, other] : placed)
      EXPECT_FALSE(Overlap(cells, other)) << item.name << name;
    placed.emplace_back(item.name, cells);
  }
}

TEST(CellLayoutTest, AboutBoxFitsAndKeepsItsRows) {
  struct Case {
    AboutItem item;
    int row;
  } cases[] = {{AboutItem::lblProduct, 1},    {AboutItem::lblVersion, 2},
               {AboutItem::lblNotice, 3},     {AboutItem::Line1, 5},
               {AboutItem::lblDisclaimer, 6}, {AboutItem::lblWebLink, 9},
               {AboutItem::cmdOK, 9}};
  for (const Case& c : cases) {
    // The item's real text, built with a version string, decides its width, so the width check
    // sees the actual length.
    CellRect cells = AboutItemCells(c.item, AboutText(c.item, "1.7.070301"));
    EXPECT_EQ(cells.row, c.row) << static_cast<int>(c.item);
    EXPECT_LE(cells.col + cells.width, kAboutClientWidth) << static_cast<int>(c.item);
    EXPECT_LE(cells.row + cells.height, kAboutClientHeight) << static_cast<int>(c.item);
  }
  // The web link and OK share row 9, so only their columns keep them apart.
  EXPECT_FALSE(Overlap(AboutItemCells(AboutItem::lblWebLink, kWebAddress),
                       AboutItemCells(AboutItem::cmdOK, "OK")));
}

}  // namespace
}  // namespace marlwick::tui
