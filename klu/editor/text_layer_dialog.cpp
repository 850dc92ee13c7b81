// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/editor/text_layer_dialog.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cwchar>

#include "kba/folder_items.h"
#include "kba/registry.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/window_placement.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/font.h"
#include "platform/ui/button.h"
#include "platform/ui/combobox.h"
#include "platform/ui/edit.h"
#include "platform/ui/user.h"

namespace {

// Each mode has its own key, so text mode and symbol mode keep separate settings and separate
// window positions.
constexpr wchar_t kTextKey[] = L"Dialogs\\Editor\\PasteLayerText";
constexpr wchar_t kSymbolKey[] = L"Dialogs\\Editor\\PasteLayerSymbol";
constexpr wchar_t kApplicationName[] = L"Kelvo";
constexpr wchar_t kTextFace[] = L"Tahoma";
constexpr wchar_t kSymbolFace[] = L"Wingdings";
constexpr int kTextIcon = 166, kSymbolIcon = 246;
constexpr COLORREF kTransparent = 0xC0C0C0;
constexpr COLORREF kMaxColour = 0xFFFFFF;
constexpr int kFieldKind = 0;

// One row per bitmap button. MakeControls skips the rows with symbol false when the dialog is in
// symbol mode, so those button objects then stay without a window.
struct BitmapButton {
  int id;
  UINT bitmap;
  bool symbol;  // present in symbol mode too
};
constexpr BitmapButton kBitmapButtons[] = {
    {CDlgEditorPasteLayerText::kBold, 4066, true},        {CDlgEditorPasteLayerText::kItalic, 4069, true},
    {CDlgEditorPasteLayerText::kUnderline, 4073, true},   {CDlgEditorPasteLayerText::kFields, 4045, false},
    {CDlgEditorPasteLayerText::kAlignLeft, 4071, false},  {CDlgEditorPasteLayerText::kAlignCentre, 4067, false},
    {CDlgEditorPasteLayerText::kAlignRight, 4072, false},
};
// The position in this array is the alignment value kept in the record: 0 left, 1 centre, 2 right.
// ShowSettings and ReadSettings both rely on that order.
constexpr int kAlignments[3] = {CDlgEditorPasteLayerText::kAlignLeft, CDlgEditorPasteLayerText::kAlignCentre,
                                CDlgEditorPasteLayerText::kAlignRight};

// Clears the whole name buffer before copying, because SameRecord compares fonts byte by byte and
// leftovers of a longer old name would count as a change. At most LF_FACESIZE - 1 characters are
// copied, so the name stays terminated.
void SetFace(LOGFONTW& font, const std::wstring& face) {
  std::fill(std::begin(font.lfFaceName), std::end(font.lfFaceName), L'\0');
  std::wcsncpy(font.lfFaceName, face.c_str(), LF_FACESIZE - 1);
}

// The search for the terminator stops at LF_FACESIZE, so a name that fills the whole buffer
// without one is still read within bounds.
std::wstring FaceOf(const LOGFONTW& font) {
  return std::wstring(font.lfFaceName, std::find(font.lfFaceName, font.lfFaceName + LF_FACESIZE, L'\0'));
}

// Decides in ApplyIfChanged whether the tool hears of a change. The floats are compared exactly,
// and the font as raw bytes, including whatever follows the terminator of the face name.
bool SameRecord(const STIELayer_FloatingText_TextInfo& a, const STIELayer_FloatingText_TextInfo& b) {
  return a.text == b.text && a.callerValue1 == b.callerValue1 && a.callerValue2 == b.callerValue2 &&
         std::memcmp(&a.font, &b.font, sizeof a.font) == 0 && a.textColor == b.textColor &&
         a.alignment == b.alignment && a.lineSpacing == b.lineSpacing && a.boxed == b.boxed &&
         a.boxColor == b.boxColor && a.boxTextOpacity == b.boxTextOpacity && a.renderQuality == b.renderQuality &&
         a.callerValue3 == b.callerValue3;
}

std::wstring LoadString(const wchar_t* key, const wchar_t* name, const std::wstring& fallback) {
  // The loaded string is copied before it is handed back to KbaFreeLoadedStringW. A null result
  // yields the fallback and needs no freeing.
  wchar_t* loaded = KbaLoadRegStringW(key, name, fallback.c_str(), 0);
  if (loaded == nullptr) return fallback;
  std::wstring text = loaded;
  KbaFreeLoadedStringW(loaded);
  return text;
}

}  // namespace

