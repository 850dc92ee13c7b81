// SPDX-License-Identifier: GPL-3.0-or-later
// The pages of the batch assignment dialog: checkable property pages (their enable state is the
// check box in their tab) that load and save their settings under a registry key, take their
// controls into their members and back, and make their changes to one photo. The base gives
// the pages what they need of the dialog that holds them (its first photo as a sample, its
// keyword store, its keywords-only mode) and the two helpers of every text-writing page:
// expanding a text's {...} tokens for one photo and setting one text value of a photo.
#pragma once

#include <string>

#include "kba/folder_items.h"
#include "klu/dialogs/search/check_property_page.h"
#include "platform/com/unknown.h"

// What the window that holds the sheet of assignment pages offers them.
class CAssignPageHost {
 public:
  // Nonzero while only keywords may be assigned: the other pages stay unchecked.
  virtual int IsKeywordsOnly() const = 0;
  // The folder of the keyword store the keyword page shows.
  virtual std::wstring GetKeywordStorage() const = 0;
  // The first photo of the run (not a new reference), null when there is none.
  virtual IKdaItem* GetFirstItem() const = 0;

 protected:
  ~CAssignPageHost() = default;
};

class CAssignTextPP : public CCheckPropertyPage {
 public:
  // Posted to the dialog on every change the user makes on a page.
  static constexpr UINT kChangedMessage = WM_USER + 99;
  // Bit of ReadControls' flag word: a checked text is empty and would erase the photos' value.
  static constexpr int kErasesValue = 1;

  explicit CAssignTextPP(UINT templateId) : CCheckPropertyPage(templateId) {}

  // Every member to its default (the page enabled); unless `reset`, then each read from the
  // key with the default kept for what is missing.
  virtual void LoadSettings(const std::wstring& key, int reset);
  // Every member written under the key.
  virtual void SaveSettings(const std::wstring& key);
  // The controls into the members; sets kErasesValue in *flags when a checked text is empty.
  // Nonzero when the page can be applied.
  virtual int ReadControls(int* flags);
  // The members into the controls, enabled by the page's state and its own check boxes.
  virtual void UpdateControls();
  // Makes the page's changes to the photo, pending in its item; 0 when one cannot be made.
  // A page that is not enabled changes nothing and answers 1.
  virtual int ApplyToItem(IKdaItem* item);

  // Keeps what was typed, sets the state and shows it in the controls.
  void SetChecked(int state, int updateTab) override;
  BOOL OnInitDialog() override;

  void NotifyChanged();
  int IsKeywordsOnly() const;
  std::wstring GetKeywordStorage() const;
  kp::ComPtr<IKdaItem> GetFirstItem() const;

  // The text with its {...} tokens expanded for the photo; empty for an empty text.
  static std::wstring ExpandTemplate(IKdaItem* item, uint32_t id, const std::wstring& text);
  // Sets the photo's text value (pending); an empty text clears it. TRUE when it was set.
  static BOOL SetTextValue(IKdaItem* item, uint32_t id, const std::wstring& text);
  // Sets the photo's integer value (pending). TRUE when it was set.
  static BOOL SetIntegerValue(IKdaItem* item, uint32_t id, int32_t value);

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  // Enables a control of the page, when it exists.
  void EnableControl(int id, bool enabled);
  const CAssignPageHost* Host() const;

  // While the page shows its members, the changes its controls report are not the user's.
  class ShowingMembers {
   public:
    explicit ShowingMembers(CAssignTextPP& page) : page_(page) { ++page_.m_nShowing; }
    ~ShowingMembers() { --page_.m_nShowing; }
    ShowingMembers(const ShowingMembers&) = delete;
    ShowingMembers& operator=(const ShowingMembers&) = delete;

   private:
    CAssignTextPP& page_;
  };

  // The window that holds the sheet (the dialog); set when the page's window is made.
  CWnd* m_pDialog = nullptr;
  int m_nShowing = 0;
};

// Registry values of the pages: each read with the current value as the default.
void LoadPageInt(const std::wstring& key, const wchar_t* name, int& value);
void LoadPageText(const std::wstring& key, const wchar_t* name, std::wstring& value);
void SavePageInt(const std::wstring& key, const wchar_t* name, int value);
void SavePageText(const std::wstring& key, const wchar_t* name, const std::wstring& value);
