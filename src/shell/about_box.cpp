/*
 * Supplies the About dialog's fixed item rectangles in twips and the text of each item, built from
 * the given version and the notice and address constants of the header.
 */
#include "shell/about_box.h"

namespace marlwick {

const std::array<AboutItemLayout, kAboutItemCount>& AboutLayout() {
  using A = AboutItem;
  // Built once on first call; entries follow AboutItem order, and Line1 has height 0.
  static const std::array<AboutItemLayout, kAboutItemCount> kLayout = {{
      {A::lblProduct, 120, 120, 705, 195},
      {A::lblTitle, 960, 120, 4035, 255},
      {A::lblVersion, 120, 360, 4815, 255},
      {A::lblNotice, 120, 720, 4815, 255},
      {A::Line1, 120, 1200, 4920, 0},
      {A::lblDisclaimer, 120, 1320, 4935, 495},
      {A::lblWebLink, 120, 2040, 3615, 255},
      {A::cmdOK, 3960, 1920, 1095, 375},
  }};
  return kLayout;
}

std::string AboutText(AboutItem item, const std::string& app_version) {
  switch (item) {
    case AboutItem::lblProduct:
      return "Marlwick";
    case AboutItem::lblTitle:
      return "- File Database Synchronizer for Holtmere";
    case AboutItem::lblVersion:
      // A version of "2.1" reads "Version 2.1".
      return "Version " + app_version;
    case AboutItem::lblNotice:
      return kOwnershipNotice;
    case AboutItem::Line1:
      return "";
    case AboutItem::lblDisclaimer:
      return std::string(
                 "If you have any suggestions or comments regarding this program, send "
                 "an email to ") +
             kSupportAddress + ".";
    case AboutItem::lblWebLink:
      return kWebAddress;
    case AboutItem::cmdOK:
      return "OK";
  }
  // Reached only for a value outside the enum.
  return "";
}

}  // namespace marlwick
