// SPDX-License-Identifier: GPL-3.0-or-later
#include "kbadlgs/properties/text_page.h"

#include <algorithm>

#include "kba/kim_info.h"
#include "kbadlgs/res/text_origin_ids.h"
#include "platform/com/unknown.h"
#include "platform/ui/combobox.h"
#include "platform/ui/user.h"

namespace {

// Carries a photo's texts and rating between an item and the page's controls. The texts go through
// `fields`, which knows item ids and controls, while the rating has its own pair of values, now
// and at load. LoadData sets the state that IsModified and SaveData later compare with the
// controls, so it has to run before them. The label name field is the one source for the label:
// OnCommand passes typed names to the picker, and WindowProc puts the picker's choice back into
// the field.
constexpr uint32_t kTitleItem = 4, kAuthorItem = 5, kCopyrightItem = 8, kDescriptionItem = 6;
constexpr uint32_t kCaptionWriterItem = 41, kLabelItem = 107, kRatingItem = 91;
constexpr int kMaxRating = 5;

// The item's rating: 0 without one, else its value within 0 to 5. Also whether it can be changed.
int ReadRating(IKdaItem* item, bool* readOnly) {
  InfoItemDetails details{};
  details.id = kRatingItem;
  // A stored value of another type counts as no rating.
  const bool found = item->GetDetailValue(nullptr, &details) == S_OK && details.type == kInfoTypeInteger;
  *readOnly = IsDetailReadOnly(details);
  // A stored 7 gives 5 and a stored -1 gives 0.
  return found ? std::clamp(details.value.integer, 0, kMaxRating) : 0;
}

bool WriteRating(IKdaItem* item, int rating) {
  InfoItemDetails details{};
  details.id = kRatingItem;
  details.type = kInfoTypeInteger;
  details.value.integer = rating;
  // An exception becomes a failed write, so SaveData still reaches the saving of the histories.
  try {
    return SUCCEEDED(item->SetDetailValue(nullptr, &details));
  } catch (...) {
    return false;
  }
}

}  // namespace

CTextPP::CTextPP()
    : CPropertiesPP(IDD_TEXT_PAGE, 0),
      fields({{kTitleItem, IDC_TP_TITLE},
              {kAuthorItem, IDC_TP_AUTHOR},
              {kCopyrightItem, IDC_TP_COPYRIGHT},
              {kDescriptionItem, IDC_TP_DESCRIPTION},
              {kCaptionWriterItem, IDC_TP_CAPTION_WRITER},
              {kLabelItem, IDC_TP_LABEL_NAME}}) {}

BOOL CTextPP::OnInitDialog() {
  CPropertiesPP::OnInitDialog();
  labelPicker.CreateFromPlaceholder(this, IDC_TP_COLOR_LABEL, L"", TRUE);
  ratingControl.CreateFromPlaceholder(this, IDC_TP_RATING, 0, TRUE, TRUE);
  for (int id : {IDC_TP_TITLE, IDC_TP_AUTHOR, IDC_TP_COPYRIGHT})
    AddToResizeStack(id, RS_LEFT, RS_TOP, RS_RIGHT, RS_TOP);
  // The description alone takes up the height the page gains: the fields above keep to the top,
  // and the controls below move with the bottom edge.
  AddToResizeStack(IDC_TP_DESCRIPTION, RS_LEFT, RS_TOP, RS_RIGHT, RS_BOTTOM);
  for (int id : {IDC_TP_CAPTION_WRITER, IDC_TP_LABEL_NAME})
    AddToResizeStack(id, RS_LEFT, RS_BOTTOM, RS_RIGHT, RS_BOTTOM);
  for (int id : {IDC_TP_CAPTION_WRITER_TEXT, IDC_TP_LABEL_NAME_TEXT})
    AddToResizeStack(id, RS_LEFT, RS_BOTTOM, RS_LEFT, RS_BOTTOM);
  AddToResizeStack(&labelPicker, RS_LEFT, RS_BOTTOM, RS_LEFT, RS_BOTTOM);
  AddToResizeStack(&ratingControl, RS_LEFT, RS_BOTTOM, RS_LEFT, RS_BOTTOM);
  const struct {
    CHistoryComboBox& combo;
    int id;
    const wchar_t* history;
  } histories[] = {{title, IDC_TP_TITLE, L"ImgProperties\\Title"},
                   {author, IDC_TP_AUTHOR, L"ImgProperties\\Author"},
                   {captionWriter, IDC_TP_CAPTION_WRITER, L"ImgProperties\\CmntAuthor"}};
  for (const auto& h : histories) {
    // The combo object must be tied to its window before LoadHistory can fill the list.
    h.combo.SubclassDlgItem(h.id, this);
    h.combo.LoadHistory(h.history);
    // The box starts empty, so that no entry of the history passes for the photo's own text.
    h.combo.SetWindowText(L"");
  }
  return TRUE;
}

