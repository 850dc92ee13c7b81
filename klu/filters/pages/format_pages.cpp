// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/filters/pages/format_pages.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <new>
#include <utility>

#include "kba/kim_settings.h"
#include "klu/filters/filter_queue.h"
#include "klu/filters/format_options_dialog.h"
#include "klu/shell/shell_helpers.h"

namespace {

struct ListItem {
  int value;
  UINT text;
};

// Every colour mode in the order the mode list adds them.
constexpr ListItem kModes[] = {{1, 30771}, {48, 30768}, {24, 30777}, {35, 30769}, {16, 30770},
                               {8, 30774}, {7, 30772},  {6, 30776},  {5, 30775},  {4, 30773}};
constexpr ListItem kBlackWhiteDithering[] = {{2, 30801}, {3, 30802}, {0, 30789}, {5, 30803},
                                             {6, 30790}, {7, 30804}, {8, 30788}};
constexpr ListItem kPaletteDithering[] = {{2, 30801}, {3, 30802}, {0, 30789}};
constexpr ListItem kPalettes[] = {{0, 30791}, {1, 30792}};

// The colour modes a file format can be written in.
std::vector<int> ModesOfFormat(int format) {
  switch (format) {
    case 20: return {1, 35, 8, 7, 6, 5, 4};
    case 30:
    case 100: return {1, 48, 24, 35, 16, 8, 4};
    case 50: return {1, 35, 8, 4};
    case 80: return {1, 24, 35, 8};
    case 90: return {24, 35};
    case 210:
    case 290: return {48, 24, 35, 16};
    default: return {1, 24, 35, 8, 4};
  }
}

bool Contains(const std::vector<int>& values, int value) {
  return std::find(values.begin(), values.end(), value) != values.end();
}

bool IsSixteenBitMode(int mode) { return mode == 16 || mode == 48; }

// The item data of the combo's selection, or `none` without one.
int SelectedData(const CComboBox& combo, int none) {
  const int at = combo.GetCurSel();
  return at == CB_ERR ? none : static_cast<int>(combo.GetItemData(at));
}

// Selects the first item whose data is the value; false when none has it.
bool SelectData(CComboBox& combo, int value) {
  for (int i = 0; i < combo.GetCount(); ++i) {
    if (static_cast<int>(combo.GetItemData(i)) == value) {
      combo.SetCurSel(i);
      return true;
    }
  }
  return false;
}

void AddItem(CComboBox& combo, const std::wstring& text, int value) {
  const int at = combo.AddString(text.c_str());
  if (at >= 0) combo.SetItemData(at, static_cast<DWORD_PTR>(value));
}

// Rebuilds the list from the items and selects the item of the value, else the first.
template <size_t N>
void RefillList(CComboBox& combo, const ListItem (&items)[N], int value) {
  combo.ResetContent();
  for (const ListItem& item : items) AddItem(combo, LoadText(item.text), item.value);
  if (!SelectData(combo, value)) combo.SetCurSel(0);
  combo.EnableWindow(TRUE);
}

void EmptyList(CComboBox& combo) {
  combo.ResetContent();
  combo.EnableWindow(FALSE);
}

void ExchangeItemData(CDataExchange* pDX, CComboBox& combo, int& value) {
  DWORD_PTR data = static_cast<DWORD_PTR>(value);
  DDX_ComboBoxItemData(pDX, combo, data);
  if (pDX->m_bSaveAndValidate) value = data == static_cast<DWORD_PTR>(CB_ERR) ? -1 : static_cast<int>(data);
}

void EnableItem(CWnd* page, int id, BOOL on) {
  if (CWnd* item = page->GetDlgItem(id)) item->EnableWindow(on);
}

int Flag(int value) { return value != 0 ? 1 : 0; }

}  // namespace

// ---- The output format page ----

