// SPDX-License-Identifier: GPL-3.0-or-later
// An owner-drawn report list of information fields: the field's name, its value and an
// optional marker picture, with optional check boxes and row colours. A double click on an
// editable row opens an editor over its value (a text field, a date-and-time picker or a
// drop-down list of the field's choices); when it closes the owner is asked to accept the new
// value, and only an accepted value shows in the row.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "klu/controls/lists/adv_header_ctrl.h"
#include "platform/ui/afx/afxcombo.h"
#include "platform/ui/afx/afxctl.h"
#include "platform/ui/afx/afxdatetime.h"
#include "platform/ui/afx/afxlist.h"
#include "platform/ui/afx/afxstr.h"
#include "platform/ui/image_list.h"

enum MetadataEditKind { MLE_NONE = 0, MLE_TEXT = 1, MLE_DATE = 2, MLE_CHOICE = 3 };

// A row's record: made by the owner with new and stored as the row's item data; the list
// deletes it when the row or the window goes.
struct MetadataRow {
  COLORREF background;  // 0: none
  int32_t editKind;     // MetadataEditKind
  int32_t fieldId;      // MLE_CHOICE: the custom information field whose choices are offered
  FILETIME date;        // 0 in its upper half: no date
  int32_t marker;
};
static_assert(sizeof(MetadataRow) == 24);

// What the owner is asked to accept; it may change the text in the buffer.
struct MetadataEditResult {
  wchar_t* text;
  int32_t size;
  int32_t row;
  MetadataRow* record;
  SYSTEMTIME time;  // the date editor's; zero otherwise
};

// Sent to the list's parent, wParam 0 and lParam the result; a nonzero answer accepts.
constexpr UINT WM_METADATA_SETTEXT = 0x405;
constexpr UINT WM_METADATA_SETDATE = 0x406;
// The editors' control id.
constexpr UINT kMetadataEditorId = 666;
constexpr int kMetadataTextLimit = 256;

class CMetadataListCtrl;

namespace MetadataListCtrlNS {

// What every editor does: Enter commits and Escape cancels, both before the editor sees them,
// and losing the focus (except to the window of its own part) tells the list.
template <typename Base>
class CAdvEditor : public Base {
 public:
  CMetadataListCtrl* list = nullptr;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  // A window of the editor's own that may take the focus without ending the edit.
  virtual HWND OwnPart() const { return nullptr; }
};

class CAdvEdit : public CAdvEditor<CEdit> {};
class CAdvDateTimeCtrl : public CAdvEditor<CDateTimeCtrl> {};

class CAdvComboBox : public CAdvEditor<CComboBox> {
 public:
  CAdvEdit edit;

 protected:
  HWND OwnPart() const override { return edit.m_hWnd; }
};

// Once attached to the list's header, a column drag's end fits the value column again.
using CAdvHeaderCtrl = ::CAdvHeaderCtrl;

}  // namespace MetadataListCtrlNS

class CMetadataListCtrl : public CListCtrl {
 public:
  CMetadataListCtrl() = default;
  ~CMetadataListCtrl() override;

  // The marker bitmap of the language module (its whole picture, masked by light grey) and
  // the text an empty editable value shows.
  void Init(UINT markerBitmapId, const wchar_t* placeholder);
  // The same with the marker bitmap of another resource module (none: no markers).
  void Init(HMODULE module, UINT markerBitmapId, const wchar_t* placeholder);
  void DrawItem(LPDRAWITEMSTRUCT draw) override;
  // The rows' height: the font's height and external leading, and 4.
  void MeasureItem(LPMEASUREITEMSTRUCT measure) override;
  virtual void DeleteRow(int row);
  virtual void DeleteAllRows();
  // Opens the editor of the row under the client point.
  void BeginEdit(POINT point);
  // Commits and closes every open editor.
  void EndEdit();
  // Closes every open editor without committing.
  void CancelEdit();
  // The editor's key or loss of the focus (to the window, which may be null).
  void OnEditorKey(UINT key);
  void OnEditorFocusLost(HWND newFocus);
  bool IsEditorWindow(HWND window) const;

  MetadataListCtrlNS::CAdvEdit* GetTextEditor() const { return textEditor; }
  MetadataListCtrlNS::CAdvDateTimeCtrl* GetDateEditor() const { return dateEditor; }
  MetadataListCtrlNS::CAdvComboBox* GetChoiceEditor() const { return choiceEditor; }
  int GetEditedRow() const { return editedRow; }
  // The value cell of a row, in client coordinates.
  RECT ValueRect(int row) const;

  MetadataListCtrlNS::CAdvHeaderCtrl header;
  int bFitValueColumn = 0;
  int nMarkerMode = 0;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  // A list subclassed from a template asks its owner for the rows' height again, now that
  // MeasureItem answers it.
  void PreSubclassWindow() override;
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

 private:
  MetadataRow* Record(int row) const { return reinterpret_cast<MetadataRow*>(GetItemData(row)); }
  bool HasCheckBoxes() const;
  void FreeRecord(int row);
  void OpenChoices(int row, const RECT& cell, const CString& value);
  void CommitText(CWnd& editor, int row);
  void CommitDate(MetadataListCtrlNS::CAdvDateTimeCtrl& editor, int row);
  void FitValueColumn();
  // Destroys a closed editor's window and then the editor.
  void Retire(CWnd* editor);
  LRESULT CustomDraw(NMLVCUSTOMDRAW* draw);

  MetadataListCtrlNS::CAdvEdit* textEditor = nullptr;
  int editedRow = -1;
  MetadataListCtrlNS::CAdvDateTimeCtrl* dateEditor = nullptr;
  MetadataListCtrlNS::CAdvComboBox* choiceEditor = nullptr;
  HIMAGELIST markers = nullptr;
  CString placeholderText;
  UINT markerBitmapId = 0;
  int destroying = 0;
  // Editors closed while their windows could not be destroyed yet.
  std::vector<std::unique_ptr<CWnd>> retired;
};
