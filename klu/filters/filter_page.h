// SPDX-License-Identifier: GPL-3.0-or-later
// The base of every filter element's setting page. The filter dialog makes one page per chain
// element and drives all of them the same way through the virtual operations below: it loads a
// page from its element, tells it the current source and each preview result, and asks it
// before a run. A page writes its controls back into its element after every change
// (CommitChange), which makes the dialog refresh its preview. Without a hosting dialog every
// host operation does nothing, so a page also works on its own.
#pragma once

#include "kba/kim.h"
#include "platform/ui/afx/afxctl.h"
#include "platform/ui/afx/afxsheet.h"
#include "platform/ui/afx/afxstr.h"

class CFilterDialog2;
class CFilterQueue;

class CFilterPage2 : public CPropertyPage {
  DECLARE_DYNCREATE(CFilterPage2)

 public:
  static constexpr UINT kPickedColourMessage = 0x8079;
  static constexpr UINT kPickedPointMessage = 0x807A;
  static constexpr int kHintWidth = 600;
  // The template of the page an element shows while its own page is not made.
  static constexpr UINT kEmptyTemplate = 3102;

  // A bare page with template 0.
  CFilterPage2();
  // The page of that template; its settings key comes from the filter registry.
  explicit CFilterPage2(UINT pageId);
  ~CFilterPage2() override;
  // A page that shows no settings for an element whose page is not made; it keeps the page id.
  static CFilterPage2* CreateEmpty(UINT pageId);

  // ---- Driven by the dialog ----
  virtual int GetPageId() const { return static_cast<int>(pageId_); }
  // Writes the page into its element and tells the host; immediate only reworks the output
  // names while a result is shown.
  virtual void CommitToElement(int immediate);
  virtual void OnPickedColor(COLORREF) {}
  virtual void OnPreviewPoint(int, int) {}
  // The current source changed; any argument may be null.
  virtual void OnSourceImage(HIMAGE, HIMAGE, HIMAGE, const wchar_t*) {}
  virtual void OnPreviewResult(HIMAGE, HIMAGE, HIMAGE) {}
  virtual void SaveToElement(CFilterQueue*, int) {}
  virtual void LoadFromElement(CFilterQueue*, int, int, int) {}
  virtual void UpdateControls() {}
  // Non-zero asks the caller to save the page into its element.
  virtual int ValidateAndApply(CFilterQueue*, int) { return 0; }
  // 0 stops a run; the page has told the user why.
  virtual int CanRun() { return 1; }

  // ---- For the page's own controls ----
  const CString& GetKey() const { return key_; }
  void SetKey(const wchar_t* key) { key_ = key; }
  // Called after a control changed.
  void CommitChange(int immediate);
  void BeginColorPick();
  void EndColorPick();
  void SetPickAveraging(int on);
  void SetPickRawPoint(int on);
  // Enables or disables every child; enabling then restores the dependent controls.
  void EnableAllControls(int enable);
  // The balloon hint by a control (the page's centre when control is null).
  void ShowHint(CWnd* control, const wchar_t* text);
  void ShowHintId(CWnd* control, int stringId);
  void HideHint();

  // ---- The handlers the pages bind their controls to ----
  // A control's value changed: commit it.
  void OnValueChanged();
  // A control that enables others changed: update the enabling, then commit.
  void OnModeChanged();
  // Pull the controls into the fields, update the enabling, then commit.
  void OnValueEdited();
  // Pull the controls into the fields, then commit.
  void OnValuePulled();
  // A colour button's messages: a colour was chosen; picking began; picking ended.
  LRESULT OnColorChanged(WPARAM, LPARAM);
  LRESULT OnPickStart(WPARAM, LPARAM);
  LRESULT OnPickEnd(WPARAM, LPARAM);

  CFilterDialog2* GetHost() const { return host_; }
  BOOL IsPickActive() const { return pickActive_; }
  BOOL IsHintShown() const;

  // Set by the host before the page is added.
  int singleMode = 0;
  int singleFile = 0;
  int inMemoryImages = 0;

  BOOL OnInitDialog() override;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void CreateHint();
  void HideBalloon();

  UINT pageId_ = 0;
  CFilterDialog2* host_ = nullptr;
  CString key_;
  CToolTipCtrl hint_;
  BOOL pickActive_ = FALSE;
  BOOL hintShown_ = FALSE;
  BOOL trackActive_ = FALSE;
};
