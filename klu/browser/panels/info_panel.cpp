// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/browser/panels/info_panel.h"

#include <algorithm>
#include <cwchar>

#include "kba/debug_log.h"
#include "kba/kim_formats.h"
#include "kba/kim_info.h"
#include "kba/kim_settings.h"
#include "klu/browser/info/info_panel_captions.h"
#include "klu/browser/info/info_panel_display_modes.h"
#include "klu/browser/info/info_panel_fields.h"
#include "klu/browser/info/info_panel_settings.h"
#include "klu/browser/panels/info_panel_commit.h"
#include "klu/controls/panels/histogram_panel.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/app_media_context.h"
#include "klu/utils/item_detail.h"
#include "platform/ui/afx/afxmsg.h"
#include "platform/ui/datetime_picker.h"

// Shows the metadata of the current item in rows and writes edited rows back to its file. The rows
// follow the shared table from InfoPanelFields, where row i has control id i + 1. OnSelect sorts
// the item into a category, builds the rows on first use, shows those of the category and fills in
// the values. Change messages mark rows as modified; CommitEdits writes them when the cache clears
// or the window is destroyed. UpdateValues drops the marks, so OnClear has to come before the next
// OnSelect for edits to be kept.
IMPLEMENT_DYNCREATE(CKluFileInformationPanelNew, CKluFilePanelBase)

namespace {

constexpr int kImageTypePicture = 1;
constexpr uint32_t kFileFormatItem = 95;
constexpr size_t kMaxItemText = 4000;
constexpr UINT kRowFlags = 0x101;
constexpr UINT kButtonFlags = 258;
// Values asked with the request flag.
constexpr unsigned long kValueFlags = 1;
constexpr size_t kFilePathCharacters = 260;
// Asks the file system anew instead of sharing a known item.
constexpr int32_t kFreshShellItem = static_cast<int32_t>(0x80000000u);

BOOL HasFlag(IKdaItem* item, uint32_t flag) {
  uint32_t flags = 0;
  // A failed query counts as the flag not being set.
  return SUCCEEDED(item->TestFlags(flag, &flags)) && (flags & flag) != 0;
}

// The item's image type; 0 when it answers none.
int ImageTypeOf(IKdaItem* item) {
  int32_t type = 0, width = 0, height = 0, bits = 0;
  uint32_t preview = 0;
  return item && SUCCEEDED(item->GetImageInfo(&type, &width, &height, &bits, &preview)) ? type : 0;
}

// The row a group key names; the row count when there is none.
int GroupRow(const wchar_t* key) {
  const InfoPanelField* fields = InfoPanelFields();
  const int count = InfoPanelFieldCount();
  for (int i = 0; i < count; ++i) {
    if (fields[i].kind == kInfoFieldGroup && std::wcscmp(fields[i].name, key) == 0) return i;
  }
  // With this result InfoPanelCategoryEnd cuts nothing off, so a missing group leaves the whole
  // table in view.
  return count;
}

// No edit is kept when the item's metadata cannot be written back as it is read: a read-only
// file, an item whose metadata is not readable, a camera raw file read without its side file.
BOOL WholeItemReadOnly(IKdaItem* item) {
  if (HasFlag(item, KDA_ITEM_READ_ONLY_FILE) || !HasFlag(item, KDA_ITEM_METADATA_READABLE)) return TRUE;
  const std::optional<ItemDetail> format = ReadItemDetail(item, kFileFormatItem);
  // A format that cannot be read does not lock the item; only a recognized raw format does, and
  // only while the side file is not read.
  return format && IsDigitalCameraRaw(static_cast<UINT>(format->details.value.integer)) && !KimGetReadFromAdobeXMP();
}

// The value template of a token or caption row: the name in braces unless it is one already.
std::wstring ValueTemplate(const InfoPanelField& field) {
  // For example, the name Title becomes {Title}, while {Title} stays as it is.
  return field.name[0] == L'{' ? std::wstring(field.name) : L"{" + std::wstring(field.name) + L"}";
}

bool IsRating(const InfoPanelField& field) { return field.kind == kInfoFieldItem && field.id == kInfoRatingItem; }

}  // namespace