BEGIN_MESSAGE_MAP(CFormatFilterPage, CFilterPage2)
  ON_CONTROL(CBN_SELCHANGE, CFormatFilterPage::kFormatList, OnFormatChanged)
  ON_CONTROL(CBN_SELCHANGE, CFormatFilterPage::kModeList, OnColorModeChanged)
  ON_CONTROL(CBN_SELCHANGE, CFormatFilterPage::kDitheringList, OnDitheringChanged)
  ON_CONTROL(CBN_SELCHANGE, CFormatFilterPage::kPaletteList, OnPaletteChanged)
  ON_CONTROL(CBN_SELCHANGE, CFormatFilterPage::kProfileList, OnValueChanged)
  ON_BN_CLICKED(CFormatFilterPage::kKeepAlpha, OnValueChanged)
END_MESSAGE_MAP()

CFormatFilterPage::CFormatFilterPage() : CFilterPage2(kTemplate), jpegQuality_(KimGetDefaultJpegQuality()) {}

CFormatFilterPage::~CFormatFilterPage() = default;

CFormatOptionsDlg& CFormatFilterPage::Panel() {
  if (!panel_) panel_ = std::make_unique<CFormatOptionsDlg>();
  return *panel_;
}

BOOL CFormatFilterPage::OnInitDialog() {
  initialising_ = TRUE;
  if (!CFilterPage2::OnInitDialog()) return FALSE;
  transparencyButton_.SubclassDlgItem(kTransparencyColour, this);
  modeList_.SubclassDlgItem(kModeList, this);
  formatList_.SubclassDlgItem(kFormatList, this);
  ditheringList_.SubclassDlgItem(kDitheringList, this);
  paletteList_.SubclassDlgItem(kPaletteList, this);
  profileList_.SubclassDlgItem(kProfileList, this);
  FillFormatList();
  return TRUE;
}

void CFormatFilterPage::FillFormatList() {
  const int count = KIMCountExportFormats();
  for (int i = 0; i < count; ++i) {
    KimFormatEnumRecord record{};
    if (KIMEnumerateExportFormatsW(i, &record) != 0) AddItem(formatList_, record.name, static_cast<int>(record.format_id));
  }
  if (formatList_.GetCount() > 0) formatList_.SetCurSel(0);
}

void CFormatFilterPage::DoDataExchange(CDataExchange* pDX) {
  CFilterPage2::DoDataExchange(pDX);
  ExchangeItemData(pDX, modeList_, mode_);
  ExchangeItemData(pDX, ditheringList_, dithering_);
  ExchangeItemData(pDX, paletteList_, palette_);
  if (profileList_.m_hWnd != nullptr) DDX_CBIndex(pDX, kProfileList, profileIndex_);
  if (transparencyButton_.m_hWnd != nullptr) DDX_ExtColorButton(pDX, transparencyButton_, transparency_);
  if (GetDlgItem(kKeepAlpha) != nullptr) DDX_Check(pDX, kKeepAlpha, keepAlpha_);
  ExchangePanel(pDX);
}

void CFormatFilterPage::ExchangePanel(CDataExchange* pDX) {
  CFormatOptionsDlg& panel = Panel();
  int* const page[] = {&lzwInterlace_, &jpegQuality_, &pngQuality_,     &tiffCompression_, &tiffColorLayout_,
                       &progressive_,  &optimized_,   &jpegSubsampling_, &hdpSubsampling_,  &inverted_};
  int* const own[] = {&panel.interlace,   &panel.quality,         &panel.pngLevel,        &panel.tiffCompression,
                      &panel.tiffColorSpace, &panel.progressive, &panel.optimized,       &panel.jpegSubsampling,
                      &panel.hdpSubsampling, &panel.inverted};
  if (!pDX->m_bSaveAndValidate) {
    for (size_t i = 0; i < std::size(page); ++i) *own[i] = *page[i];
    if (panel.m_hWnd != nullptr) panel.UpdateData(FALSE);
  } else if (panel.m_hWnd != nullptr) {
    panel.UpdateData(TRUE);
    for (size_t i = 0; i < std::size(page); ++i) *page[i] = *own[i];
  }
}

