// SPDX-License-Identifier: GPL-3.0-or-later
// The modeless settings window of the text and the symbol layer tools: the text (or the one
// symbol of a character map), its font, size, colour and style, alignment and line spacing, a
// solid background with its colour and opacity, and the antialiasing. Each change reaches the
// tool, typed values once they have rested for the preview delay; OK commits the layer and
// Cancel discards it. The last settings of an OK, the window's place and size are kept apart
// for text and for symbols.
#pragma once

#include <string>

#include "kba/tie_layer_info.h"
#include "klu/browser/buttons/bitmap_button.h"
#include "klu/controls/dialogs/ext_dialog.h"
#include "klu/controls/ext_color_button.h"
#include "klu/controls/fonts/charmap_ctrl.h"
#include "klu/controls/fonts/font_combo_ex.h"
#include "klu/controls/values/spin_edit.h"

struct IKdaItem;

// What the window asks of the tool it serves.
class IPasteLayerTextTool {
 public:
  virtual ~IPasteLayerTextTool() = default;
  // The settings changed (read them with GetTextInfo); whether the line spacing did too.
  virtual void ApplySettings(BOOL changed, BOOL lineSpacingChanged) = 0;
  virtual void CommitFromDialog() = 0;
  virtual void DiscardFromDialog() = 0;
  // After OK or Cancel: the tool destroys the window.
  virtual void CloseSettingsWindow() = 0;
  // The editor view's mode in which a click on the image picks a colour.
  virtual void SetPickColourMode(BOOL on) = 0;
  // The image item of the edited photo, with a reference for the caller; null without one.
  virtual IKdaItem* ImageItem() = 0;
};

// A colour picked from the image, wParam the colour.
constexpr UINT WM_KLU_PICKEDCOLOUR = 0x8079;

class CDlgEditorPasteLayerText : public CExtDialog {
 public:
  static constexpr UINT kTextTemplate = 3081;
  static constexpr UINT kSymbolTemplate = 3080;
  static constexpr UINT_PTR kUpdateTimer = 0x80AF;
  static constexpr wchar_t kDefaultSymbol = 0xF043;
  enum : int {
    kFont = 20716,
    kSize = 20722,
    kTextColour = 20712,
    kBold = 20708,
    kItalic = 20711,
    kUnderline = 20713,
    kText = 20718,
    kFields = 20710,
    kAlignLeft = 20705,
    kAlignCentre = 20704,
    kAlignRight = 20706,
    kLineSpacing = 20723,
    kLineSpacingLabel = 20726,
    kCharmap = 20717,
    kBackground = 20714,
    kBackgroundColour = 20707,
    kBackgroundColourLabel = 20725,
    kOpacity = 20721,
    kAntialiasing = 20715,
    kAntialiasingLabel = 20724,
    kReset = 20709,
  };

  // The tool may be null: changes are then kept but sent nowhere.
  CDlgEditorPasteLayerText(CWnd* parent, IPasteLayerTextTool* tool, BOOL symbolMode);

  // Creates the window modeless from its mode's template, hidden until shown.
  BOOL CreateModeless();
  BOOL IsSymbolMode() const { return symbolMode_; }
  const wchar_t* RegistryKey() const;

  // The record of the controls, read from them first.
  void GetTextInfo(STIELayer_FloatingText_TextInfo* info);
  void SetTextInfo(const STIELayer_FloatingText_TextInfo& info);
  // Clears the pick mode, sends the last changes and writes all settings to the registry.
  void CommitSettings();
  void EndColorPick();

  // The defaults of a mode; the flags stay, the text only when asked.
  static void SetDefaults(STIELayer_FloatingText_TextInfo* info, BOOL symbolMode, BOOL withText);
  // The family that the system's font matching gives for a face name.
  static std::wstring ResolvedFace(const wchar_t* face);

  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

  CFontComboEx& FontList() { return fonts_; }
  CCharmapCtrl& Charmap() { return charmap_; }
  CExtColorButton& TextColourButton() { return textColour_; }
  CExtColorButton& BackgroundColourButton() { return backgroundColour_; }

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void MakeControls();
  void AnchorControls();
  void RestorePosition();
  void SavePosition();
  void LoadSettings();
  void SaveSettings();
  void ShowSettings();
  void ShowSymbolFont();
  void ShowTextFont();
  void ReadSettings();
  void RestartTimer();
  void ApplyIfChanged();
  void EnableBackground();
  void RefillCharmap();
  void OnPickStarted(int id);
  void OnAlignment(int id);
  void OnFields();
  void OnReset();
  void OnCharmap(WPARAM code, LPARAM index);
  void Finish(BOOL ok);
  // The bitmap button of that id, null for the other controls.
  CKBitmapButton* ToggleButton(int id);
  BOOL Checked(int id);
  void Check(int id, BOOL on);

  IPasteLayerTextTool* tool_;
  const BOOL symbolMode_;
  STIELayer_FloatingText_TextInfo info_;
  UINT_PTR timer_ = 0;
  HICON icon_ = nullptr;
  CFontComboEx fonts_;
  CCharmapCtrl charmap_;
  CExtSpinEdit size_, lineSpacing_, opacity_;
  CExtColorButton textColour_, backgroundColour_;
  CKBitmapButton bold_, italic_, underline_, fields_, alignLeft_, alignCentre_, alignRight_;
};
