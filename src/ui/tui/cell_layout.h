#pragma once

#include <string>

#include "shell/about_box.h"
#include "shell/main_window_layout.h"

namespace marlwick::tui {

// A place in character cells, relative to a window's client area.
struct CellRect {
  int row = 0;
  int col = 0;
  int width = 0;
  int height = 1;
};

// The designed twips scaled to cells: 75 twips a column and 240 a row (the check boxes' pitch),
// each edge rounded to the nearest cell, so that the main window's client area is 67 x 18
// cells and the whole window with its title, menu and hint lines fits an 80 x 24 terminal.
int ColumnOf(int x_twips);
int RowOf(int y_twips);

inline constexpr int kMainClientWidth = 67;
inline constexpr int kMainClientHeight = 18;
// As wide as the main window's: the About box's items end at its last column.
inline constexpr int kAboutClientWidth = 67;
inline constexpr int kAboutClientHeight = 11;

// Where an item of the main window lies in the client area. A frame spans its border rows;
// a button or label takes the one row through its middle; a label sized to its text is as
// wide as `caption`.
CellRect MainItemCells(Control control, const std::string& caption);
// Where an item of the About box lies in its client area.
CellRect AboutItemCells(AboutItem item, const std::string& text);

}  // namespace marlwick::tui