void CFormatFilterPage::SaveToElement(CFilterQueue* queue, int position) {
  UpdateData(TRUE);
  const struct {
    const wchar_t* key;
    int value;
  } values[] = {{L"PFFormat", mode_},
                {L"PFBitDepth", palette_},
                {L"PFDithering", dithering_},
                {L"PFPalette", format_},
                {L"PFLZWInterlace", Flag(lzwInterlace_)},
                {L"PFJPGProgressive", Flag(progressive_)},
                {L"PFJPGOptimized", Flag(optimized_)},
                {L"PFTIFColorConfig", tiffColorLayout_},
                {L"PFInverted", Flag(inverted_)},
                {L"PFJpegQuality", jpegQuality_},
                {L"PFPNGQuality", pngQuality_},
                {L"PFTIFCompression", tiffCompression_},
                {L"PFJPGSampling", jpegSubsampling_},
                {L"PFHDPSampling", hdpSubsampling_},
                {L"PFInfo", profileIndex_},
                {L"BGTranspColor", static_cast<int>(transparency_)},
                {L"PreserveAlpha", keepAlpha_}};
  for (const auto& value : values) queue->SetIntParam(position, value.key, value.value);
}

void CFormatFilterPage::LoadFromElement(CFilterQueue* queue, int position, int defaults, int) {
  const struct {
    const wchar_t* key;
    int* field;
  } fields[] = {{L"PFFormat", &mode_},
                {L"PFBitDepth", &palette_},
                {L"PFDithering", &dithering_},
                {L"PFPalette", &format_},
                {L"PFLZWInterlace", &lzwInterlace_},
                {L"PFJPGProgressive", &progressive_},
                {L"PFJPGOptimized", &optimized_},
                {L"PFTIFColorConfig", &tiffColorLayout_},
                {L"PFInverted", &inverted_},
                {L"PFJpegQuality", &jpegQuality_},
                {L"PFPNGQuality", &pngQuality_},
                {L"PFTIFCompression", &tiffCompression_},
                {L"PFJPGSampling", &jpegSubsampling_},
                {L"PFHDPSampling", &hdpSubsampling_},
                {L"PFInfo", &profileIndex_},
                {L"PreserveAlpha", &keepAlpha_}};
  for (const auto& field : fields) queue->GetIntParam(position, field.key, field.field, defaults);
  unsigned colour = transparency_;
  queue->GetUIntParam(position, L"BGTranspColor", &colour, defaults);
  transparency_ = colour;
  if (pendingFormat_ > 0) format_ = pendingFormat_;
  if (pendingTransparency_ >= 0) transparency_ = static_cast<COLORREF>(pendingTransparency_);
  UpdateData(FALSE);
  Reselect();
  if (!formatListEnabled_) formatList_.EnableWindow(FALSE);
  initialising_ = FALSE;
  ShowOptionsPanel(format_);
}

void CFormatFilterPage::UpdateControls() {
  UpdateData(TRUE);
  const int format = SelectedData(formatList_, format_);
  profileList_.EnableWindow(format == 90 || format == 30);
  const int mode = SelectedData(modeList_, -1);
  const BOOL dither = !(mode == 24 || mode == 35 || mode == 48);
  ditheringList_.EnableWindow(dither);
  paletteList_.EnableWindow(dither && mode != 1);
  if (panel_) panel_->UpdateEnables();
  UpdateAlphaCheck();
}

int CFormatFilterPage::ValidateAndApply(CFilterQueue*, int) {
  if (pendingFormat_ <= 0 && pendingMode_ <= 0 && pendingDithering_ <= 0 && pendingPalette_ <= 0) {
    if (pendingTransparency_ < 0) return FALSE;
    transparency_ = static_cast<COLORREF>(pendingTransparency_);
    return TRUE;
  }
  UpdateData(TRUE);
  if (pendingFormat_ > 0) format_ = pendingFormat_;
  int* const pending[][2] = {{&pendingMode_, &mode_}, {&pendingDithering_, &dithering_}, {&pendingPalette_, &palette_}};
  for (auto& [from, to] : pending) {
    if (*from > 0) *to = *from;
    *from = -1;
  }
  UpdateData(FALSE);
  Reselect();
  if (!formatListEnabled_) formatList_.EnableWindow(FALSE);
  initialising_ = FALSE;
  ShowOptionsPanel(format_);
  return TRUE;
}