// The record gets its defaults here, so GetTextInfo has a full answer even before a window exists.
// LoadSettings later uses the same values as its fallbacks.
CDlgEditorPasteLayerText::CDlgEditorPasteLayerText(CWnd* parent, IPasteLayerTextTool* tool, BOOL symbolMode)
    : CExtDialog(symbolMode ? kSymbolTemplate : kTextTemplate, parent), tool_(tool), symbolMode_(symbolMode) {
  strRegistryKey = RegistryKey();
  SetDefaults(&info_, symbolMode_, TRUE);
}

const wchar_t* CDlgEditorPasteLayerText::RegistryKey() const { return symbolMode_ ? kSymbolKey : kTextKey; }

BOOL CDlgEditorPasteLayerText::CreateModeless() {
  return Create(symbolMode_ ? kSymbolTemplate : kTextTemplate, GetParent());
}

// With withText false the text is left alone, which OnReset uses. callerValue3 is not touched in
// either case.
void CDlgEditorPasteLayerText::SetDefaults(STIELayer_FloatingText_TextInfo* info, BOOL symbolMode, BOOL withText) {
  if (withText) info->text = symbolMode ? std::wstring(1, kDefaultSymbol) : std::wstring(kApplicationName);
  info->callerValue1 = 0;
  info->callerValue2 = 0;
  info->font = LOGFONTW{};
  // A negative lfHeight asks GDI for a character height rather than a cell height. The size field
  // and the registry hold the same number as a positive value, so -36 appears there as 36.
  info->font.lfHeight = symbolMode ? -256 : -36;
  info->font.lfWeight = FW_NORMAL;
  info->font.lfCharSet = DEFAULT_CHARSET;
  info->font.lfQuality = 1;
  SetFace(info->font, symbolMode ? kSymbolFace : kTextFace);
  // A COLORREF holds blue, green and red from the high byte down, so this is red 255, green 119,
  // blue 0: an orange.
  info->textColor = 0x0077FF;
  info->alignment = 0;
  info->lineSpacing = 1.0f;
  info->boxed = FALSE;
  info->boxColor = 0xFFFFFF;
  info->boxTextOpacity = 1.0f;
  info->renderQuality = 2;
}

// The family the font matching settles on: what a font of that face, selected into a device
// context, reports as its face.
std::wstring CDlgEditorPasteLayerText::ResolvedFace(const wchar_t* face) {
  // The zeroed structure provides the terminator, since the copy below writes at most LF_FACESIZE
  // - 1 characters.
  LOGFONTW request{};
  request.lfHeight = -12;
  request.lfCharSet = DEFAULT_CHARSET;
  std::wcsncpy(request.lfFaceName, face, LF_FACESIZE - 1);
  const HFONT font = ::CreateFontIndirectW(&request);
  const HDC dc = ::CreateCompatibleDC(nullptr);
  // The previous font is remembered because a font must be selected out of the device context
  // before it can be deleted.
  const HGDIOBJ old = ::SelectObject(dc, font);
  wchar_t resolved[LF_FACESIZE] = {};
  const int length = ::GetTextFaceW(dc, LF_FACESIZE, resolved);
  ::SelectObject(dc, old);
  ::DeleteDC(dc);
  ::DeleteObject(font);
  // If the device context reports no name, the requested face is returned unchanged, so callers
  // still have something to search for.
  return length > 0 ? std::wstring(resolved) : std::wstring(face);
}

// ---- Start ----

BOOL CDlgEditorPasteLayerText::OnInitDialog() {
  CExtDialog::OnInitDialog();
  // The dialog owns this icon: WM_SETICON does not take it over, so WindowProc destroys it at
  // WM_NCDESTROY.
  icon_ = theThemeManager.CreateStripCellIcon(symbolMode_ ? kSymbolIcon : kTextIcon, TRUE, TRUE, 0, 0);
  if (icon_ != nullptr) SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_));
  RestorePosition();
  ModifyStyle(WS_MAXIMIZEBOX, 0);
  MakeControls();
  AnchorControls();
  // The position set by RestorePosition is noted here and applied again after
  // RestoreWindowPlacement, so that call cannot change the top left corner. The second move uses
  // SWP_NOSIZE and therefore keeps whatever size the window has by then.
  RECT placed{};
  GetWindowRect(&placed);
  RestoreWindowPlacement();
  ::SetWindowPos(m_hWnd, nullptr, placed.left, placed.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  // The controls must exist before this point, because ShowSettings writes the loaded record into
  // them and EnableBackground then reads the check box that ShowSettings has set.
  LoadSettings();
  ShowSettings();
  EnableBackground();
  // FALSE tells the dialog manager not to set the default keyboard focus.
  return FALSE;
}

