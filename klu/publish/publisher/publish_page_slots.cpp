// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/publish/publisher/publish_page_slots.h"

#include "klu/publish/publisher/auto_placement_page.h"
#include "klu/publish/publisher/calendar_date_page.h"
#include "klu/publish/publisher/calendar_layout_page.h"
#include "klu/publish/publisher/finish_page.h"
#include "klu/publish/publisher/image_placement_page.h"
#include "klu/publish/publisher/image_text_page.h"
#include "klu/publish/publisher/page_format_page.h"
#include "klu/publish/publisher/paper_saver_page.h"
#include "klu/publish/publisher/template_select_page.h"

// Creates the page object for a wizard slot and marks whether leaving that page saves the
// settings; the caller owns the result.
std::unique_ptr<CPublishPage> MakePublishSlotPage(PublishSlot slot) {
  std::unique_ptr<CPublishPage> page;
  switch (slot) {
    // These two return at once and so keep the flag's default of FALSE.
    case kTemplateSelectSlot: return std::make_unique<CPublishTemplateSelect>();
    case kFinishSlot: return std::make_unique<CPublishFinish>();
    // The pages from here on reach the comparison with kPaperSaverSlot below, so the numeric order
    // of the PublishSlot values decides which of them save. A reordered or inserted value can
    // change that.
    case kFormatSlot: page = std::make_unique<CPublishFormat>(); break;
    case kImageTextSlot: page = std::make_unique<CPublishDTI>(); break;
    case kCalendar1Slot: page = std::make_unique<CPublishCalendar1>(); break;
    case kCalendar2Slot: page = std::make_unique<CPublishCalendar2>(); break;
    case kPaperSaverSlot: page = std::make_unique<CPublishPaperSaver>(); break;
    case kAutoPlaceSlot: page = std::make_unique<CPublishAutoPlace>(); break;
    case kImagePlaceSlot: page = std::make_unique<CPublishImagePlace>(); break;
    // An unlisted slot gives null and has to leave here, since the code below dereferences the
    // page.
    default: return nullptr;
  }
  // The pages of the format and the type's own settings belong to its settings group.
  page->SetSavesSettings(slot <= kPaperSaverSlot ? TRUE : FALSE);
  return page;
}
