#pragma once

#include <array>
#include <string>

namespace marlwick {

// The About box frmAbout: its items, in twips relative to the dialog, and their texts.
enum class AboutItem {
  lblProduct,
  lblTitle,
  lblVersion,
  lblNotice,
  Line1,
  lblDisclaimer,
  lblWebLink,
  cmdOK,
};
inline constexpr size_t kAboutItemCount = static_cast<size_t>(AboutItem::cmdOK) + 1;

struct AboutItemLayout {
  AboutItem id;
  int left, top, width, height;
};

inline constexpr char kAboutCaption[] = "Marlwick - About";
inline constexpr int kAboutWidthTwips = 5175;
inline constexpr int kAboutHeightTwips = 2415;

// The project's own notice and addresses, shown nowhere else.
inline constexpr char kOwnershipNotice[] = "Copyright (c) 2026 the Marlwick developers.";
inline constexpr char kSupportAddress[] = "marlwick@users.example.org";
inline constexpr char kWebAddress[] = "https://marlwick.example.org/";

const std::array<AboutItemLayout, kAboutItemCount>& AboutLayout();

// The text of an item as the dialog shows it once loaded ("" for the line and the button's
// place is its caption "OK").
std::string AboutText(AboutItem item, const std::string& app_version);

}  // namespace marlwick
