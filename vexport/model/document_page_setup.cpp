// SPDX-License-Identifier: GPL-3.0-or-later
// The document's page setup as its document face reads and writes it: paper colour, unit,
// paper size and turn, margins with the master page's margin guides, and the origin.
#include <utility>

#include "vexport/model/color.h"
#include "vexport/model/document.h"
#include "vexport/model/node_helpers.h"
#include "vexport/model/units.h"
#include "vexport/model/page.h"

namespace vexport {
namespace {

// Keeps the page setup as it was given and derives from it the page rectangle, the origin and the
// margin guides in document units. SetPageSetup picks the fields to take by flag bits and works
// through them in a fixed order, since the origin and the guides are both placed from the
// rectangle that LayOutPage computes. GetPageSetup hands the stored values back, narrowed to
// float.
constexpr double kUnitsPerInch = 25400.0;
constexpr int32_t kHorizontal = 1;
constexpr int32_t kVertical = 0;

// The origin at its offsets from the page's top-left corner.
POINT OriginOnPage(const RECT& page, const tagPAGESETUP& setup) {
  // The fraction of a unit is cut off; an offset of 0.5 lies 12700 units from the page's edge.
  return {page.left + static_cast<int32_t>(setup.origin_x * kUnitsPerInch),
          page.top + static_cast<int32_t>(setup.origin_y * kUnitsPerInch)};
}

}  // namespace

void CKWDoc::SetModified(int32_t modified) {
  // Only a switch between zero and nonzero counts, so going from 1 to 2 stores the value without a
  // call. The flag is set before the callback runs.
  const bool changed = (modified != 0) != (modified_ != 0);
  modified_ = modified;
  if (changed && modified_callback_ != nullptr) modified_callback_(modified, modified_user_);
}

void CKWDoc::GetPageSetup(tagORVDOCINFO* info) const {
  if (info == nullptr) return;
  info->paper_color = static_cast<uint32_t>(page_setup_.paper_color);
  info->unit_index = page_setup_.unit_index;
  info->paper_width = static_cast<float>(page_setup_.paper_width);
  info->paper_height = static_cast<float>(page_setup_.paper_height);
  info->landscape = page_setup_.landscape;
  info->margin_left = static_cast<float>(page_setup_.margin_left);
  info->margin_right = static_cast<float>(page_setup_.margin_right);
  info->margin_top = static_cast<float>(page_setup_.margin_top);
  info->margin_bottom = static_cast<float>(page_setup_.margin_bottom);
  info->origin_x = static_cast<float>(page_setup_.origin_x);
  info->origin_y = static_cast<float>(page_setup_.origin_y);
}

void CKWDoc::LayOutPage() {
  int32_t width = static_cast<int32_t>(page_setup_.paper_width * kUnitsPerInch);
  int32_t height = static_cast<int32_t>(page_setup_.paper_height * kUnitsPerInch);
  // Only the rectangle is turned; the stored paper size stays as given. Paper of 8.5 by 11 gives
  // 215900 by 279400 units, and 279400 by 215900 in landscape.
  if (page_setup_.landscape != 0) std::swap(width, height);
  RECT& page = page_record_.page;
  // Centres the page in the record's area: a width of 215900 in 1000000 puts the left edge at
  // 392050. Right and bottom are added from there, so rounding in the halving can't change the
  // page's size.
  page.left = (page_record_.width - width) / 2;
  page.top = (page_record_.height - height) / 2;
  page.right = page.left + width;
  page.bottom = page.top + height;
}

void CKWDoc::MoveMarginGuides() {
  CKWPage* master = MasterPage();
  if (master == nullptr) return;
  const RECT& page = page_record_.page;
  const double s = page_setup_.scale;
  const int32_t left = page.left + static_cast<int32_t>(s * page_setup_.margin_left);
  const int32_t top = page.top + static_cast<int32_t>(s * page_setup_.margin_top);
  const int32_t right = page.right - static_cast<int32_t>(s * page_setup_.margin_right);
  const int32_t bottom = page.bottom - static_cast<int32_t>(s * page_setup_.margin_bottom);
  // The four lines run clockwise round the margin box: top, right, bottom, left. They are matched
  // to the master page's guides purely by order, so its first four guides must be the margin
  // guides in this sequence.
  const struct {
    int32_t kind, position, from, to;
  } lines[] = {{kHorizontal, top, left, right},
               {kVertical, right, top, bottom},
               {kHorizontal, bottom, right, left},
               {kVertical, left, bottom, top}};
  CNode* guide = master->GetFirstGuide();
  for (const auto& line : lines) {
    // With fewer than four guides, the remaining lines are dropped.
    if (guide == nullptr) return;
    master->MoveGuide(guide, line.kind, line.position, line.from, line.to);
    guide = master->GetNextGuide(guide);
  }
}

void CKWDoc::SetPageSetup(uint32_t flags, const tagORVDOCINFO* info) {
  if (info == nullptr) return;
  if ((flags & 0x01u) != 0) {
    page_setup_.paper_color = static_cast<int32_t>(info->paper_color);
    if (paper_ != nullptr) paper_->SetRGB(info->paper_color);
  }
  if ((flags & 0x02u) != 0) {
    if (unit_ != nullptr) SetUnit(unit_, info->unit_index);
    page_setup_.unit_index = info->unit_index;
  }
  // The turn is stored before the paper size is handled, so LayOutPage already sees it. Without
  // the 0x04 bit the call ends here: the rectangle stays as it is until the next layout, and the
  // margin and origin bits are not looked at.
  if ((flags & 0x08u) != 0) {
    page_setup_.landscape = info->landscape;
    if ((flags & 0x04u) == 0) return;
  }
  if ((flags & 0x04u) != 0) {
    page_setup_.paper_width = info->paper_width;
    page_setup_.paper_height = info->paper_height;
    LayOutPage();
    // The page's corner may have moved, so the origin is placed again from its stored offsets.
    origin_ = OriginOnPage(page_record_.page, page_setup_);
  }
  if ((flags & 0x10u) != 0) {
    page_setup_.margin_left = info->margin_left;
    page_setup_.margin_right = info->margin_right;
    page_setup_.margin_top = info->margin_top;
    page_setup_.margin_bottom = info->margin_bottom;
    // The guides belong to the master page, so the page list is held for writing while they move.
    srvLockForWrite(pages_);
    MoveMarginGuides();
    srvUnlock(pages_);
  }
  if ((flags & 0x20u) != 0) {
    page_setup_.origin_x = info->origin_x;
    page_setup_.origin_y = info->origin_y;
    origin_ = OriginOnPage(page_record_.page, page_setup_);
  }
}

}  // namespace vexport
