// SPDX-License-Identifier: GPL-3.0-or-later
// What every page of the preferences sheet keeps: it reads its values from the options record
// when its window is made and keeps them as its starting values; it is modified while its
// controls differ from them; on OK and Apply it writes only the changed values through the
// record's setters (which raise the change bits) and takes them as its new starting values;
// the sheet's defaults button (command 1010) puts its defaults into the controls uncommitted.
#pragma once

#include "klu/dialogs/preferences/page_controls.h"
#include "klu/shell/options/options_record.h"
#include "platform/ui/afx/afxsheet.h"

class CSetupPage : public CPropertyPage {
 public:
  static constexpr UINT kDefaultsCommand = kPreferencesDefaultsCommand;

  explicit CSetupPage(UINT templateId) : CPropertyPage(templateId) {}

 protected:
  // The shell's options record (the application's one).
  static CKluCoordinator& Options();
  // Every control command re-tests the modified state after OnControl; 1010 shows the defaults.
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  // A control sent `code`; the page may act on it before the modified state is re-tested.
  virtual void OnControl(UINT /*id*/, UINT /*code*/) {}
  virtual void ShowDefaults() = 0;
  virtual bool Differs() = 0;
  void Retest() { SetModified(m_bTouched || Differs() ? TRUE : FALSE); }
  // An action of the page already wrote a setting: the page stays modified until committed.
  void MarkTouched() { m_bTouched = true; }
  // While the page fills its controls, their notices are not taken as changes.
  bool m_bLoading = false;
  bool m_bTouched = false;
};

// The page over a record of values: FromRecord reads the options, Show and FromControls move
// the values into and out of the controls, Same compares them as the page's rules say, and
// Store writes the fields of `now` that differ from `start`.
template <typename Values>
class CSetupValuesPage : public CSetupPage {
 public:
  using CSetupPage::CSetupPage;

 protected:
  virtual Values FromRecord() = 0;
  virtual Values FromControls() = 0;
  virtual void Show(const Values& values) = 0;
  virtual Values Defaults() = 0;
  virtual bool Same(const Values& a, const Values& b) { return a == b; }
  virtual void Store(const Values& now, const Values& start) = 0;
  // Once the page's own controls are attached; then the values are read and shown.
  virtual void PrepareControls() {}

  BOOL OnInitDialog() override {
    CPropertyPage::OnInitDialog();
    m_bLoading = true;
    PrepareControls();
    m_start = FromRecord();
    Show(m_start);
    m_bLoading = false;
    return TRUE;
  }
  void OnOK() override {
    if (m_hWnd != nullptr) {
      const Values now = FromControls();
      Store(now, m_start);
      m_start = now;
      m_bTouched = false;
      SetModified(FALSE);
    }
    CPropertyPage::OnOK();
  }
  void ShowDefaults() override {
    m_bLoading = true;
    Show(Defaults());
    m_bLoading = false;
  }
  bool Differs() override { return !Same(FromControls(), m_start); }
  const Values& Start() const { return m_start; }

 private:
  Values m_start{};
};

// Small helpers for the pages' controls.
namespace setup_controls {
std::wstring Text(HWND page, int id);
void SetText(HWND page, int id, const std::wstring& text);
void AddComboText(HWND page, int id, const std::wstring& text);
// Case-insensitive equality of two texts.
bool SameText(const std::wstring& a, const std::wstring& b);
}  // namespace setup_controls
