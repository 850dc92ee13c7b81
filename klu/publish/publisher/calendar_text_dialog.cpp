// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/publish/publisher/calendar_text_dialog.h"

#include <string>

#include "kba/code_pages.h"
#include "klu/publish/publisher/charset_list.h"
#include "platform/ui/button.h"
#include "platform/ui/combobox.h"
#include "platform/ui/user.h"

namespace {

// Where a kind keeps its alignment: the word (CalendarFlagsEx or CalendarFlags), and for each
// direction the mask and the values of its three choices (left, centre, right; top, centre,
// bottom). A zero mask has no choice.
struct KindAlignment {
  // Edits one text style through its controls, which serve as the working copy: OnInitDialog fills
  // them from the caller's style and flag words, and OnOK reads them back. The three pointers are
  // kept as given, so what they point to must live as long as the dialog is used. One constant
  // record per kind of alignment says which flag word and which bits apply, and both showing and
  // storing go through it, so the two directions agree. A change of font or of the background box
  // updates only the dependent controls.
  bool extended;
  uint32_t horizontalMask;
  // Each value belongs to the button at the same index of the choice arrays below, and must lie
  // inside its mask, or the comparison in ShowChoice could not match it.
  uint32_t horizontal[3];
  uint32_t verticalMask;
  uint32_t vertical[3];
};

constexpr KindAlignment kMonthAlignment{false, kCalendarMonthAlignMask, {0, 0x10000000, 0x20000000}, 0, {}};
// Cleared bits mean centre here, in both directions; in the other records a zero value stands for
// left or top.
constexpr KindAlignment kWeekDayAlignment{
    true, kCalendarWeekDayHAlignMask, {0x400, 0, 0x800}, kCalendarWeekDayVAlignMask, {0x100, 0, 0x200}};
constexpr KindAlignment kDayAlignment{
    false, kCalendarDayHAlignMask, {0, 0x4000000, 0x8000000}, kCalendarDayVAlignMask, {0, 0x1000000, 0x2000000}};
constexpr KindAlignment kExtraAlignment{true, kCalendarExtraHAlignMask, {0, 0x4, 0x8}, kCalendarExtraVAlignMask, {0, 0x1, 0x2}};

// The special days show the day numbers' alignment.
const KindAlignment& AlignmentOf(int kind) {
  switch (kind) {
    case kCalendarMonthText: return kMonthAlignment;
    case kCalendarWeekDayText: return kWeekDayAlignment;
    case kCalendarExtraText: return kExtraAlignment;
    default: return kDayAlignment;
  }
}

constexpr int kHorizontalChoices[3] = {CPublishCalendarTextDlg::kLeft, CPublishCalendarTextDlg::kCentre,
                                       CPublishCalendarTextDlg::kRight};
constexpr int kVerticalChoices[3] = {CPublishCalendarTextDlg::kTop, CPublishCalendarTextDlg::kMiddle,
                                     CPublishCalendarTextDlg::kBottom};
constexpr uint32_t kNoBackground = 0x80000000u;
// Everything but bit 31, which marks a style without a background.
constexpr int32_t kColourBits = 0x7FFFFFFF;
constexpr wchar_t kFallbackFace[] = L"Arial";

// Checks the choice whose value the word holds (none when it holds another).
void ShowChoice(HWND dialog, const int (&choices)[3], const uint32_t (&values)[3], uint32_t mask, uint32_t word) {
  // For the day numbers, a word of 0x05000000 gives 0x04000000 under the horizontal mask, so
  // centre is checked, and 0x01000000 under the vertical mask, so middle is checked.
  for (int i = 0; i < 3; ++i) {
    ::CheckDlgButton(dialog, choices[i], (word & mask) == values[i] ? BST_CHECKED : BST_UNCHECKED);
  }
}

void EnableChoice(HWND dialog, const int (&choices)[3], bool enabled) {
  for (int id : choices) ::EnableWindow(::GetDlgItem(dialog, id), enabled ? TRUE : FALSE);
}

// The word with the checked choice's value in place of its bits; unchanged when none is checked.
uint32_t StoreChoice(HWND dialog, const int (&choices)[3], const uint32_t (&values)[3], uint32_t mask, uint32_t word) {
  // Clearing the mask first removes the old choice: storing right in 0x05000000 for the day
  // numbers leaves 0x01000000 and adds 0x08000000, giving 0x09000000. Bits outside the mask keep
  // their values.
  for (int i = 0; i < 3; ++i) {
    if (::IsDlgButtonChecked(dialog, choices[i]) == BST_CHECKED) return (word & ~mask) | values[i];
  }
  return word;
}

LRESULT Selected(HWND combo) { return ::SendMessageW(combo, CB_GETCURSEL, 0, 0); }

}  // namespace

