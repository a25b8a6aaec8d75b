#include "sync/progress_figure.h"

#include <cmath>

namespace marlwick {

std::optional<int64_t> ProgressFigure(const WalkPosition& position, int offset) {
  if (position.group_count <= 0) return std::nullopt;
  double share = static_cast<double>(position.group_number) /
                 static_cast<double>(2 * position.group_count) * 100.0;
  return std::lrint(share) + offset;  // the default rounding mode rounds half to even
}

}  // namespace marlwick
