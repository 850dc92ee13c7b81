// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/filters/levels_filter_page.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "kba/kim_tone_filters.h"
#include "klu/filters/element_support.h"
#include "klu/filters/filter_helpers.h"
#include "klu/filters/filter_queue.h"
#include "klu/wizards/corrections/histogram_clip_points.h"
#include "platform/ui/user.h"

namespace {

constexpr UINT kPickBitmap = 4031;
constexpr COLORREF kPickMask = RGB(0, 255, 0);
// The histogram's (and the gradient's) channel of each entry of the channel list.
constexpr int kListSelectors[] = {0, 1, 2, 4};
// The cumulative tables the automatic correction reads: all channels together, then red,
// green and blue.
constexpr int kCombinedTable = 0x10;
constexpr int kChannelTables[] = {0x11, 0x12, 0x14};
constexpr const wchar_t* kSuffixes[] = {L"R", L"G", L"B", L"RGB"};
constexpr int kMinGap = 16, kHalfGap = 8, kHighestBlack = 239;

int ColourByte(COLORREF colour, int channel) {
  return channel == 0 ? GetRValue(colour) : channel == 1 ? GetGValue(colour) : GetBValue(colour);
}

std::wstring Key(const wchar_t* stem, int channel) { return std::wstring(stem) + kSuffixes[channel]; }

int LoadInt(CFilterQueue* queue, int position, const std::wstring& key, int current, int defaults, int low,
            int high) {
  queue->GetIntParam(position, key.c_str(), &current, defaults);
  return std::clamp(current, low, high);
}

float LoadFloat(CFilterQueue* queue, int position, const std::wstring& key, float current, int defaults, float low,
                float high) {
  queue->GetFloatParam(position, key.c_str(), &current, defaults);
  return std::clamp(current, low, high);
}

// The two points are closer than the gap while neither sits at its end of the range, or in the
// wrong order.
bool PointsCrowd(int black, int white) {
  return black > white || (std::abs(black - white) < kMinGap && black != 0 && white != 255);
}

}  // namespace

CLevelsFilterPage::CLevelsFilterPage() : CFilterPage2(kTemplate) {
  ResetLevels();
  levels.shown = {0, 0, 0, 0, 0.0f};
  backup = levels;
}

CFilterPage2* CreateLevelsFilterPage() { return new CLevelsFilterPage; }

void CLevelsFilterPage::ApplyLevels(HIMAGE image, HIMAGE* target, int inputBlack, double gamma, int inputWhite,
                                    int outputBlack, int outputWhite, int channelMask) {
  AdjustLevels(image, *target, WholePage(image), inputBlack, gamma, inputWhite, outputBlack, outputWhite,
               static_cast<BYTE>(channelMask));
}

void CLevelsFilterPage::FixBlackPoint(int* black, int* white) {
  if (PointsCrowd(*black, *white)) {
    const int picked = *black;
    *black = std::max(picked - kHalfGap, 0);
    *white = std::min(picked + kHalfGap, 255);
  }
  *black = std::min(*black, kHighestBlack);
}

void CLevelsFilterPage::FixWhitePoint(int* black, int* white) {
  if (PointsCrowd(*black, *white)) {
    const int picked = *white;
    *white = picked + kHalfGap;
    *black = std::max(picked - kHalfGap, 0);
    if (*white > 255) {
      *white = 255;
      return;
    }
  }
  *white = std::max(*white, kMinGap);
}

int CLevelsFilterPage::ShownIndex() const {
  return shownChannel >= 1 && shownChannel <= 3 ? shownChannel - 1 : kComposite;
}

void CLevelsFilterPage::ResetLevels() {
  for (ChannelLevels& channel : levels.channel) channel = {0, 255, 0, 255, 1.0f};
  levels.shown = {0, 255, 0, 255, 1.0f};
}