int InfoPanelCategoryOf(IKdaItem* item) {
  if (!item) return kInfoCategoryNone;
  int32_t kind = 0;
  // Folders are sorted out before the image type is asked. A failed GetKind is no error here: the
  // item then goes through the image tests.
  if (SUCCEEDED(item->GetKind(&kind)) && kind == KDA_KIND_FOLDER) return kInfoCategoryFolder;
  if (ImageTypeOf(item) != kImageTypePicture) return kInfoCategoryFile;
  return HasFlag(item, KDA_ITEM_METADATA_READABLE) ? kInfoCategoryImage : kInfoCategoryPlainImage;
}

int InfoPanelCategoryEnd(int category) {
  // Each category shows the table from its first row up to the index returned, so the order of the
  // groups decides what is seen. Files and folders stop before Details, plain images before
  // BasicExif; moving a group in the table moves these borders.
  switch (category) {
    case kInfoCategoryNone: return 0;
    case kInfoCategoryFile:
    case kInfoCategoryFolder: return GroupRow(L"Details");
    case kInfoCategoryPlainImage: return GroupRow(L"BasicExif");
    default: return InfoPanelFieldCount();
  }
}

BOOL ApplyInfoPanelCategory(int category) {
  InfoPanelField* fields = InfoPanelFields();
  const int end = InfoPanelCategoryEnd(category);
  BOOL changed = FALSE;
  for (int i = 0; i < InfoPanelFieldCount(); ++i) {
    // displayMode is the chosen setting and is left alone; shown is what applies to the present
    // category. With an end of 12, rows 0 to 11 take their own mode and the rows from 12 on are
    // hidden.
    const BYTE shown = i < end ? fields[i].displayMode : static_cast<BYTE>(kInfoModeHidden);
    if (fields[i].shown != shown) changed = TRUE;
    fields[i].shown = shown;
  }
  // Tells the caller whether the controls need an update at all.
  return changed;
}

CKluFileInformationPanelNew::CKluFileInformationPanelNew()
    : modifiedRows(static_cast<size_t>(InfoPanelFieldCount()), 0) {
  // The shown states live in the shared table and may still hold those of an earlier panel, so a
  // new panel starts with all rows hidden.
  ApplyInfoPanelCategory(kInfoCategoryNone);
}

CKluFileInformationPanelNew::~CKluFileInformationPanelNew() {
  // While the object is whole, WM_DESTROY still reaches this class and can write pending edits.
  if (m_hWnd) DestroyWindow();
}

int CKluFileInformationPanelNew::Create() {
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  if (!panelCtrl.Create(this, client, 0)) return -1;
  container = new CExtPanelContainer();
  if (!container->Create(&panelCtrl, RECT{0, 0, 100, 100}, 0, kRegistryKey, FALSE, FALSE)) {
    // The pointer is cleared along with the object, because the failed creation leads to
    // WM_DESTROY, which tests it before committing edits.
    delete std::exchange(container, nullptr);
    return -1;
  }
  PanelEntry entry;
  entry.strCaption = LoadText(kPanelCaptionText).c_str();
  entry.pContainer = container;
  panelCtrl.AddPanel(entry);
  panelCtrl.LayoutPanels();
  container->BeginGroup(LoadText(kHistogramCaptionText).c_str(), L"Histogram", TRUE);
  container->AddHistogram(kHistogramId, L"Histogram");
  // The modes must be loaded before the first OnSelect, since building the rows and applying the
  // category both read displayMode.
  LoadInfoPanelDisplayModes(CInformationPanelSettings::kLastUsedKey);
  // A photo may have been current before this panel was made; its notifications are made up here,
  // the second one only if loading has finished.
  if (Entry* current = GetCurrentEntry()) {
    OnSelect(current);
    if (!current->pending) OnImageReady(current);
  }
  return 0;
}

