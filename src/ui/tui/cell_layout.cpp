#include "ui/tui/cell_layout.h"

namespace marlwick::tui {
namespace {

constexpr int kTwipsPerColumn = 75;
constexpr int kTwipsPerRow = 240;

// One row: through the middle of a button, at the top of anything else. A width of 0 sizes
// the item to its text.
CellRect OneRow(int left, int width, int row_twips, int text_width) {
  int col = ColumnOf(left);
  return {RowOf(row_twips), col, width > 0 ? ColumnOf(left + width) - col : text_width, 1};
}

}  // namespace

int ColumnOf(int x_twips) { return (x_twips + kTwipsPerColumn / 2) / kTwipsPerColumn; }

int RowOf(int y_twips) { return (y_twips + kTwipsPerRow / 2) / kTwipsPerRow; }

CellRect MainItemCells(Control control, const std::string& caption) {
  const ControlLayout& item = MainWindowLayout()[static_cast<size_t>(control)];
  int text_width = static_cast<int>(caption.size());
  CellRect cells;
  switch (item.kind) {
    case ControlKind::kFrame:
      cells = OneRow(item.left, item.width, item.top, text_width);
      cells.height = RowOf(item.top + item.height) - cells.row + 1;
      break;
    case ControlKind::kButton:
      cells = OneRow(item.left, item.width, item.top + item.height / 2, text_width);
      break;
    default:
      cells = OneRow(item.left, item.width, item.top, text_width);
      break;
  }
  // An item inside a frame is placed from the frame's cell, so that the margin between the
  // frame's border and its items survives the rounding.
  if (item.container != item.id) {
    const ControlLayout& frame = MainWindowLayout()[static_cast<size_t>(item.container)];
    cells.row += RowOf(frame.top);
    cells.col += ColumnOf(frame.left);
  }
  return cells;
}

CellRect AboutItemCells(AboutItem item, const std::string& text) {
  const AboutItemLayout& place = AboutLayout()[static_cast<size_t>(item)];
  int text_width = static_cast<int>(text.size());
  if (item == AboutItem::cmdOK) {
    return OneRow(place.left, place.width, place.top + place.height / 2, text_width);
  }
  CellRect cells = OneRow(place.left, place.width, place.top, text_width);
  // The request for suggestions is two lines high: its text wraps.
  if (item == AboutItem::lblDisclaimer) cells.height = 2;
  return cells;
}

}  // namespace marlwick::tui