void CFormatFilterPage::OnPickedColor(COLORREF colour) {
  UpdateData(TRUE);
  transparencyButton_.SetColor(colour);
  CommitChange(0);
}

void CFormatFilterPage::OnOK() {
  mode_ = std::max(SelectedData(modeList_, 0), 0);
  dithering_ = std::max(SelectedData(ditheringList_, 0), 0);
  palette_ = std::max(SelectedData(paletteList_, 0), 0);
  CFilterPage2::OnOK();
}

void CFormatFilterPage::SetPendingTranspColor(COLORREF colour) { pendingTransparency_ = static_cast<LONG>(colour); }

void CFormatFilterPage::SetPendingOutput(int format, int mode, int dithering, int palette) {
  if (mode == 48 && ((format != 30 && format != 100) || !KimGetAllow16BitsPerChannel())) mode = 24;
  pendingFormat_ = format;
  pendingMode_ = mode;
  pendingDithering_ = dithering;
  pendingPalette_ = palette;
}

void CFormatFilterPage::EnableFormatList(BOOL enable) {
  formatListEnabled_ = enable;
  if (formatList_.m_hWnd != nullptr) formatList_.EnableWindow(enable);
}

void CFormatFilterPage::ResetOptionsPanel() {
  // A fresh panel holds the starting values; the shown one goes with the old object.
  panel_ = std::make_unique<CFormatOptionsDlg>();
}

void CFormatFilterPage::InitFromFormatInfo(int format, int mode, int dithering, int palette,
                                           const tagKbaFormatInfo* info, int profileIndex) {
  format_ = format;
  mode_ = mode;
  dithering_ = dithering;
  palette_ = palette;
  profileIndex_ = profileIndex;
  if (info != nullptr) {
    lzwInterlace_ = (info->flags >> 7) & 1;
    progressive_ = (info->flags >> 11) & 1;
    optimized_ = (info->flags >> 10) & 1;
    jpegSubsampling_ = static_cast<int>(info->chroma_subsampling & 3);
    hdpSubsampling_ = 0;
    if (info->quality >= 0.001 || info->quality <= -0.001) {
      (format == 100 ? pngQuality_ : jpegQuality_) = static_cast<int>(info->quality);
    }
    tiffCompression_ = static_cast<int>(info->compression);
    tiffColorLayout_ = info->mode == 5 ? 1 : info->mode == 7 ? 2 : 0;
  }
  inverted_ = 0;
  UpdateData(FALSE);
  Reselect();
  initialising_ = FALSE;
  ShowOptionsPanel(format_);
}

BOOL CFormatFilterPage::FillFormatInfo(tagKbaFormatInfo* info) {
  if (info == nullptr) return FALSE;
  std::memset(info, 0, sizeof(*info));
  UpdateData(TRUE);
  info->format_id = static_cast<UINT>(format_);
  info->compression = 1;
  info->quality = jpegQuality_;
  info->mode = mode_ == 35 ? 1 : 4;
  const UINT lzw = lzwInterlace_ != 0 ? 128 : 0;
  switch (format_) {
    case 30:
      if (tiffColorLayout_ == 1) info->mode = 5;
      if (tiffColorLayout_ == 2) info->mode = 7;
      info->compression = static_cast<UINT>(tiffCompression_);
      info->flags = lzw;
      break;
    case 90:
      info->compression = 16;
      info->flags = (progressive_ != 0 ? 0x800u : 0u) | (optimized_ != 0 ? 0x400u : 0u);
      if (jpegSubsampling_ >= 1 && jpegSubsampling_ <= 3) info->chroma_subsampling = static_cast<UINT>(jpegSubsampling_);
      break;
    case 100:
      info->quality = pngQuality_ != 0 ? pngQuality_ : 6.0;
      info->flags = lzw;
      break;
    case 20: info->flags = lzw; break;
    case 210:
    case 290:
      info->flags = progressive_ != 0 ? 0x800u : 0u;
      if (hdpSubsampling_ >= 1 && hdpSubsampling_ <= 7) info->chroma_subsampling = static_cast<UINT>(hdpSubsampling_);
      break;
    default: break;
  }
  return TRUE;
}

