// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/publish/publisher/publish_page_slots.h"

namespace {

// The blank page that holds a slot whose page the wizard does not offer yet.
constexpr UINT kBlankSlotTemplate = 3281;

}  // namespace

std::unique_ptr<CPublishPage> MakePublishSlotPage(PublishSlot slot) {
  auto page = std::make_unique<CPublishPage>(kBlankSlotTemplate);
  // The pages of the format and the type's own settings belong to its settings group.
  page->SetSavesSettings(slot <= kPaperSaverSlot ? TRUE : FALSE);
  return page;
}