CPublishCalendarTextDlg::CPublishCalendarTextDlg(CWnd* parent, CalendarTextStyle* style, int kind, uint32_t* flags,
                                                 uint32_t* flagsEx)
    : CExtDialog(kTemplate, parent), style_(style), kind_(kind), flags_(flags), flagsEx_(flagsEx) {
  bResizable = FALSE;
}

BOOL CPublishCalendarTextDlg::Checked(int id) const { return ::IsDlgButtonChecked(m_hWnd, id) == BST_CHECKED; }

BOOL CPublishCalendarTextDlg::OnInitDialog() {
  CExtDialog::OnInitDialog();
  if (fonts_.SubclassDlgItem(kFont, this)) fonts_.Init();
  // The order matters: the face is searched among the font list's entries, and the character sets
  // are those of the font selected there.
  SelectFace();
  ShowCharSets(style_->charset);
  ShowAlignment();
  // The month and week day texts may go up to 500 percent, the other kinds up to 100.
  const bool large = kind_ == kCalendarMonthText || kind_ == kCalendarWeekDayText;
  size_.CreateFromPlaceholderInt(kSize, this, 10, large ? 500 : 100, 10, L"%3.0f %%", 0, FALSE);
  // Adding a half before the cast rounds a positive size to whole percent: 0.256 shows as 26, and
  // an untouched field then stores 0.26 on OK.
  size_.SetValue(static_cast<float>(static_cast<int>(style_->relSize * 100 + 0.5f)));
  ::CheckDlgButton(m_hWnd, kBold, style_->bold ? BST_CHECKED : BST_UNCHECKED);
  ::CheckDlgButton(m_hWnd, kItalic, style_->italic ? BST_CHECKED : BST_UNCHECKED);
  for (CButtonColor* button : {&colour_, &background_}) {
    if (!button->SubclassDlgItem(button == &colour_ ? kColour : kBackgroundColour, this)) continue;
    // The owner-draw style makes the system leave the painting to the program instead of drawing a
    // standard button.
    button->ModifyStyle(0, BS_OWNERDRAW);
  }
  colour_.SetColor(static_cast<COLORREF>(style_->colour));
  // The colour is shown even when bit 31 is set, so checking the box brings back the colour the
  // style still carries.
  background_.SetColor(static_cast<COLORREF>(style_->background & kColourBits));
  const bool hasBackground = (static_cast<uint32_t>(style_->background) & kNoBackground) == 0;
  ::CheckDlgButton(m_hWnd, kHasBackground, hasBackground ? BST_CHECKED : BST_UNCHECKED);
  // Has to follow the setting of the check box, whose state it reads.
  EnableBackground();
  return TRUE;
}

// The entry whose text is the face exactly, letter case included.
void CPublishCalendarTextDlg::SelectFace() {
  const std::wstring face = CalendarStyleFace(*style_);
  // A face that is not in the list leaves nothing selected, and OnOK then stores the fallback face
  // unless the user picks another.
  fonts_.SetCurSel(-1);
  for (int item = 0; item < fonts_.GetCount(); ++item) {
    CString text;
    fonts_.GetLBText(item, text);
    if (face == text.GetString()) {
      fonts_.SetCurSel(item);
      return;
    }
  }
}

void CPublishCalendarTextDlg::ShowCharSets(BYTE charset) {
  ShowCharSetsOfSelectedFont(fonts_, ::GetDlgItem(m_hWnd, kCharSet), charset);
}