void CFormatFilterPage::GetListSelections(int* mode, int* palette, int* dithering) const {
  if (mode != nullptr) *mode = mode_;
  if (palette != nullptr) *palette = palette_;
  if (dithering != nullptr) *dithering = dithering_;
}

void CFormatFilterPage::GetInfoIndex(int* index) const {
  if (index != nullptr) *index = profileIndex_;
}

void CFormatFilterPage::Reselect() {
  const BOOL updating = updating_;
  updating_ = TRUE;
  initialising_ = TRUE;
  if (format_ > 0) SelectData(formatList_, format_);
  const int mode = mode_, dithering = dithering_, palette = palette_;
  OnFormatChanged();
  mode_ = mode;
  if (mode_ >= 0) SelectData(modeList_, mode_);
  OnColorModeChanged();
  dithering_ = dithering;
  palette_ = palette;
  if (dithering_ >= 0) SelectData(ditheringList_, dithering_);
  if (palette_ >= 0) SelectData(paletteList_, palette_);
  updating_ = updating;
}

void CFormatFilterPage::OnFormatChanged() {
  const int format = SelectedData(formatList_, format_);
  if (!initialising_ && format == format_) return;
  format_ = format;
  const BOOL updating = updating_;
  updating_ = TRUE;
  profileList_.EnableWindow(format == 30 || format == 90 || format == 100 || format == 210 || format == 290);
  SelectModeSetForFormat(format);
  ShowOptionsPanel(format);
  formatList_.SetFocus();
  UpdateAlphaCheck();
  updating_ = updating;
  if (!updating) CommitChange(0);
}

void CFormatFilterPage::SelectModeSetForFormat(int format) { FillColorModes(ModesOfFormat(format)); }

void CFormatFilterPage::FillColorModes(const std::vector<int>& modes) {
  const int remembered = SelectedData(modeList_, 24);
  const BOOL sixteen = KimGetAllow16BitsPerChannel();
  modeList_.ResetContent();
  for (const ListItem& item : kModes) {
    if (Contains(modes, item.value) && (sixteen || !IsSixteenBitMode(item.value))) {
      AddItem(modeList_, LoadText(item.text), item.value);
    }
  }
  if (!SelectData(modeList_, remembered) && !SelectData(modeList_, 8)) modeList_.SetCurSel(0);
  OnColorModeChanged();
}

void CFormatFilterPage::FillPaletteLists(int mode, bool grey) {
  const int dithering = SelectedData(ditheringList_, 2), palette = SelectedData(paletteList_, 0);
  if (mode == 1) {
    RefillList(ditheringList_, kBlackWhiteDithering, dithering);
    EmptyList(paletteList_);
  } else if (mode == 4 || (mode == 8 && !grey)) {
    RefillList(ditheringList_, kPaletteDithering, dithering);
    RefillList(paletteList_, kPalettes, palette);
  } else if (mode == 8 || mode == 16 || mode == 24 || mode == 48) {
    EmptyList(ditheringList_);
    EmptyList(paletteList_);
  }
}

void CFormatFilterPage::OnColorModeChanged() {
  const int mode = SelectedData(modeList_, mode_);
  if (!initialising_ && mode == mode_) return;
  const BOOL updating = updating_;
  updating_ = TRUE;
  mode_ = mode;
  FillPaletteLists(mode == 35 ? 8 : mode, mode == 35);
  if (format_ == 30) Panel().SetColorCode(mode);
  if (format_ == 90) Panel().SetJpegColorCode(mode);
  if (format_ == 210 || format_ == 290) Panel().SetHdpColorCode(mode);
  UpdateAlphaCheck();
  updating_ = updating;
  if (!updating) CommitChange(0);
}

