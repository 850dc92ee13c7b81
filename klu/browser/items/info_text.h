// SPDX-License-Identifier: GPL-3.0-or-later
// The information text of a browser cell: a token template expanded for one item into the
// small HTML subset that the text painter draws. Only the template's own markup counts: every
// metadata value is written escaped, so a title such as "<b>" or "<a href=...>" is drawn as
// the characters it holds. Links open only for web and mail addresses, and command links
// ("menu://") only when the template itself spells them.
#pragma once

#include <string>

#include "kba/folder_items.h"
#include "kba/orv_unknown.h"

namespace klu::browser {

// The fixed tooltip template of a mark's region (text, camera, keywords, colour label, GPS),
// or null for the other regions, which show the user's cell tooltip.
const wchar_t* MarkTooltipTemplate(int region);

// The information text of one folder entry, kept in the folder's data slot: the expanded
// text, how far it is scrolled, its height and its links as last drawn.
class HTP_InfoPane_UserData final : public COrvUnknown<IUnknown, IID_IUnknown> {
 public:
  // A new object with one reference already taken, or null without memory.
  static HTP_InfoPane_UserData* Create(const std::wstring& text);
  ~HTP_InfoPane_UserData() override;

  const std::wstring& text() const { return text_; }
  int scroll_offset = 0;
  int text_height = 0;
  // Replaces the link hit-test handle of the last drawing (the old one is freed).
  void SetLinks(void* hit_test);
  void* links() const { return links_; }

 private:
  explicit HTP_InfoPane_UserData(std::wstring text) : text_(std::move(text)) {}
  std::wstring text_;
  void* links_ = nullptr;
};

// Expands the template for the item with the search hits of the entry wrapped in <h> and
// </h> and every value escaped. S_OK with the text (empty when the expansion gives nothing),
// E_PENDING when the item's search hits are still being looked up, another error when they
// cannot be had.
HRESULT ExpandInfoText(IKdaItem* item, const std::wstring& info_template, std::wstring* text);

// Expands a tooltip template for the item as plain text (values as they stand). Empty when
// there is no item or nothing to show.
std::wstring ExpandTooltipText(IKdaItem* item, const std::wstring& tooltip_template);

// Whether a link of an information text drawn from `info_template` may be opened: http,
// https and mailto addresses, and "menu://" command links spelled in the template's text.
bool IsInfoLinkAllowed(const std::wstring& address, const std::wstring& info_template);

}  // namespace klu::browser
