/*
 * Runs the terminal face's modal dialogs: a message box with one OK button, and the About box.
 * Each loops until it is closed or until AbandonDialogs says the program must end. Drawing goes in
 * layers: draw_behind repaints the main window, then the frame and the items, then Present sends
 * the result once. Keys are read with a short wait, so the abandon check runs even when no key
 * comes. A resize, or a return from a nested message box, sets redraw so that every layer is drawn
 * again at the current screen size.
 */
#include "ui/tui/dialogs.h"

#include <algorithm>
#include <tuple>
#include <utility>
#include <vector>

#include "common/text.h"
#include "shell/about_box.h"
#include "ui/tui/cell_layout.h"

namespace marlwick::tui {
namespace {

// This wait bounds how long a dialog goes without checking AbandonDialogs.
constexpr int kDialogWaitMs = 100;
// Each mark is four columns; RunMessageBox carries its length as an indent into the wrap width and
// the line positions, and kNone adds nothing.
const char* MarkText(MessageMark mark) {
  switch (mark) {
    case MessageMark::kInformation:
      return "(i) ";
    case MessageMark::kWarning:
      return "(!) ";
    case MessageMark::kNone:
      break;
  }
  return "";
}

// A dialog's top-left cell: at the place's row, centred across the screen as the main window
// is.
std::pair<int, int> DialogOrigin(Screen& screen, int width, const DialogPlace& place) {
  // A negative top is clamped to row 0, and a dialog wider than the screen to column 0; width 30
  // on 80 columns gives left 25.
  return {std::max(0, place.top), std::max(0, (screen.Cols() - width) / 2)};
}

// A dialog's frame: its caption in a title bar, the rest blank. Returns the client area's
// top-left cell.
std::pair<int, int> DrawDialogFrame(Screen& screen, int height, int width,
                                    const std::string& caption, const DialogPlace& place) {
  auto [top, left] = DialogOrigin(screen, width, place);
  // The rectangle is blanked first, so the main window drawn behind does not show through the
  // dialog.
  for (int row = top; row < top + height; ++row) screen.Put(row, left, std::string(width, ' '));
  screen.Box(top, left, height, width, kFrame);
  screen.Put(top, left, std::string(width, ' '), kTitle);
  // The caption is centred over the title row: width 30 and a 10-character caption start 10
  // columns in.
  screen.Put(top, left + std::max(0, (width - static_cast<int>(caption.size())) / 2), caption,
             kTitle | kBold);
  // The client area starts one cell inside the border on both axes.
  return {top + 1, left + 1};
}

bool Inside(const MouseReport& mouse, int row, int col, int width) {
  // The test covers a single row, so a click on any other row misses.
  return mouse.row == row && mouse.col >= col && mouse.col < col + width;
}

}  // namespace

void RunMessageBox(Screen& screen, MainWindowEvents& events, const DrawBehind& draw_behind,
                   const std::string& text, const std::string& title, MessageMark mark,
                   const DialogPlace& place) {
  const std::string mark_text = MarkText(mark);
  const int indent = static_cast<int>(mark_text.size());
  const int kMinWidth = 24;
  // A narrower place still gets the minimum of 24 columns.
  int max_width = std::max(kMinWidth, place.max_width);
  // Three columns each side, and the mark's, are not the text's.
  std::vector<std::string> paragraphs;
  // Each paragraph is wrapped on its own, so the text's own line breaks survive.
  SplitString(kCrLf, NormalizeNewLines(text), paragraphs);
  std::vector<std::string> lines;
  for (const std::string& paragraph : paragraphs) {
    // Example: max_width 60 with the "(i) " mark leaves 60 - 6 - 4 = 50 columns for text.
    std::vector<std::string> wrapped = WrappedLines(paragraph, max_width - 6 - indent);
    lines.insert(lines.end(), wrapped.begin(), wrapped.end());
  }
  // The title counts toward the width so the caption fits its bar.
  int longest = static_cast<int>(title.size());
  for (const std::string& line : lines) {
    longest = std::max(longest, indent + static_cast<int>(line.size()));
  }
  // Example: a longest line of 40 gives 46, held between 24 and max_width.
  int width = std::min(std::max(longest + 6, kMinWidth), max_width);
  // Title row, a blank row, the lines, a blank row, the OK row and the bottom border: three lines
  // give a height of 8.
  int height = static_cast<int>(lines.size()) + 5;
  const std::string ok = "[ OK ]";
  bool redraw = true;
  while (!events.AbandonDialogs()) {
    // The origin is worked out on every pass, so the OK button's click target follows a resize
    // even before the redraw.
    auto [top, left] = DialogOrigin(screen, width, place);
    int ok_row = top + height - 2;
    // OK is centred within the client width, one column in from the left border.
    int ok_col = left + 1 + (width - 2 - static_cast<int>(ok.size())) / 2;
    if (redraw) {
      draw_behind();
      DrawDialogFrame(screen, height, width, title, place);
      for (size_t i = 0; i < lines.size(); ++i) {
        // The mark precedes only the first line; later lines keep the indent.
        if (i == 0 && indent > 0) screen.Put(top + 2, left + 3, mark_text, kBold);
        screen.Put(top + 2 + static_cast<int>(i), left + 3 + indent, lines[i]);
      }
      screen.Put(ok_row, ok_col, ok, kFocus);
      screen.Present();
      redraw = false;
    }
    int key = screen.ReadKey(kDialogWaitMs);
    switch (key) {
      case kEnter:
      case kEscape:
      case kSpace:
      // ReadKey lower-cases letters, so a capital O closes the box as well.
      case 'o':
        return;
      // ReadKey has already invalidated the screen, so this redraw is sent to the terminal whole.
      case kResize:
        redraw = true;
        break;
      case kMouse: {
        const MouseReport& mouse = screen.LastMouse();
        // Only a click on OK's own columns closes; motion and other mouse reports leave the box
        // open.
        if (mouse.kind == MouseReport::Kind::kClick &&
            Inside(mouse, ok_row, ok_col, static_cast<int>(ok.size()))) {
          return;
        }
        break;
      }
      default:
        break;
    }
  }
}

namespace {

// What a key or a click asks of the About box.
enum class AboutAction { kNone, kClose, kOpenLink, kMoveFocus, kRedraw };

// An About item's cells on the screen, the client area starting at `top`, `left`.
CellRect AboutCells(AboutItem item, const std::string& app_version, int top, int left) {
  // Shifting the client-relative cells by the client origin gives the same cells the items are
  // drawn in, so the mouse tests match what is shown.
  CellRect c = AboutItemCells(item, AboutText(item, app_version));
  c.row += top;
  c.col += left;
  return c;
}

void DrawAboutItems(Screen& screen, int top, int left, const std::string& app_version,
                    bool link_focused) {
  for (const AboutItemLayout& place : AboutLayout()) {
    std::string text = AboutText(place.id, app_version);
    CellRect c = AboutCells(place.id, app_version, top, left);
    switch (place.id) {
      case AboutItem::lblProduct:
        screen.Put(c.row, c.col, text, kBold);
        break;
      case AboutItem::Line1:
        screen.HorizontalLine(c.row, c.col, c.width, kFrame);
        break;
      case AboutItem::lblDisclaimer: {
        // The disclaimer is wrapped to its cell width; lines beyond its height are dropped.
        std::vector<std::string> lines = WrappedLines(text, c.width);
        for (int i = 0; i < c.height && i < static_cast<int>(lines.size()); ++i) {
          screen.Put(c.row + i, c.col, lines[static_cast<size_t>(i)]);
        }
        break;
      }
      case AboutItem::lblWebLink: {
        int pad = std::max(0, (c.width - static_cast<int>(text.size())) / 2);
        // The link shows the focus attribute when focused, and is bold otherwise.
        screen.Put(c.row, c.col + pad, text, kUnderline | (link_focused ? kFocus : kBold));
        break;
      }
      case AboutItem::cmdOK: {
        std::string face = "[ " + text + " ]";
        int pad = std::max(0, (c.width - static_cast<int>(face.size())) / 2);
        // OK is focused whenever the link is not, so exactly one of the two shows focus.
        screen.Put(c.row, c.col + pad, face, kBold | (link_focused ? kNormal : kFocus));
        break;
      }
      default:
        screen.Put(c.row, c.col, text);
        break;
    }
  }
}

AboutAction AboutKey(int key, bool link_focused) {
  switch (key) {
    case kEscape:
      return AboutAction::kClose;
    case kEnter:
    case kSpace:
      // Enter and Space act on whichever item has the focus.
      return link_focused ? AboutAction::kOpenLink : AboutAction::kClose;
    case kTab:
    case kBackTab:
    case kLeft:
    case kRight:
    case kUp:
    case kDown:
      // With only two focusable items, any movement key moves the focus to the other one.
      return AboutAction::kMoveFocus;
    case kResize:
      return AboutAction::kRedraw;
    default:
      return AboutAction::kNone;
  }
}

// OK closes on a click; the link opens on a double click only.
AboutAction AboutMouse(const MouseReport& mouse, const CellRect& ok, const CellRect& link) {
  // A single click on OK's row and columns closes.
  if (mouse.kind == MouseReport::Kind::kClick && Inside(mouse, ok.row, ok.col, ok.width)) {
    return AboutAction::kClose;
  }
  // The link needs a double click; a single click on it does nothing.
  if (mouse.kind == MouseReport::Kind::kDoubleClick &&
      Inside(mouse, link.row, link.col, link.width)) {
    return AboutAction::kOpenLink;
  }
  return AboutAction::kNone;
}

}  // namespace

void RunAboutBox(Screen& screen, MainWindowEvents& events, const DrawBehind& draw_behind,
                 const std::string& app_version, const DialogPlace& place) {
  // The client size plus one border cell on each side.
  const int width = kAboutClientWidth + 2;
  const int height = kAboutClientHeight + 2;
  bool link_focused = false;
  bool redraw = true;
  // These hold the client origin of the last drawing; the first pass always draws, so they are set
  // before any mouse report is tested.
  int top = 0, left = 0;
  while (!events.AbandonDialogs()) {
    if (redraw) {
      draw_behind();
      std::tie(top, left) = DrawDialogFrame(screen, height, width, kAboutCaption, place);
      DrawAboutItems(screen, top, left, app_version, link_focused);
      screen.Present();
      redraw = false;
    }
    int key = screen.ReadKey(kDialogWaitMs);
    // Mouse reports are tested against cells worked out from the last drawn origin; keys depend on
    // which item has the focus.
    AboutAction action =
        key == kMouse
            ? AboutMouse(screen.LastMouse(), AboutCells(AboutItem::cmdOK, app_version, top, left),
                         AboutCells(AboutItem::lblWebLink, app_version, top, left))
            : AboutKey(key, link_focused);
    switch (action) {
      case AboutAction::kClose:
        return;
      case AboutAction::kOpenLink:
        // When no link could be opened, a nested message box shows the address so it can be
        // copied.
        if (!events.OpenWebLink()) {
          // No browser here: the address is shown, to be copied.
          RunMessageBox(screen, events, draw_behind, kWebAddress, kAboutCaption, MessageMark::kNone,
                        place);
        }
        // The About box is drawn again whichever way the link went, since a nested box may have
        // covered it.
        redraw = true;
        break;
      case AboutAction::kMoveFocus:
        // Moving the focus changes the attributes of both items, so the box is redrawn.
        link_focused = !link_focused;
        redraw = true;
        break;
      case AboutAction::kRedraw:
        redraw = true;
        break;
      case AboutAction::kNone:
        break;
    }
  }
}

}  // namespace marlwick::tui