void CPublishCalendarTextDlg::ShowAlignment() {
  const KindAlignment& alignment = AlignmentOf(kind_);
  const uint32_t word = alignment.extended ? *flagsEx_ : *flags_;
  ShowChoice(m_hWnd, kHorizontalChoices, alignment.horizontal, alignment.horizontalMask, word);
  // The month has a zero mask, under which all three zero values would match and every button
  // would be checked.
  if (alignment.verticalMask) ShowChoice(m_hWnd, kVerticalChoices, alignment.vertical, alignment.verticalMask, word);
  EnableChoice(m_hWnd, kHorizontalChoices, kind_ != kCalendarSpecialText);
  EnableChoice(m_hWnd, kVerticalChoices, kind_ != kCalendarSpecialText && kind_ != kCalendarMonthText);
}

// The special days' choices are disabled: what they show goes back unchanged.
void CPublishCalendarTextDlg::StoreAlignment() {
  const KindAlignment& alignment = AlignmentOf(kind_);
  uint32_t* word = alignment.extended ? flagsEx_ : flags_;
  *word = StoreChoice(m_hWnd, kHorizontalChoices, alignment.horizontal, alignment.horizontalMask, *word);
  if (alignment.verticalMask) {
    *word = StoreChoice(m_hWnd, kVerticalChoices, alignment.vertical, alignment.verticalMask, *word);
  }
}

// The special days and the extra texts have no background; the others show its colour only
// while they have one.
void CPublishCalendarTextDlg::EnableBackground() {
  const bool allowed = kind_ != kCalendarSpecialText && kind_ != kCalendarExtraText;
  // The colour button and its label need both: a kind that allows a background and a checked box.
  const BOOL colour = allowed && Checked(kHasBackground);
  ::EnableWindow(::GetDlgItem(m_hWnd, kHasBackground), allowed ? TRUE : FALSE);
  ::EnableWindow(::GetDlgItem(m_hWnd, kBackgroundColour), colour);
  ::EnableWindow(::GetDlgItem(m_hWnd, kBackgroundLabel), colour);
}

BOOL CPublishCalendarTextDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  const UINT code = HIWORD(wParam);
  if (id == kHasBackground && code == BN_CLICKED) EnableBackground();
  // CBN_SELCHANGE arrives when the combo box already has its new selection, so the sets listed are
  // those of the new font.
  if (id == kFont && code == CBN_SELCHANGE) KeepCharSetOfSelectedFont(fonts_, ::GetDlgItem(m_hWnd, kCharSet));
  return CExtDialog::OnCommand(wParam, lParam);
}

void CPublishCalendarTextDlg::OnOK() {
  CString face = kFallbackFace;
  if (fonts_.GetCurSel() >= 0) fonts_.GetLBText(fonts_.GetCurSel(), face);
  SetCalendarStyleFace(*style_, face.GetString());
  const HWND list = ::GetDlgItem(m_hWnd, kCharSet);
  // A negative index means no set is selected, and the user's default set is stored instead.
  const LRESULT charset = Selected(list);
  style_->charset = charset >= 0 ? static_cast<uint8_t>(::SendMessageW(list, CB_GETITEMDATA, charset, 0) & 0xFF)
                                 : KvdGetUserDefaultCharSet();
  style_->relSize = size_.GetValue() / 100;
  style_->bold = Checked(kBold) ? 1 : 0;
  style_->italic = Checked(kItalic) ? 1 : 0;
  style_->colour = static_cast<int32_t>(colour_.GetColor());
  // Bit 31 is masked off so that only the check box decides it. Red, 0x000000FF, with the box
  // clear is stored as 0x800000FF, a negative number, which WriteTextStyleAttributes writes as
  // "nocolor".
  const uint32_t backgroundColour = static_cast<uint32_t>(background_.GetColor()) & kColourBits;
  style_->background = static_cast<int32_t>(backgroundColour | (Checked(kHasBackground) ? 0 : kNoBackground));
  StoreAlignment();
  // The base handler comes last, after every control has been read.
  CExtDialog::OnOK();
}