void CLevelsFilterPage::CreateControls() {
  divider.SubclassDlgItem(kDividerId, this);
  highlightButton.SubclassDlgItem(kHighlightsId, this);
  shadowButton.SubclassDlgItem(kShadowsId, this);
  for (CKBitmapButton* button : {&blackPickButton, &whitePickButton}) {
    if (button->SubclassDlgItem(button == &blackPickButton ? kBlackPickId : kWhitePickId, this)) {
      button->SetBitmaps(kPickBitmap, kPickMask, FALSE, FALSE);
    }
  }
  for (const auto& [edit, id] : {std::pair{&inputBlackEdit, kInputBlackId}, std::pair{&inputWhiteEdit, kInputWhiteId},
                                 std::pair{&outputBlackEdit, kOutputBlackId},
                                 std::pair{&outputWhiteEdit, kOutputWhiteId}}) {
    edit->CreateFromPlaceholderInt(id, this, 0, 255, 1, L"%3.0f", 0, FALSE);
  }
  gammaEdit.CreateFromPlaceholder(kGammaId, this, 0.10f, 9.99f, 0.01f, L"%1.2f", 0, FALSE);
  clipShadowsEdit.CreateFromPlaceholder(kClipShadowsId, this, 0.0f, 9.9f, 0.1f, L"%1.2f %%", 0, FALSE);
  clipHighlightsEdit.CreateFromPlaceholder(kClipHighlightsId, this, 0.0f, 9.9f, 0.1f, L"%1.2f %%", 0, FALSE);
  inputSlider.SubclassDlgItem(kInputSliderId, this);
  inputSlider.SetMode(3, TRUE);
  inputSlider.SetRange(0, 255);
  inputSlider.SetBuddies(&inputBlackEdit, &gammaEdit, &inputWhiteEdit);
  inputSlider.SetValues(0, 1.0, 255);
  outputSlider.SubclassDlgItem(kOutputSliderId, this);
  outputSlider.SetMode(2, FALSE);
  outputSlider.SetRange(0, 255);
  outputSlider.SetBuddies(&outputBlackEdit, nullptr, &outputWhiteEdit);
  outputSlider.SetValues(0, 1.0, 255);
  gradient.SubclassDlgItem(kGradientId, this);
  histogram.SubclassDlgItem(kHistogramId, this);
  histogram.SetImage(0, 0);
  histogram.SetChannel(0);
}

BOOL CLevelsFilterPage::OnInitDialog() {
  CFilterPage2::OnInitDialog();
  CreateControls();
  UpdateData(TRUE);
  gradient.SetChannel(histogram.GetChannel());
  ResetLevels();
  shownChannel = 0;
  UpdateData(FALSE);
  BackupManualLevels();
  return TRUE;
}

void CLevelsFilterPage::DoDataExchange(CDataExchange* pDX) {
  CFilterPage2::DoDataExchange(pDX);
  DDX_CBIndex(pDX, kChannelListId, shownChannel);
  DDX_Check(pDX, kAutoId, autoCorrection);
  DDX_Radio(pDX, kMethodCommonId, autoMethod);
  const std::pair<CExtSpinEdit*, int*> ints[] = {{&inputBlackEdit, &levels.shown.inputBlack},
                                                 {&inputWhiteEdit, &levels.shown.inputWhite},
                                                 {&outputBlackEdit, &levels.shown.outputBlack},
                                                 {&outputWhiteEdit, &levels.shown.outputWhite}};
  for (const auto& [edit, value] : ints) {
    if (edit->m_hWnd) DDX_ExtSpinEditInt(pDX, *edit, *value);
  }
  const std::pair<CExtSpinEdit*, float*> floats[] = {
      {&gammaEdit, &levels.shown.gamma}, {&clipShadowsEdit, &clipShadows}, {&clipHighlightsEdit, &clipHighlights}};
  for (const auto& [edit, value] : floats) {
    if (edit->m_hWnd) DDX_ExtSpinEditFloat(pDX, *edit, *value);
  }
  if (highlightButton.m_hWnd) DDX_ExtColorButton(pDX, highlightButton, highlightColour);
  if (shadowButton.m_hWnd) DDX_ExtColorButton(pDX, shadowButton, shadowColour);
}

void CLevelsFilterPage::SaveToElement(CFilterQueue* queue, int position) {
  UpdateData(TRUE);
  queue->SetIntParam(position, L"AutoCorrection", autoCorrection);
  queue->SetIntParam(position, L"AutoMethod", autoMethod);
  queue->SetIntParam(position, L"ColorShadows", static_cast<int>(shadowColour));
  queue->SetIntParam(position, L"ColorHighlights", static_cast<int>(highlightColour));
  queue->SetFloatParam(position, L"ClipShadows", clipShadows);
  queue->SetFloatParam(position, L"ClipHighlights", clipHighlights);
  const struct {
    const wchar_t* stem;
    int ChannelLevels::*value;
  } rows[] = {{L"InputMinValue", &ChannelLevels::inputBlack},
              {L"InputMaxValue", &ChannelLevels::inputWhite},
              {L"OutputMinValue", &ChannelLevels::outputBlack},
              {L"OutputMaxValue", &ChannelLevels::outputWhite}};
  for (const auto& row : rows) {
    for (int c = 0; c < kChannels; ++c) {
      queue->SetIntParam(position, Key(row.stem, c).c_str(), levels.channel[c].*row.value);
    }
  }
  for (int c = 0; c < kChannels; ++c) {
    queue->SetFloatParam(position, Key(L"InputGammaValue", c).c_str(), levels.channel[c].gamma);
  }
}