void CFormatFilterPage::OnDitheringChanged() {
  dithering_ = SelectedData(ditheringList_, dithering_);
  CommitChange(0);
}

void CFormatFilterPage::OnPaletteChanged() {
  palette_ = SelectedData(paletteList_, palette_);
  CommitChange(0);
}

BOOL CFormatFilterPage::OnCommand(WPARAM wParam, LPARAM lParam) {
  // The option panel tells the page of its changes without a control handle.
  const int id = LOWORD(wParam);
  if (lParam == 0 && id >= CFormatOptionsDlg::kHdProgressive && id <= CFormatOptionsDlg::kTiffQuality) {
    OnPanelCommand(id, HIWORD(wParam));
    return TRUE;
  }
  return CFilterPage2::OnCommand(wParam, lParam);
}

void CFormatFilterPage::OnPanelCommand(int id, int code) {
  if (id == CFormatOptionsDlg::kTiffCompression) {
    if (code == EN_CHANGE && !updating_ && format_ == 30) CommitChange(0);
    return;
  }
  if (id == CFormatOptionsDlg::kTiffColorSpace) {
    UpdateData(TRUE);
    UpdateAlphaCheck();
  }
  CommitChange(0);
}

void CFormatFilterPage::ShowOptionsPanel(int format) {
  CWnd* place = GetDlgItem(kPanelPlace);
  if (initialising_ || place == nullptr) return;
  CRect rect;
  place->GetWindowRect(&rect);
  ScreenToClient(&rect);
  Panel().ShowForFormat(static_cast<UINT>(format), mode_, this, rect.left + 10, rect.top + 16);
}

void CFormatFilterPage::UpdateAlphaCheck() {
  const bool fullColour = mode_ == 24 || mode_ == 48;
  const bool on = format_ == 20 || format_ == 100 || (format_ == 30 && tiffColorLayout_ == 0 && fullColour) ||
                  (format_ == 290 && fullColour);
  EnableItem(this, kKeepAlpha, on);
}

// ---- The web JPEG page ----

BEGIN_MESSAGE_MAP(CFormatWebFilterPage, CFilterPage2)
  ON_EN_CHANGE(CFormatWebFilterPage::kMaxQuality, OnMaxQualityEdited)
  ON_EN_CHANGE(CFormatWebFilterPage::kMinQuality, OnMinQualityEdited)
  ON_BN_CLICKED(CFormatWebFilterPage::kProgressive, OnProgressiveClicked)
  ON_BN_CLICKED(CFormatWebFilterPage::kExif, OnExifClicked)
  ON_BN_CLICKED(CFormatWebFilterPage::kRename, OnRenameClicked)
  ON_EN_CHANGE(CFormatWebFilterPage::kSizeKb, OnValueEdited)
  ON_BN_CLICKED(CFormatWebFilterPage::kOptimized, OnValueEdited)
  ON_BN_CLICKED(CFormatWebFilterPage::kGrey, OnValueEdited)
  ON_BN_CLICKED(CFormatWebFilterPage::kThumbnail, OnValueEdited)
  ON_BN_CLICKED(CFormatWebFilterPage::kIcc, OnValueEdited)
  ON_CONTROL(CBN_SELCHANGE, CFormatWebFilterPage::kSampling, OnValueEdited)
END_MESSAGE_MAP()

CFormatWebFilterPage::CFormatWebFilterPage() : CFilterPage2(kTemplate) {}

CFormatWebFilterPage::~CFormatWebFilterPage() = default;

BOOL CFormatWebFilterPage::OnInitDialog() {
  if (!CFilterPage2::OnInitDialog()) return FALSE;
  maxEdit_.CreateFromPlaceholderInt(kMaxQuality, this, 1, 100, 1, L"%4.0f", 0, TRUE);
  minEdit_.CreateFromPlaceholderInt(kMinQuality, this, 1, 100, 1, L"%4.0f", 0, TRUE);
  sizeSlider_.CreateFromPlaceholder(kSizeKb, this, 1, 1024, 1, 100, L"%4.0f kB", ESF_EDIT | ESF_WIDEEDIT);
  return TRUE;
}

