#pragma once

#include <cstdint>
#include <string_view>

namespace marlwick {

// The board's own spelling of the ID3v1 genre names; "" for a number without one.
std::string_view GenreName(uint8_t genre);

}  // namespace marlwick