// Does nothing until a position has been saved once. Only the corner is stored; width and height
// come from the present window. A saved corner of 100, 50 with a 400 by 300 window gives the
// rectangle 100, 50, 500, 350, which is then fitted to a monitor before the move.
void CDlgEditorPasteLayerText::RestorePosition() {
  const wchar_t* key = RegistryKey();
  if (!KbaLoadRegBOOLW(key, L"DlgIsPosSaved", FALSE, 0)) return;
  RECT window{};
  GetWindowRect(&window);
  // The full integer range is allowed because coordinates are negative on a monitor to the left of
  // or above the primary one.
  const int x = KbaLoadRegIntW(key, L"DlgPosX", 0, INT32_MIN, INT32_MAX, 0);
  const int y = KbaLoadRegIntW(key, L"DlgPosY", 0, INT32_MIN, INT32_MAX, 0);
  RECT placed{x, y, x + window.right - window.left, y + window.bottom - window.top};
  FitRectToMonitor(placed);
  ::SetWindowPos(m_hWnd, nullptr, placed.left, placed.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CDlgEditorPasteLayerText::SavePosition() {
  RECT window{};
  GetWindowRect(&window);
  const wchar_t* key = RegistryKey();
  KbaSaveRegBOOLW(key, L"DlgIsPosSaved", TRUE, 0);
  KbaSaveRegIntW(key, L"DlgPosX", window.left, 0);
  KbaSaveRegIntW(key, L"DlgPosY", window.top, 0);
}

void CDlgEditorPasteLayerText::MakeControls() {
  if (fonts_.SubclassDlgItem(kFont, this)) fonts_.Init(TRUE, symbolMode_, nullptr);
  size_.CreateFromPlaceholder(kSize, this, 1, 10000, 1, L"%4.0f", 0, FALSE);
  // The field works in percent while the record holds a fraction from 0 to 1; ShowSettings
  // multiplies by 100 and ReadSettings divides by it.
  opacity_.CreateFromPlaceholder(kOpacity, this, 0, 100, 1, L"%3.0f %%", 0, FALSE);
  if (!symbolMode_) lineSpacing_.CreateFromPlaceholder(kLineSpacing, this, 0, 10, 0.1f, L"%4.2f", 0, FALSE);
  // The window holds typed values back itself, so the fields report each change at once.
  for (CExtSpinEdit* spin : {&size_, &opacity_, &lineSpacing_}) spin->SetNotifyDelay(0);
  for (const BitmapButton& button : kBitmapButtons) {
    // ToggleButton still returns the object of a skipped button, so Checked and Check test for a
    // window before using it.
    if (!button.symbol && symbolMode_) continue;
    CKBitmapButton* control = ToggleButton(button.id);
    if (control->SubclassDlgItem(button.id, this)) control->SetBitmaps(button.bitmap, kTransparent, TRUE, FALSE);
  }
  if (symbolMode_) charmap_.CreateFromControl(kCharmap, this);
  for (CExtColorButton* button : {&textColour_, &backgroundColour_}) {
    if (button->SubclassDlgItem(button == &textColour_ ? kTextColour : kBackgroundColour, this)) {
      button->ModifyStyle(0, BS_OWNERDRAW);
    }
  }
}

// The four anchors tie the left, top, right and bottom edges in that order. The text box or
// character map grows both ways, the antialiasing list only in width, and the other controls keep
// their size and follow a corner.
void CDlgEditorPasteLayerText::AnchorControls() {
  resizeStack.AddDlgItem(m_hWnd, symbolMode_ ? kCharmap : kText, RS_LEFT, RS_TOP, RS_RIGHT, RS_BOTTOM);
  if (!symbolMode_) resizeStack.AddDlgItem(m_hWnd, kFields, RS_RIGHT, RS_TOP, RS_RIGHT, RS_TOP);
  for (const int id : {static_cast<int>(kAntialiasingLabel), static_cast<int>(kReset)}) {
    resizeStack.AddDlgItem(m_hWnd, id, RS_LEFT, RS_BOTTOM, RS_LEFT, RS_BOTTOM);
  }
  resizeStack.AddDlgItem(m_hWnd, kAntialiasing, RS_LEFT, RS_BOTTOM, RS_RIGHT, RS_BOTTOM);
  for (const int id : {IDOK, IDCANCEL}) resizeStack.AddDlgItem(m_hWnd, id, RS_RIGHT, RS_BOTTOM, RS_RIGHT, RS_BOTTOM);
}

// ---- The registry ----

void CDlgEditorPasteLayerText::LoadSettings() {
  const wchar_t* key = RegistryKey();
  STIELayer_FloatingText_TextInfo& r = info_;
  r.text = LoadString(key, L"TextTemplate", r.text);
  // The cookie is unsigned but passes through the registry as a signed integer. The full range and
  // the casts bring values above INT32_MAX back unchanged.
  r.callerValue1 = static_cast<uint32_t>(
      KbaLoadRegIntW(key, L"FontCookie", static_cast<int>(r.callerValue1), INT32_MIN, INT32_MAX, 0));
  // Stored positive and negated on the way in and out: a height of -36 is offered as the default
  // 36, and a loaded 48 becomes -48.
  r.font.lfHeight = -KbaLoadRegIntW(key, L"Font.lfHeight", -r.font.lfHeight, 1, 10000, 0);
  r.font.lfWeight = KbaLoadRegIntW(key, L"Font.lfWeight", r.font.lfWeight, 100, 900, 0);
  r.font.lfItalic = KbaLoadRegBOOLW(key, L"Font.lfItalic", r.font.lfItalic, 0) ? 1 : 0;
  r.font.lfUnderline = KbaLoadRegBOOLW(key, L"Font.lfUnderline", r.font.lfUnderline, 0) ? 1 : 0;
  SetFace(r.font, LoadString(key, L"Font.FaceName", FaceOf(r.font)));
  r.textColor = static_cast<COLORREF>(
      KbaLoadRegIntW(key, L"TextColor", static_cast<int>(r.textColor), 0, static_cast<int>(kMaxColour), 0));
  r.alignment = KbaLoadRegIntW(key, L"Alignment", r.alignment, 0, 2, 0);
  r.lineSpacing = KbaLoadRegFloatW(key, L"LineSpacing", r.lineSpacing, 0, 10, 0);
  r.boxed = KbaLoadRegBOOLW(key, L"BackgroundSolid", r.boxed, 0) ? TRUE : FALSE;
  r.boxColor = static_cast<COLORREF>(
      KbaLoadRegIntW(key, L"ColorBackground", static_cast<int>(r.boxColor), 0, static_cast<int>(kMaxColour), 0));
  // Unlike the field on screen, the registry holds the fraction, so half opacity is stored as 0.5.
  r.boxTextOpacity = KbaLoadRegFloatW(key, L"Opacity", r.boxTextOpacity, 0, 1, 0);
  r.renderQuality = KbaLoadRegIntW(key, L"Antialiasing", r.renderQuality, 0, 2, 0);
  r.callerValue3 = KbaLoadRegIntW(key, L"Flags", r.callerValue3, 0, 0xFFFF, 0);
}

// Writes the record as it stands and does not look at the controls. CommitSettings therefore reads
// them first.
void CDlgEditorPasteLayerText::SaveSettings() {
  const wchar_t* key = RegistryKey();
  const STIELayer_FloatingText_TextInfo& r = info_;
  KbaSaveRegStringW(key, L"TextTemplate", r.text.c_str(), 0);
  KbaSaveRegIntW(key, L"FontCookie", static_cast<int>(static_cast<uint32_t>(r.callerValue1)), 0);
  KbaSaveRegIntW(key, L"Font.lfHeight", -r.font.lfHeight, 0);
  KbaSaveRegIntW(key, L"Font.lfWeight", r.font.lfWeight, 0);
  KbaSaveRegBOOLW(key, L"Font.lfItalic", r.font.lfItalic, 0);
  KbaSaveRegBOOLW(key, L"Font.lfUnderline", r.font.lfUnderline, 0);
  KbaSaveRegStringW(key, L"Font.FaceName", FaceOf(r.font).c_str(), 0);
  KbaSaveRegIntW(key, L"TextColor", static_cast<int>(r.textColor), 0);
  KbaSaveRegIntW(key, L"Alignment", r.alignment, 0);
  KbaSaveRegFloatW(key, L"LineSpacing", r.lineSpacing, 0);
  KbaSaveRegBOOLW(key, L"BackgroundSolid", r.boxed, 0);
  KbaSaveRegIntW(key, L"ColorBackground", static_cast<int>(r.boxColor), 0);
  KbaSaveRegFloatW(key, L"Opacity", r.boxTextOpacity, 0);
  KbaSaveRegIntW(key, L"Antialiasing", r.renderQuality, 0);
  KbaSaveRegIntW(key, L"Flags", r.callerValue3, 0);
}

// ---- Settings and controls ----

CKBitmapButton* CDlgEditorPasteLayerText::ToggleButton(int id) {
  // A null result means the id is not one of the bitmap buttons. Checked and Check then use the
  // ordinary dialog button functions, as they do for kBackground.
  switch (id) {
    case kBold: return &bold_;
    case kItalic: return &italic_;
    case kUnderline: return &underline_;
    case kFields: return &fields_;
    case kAlignLeft: return &alignLeft_;
    case kAlignCentre: return &alignCentre_;
    case kAlignRight: return &alignRight_;
    default: return nullptr;
  }
}

BOOL CDlgEditorPasteLayerText::Checked(int id) {
  if (const CKBitmapButton* button = ToggleButton(id)) return button->m_hWnd != nullptr && button->GetCheck() != 0;
  return ::IsDlgButtonChecked(m_hWnd, id) == BST_CHECKED;
}

void CDlgEditorPasteLayerText::Check(int id, BOOL on) {
  if (CKBitmapButton* button = ToggleButton(id)) {
    if (button->m_hWnd != nullptr) button->SetCheck(on ? 1 : 0);
    return;
  }
  ::CheckDlgButton(m_hWnd, id, on ? BST_CHECKED : BST_UNCHECKED);
}

// The entry of the record's face and cookie, else the default face as the font matching
// resolves it, else the list's first entry.
void CDlgEditorPasteLayerText::ShowTextFont() {
  int index = -1;
  // The search by name alone runs only when no entry matches both the face and the cookie.
  if (FAILED(fonts_.FindItem(FaceOf(info_.font).c_str(), static_cast<DWORD>(info_.callerValue1), &index)) &&
      FAILED(fonts_.FindFontItem(ResolvedFace(kTextFace).c_str(), &index))) {
    index = 0;
  }
  // The list answers 0 when the selection changed.
  if (fonts_.SetCurSelIfChanged(index) != 0) return;
  // The list may have settled on another font than the record named. Taking its face and cookie
  // back keeps the record equal to the controls, so the next ReadSettings does not see a font
  // change nobody made.
  CString face;
  DWORD cookie = 0;
  if (SUCCEEDED(fonts_.GetItem(fonts_.GetCurSel(), &face, &cookie))) {
    SetFace(info_.font, std::wstring(face.GetString()).substr(0, LF_FACESIZE - 1));
    info_.callerValue1 = cookie;
  }
}

// Tries the cheap way first: if the character map already holds this symbol in this face, its cell
// is selected and the font list stays as it is. Otherwise the font is looked up, the map refilled
// when the selection changed, and the symbol searched for again.
void CDlgEditorPasteLayerText::ShowSymbolFont() {
  const WORD symbol = info_.text.empty() ? 0 : static_cast<WORD>(info_.text.front());
  int cell = -1;
  if (charmap_.m_hWnd != nullptr && SUCCEEDED(charmap_.FindChar(symbol, FaceOf(info_.font), &cell))) {
    charmap_.SelectChar(cell, TRUE);
    return;
  }
  int index = -1;
  const std::wstring face = FaceOf(info_.font);
  if (FAILED(fonts_.FindItem(face.c_str(), static_cast<DWORD>(info_.callerValue1), &index)) &&
      FAILED(fonts_.FindFontItem(face.c_str(), &index))) {
    // When the font is not in the list at all, the whole record goes back to the defaults, symbol
    // included, since the old character code belongs to a font that cannot be shown.
    SetDefaults(&info_, TRUE, TRUE);
    if (FAILED(fonts_.FindFontItem(ResolvedFace(kSymbolFace).c_str(), &index))) index = 0;
  }
  // An answer of 0 means the selection changed, so the map still shows the previous font and must
  // be filled before the search below.
  if (fonts_.SetCurSelIfChanged(index) == 0) RefillCharmap();
  // Read again from the record because the defaults may have replaced the text. If the symbol is
  // not found, the first cell is selected.
  const WORD wanted = info_.text.empty() ? 0 : static_cast<WORD>(info_.text.front());
  if (FAILED(charmap_.FindChar(wanted, FaceOf(info_.font), &cell))) cell = 0;
  charmap_.SelectChar(cell, TRUE);
}

void CDlgEditorPasteLayerText::ShowSettings() {
  if (symbolMode_) {
    ShowSymbolFont();
  } else {
    ShowTextFont();
    // An alignment outside 0 to 2 is shown as left.
    const int alignment = info_.alignment >= 0 && info_.alignment <= 2 ? info_.alignment : 0;
    for (int i = 0; i < 3; ++i) Check(kAlignments[i], i == alignment);
    lineSpacing_.SetValue(info_.lineSpacing);
    wchar_t shown[4096] = {};
    ::GetDlgItemTextW(m_hWnd, kText, shown, 4096);
    // Writing the text would move the caret, so equal text is left alone. At most 4095 characters
    // are read back for the comparison; a longer text counts as different and is written again.
    if (info_.text != shown) {
      ::SetDlgItemTextW(m_hWnd, kText, info_.text.c_str());
      const auto end = static_cast<WPARAM>(info_.text.size());
      ::SendDlgItemMessageW(m_hWnd, kText, EM_SETSEL, end, static_cast<LPARAM>(end));
      ::SendDlgItemMessageW(m_hWnd, kText, EM_SCROLLCARET, 0, 0);
    }
  }
  size_.SetValue(static_cast<float>(-info_.font.lfHeight));
  textColour_.SetColor(info_.textColor);
  // Any weight above 400 shows as bold, and ReadSettings knows only two weights. A stored 600 thus
  // comes back as 700 once the controls are read.
  Check(kBold, info_.font.lfWeight > FW_NORMAL);
  Check(kItalic, info_.font.lfItalic != 0);
  Check(kUnderline, info_.font.lfUnderline != 0);
  Check(kBackground, info_.boxed);
  backgroundColour_.SetColor(info_.boxColor);
  opacity_.SetValue(info_.boxTextOpacity * 100);
  ::SendDlgItemMessageW(m_hWnd, kAntialiasing, CB_SETCURSEL, static_cast<WPARAM>(info_.renderQuality), 0);
  // The timer later reads the controls back, and the tool is told if they ended up different from
  // the record.
  if (tool_ != nullptr) RestartTimer();
}

// Overwrites the record from the controls, so a caller that wants to compare must copy it first,
// as ApplyIfChanged does. callerValue2 and callerValue3 have no control and keep their values.
void CDlgEditorPasteLayerText::ReadSettings() {
  CString face;
  DWORD cookie = 0;
  if (SUCCEEDED(fonts_.GetItem(fonts_.GetCurSel(), &face, &cookie))) {
    SetFace(info_.font, std::wstring(face.GetString()).substr(0, LF_FACESIZE - 1));
    info_.callerValue1 = cookie;
  }
  if (symbolMode_) {
    WORD code = 0;
    std::wstring symbolFace;
    // The face reported by the character map replaces the one from the font list, because a
    // symbol's code only has meaning in its own font. If no cell can be read, the old text stays.
    if (SUCCEEDED(charmap_.GetCharAt(charmap_.GetSelection(), &code, &symbolFace))) {
      info_.text = std::wstring(1, static_cast<wchar_t>(code));
      SetFace(info_.font, symbolFace.substr(0, LF_FACESIZE - 1));
    }
    info_.alignment = 0;
    info_.lineSpacing = 1.0f;
  } else {
    const int length = ::GetWindowTextLengthW(::GetDlgItem(m_hWnd, kText));
    // One extra character makes room for the terminator, which the resize below removes again. An
    // empty box gives length 0 and an empty text.
    std::wstring text(static_cast<size_t>(std::max(0, length)) + 1, L'\0');
    ::GetDlgItemTextW(m_hWnd, kText, text.data(), length + 1);
    text.resize(static_cast<size_t>(std::max(0, length)));
    info_.text = text;
    info_.alignment = 0;
    // Counting down lets the lowest checked index win, and with no button checked the alignment
    // stays 0.
    for (int i = 2; i >= 0; --i) {
      if (Checked(kAlignments[i])) info_.alignment = i;
    }
    info_.lineSpacing = lineSpacing_.GetValue();
  }
  // The fraction is cut off, so a size of 36.7 becomes a height of -36.
  info_.font.lfHeight = -static_cast<LONG>(std::trunc(size_.GetValue()));
  info_.textColor = textColour_.GetColor();
  info_.font.lfWeight = Checked(kBold) ? FW_BOLD : FW_NORMAL;
  info_.font.lfItalic = Checked(kItalic) ? 1 : 0;
  info_.font.lfUnderline = Checked(kUnderline) ? 1 : 0;
  info_.boxed = Checked(kBackground);
  info_.boxColor = backgroundColour_.GetColor();
  info_.boxTextOpacity = opacity_.GetValue() / 100;
  const LRESULT quality = ::SendDlgItemMessageW(m_hWnd, kAntialiasing, CB_GETCURSEL, 0, 0);
  // With no selection the list answers CB_ERR, which is -1; that falls back to 2, the default
  // quality.
  info_.renderQuality = quality >= 0 && quality <= 2 ? static_cast<int32_t>(quality) : 2;
}

// With a window open the controls are the truth and are read first, which also updates the stored
// record. Without one the stored record is returned.
void CDlgEditorPasteLayerText::GetTextInfo(STIELayer_FloatingText_TextInfo* info) {
  if (m_hWnd != nullptr) ReadSettings();
  *info = info_;
}

void CDlgEditorPasteLayerText::SetTextInfo(const STIELayer_FloatingText_TextInfo& info) {
  info_ = info;
  if (m_hWnd != nullptr) ShowSettings();
}

// ---- Changes ----

void CDlgEditorPasteLayerText::RestartTimer() {
  if (timer_ != 0) KillTimer(timer_);
  timer_ = SetTimer(kUpdateTimer, static_cast<UINT>(theThemeManager.GetFilterPreviewTimer()), nullptr);
}

// Cancels a pending update, reads the controls and calls the tool only if the record differs from
// before. Without a tool it returns before reading, so the record then stays old until GetTextInfo
// or CommitSettings reads it.
void CDlgEditorPasteLayerText::ApplyIfChanged() {
  if (timer_ != 0) KillTimer(timer_);
  timer_ = 0;
  if (tool_ == nullptr) return;
  const STIELayer_FloatingText_TextInfo before = info_;
  ReadSettings();
  // The second argument tells the tool whether the line spacing is among the changes.
  if (!SameRecord(before, info_)) tool_->ApplySettings(TRUE, before.lineSpacing != info_.lineSpacing);
}

void CDlgEditorPasteLayerText::EnableBackground() {
  const BOOL on = Checked(kBackground);
  for (const int id : {static_cast<int>(kBackgroundColour), static_cast<int>(kBackgroundColourLabel),
                       static_cast<int>(kOpacity)}) {
    ::EnableWindow(::GetDlgItem(m_hWnd, id), on);
  }
  // Switching the background off during a colour pick for it also ends the pick, since its button
  // has just been disabled.
  if (!on && backgroundColour_.IsPicking()) {
    backgroundColour_.ResetPressed();
    if (tool_ != nullptr) tool_->SetPickColourMode(FALSE);
  }
}

void CDlgEditorPasteLayerText::OnPickStarted(int id) {
  CExtColorButton& other = id == kTextColour ? backgroundColour_ : textColour_;
  // If the other button was picking, its own start already switched the tool's pick mode on. Only
  // its pressed look is undone and the mode carries over to the new button.
  if (other.IsPicking()) {
    other.ResetPressed();
    return;
  }
  if (tool_ != nullptr) tool_->SetPickColourMode(TRUE);
}

void CDlgEditorPasteLayerText::OnAlignment(int id) {
  // The three buttons are separate toggles, so the choice of exactly one is made here.
  for (const int alignment : kAlignments) Check(alignment, alignment == id);
  ApplyIfChanged();
}

void CDlgEditorPasteLayerText::RefillCharmap() {
  const HCURSOR old = ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
  charmap_.SetData(fonts_.GetSymbols(fonts_.GetCurSel()));
  ::SetCursor(old);
}

void CDlgEditorPasteLayerText::OnCharmap(WPARAM code, LPARAM index) {
  // A mere move of the selection waits for the timer, so running through the map with the keyboard
  // does not update the layer at each cell. A click applies at once.
  if (code == kCharmapSelChange) return RestartTimer();
  charmap_.SelectChar(static_cast<int>(index), FALSE);
  if (code == kCharmapClick) ApplyIfChanged();
  // Posted rather than called, because OK can destroy the window while the character map is still
  // inside this notification.
  if (code == kCharmapDoubleClick) ::PostMessageW(m_hWnd, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
}

void CDlgEditorPasteLayerText::OnFields() {
  if (tool_ == nullptr || symbolMode_) return;
  IKdaItem* item = tool_->ImageItem();
  const BOOL confirmed = InsertTextAtCaret(this, kFieldKind, 0, kText, item, nullptr);
  // The reference obtained from ImageItem belongs to this method and is given back whether or not
  // the insertion was confirmed.
  if (item != nullptr) item->Release();
  if (confirmed) ApplyIfChanged();
}

// Every setting but the text back to its default; the layer shows them at once.
void CDlgEditorPasteLayerText::OnReset() {
  const STIELayer_FloatingText_TextInfo before = info_;
  SetDefaults(&info_, symbolMode_, FALSE);
  ShowSettings();
  // The controls now show the defaults while the record holds the old values again. ApplyIfChanged
  // below finds the difference and informs the tool; with the defaults left in the record it would
  // see none.
  info_ = before;
  EnableBackground();
  for (CExtColorButton* button : {&textColour_, &backgroundColour_}) {
    if (!button->IsPicking()) continue;
    button->ResetPressed();
    if (tool_ != nullptr) tool_->SetPickColourMode(FALSE);
  }
  ApplyIfChanged();
}

// ---- Ending ----

void CDlgEditorPasteLayerText::EndColorPick() {
  if (tool_ != nullptr) tool_->SetPickColourMode(FALSE);
}

// Ends any colour pick, passes on a last change, then stores the record and adds the font or
// symbol to the recently used ones.
void CDlgEditorPasteLayerText::CommitSettings() {
  EndColorPick();
  ApplyIfChanged();
  // Needed besides the call above, which returns without reading the controls when there is no
  // tool.
  if (m_hWnd != nullptr) ReadSettings();
  if (!symbolMode_) {
    fonts_.AddLastUsedFont(FaceOf(info_.font).c_str());
  } else if (!info_.text.empty()) {
    fonts_.AddLastUsedSymbol(static_cast<WORD>(info_.text.front()), FaceOf(info_.font).c_str());
  }
  SaveSettings();
}

// Without a tool the dialog commits and destroys itself. With one, the tool decides what happens
// to the layer, and the window is closed only after the commit or discard.
void CDlgEditorPasteLayerText::Finish(BOOL ok) {
  if (tool_ == nullptr) {
    if (ok) CommitSettings();
    DestroyWindow();
    return;
  }
  if (ok) tool_->CommitFromDialog();
  else tool_->DiscardFromDialog();
  tool_->CloseSettingsWindow();
}

void CDlgEditorPasteLayerText::OnOK() { Finish(TRUE); }

void CDlgEditorPasteLayerText::OnCancel() { Finish(FALSE); }

// ---- Messages ----

BOOL CDlgEditorPasteLayerText::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  const UINT code = HIWORD(wParam);
  // Typed values wait for the timer, so half-typed numbers and words do not each update the layer.
  if (code == EN_CHANGE && (id == kSize || id == kLineSpacing || id == kText || id == kOpacity)) {
    RestartTimer();
    return TRUE;
  }
  if (code == CBN_SELCHANGE && (id == kAntialiasing || id == kFont)) {
    RestartTimer();
    // The map must show the new font before the timer fires, because ReadSettings takes the symbol
    // and its face from the map.
    if (id == kFont && symbolMode_) RefillCharmap();
    return TRUE;
  }
  if (code == BN_CLICKED) {
    switch (id) {
      case kAlignLeft:
      case kAlignCentre:
      case kAlignRight: OnAlignment(id); return TRUE;
      case kBold:
      case kItalic:
      case kUnderline:
        // The bitmap buttons are flipped here by hand. The background check box below is only
        // read, as it stands when the click arrives.
        Check(id, !Checked(id));
        ApplyIfChanged();
        return TRUE;
      case kBackground:
        EnableBackground();
        ApplyIfChanged();
        return TRUE;
      case kFields: OnFields(); return TRUE;
      case kReset: OnReset(); return TRUE;
      default: break;
    }
  }
  return CExtDialog::OnCommand(wParam, lParam);
}

LRESULT CDlgEditorPasteLayerText::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_TIMER:
      if (wParam != kUpdateTimer) break;
      // KillTimer does not remove a WM_TIMER already in the queue. A zero timer_ marks such a late
      // message, which is then swallowed.
      if (timer_ != 0) ApplyIfChanged();
      return 0;
    case WM_KLU_COLORCHOSEN: ApplyIfChanged(); return 0;
    case WM_KLU_PICKSTARTED: OnPickStarted(static_cast<int>(wParam)); return 0;
    case WM_KLU_PICKENDED: EndColorPick(); return 0;
    case WM_KLU_PICKEDCOLOUR:
      for (CExtColorButton* button : {&textColour_, &backgroundColour_}) {
        // The colour goes to the button whose pick is running; with none running, the colours stay
        // as they are.
        if (button->IsPicking()) button->SetColor(static_cast<COLORREF>(wParam));
      }
      ApplyIfChanged();
      return 0;
    case WM_CHARMAP_NOTIFY: OnCharmap(wParam, lParam); return 0;
    case WM_DESTROY:
      if (timer_ != 0) KillTimer(timer_);
      timer_ = 0;
      // Saved here because the window still has its rectangle, and whichever way the dialog ends,
      // so the position survives a cancel too.
      SavePosition();
      break;
    case WM_NCDESTROY:
      // The icon is released only at the last message of the window, which was using it until
      // then.
      if (icon_ != nullptr) ::DestroyIcon(icon_);
      icon_ = nullptr;
      break;
    default: break;
  }
  return CExtDialog::WindowProc(message, wParam, lParam);
}
