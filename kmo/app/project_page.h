// SPDX-License-Identifier: GPL-3.0-or-later
// The main wizard's first page: the video format of the whole disc (norm, aspect, interlacing,
// anti-flicker, overscan, subtitle margin, subtitles in the picture) and the disc menu
// (template, title and its font, background colour or picture with its fit, highlight colour,
// shadow, and each title's name and text font). Every control writes the project at once; the
// menu preview is drawn again a quarter second after the last change, outlines the text being
// edited and opens a text's font dialog on a double click. In the comparison mode the
// per-title video settings are locked.
#pragma once

#include "klu/browser/buttons/bitmap_button.h"
#include "klu/controls/color_buttons.h"
#include "klu/controls/float_spin.h"
#include "kmo/app/preview_wnd.h"
#include "kmo/app/wizard_page.h"
#include "kmo/engine/text_params.h"

struct SKmoProject;

class CKmoPProject : public CKmoWizardPage {
 public:
  enum : UINT {
    kPal = 22062,
    kNtsc = 22061,
    kAspect43 = 22059,
    kAspect169 = 22060,
    kInterlaced = 20291,
    kAntiflicker = 22524,
    kOverscan = 20734,
    kSubtitlesBorder = 20737,
    kSubtitlesInVideo = 20296,
    kTemplate = 20301,
    kMenuTitle = 20732,
    kMenuTitleFont = 20232,
    kUseBackground = 20294,
    kBackgroundName = 20731,
    kBackgroundBrowse = 20228,
    kFitMode = 20300,
    kBackgroundColour = 20227,
    kHighlightColour = 20229,
    kMenuShadow = 20295,
    kShadowSettings = 20230,
    kTitles = 21540,
    kTitleName = 20736,
    kTitleFont = 20231,
    kTitleImageName = 20735,
    kTitleImageBrowse = 20236,
    kPreview = 22811,
  };
  static constexpr UINT kPreviewTimer = 1000;
  static constexpr UINT kPreviewDelay = 250;

  CKmoPProject();

  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;

  kmo::CPreviewWnd& Preview() { return preview; }
  CButtonColor& BackgroundColourButton() { return backgroundColour; }
  CButtonColor& HighlightColourButton() { return highlightColour; }
  // The area of the menu title, or of a title's text, on the frame-sized preview.
  RECT MenuTitleArea() const;
  RECT TitleTextArea(int title) const;

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  SKmoProject& Project() const;
  void Changed();
  void RestartPreview();
  void RenderPreview();
  void FillFormat();
  void FillTitleList();
  void FillTemplates();
  void FillMenu();
  // Handles a command of a field that updating silences; FALSE for other commands.
  bool OnFieldCommand(UINT id, UINT code);
  bool OnButtonCommand(UINT id);
  void OnFormat();
  void OnSpin(CSpinEdit& spin, double& field, bool layout);
  void EditFont(const RECT& area, SKmoTextParams& params);
  void EditShadow();
  // The file dialog over the bitmap core's import formats, starting in the folder of the
  // registry value's last choice; the chosen path goes into `target` and the value. FALSE when
  // cancelled.
  bool ChooseImage(const wchar_t* lastPathValue, std::wstring& target);
  void OnUseBackground();
  void OnDoubleClick(POINT point);
  int TitleCount() const;
  RECT OnFrame(const RECT& rect) const;

  int updating = 0;
  CSpinEdit overscan, subtitlesBorder;
  CButtonColor backgroundColour, highlightColour;
  CKBitmapButton backgroundBrowse, titleImageBrowse;
  kmo::CPreviewWnd preview;
};