void CKluFileInformationPanelNew::AddRow(const InfoPanelField& field, int number) {
  const UINT id = static_cast<UINT>(number);
  // The number is the row plus one, which keeps 0 free to mean a row without a control.
  const std::wstring caption = RowCaption(number - 1);
  switch (field.kind) {
    case kInfoFieldToken:
    case kInfoFieldCaption:
      container->AddEdit(id, caption.c_str(), field.lines, !field.editable, kRowFlags);
      break;
    case kInfoFieldItem:
      if (field.id == kInfoRatingItem) {
        container->AddRating(id, caption.c_str());
      } else if (field.id == kInfoLabelItem) {
        container->AddColorLabel(id, caption.c_str());
      } else {
        // This is the state by storage alone; UpdateValues sets it again for each item shown.
        container->AddEdit(id, caption.c_str(), field.lines, InfoItemStorageReadOnly(field.id, field.editable),
                           kRowFlags);
      }
      break;
    default: return;
  }
  container->SetItemChanged(id, field.displayMode);
}

void CKluFileInformationPanelNew::BuildContent() {
  container->hWndNotify = m_hWnd;
  InfoPanelField* fields = InfoPanelFields();
  // AddRow takes the captions from here through RowCaption, so they must be formatted before the
  // loop.
  captions = FormatInfoPanelCaptions(item.Get());
  std::fill(modifiedRows.begin(), modifiedRows.end(), 0);
  for (int i = 0; i < InfoPanelFieldCount(); ++i) {
    // Group rows keep 0, by which ApplyShownStates and IsRowModified pass over them.
    fields[i].panelItemId = 0;
    if (fields[i].kind == kInfoFieldGroup) {
      container->BeginGroup(LoadText(static_cast<UINT>(fields[i].id)).c_str(), fields[i].name, TRUE);
      continue;
    }
    AddRow(fields[i], i + 1);
    fields[i].panelItemId = i + 1;
  }
  // The buttons under a header of their own, which shows whatever rows are hidden.
  container->BeginGroup(nullptr, nullptr, FALSE);
  container->AddGroupHeader(L"", L"", FALSE);
  container->AddButtonFromString(kSettingsButton, kSettingsText, kButtonFlags);
  container->AddButtonFromString(kCopyButton, kCopyText, kButtonFlags);
  // The rows are built once; later selections reuse the controls and only change their state and
  // values.
  built = 1;
}

void CKluFileInformationPanelNew::ApplyShownStates() {
  for (int i = 0; i < InfoPanelFieldCount(); ++i) {
    const InfoPanelField& field = InfoPanelFields()[i];
    if (field.panelItemId) container->SetItemChanged(static_cast<UINT>(field.panelItemId), field.shown);
  }
}

void CKluFileInformationPanelNew::HideAllRows() {
  // The category is applied first in the condition, so the table is reset even when no rows have
  // been built yet.
  if (ApplyInfoPanelCategory(kInfoCategoryNone) && built) ApplyShownStates();
  category = kInfoCategoryNone;
  container->EnableItem(kCopyButton, FALSE);
}