void CFormatWebFilterPage::DoDataExchange(CDataExchange* pDX) {
  CFilterPage2::DoDataExchange(pDX);
  DDX_ExtSpinEditInt(pDX, minEdit_, minQ_);
  DDX_ExtSpinEditInt(pDX, maxEdit_, maxQ_);
  DDX_ExtSliderInt(pDX, sizeSlider_, sizeKb_);
  if (GetDlgItem(kSampling) != nullptr) DDX_CBIndex(pDX, kSampling, sampling_);
  const struct {
    int id;
    int* field;
  } checks[] = {{kOptimized, &optimized_}, {kProgressive, &progressive_}, {kExif, &exif_}, {kThumbnail, &thumbnail_},
                {kIcc, &icc_},             {kGrey, &grey_},               {kRename, &rename_}};
  for (const auto& check : checks) {
    if (GetDlgItem(check.id) != nullptr) DDX_Check(pDX, check.id, *check.field);
  }
}

void CFormatWebFilterPage::SaveToElement(CFilterQueue* queue, int position) {
  UpdateData(TRUE);
  const std::pair<const wchar_t*, int> values[] = {
      {L"MinQ", minQ_},         {L"MaxQ", maxQ_},           {L"SizeKB", sizeKb_}, {L"Optimized", optimized_},
      {L"Progressive", progressive_}, {L"JPGSampling", sampling_}, {L"Exif", exif_},   {L"Thumbnail", thumbnail_},
      {L"ICC", icc_},           {L"Grey", grey_},           {L"Rename", rename_}};
  for (const auto& [key, value] : values) queue->SetIntParam(position, key, value);
}

void CFormatWebFilterPage::LoadFromElement(CFilterQueue* queue, int position, int defaults, int) {
  const std::pair<const wchar_t*, int*> fields[] = {
      {L"MinQ", &minQ_},         {L"MaxQ", &maxQ_},           {L"SizeKB", &sizeKb_}, {L"Optimized", &optimized_},
      {L"Progressive", &progressive_}, {L"JPGSampling", &sampling_}, {L"Exif", &exif_},   {L"Thumbnail", &thumbnail_},
      {L"ICC", &icc_},           {L"Grey", &grey_},           {L"Rename", &rename_}};
  for (const auto& [key, field] : fields) queue->GetIntParam(position, key, field, defaults);
  UpdateData(FALSE);
  UpdateControls();
}

void CFormatWebFilterPage::UpdateControls() {
  EnableItem(this, kThumbnail, exif_ != 0);
  EnableItem(this, kOptimized, progressive_ == 0);
}

void CFormatWebFilterPage::OnMaxQualityEdited() {
  UpdateData(TRUE);
  if (maxQ_ <= minQ_) {
    maxQ_ = std::min(minQ_, 100);
    UpdateData(FALSE);
  }
  UpdateControls();
  CommitChange(0);
}

void CFormatWebFilterPage::OnMinQualityEdited() {
  UpdateData(TRUE);
  if (minQ_ >= maxQ_) {
    minQ_ = std::max(maxQ_, 1);
    UpdateData(FALSE);
  }
  UpdateControls();
  CommitChange(0);
}

void CFormatWebFilterPage::OnProgressiveClicked() {
  UpdateData(TRUE);
  if (progressive_ != 0) {
    optimized_ = 1;
    UpdateData(FALSE);
  }
  UpdateControls();
  CommitChange(0);
}

void CFormatWebFilterPage::OnExifClicked() {
  UpdateData(TRUE);
  if (exif_ == 0) {
    thumbnail_ = 0;
    UpdateData(FALSE);
  }
  UpdateControls();
  CommitChange(0);
}

void CFormatWebFilterPage::OnRenameClicked() {
  UpdateData(TRUE);
  UpdateControls();
  CommitChange(1);
}

CFilterPage2* CreateFormatFilterPage() { return new (std::nothrow) CFormatFilterPage; }

CFilterPage2* CreateFormatWebFilterPage() { return new (std::nothrow) CFormatWebFilterPage; }
