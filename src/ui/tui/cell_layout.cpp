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
  int left = item.left;
  int top = item.top;
  if (item.container != item.id) {
    const ControlLayout& frame = MainWindowLayout()[static_cast<size_t>(item.container)];
    left += frame.left;
    top += frame.top;
  }
  int text_width = static_cast<int>(caption.size());
  switch (item.kind) {
    case ControlKind::kFrame: {
      CellRect cells = OneRow(left, item.width, top, text_width);
      cells.height = RowOf(top + item.height) - cells.row + 1;
      return cells;
    }
    case ControlKind::kButton:
      return OneRow(left, item.width, top + item.height / 2, text_width);
    default:
      return OneRow(left, item.width, top, text_width);
  }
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