void CKluFileInformationPanelNew::Relayout() {
  // The container is laid out before the control around it. RDW_UPDATENOW then paints at once
  // instead of at the next WM_PAINT.
  container->RecalcLayout();
  panelCtrl.LayoutPanels();
  ::RedrawWindow(panelCtrl.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

void CKluFileInformationPanelNew::OnSelect(Entry* entry) {
  // Taken over even without a container, because GetTitle reads it.
  item = entry ? entry->item : nullptr;
  if (!container) return;
  if (item) {
    const int wanted = InfoPanelCategoryOf(item.Get());
    if (!built) BuildContent();
    // The call stands on the left so that it runs on each selection. The second test catches
    // categories with equal rows: going from a file to a folder changes no shown state, yet
    // category must follow.
    if (ApplyInfoPanelCategory(wanted) || wanted != category) {
      ApplyShownStates();
      category = wanted;
    }
    container->EnableItem(kCopyButton, category != kInfoCategoryNone);
    // The histogram is not a row of the table, so the category does not switch it and it is set by
    // hand.
    container->SetItemChanged(kHistogramId, ImageTypeOf(item.Get()) == kImageTypePicture ? 1 : 0);
    UpdateValues();
  } else {
    HideAllRows();
  }
  Relayout();
}

void CKluFileInformationPanelNew::UpdateValues() {
  IKdaItem* current = item.Get();
  const BOOL readOnly = WholeItemReadOnly(current);
  InfoPanelField* fields = InfoPanelFields();
  const int count = InfoPanelFieldCount();
  captions = FormatInfoPanelCaptions(current);
  std::vector<std::wstring> templates;
  std::vector<size_t> capacities;
  std::vector<int> rows;
  // The marks belong to the values about to be replaced; left in place, they would have the new
  // item's values written as edits.
  std::fill(modifiedRows.begin(), modifiedRows.end(), 0);
  for (int i = 0; i < count; ++i) {
    if (fields[i].kind != kInfoFieldToken && fields[i].kind != kInfoFieldCaption) continue;
    templates.push_back(ValueTemplate(fields[i]));
    capacities.push_back(fields[i].maxLength);
    // Remembers which row each template came from, so that all can be formatted in one call. With
    // token rows 1, 2 and 5 the third value, slot 2, goes to row 5.
    rows.push_back(i);
  }
  const std::vector<std::wstring> values = FormatInfoTemplates(current, templates, capacities, kValueFlags);
  for (size_t slot = 0; slot < rows.size(); ++slot) {
    container->SetItemText(static_cast<UINT>(fields[rows[slot]].panelItemId), values[slot].c_str());
  }
  for (int i = 0; i < count; ++i) {
    const InfoPanelField& field = fields[i];
    if (field.kind != kInfoFieldItem || !field.panelItemId) continue;
    const UINT id = static_cast<UINT>(field.panelItemId);
    const std::optional<ItemDetail> detail = ReadItemDetail(current, static_cast<uint32_t>(field.id));
    if (IsRating(field)) {
      // A rating of -1 stands for no value, and RowValue turns it back into empty text.
      container->SetItemValue(id, detail ? detail->details.value.integer : -1);
    } else {
      // The smaller limit counts: a maxLength of 10000 is cut to 4000, one of 64 stays.
      const size_t length = std::min<size_t>(field.maxLength, kMaxItemText);
      container->SetItemText(id, detail ? ItemDetailText(*detail, length).c_str() : L"");
    }
    // The controls are shared by all items, so the state is set anew each time; a read-only item
    // locks even fields that could be stored.
    container->SetItemReadOnly(id, readOnly || InfoItemStorageReadOnly(field.id, field.editable));
  }
}

void CKluFileInformationPanelNew::OnImageReady(Entry* entry) {
  CExtPanelHistogram* histogram = container ? container->GetHistogram(kHistogramId) : nullptr;
  if (!histogram) return;
  CKluPreviewImageCache* cache = SharedPreviewCache();
  const Entry* current = cache ? cache->GetCurrent() : nullptr;
  const BOOL loaded = current && !current->pending &&
                      (current->kind == 1 || current->kind == 3 || current->kind == 7);
  const BOOL picture = entry && ImageTypeOf(entry->item.Get()) == kImageTypePicture;
  // The image is passed on only for a picture and only while the cache's current entry has
  // finished loading as one of the accepted kinds. Otherwise 0 replaces it, so the histogram does
  // not keep the previous photo's image.
  histogram->SetImage(picture && loaded ? entry->image : 0, 0);
}

void CKluFileInformationPanelNew::CommitPendingEdits() {
  const HRESULT committed = CommitEdits();
  // S_FALSE is a success code, so it is sorted out before the result is kept; lastCommit goes on
  // holding the outcome of the last real attempt.
  if (committed == S_FALSE) return;  // nothing was edited
  lastCommit = committed;
  if (FAILED(lastCommit)) {
    Kba::DebugLogPrintFW(Kba::DltGeneral, L"Information panel: the edits were not written (0x%08X)",
                         static_cast<unsigned>(lastCommit));
  }
}

void CKluFileInformationPanelNew::OnClear(BOOL redraw) {
  // Comes before all else and also without redraw, while item and the controls still belong to the
  // edited photo.
  CommitPendingEdits();
  if (!redraw || !container) return;
  container->SetItemChanged(kHistogramId, 0);
  HideAllRows();
  Relayout();
}

BOOL CKluFileInformationPanelNew::GetTitle(wchar_t* buffer, int size) {
  if (!buffer || size <= 0) return FALSE;
  std::wcsncpy(buffer, LoadText(kTitleText).c_str(), static_cast<size_t>(size) - 1);
  // wcsncpy writes no end when the text fills the room it is given.
  buffer[size - 1] = 0;
  if (!item) return buffer[0] != 0;
  // On failure the holder discards the buffer and tries the name itself.
  return SUCCEEDED(item->GetDisplayName(buffer, static_cast<size_t>(size)));
}

void CKluFileInformationPanelNew::MarkModified(int row) {
  // The numbers come from window messages, so those outside the table are ignored; control id 0,
  // for instance, arrives as row -1.
  if (row >= 0 && row < InfoPanelFieldCount()) modifiedRows[static_cast<size_t>(row)] = 1;
}

BOOL CKluFileInformationPanelNew::IsRowModified(int row) const {
  // A mark alone is not enough: without a control there is no value to read back.
  return built && row >= 0 && row < InfoPanelFieldCount() && InfoPanelFields()[row].panelItemId &&
         modifiedRows[static_cast<size_t>(row)];
}

std::wstring CKluFileInformationPanelNew::RowCaption(int row) const {
  const InfoPanelField& field = InfoPanelFields()[row];
  if (field.kind == kInfoFieldCaption || field.kind == kInfoFieldGroup) {
    const std::wstring text = LoadText(static_cast<UINT>(field.id));
    // Only caption rows get the colon; group headers use the bare text.
    return field.kind == kInfoFieldCaption ? text + L": " : text;
  }
  // Token and item rows use the captions formatted for the item; a list that is too short gives an
  // empty caption.
  return row < static_cast<int>(captions.size()) ? captions[static_cast<size_t>(row)] : std::wstring();
}

std::wstring CKluFileInformationPanelNew::RowValue(int row) const {
  const InfoPanelField& field = InfoPanelFields()[row];
  const UINT id = static_cast<UINT>(field.panelItemId);
  if (IsRating(field)) {
    int rating = -1;
    // A rating without a value comes back as empty text, which wcstol in CommitEdits reads as 0.
    return container->GetItemValue(id, &rating) && rating != -1 ? std::to_wstring(rating) : std::wstring();
  }
  return container->GetItemText(id).GetString();
}

HRESULT CKluFileInformationPanelNew::CommitEdits() {
  InfoPanelField* fields = InfoPanelFields();
  std::vector<int> rows;
  for (int i = 0; i < InfoPanelFieldCount(); ++i) {
    if (IsRowModified(i)) rows.push_back(i);
  }
  if (rows.empty()) return S_FALSE;
  wchar_t path[kFilePathCharacters] = {};
  // Writing goes through a path, so an item without one cannot be committed; the marks stay.
  if (!item || FAILED(item->GetFilePath(path, kFilePathCharacters)) || !path[0]) return KDA_E_NO_REAL_FILE;
  kp::ComPtr<IKdaItem> target;
  // The edits go to a fresh item made from the path, not to the one on display. Attach takes over
  // the reference the call returns without adding another.
  target.Attach(KdaCreateShellItem(GetAppMediaContext(), path, kFreshShellItem));
  if (!target) return E_FAIL;
  std::vector<int> written;
  for (int row : rows) {
    const InfoPanelField& field = fields[row];
    const BOOL ok = IsRating(field)
                        ? SetInfoFieldInt(field.kind, target.Get(), field.id, std::wcstol(RowValue(row).c_str(), nullptr, 10))
                        : SetInfoFieldText(field.kind, target.Get(), field.id, RowValue(row).c_str());
    // A row the item refuses does not stop the others; it is only left out of the list of written
    // ones.
    if (ok) written.push_back(row);
  }
  if (written.empty()) return E_FAIL;
  const HRESULT committed = target->CommitChanges();
  // Nothing counts as stored until the commit succeeds, so on failure all marks stay and a later
  // commit tries the rows again.
  if (FAILED(committed)) return committed;
  for (int row : written) modifiedRows[static_cast<size_t>(row)] = 0;
  // If three rows were edited and two accepted, those two lose their marks, the third keeps its
  // own and the result is E_FAIL.
  return written.size() == rows.size() ? S_OK : E_FAIL;
}

void CKluFileInformationPanelNew::ShowSettings() {
  CInformationPanelSettings dialog(item.Get(), this);
  // The dialog runs its own message loop, during which the panel's window may go, so the container
  // is tested after it closes.
  if (dialog.DoModal() != IDOK || !container) return;
  // The return value is not needed here: the display modes may have changed, so all rows are set
  // again in any case.
  ApplyInfoPanelCategory(category);
  ApplyShownStates();
  Relayout();
}

LRESULT CKluFileInformationPanelNew::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      if (CKluFilePanelBase::WindowProc(message, wParam, lParam) == -1) return -1;
      return Create();
    case WM_SIZE: {
      const LRESULT result = CKluFilePanelBase::WindowProc(message, wParam, lParam);
      if (panelCtrl.m_hWnd) FillClientArea(m_hWnd, panelCtrl.m_hWnd);
      return result;
    }
    case WM_DESTROY:
      // Switching to the other panel or closing the view ends the panel without the cache
      // clearing its photo first: the edits still in the fields are written now.
      if (container) CommitPendingEdits();
      if (panelCtrl.m_hWnd) panelCtrl.DestroyWindow();
      // Cleared because OnSelect, OnImageReady and OnClear test this pointer and must do nothing
      // with controls that are gone.
      container = nullptr;
      break;
    case WM_COMMAND:
      // lParam is 0 for menu and accelerator commands; only messages from controls are handled
      // here.
      if (!lParam) break;
      if (LOWORD(wParam) == kSettingsButton && HIWORD(wParam) == BN_CLICKED) {
        ShowSettings();
      } else if (LOWORD(wParam) == kCopyButton && HIWORD(wParam) == BN_CLICKED) {
        CopyToClipboard();
      } else if (HIWORD(wParam) == EN_CHANGE) {
        // Control ids are one above their rows, so a change in control 8 marks row 7.
        MarkModified(static_cast<int>(LOWORD(wParam)) - 1);
      }
      return 0;
    case WM_NOTIFY:
      if (lParam && reinterpret_cast<const NMHDR*>(lParam)->code == DTN_DATETIMECHANGE) {
        // Date pickers report changes by WM_NOTIFY instead of EN_CHANGE, with their control id in
        // wParam.
        MarkModified(static_cast<int>(wParam) - 1);
      }
      break;
    default: break;
  }
  return CKluFilePanelBase::WindowProc(message, wParam, lParam);
}