// Stored values out of their ranges are taken at the nearest end.
void CLevelsFilterPage::LoadFromElement(CFilterQueue* queue, int position, int defaults, int fit) {
  autoCorrection = LoadInt(queue, position, L"AutoCorrection", autoCorrection, defaults, 0, 1);
  autoMethod = LoadInt(queue, position, L"AutoMethod", autoMethod, defaults, 0, 1);
  shadowColour = static_cast<COLORREF>(
      LoadInt(queue, position, L"ColorShadows", static_cast<int>(shadowColour), defaults, 0, 0xFFFFFF));
  highlightColour = static_cast<COLORREF>(
      LoadInt(queue, position, L"ColorHighlights", static_cast<int>(highlightColour), defaults, 0, 0xFFFFFF));
  clipShadows = LoadFloat(queue, position, L"ClipShadows", clipShadows, defaults, 0.0f, 9.9f);
  clipHighlights = LoadFloat(queue, position, L"ClipHighlights", clipHighlights, defaults, 0.0f, 9.9f);
  const int levelDefaults = defaults || fit;
  for (int c = 0; c < kChannels; ++c) {
    ChannelLevels& l = levels.channel[c];
    l.inputBlack = LoadInt(queue, position, Key(L"InputMinValue", c), l.inputBlack, levelDefaults, 0, 255);
    l.inputWhite = LoadInt(queue, position, Key(L"InputMaxValue", c), l.inputWhite, levelDefaults, 0, 255);
    l.outputBlack = LoadInt(queue, position, Key(L"OutputMinValue", c), l.outputBlack, levelDefaults, 0, 255);
    l.outputWhite = LoadInt(queue, position, Key(L"OutputMaxValue", c), l.outputWhite, levelDefaults, 0, 255);
    l.gamma = LoadFloat(queue, position, Key(L"InputGammaValue", c), l.gamma, levelDefaults, 0.10f, 9.99f);
  }
  UpdateData(FALSE);
  if (!histogram.HasImage() && histogram.m_hWnd) {
    const HIMAGE mask = CombineMasks(queue->GetSourceMask(), queue->GetSelectionMask());
    histogram.SetImage(queue->GetSourceImage(), mask);
    if (mask != 0) KIMDeleteImage(mask);
  }
  OnChannelChanged();
}

void CLevelsFilterPage::OnSourceImage(HIMAGE source, HIMAGE mask, HIMAGE mask2, const wchar_t*) {
  const HIMAGE combined = CombineMasks(mask, mask2);
  histogram.SetImage(source, combined);
  if (combined != 0) KIMDeleteImage(combined);
}