void CTextPP::ReadControls() {
  fields.ReadControls(this);
  rating = ratingControl.m_hWnd ? ratingControl.GetRating() : rating;
}

void CTextPP::LoadData(IKdaItem* item) {
  // Holds a reference for the length of the call; the page keeps none afterwards.
  kp::ComPtr<IKdaItem> held(item);
  if (!item || !m_hWnd) return;
  fields.Load(this, item);
  bool ratingReadOnly = false;
  // Both get the limited value. A stored 7 makes both 5, so the page is not modified and the 7
  // stays in the photo until the user picks another rating.
  rating = ratingAtLoad = ReadRating(item, &ratingReadOnly);
  ratingControl.SetRating(rating);
  ratingControl.EnableWindow(!(ratingReadOnly || bReadOnly));
  labelPicker.SetValue(fields.Value(IDC_TP_LABEL_NAME).GetString(), FALSE);
  // The picker's choice is saved through the label name field, so the picker is disabled whenever
  // that field is.
  labelPicker.EnableWindow(::IsWindowEnabled(::GetDlgItem(m_hWnd, IDC_TP_LABEL_NAME)));
}

int CTextPP::IsModified() {
  if (!m_hWnd) return 0;
  ReadControls();
  return fields.IsModified() || rating != ratingAtLoad;
}

int CTextPP::SaveData(IKdaItem* item) {
  kp::ComPtr<IKdaItem> held(item);
  if (!item || !m_hWnd) return 0;
  ReadControls();
  // Needs the texts that ReadControls has just fetched.
  InsertIntoHistory(title, fields.Value(IDC_TP_TITLE));
  InsertIntoHistory(author, fields.Value(IDC_TP_AUTHOR));
  InsertIntoHistory(captionWriter, fields.Value(IDC_TP_CAPTION_WRITER));
  // The rating comes last, and it is not tried once a text has failed.
  const bool saved = fields.SaveChanged(this, item) && (rating == ratingAtLoad || WriteRating(item, rating));
  // Runs after a failed write too, so the typed texts are not lost from the histories.
  SaveHistories();
  return saved ? 1 : 0;
}

void CTextPP::SaveHistories() {
  title.SaveHistory();
  author.SaveHistory();
  captionWriter.SaveHistory();
}

BOOL CTextPP::OnCommand(WPARAM wParam, LPARAM lParam) {
  // The picker is checked because the field can send this notice before the picker has been
  // created.
  if (LOWORD(wParam) == IDC_TP_LABEL_NAME && HIWORD(wParam) == EN_CHANGE && labelPicker.m_hWnd) {
    fields.ReadControls(this);
    labelPicker.SetValue(fields.Value(IDC_TP_LABEL_NAME).GetString(), TRUE);
  }
  return CPropertiesPP::OnCommand(wParam, lParam);
}

LRESULT CTextPP::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The choice goes into the field first, since SaveData takes the label from there.
  if (message == WM_EXT_COLORLABEL) {
    ::SetDlgItemTextW(m_hWnd, IDC_TP_LABEL_NAME, labelPicker.GetValue().GetString());
    labelPicker.SetValue(labelPicker.GetValue().GetString(), TRUE);
    return 0;
  }
  if (message == WM_CLOSE) {
    CWnd* parent = GetParent();
    // Posted, not sent, so that the page finishes this message before the dialog starts to close.
    // On another kind of sheet, or one without a parent, only the base class acts.
    if (dynamic_cast<CKbaDlgsSizeablePropertySheet*>(parent) && ::GetParent(parent->m_hWnd))
      ::PostMessageW(::GetParent(parent->m_hWnd), WM_CLOSE, 0, 0);
  }
  return CPropertiesPP::WindowProc(message, wParam, lParam);
}
