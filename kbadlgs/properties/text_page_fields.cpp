// SPDX-License-Identifier: GPL-3.0-or-later
#include "kbadlgs/properties/text_page_fields.h"

#include <algorithm>

#include "klu/utils/text_helpers.h"
#include "platform/ui/user.h"

// Keeps two texts for each field, the current one and the one at load, and compares them to decide
// what to write. Load fills both, ReadControls renews the current one, and IsModified and
// SaveChanged look at the difference, so the controls have to be read before either is asked.
CPageTextFields::CPageTextFields(std::initializer_list<Field> fields) {
  for (const Field& field : fields) entries.push_back(Entry{field, CString(), CString()});
}

void CPageTextFields::Load(CPropertiesPP* page, IKdaItem* item) {
  for (const Entry& entry : entries) LoadTextField(page, item, entry.field.itemId, entry.field.controlId);
  // The texts at load are read back from the controls, not from the item, so whatever a control
  // alters in a text does not count as a change by the user.
  ReadControls(page);
  for (Entry& entry : entries) entry.atLoad = entry.value;
}

void CPageTextFields::Clear() {
  for (Entry& entry : entries) {
    entry.value.Empty();
    entry.atLoad.Empty();
  }
}

void CPageTextFields::ReadControls(const CWnd* page) {
  for (Entry& entry : entries) {
    entry.value = WindowTextOf(::GetDlgItem(page->m_hWnd, entry.field.controlId)).c_str();
  }
}

void CPageTextFields::ShowInControls(CWnd* page) const {
  for (const Entry& entry : entries) ::SetDlgItemTextW(page->m_hWnd, entry.field.controlId, entry.value.GetString());
}

bool CPageTextFields::IsModified() const {
  return std::any_of(entries.begin(), entries.end(),
                     [](const Entry& e) { return e.value.Compare(e.atLoad.GetString()) != 0; });
}

bool CPageTextFields::SaveChanged(CPropertiesPP* page, IKdaItem* item) const {
  for (const Entry& entry : entries) {
    if (entry.value.Compare(entry.atLoad.GetString()) == 0) continue;
    // Fields written before the failure stay written in the item, and the texts at load are not
    // touched.
    if (!SaveTextField(page, item, entry.field.itemId, entry.value.GetString())) return false;
  }
  return true;
}

CString& CPageTextFields::Value(int controlId) {
  return std::find_if(entries.begin(), entries.end(), [&](const Entry& e) { return e.field.controlId == controlId; })
      ->value;
}

const CString& CPageTextFields::Value(int controlId) const {
  return const_cast<CPageTextFields*>(this)->Value(controlId);
}

void InsertIntoHistory(CComboBox& combo, const CString& text) {
  if (text.IsEmpty() || combo.FindStringExact(-1, text.GetString()) != CB_ERR) return;
  if (combo.GetCount() > 0) {
    CString first;
    combo.GetLBText(0, first);
    // Makes room for the new text: "", Harbour becomes Tower, Harbour.
    if (first.IsEmpty()) combo.DeleteString(0);
  }
  combo.InsertString(0, text.GetString());
}