void CLevelsFilterPage::UpdateControls() {
  const BOOL automatic = autoCorrection != 0;
  for (const int id : {kMethodChannelId, kMethodCommonId, kShadowsId, kHighlightsId}) {
    ::EnableWindow(::GetDlgItem(m_hWnd, id), automatic);
  }
  for (CExtSpinEdit* edit : {&clipShadowsEdit, &clipHighlightsEdit}) {
    if (edit->m_hWnd) edit->Enable(automatic);
  }
  for (CExtSpinEdit* edit : {&inputBlackEdit, &gammaEdit, &inputWhiteEdit, &outputBlackEdit, &outputWhiteEdit}) {
    if (edit->m_hWnd) edit->Enable(!automatic);
  }
  for (const int id : {kInputSliderId, kBlackPickId, kWhitePickId, kOutputSliderId}) {
    ::EnableWindow(::GetDlgItem(m_hWnd, id), !automatic);
  }
  for (CMultiSlider* slider : {&inputSlider, &outputSlider}) {
    if (slider->m_hWnd) ::RedrawWindow(slider->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  }
}

// Showing another channel changes what the controls show, not the element.
void CLevelsFilterPage::OnChannelChanged() {
  const int before = shownChannel;
  UpdateData(TRUE);
  const ChannelLevels& c = Shown();
  if (inputSlider.m_hWnd) inputSlider.SetValues(c.inputBlack, c.gamma, c.inputWhite);
  if (outputSlider.m_hWnd) outputSlider.SetValues(c.outputBlack, 0, c.outputWhite);
  levels.shown = c;
  if (histogram.m_hWnd) histogram.SetChannel(kListSelectors[shownChannel >= 0 && shownChannel <= 3 ? shownChannel : 0]);
  UpdateData(FALSE);
  if (shownChannel != before) {
    UpdateData(TRUE);
    if (gradient.m_hWnd) gradient.SetChannel(histogram.GetChannel());
  }
  UpdateControls();
}

void CLevelsFilterPage::OnSliderChanged() {
  UpdateData(TRUE);
  ChannelLevels& c = Shown();
  float gamma = 0;
  inputSlider.GetValues(&c.inputBlack, &gamma, &c.inputWhite);
  outputSlider.GetValues(&c.outputBlack, &gamma, &c.outputWhite);
  c.gamma = levels.shown.gamma;
  CommitChange(0);
}

// A typed value moves only its own thumb; the slider refuses a black point above the white
// point and the reverse, and a refused value changes nothing.
void CLevelsFilterPage::OnValueTyped(int id) {
  const bool input = id == kInputBlackId || id == kGammaId || id == kInputWhiteId;
  CMultiSlider& slider = input ? inputSlider : outputSlider;
  if (slider.m_hWnd == nullptr || slider.IsDragging()) return;
  UpdateData(TRUE);
  const ChannelLevels& s = levels.shown;
  const BOOL accepted =
      input ? slider.SetThumbs(s.inputBlack, s.gamma, s.inputWhite, id == kInputBlackId, id == kGammaId,
                               id == kInputWhiteId, TRUE)
            : slider.SetThumbs(s.outputBlack, 0, s.outputWhite, id == kOutputBlackId, FALSE, id == kOutputWhiteId,
                               TRUE);
  if (accepted) OnSliderChanged();
}

void CLevelsFilterPage::OnPickToggled(int id) {
  if (id == kBlackPickId) {
    blackPicking = !blackPicking;
    whitePicking = 0;
  } else {
    whitePicking = !whitePicking;
    blackPicking = 0;
  }
  blackPickButton.SetCheck(blackPicking);
  whitePickButton.SetCheck(whitePicking);
  if (blackPicking || whitePicking) {
    BeginColorPick();
  } else {
    EndColorPick();
  }
}

void CLevelsFilterPage::OnPickedColor(COLORREF colour) {
  if (pickingButton != 0) {
    CExtColorButton* button = pickingButton == kHighlightsId ? &highlightButton : &shadowButton;
    if (!IsColourButton(pickingButton) || button->m_hWnd == nullptr) return;
    button->SetColor(colour);
    UpdateData(TRUE);
    OnColourChosen(pickingButton);
    return;
  }
  if (!blackPicking && !whitePicking) return;
  for (int c = 0; c < 3; ++c) {
    ChannelLevels& l = levels.channel[c];
    if (blackPicking) {
      l.inputBlack = ColourByte(colour, c);
      FixBlackPoint(&l.inputBlack, &l.inputWhite);
    } else {
      l.inputWhite = ColourByte(colour, c);
      FixWhitePoint(&l.inputBlack, &l.inputWhite);
    }
  }
  if (shownChannel >= 1 && shownChannel <= 3) {
    const ChannelLevels& l = Shown();
    if (!inputSlider.SetThumbs(l.inputBlack, 0, l.inputWhite, TRUE, FALSE, TRUE, FALSE)) return;
    levels.shown.inputBlack = l.inputBlack;
    levels.shown.inputWhite = l.inputWhite;
    UpdateData(FALSE);
  }
  CommitChange(0);
}

void CLevelsFilterPage::OnColourPickStarted(int id) {
  const int previous = pickingButton;
  pickingButton = id;
  BeginColorPick();
  if (previous != id && IsColourButton(previous)) {
    (previous == kHighlightsId ? highlightButton : shadowButton).ResetPressed();
  }
}

void CLevelsFilterPage::OnColourPickEnded() {
  pickingButton = 0;
  EndColorPick();
}

// A chosen highlight colour gives the output white points, a shadow colour the output black
// points, of red, green and blue.
void CLevelsFilterPage::OnColourChosen(int id) {
  for (int c = 0; c < 3; ++c) {
    if (id == kHighlightsId) levels.channel[c].outputWhite = ColourByte(highlightColour, c);
    if (id == kShadowsId) levels.channel[c].outputBlack = ColourByte(shadowColour, c);
  }
  OnChannelChanged();
  CommitChange(0);
}

void CLevelsFilterPage::EndColourButtonPick() {
  if (IsColourButton(pickingButton)) (pickingButton == kHighlightsId ? highlightButton : shadowButton).ResetPressed();
  pickingButton = 0;
  EndColorPick();
}

void CLevelsFilterPage::OnAutoSettingChanged(BOOL backupFirst) {
  UpdateData(TRUE);
  if (autoCorrection) {
    if (backupFirst) BackupManualLevels();
    ResetLevels();
    for (int c = 0; c < 3; ++c) {
      levels.channel[c].outputBlack = ColourByte(shadowColour, c);
      levels.channel[c].outputWhite = ColourByte(highlightColour, c);
    }
    blackPicking = whitePicking = 0;
    blackPickButton.SetCheck(0);
    whitePickButton.SetCheck(0);
    if (autoMethod == 0) AutoLevelsCommon();
    if (autoMethod == 1) AutoLevelsPerChannel();
    EndColorPick();
  } else {
    ResetLevels();
    RestoreManualLevels();
    if (pickingButton != 0) EndColourButtonPick();
  }
  UpdateData(FALSE);
  OnChannelChanged();
  UpdateControls();
  CommitChange(0);
}

void CLevelsFilterPage::OnMethodChosen(int method) {
  if (method == 0) {
    AutoLevelsCommon();
  } else {
    AutoLevelsPerChannel();
  }
  OnChannelChanged();
  UpdateControls();
  CommitChange(0);
}

void CLevelsFilterPage::AutoLevelsCommon() {
  int black = 0, white = 255;
  FindHistogramClipPoints(histogram.GetChannelTable(kCombinedTable), clipShadows, clipHighlights, &black, &white);
  for (int c = 0; c < 3; ++c) {
    levels.channel[c].inputBlack = black;
    levels.channel[c].inputWhite = white;
  }
}

void CLevelsFilterPage::AutoLevelsPerChannel() {
  for (int c = 0; c < 3; ++c) {
    FindHistogramClipPoints(histogram.GetChannelTable(kChannelTables[c]), clipShadows, clipHighlights,
                            &levels.channel[c].inputBlack, &levels.channel[c].inputWhite);
  }
}

BOOL CLevelsFilterPage::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  const int code = HIWORD(wParam);
  if (code == CBN_SELCHANGE && id == kChannelListId) {
    OnChannelChanged();
  } else if (code == EN_CHANGE && (id == kInputSliderId || id == kOutputSliderId)) {
    OnSliderChanged();
  } else if (code == EN_CHANGE && (id == kInputBlackId || id == kGammaId || id == kInputWhiteId ||
                                   id == kOutputBlackId || id == kOutputWhiteId)) {
    OnValueTyped(id);
  } else if (code == EN_CHANGE && (id == kClipShadowsId || id == kClipHighlightsId)) {
    OnAutoSettingChanged(FALSE);
  } else if (code == BN_CLICKED && (id == kBlackPickId || id == kWhitePickId)) {
    OnPickToggled(id);
  } else if (code == BN_CLICKED && id == kAutoId) {
    OnAutoSettingChanged(TRUE);
  } else if (code == BN_CLICKED && (id == kMethodCommonId || id == kMethodChannelId)) {
    UpdateData(TRUE);
    OnMethodChosen(id == kMethodCommonId ? 0 : 1);
  } else {
    return CFilterPage2::OnCommand(wParam, lParam);
  }
  return TRUE;
}

LRESULT CLevelsFilterPage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_KLU_PICKSTARTED:
      OnColourPickStarted(static_cast<int>(wParam));
      return 0;
    case WM_KLU_PICKENDED:
      OnColourPickEnded();
      return 0;
    case WM_KLU_COLORCHOSEN:
      UpdateData(TRUE);
      OnColourChosen(static_cast<int>(wParam));
      return 0;
    default:
      return CFilterPage2::WindowProc(message, wParam, lParam);
  }
}
