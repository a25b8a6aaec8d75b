/*
 * Writes the window's counters and percentage figure as label text, reading a counter back from
 * its label each time.
 */
#include "sync/window_figures.h"

#include <cmath>

#include "common/text.h"

namespace marlwick {

void AddToCounter(WindowPort& window, Label counter, int64_t amount) {
  std::string text = Trim(window.LabelText(counter));
  int64_t value = 0;
  try {
    // Empty or non-numeric text counts as 0: "12" plus 3 shows "15", "abc" plus 3 shows "3".
    value = text.empty() ? 0 : std::stoll(text);
  } catch (const std::exception&) {
    value = 0;
  }
  window.SetLabelText(counter, std::to_string(value + amount));
}

void ShowProgress(WindowPort& window, const WalkPosition& position, int offset) {
  if (position.group_count > 0) {
    // Example: group 3 of 10 with offset 50 gives 3 / 20 * 100 = 15, shown as "(65%)"; halving
    // keeps one scan within 50 points while the group number stays within the count.
    double share = static_cast<double>(position.group_number) /
                   static_cast<double>(2 * position.group_count) * 100.0;
    long percent = std::lrint(share) + offset;  // the default rounding mode rounds half to even
    window.SetLabelText(Label::kPctDone, "(" + std::to_string(percent) + "%)");
  }
  window.DoEvents();
}

}  // namespace marlwick
