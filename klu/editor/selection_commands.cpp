// SPDX-License-Identifier: GPL-3.0-or-later
// The view's commands on the selection as a whole (select all, deselect, invert), the four
// combine modes and the selection tools' option-bar values, and the metadata commands (rating,
// colour label, removing the GPS position), each an edit of the document ended as one undo
// step or given up.
#include <array>
#include <string>

#include "kba/folder_items.h"
#include "kba/kim_info.h"
#include "klu/editor/editor_command_ids.h"
#include "klu/editor/editor_view.h"
#include "klu/editor/tool_option_bars.h"
#include "klu/gps/gps_import_dialog.h"
#include "klu/utils/app_media_context.h"
#include "klu/wizards/selection_dialogs.h"
#include "klu/wizards/transparency_dialogs.h"
#include "platform/com/unknown.h"
#include "platform/ui/afx/afxmsg.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"

namespace {

// Step titles: each number is handed to CommitEdit and labels the undo step that the edit becomes.
constexpr unsigned kSelectAllStep = 31611, kDeselectStep = 31576, kInvertStep = 31591;
// The transparency command's name names the step of the Delete key.
constexpr unsigned kTransparencyStep = IDM_EDITOR_TRANSPARENCY_SET;
constexpr unsigned kFlattenStep = 31580;
constexpr unsigned kRefineStep = 31616;
constexpr unsigned kRatingStep = 31619, kLabelStep = 31617, kRemoveGpsStep = 31607;
// Metadata item ids, placed in InfoItemDetails::id. WriteMetadata's callers write through them,
// and UpdateLabel reads the label back through the same id.
constexpr uint32_t kRatingItem = 91, kLabelItem = 107;
// The GPS items in the order they are emptied, with their types.
constexpr std::array<std::pair<uint32_t, uint8_t>, 3> kGpsItems{
    {{83, kInfoTypeGPS}, {84, kInfoTypeSRational}, {82, kInfoTypeGPS}}};

// The option-bar controls of the selection tools.
enum : int {
  // OnSelectionOption switches on these ids and also passes them to the option bar to read the
  // value, so they must equal the ids the bar gives its controls.
  kFeatherControl = 10287,
  kAntialiasControl = 10279,
  kWandToleranceControl = 10346,
  kWandContiguousControl = 10345,
  kWandMatchControl = 10347,
  kMagneticSensitivityControl = 10206,
  kMagneticSmoothControl = 10207,
  kMagneticEndPointControl = 10205,
  kRectangleSnapControl = 10296,
};

// The tools that own the selection commands while they are current: crop, rotate,
// colinearity, perspective and the morphing mesh.
bool OwnsSelectionCommands(int tool) { return tool == 3 || tool == 4 || tool == 5 || tool == 9 || tool == 21; }

// Decides only whether the combine mode commands are enabled. A tool id missing here leaves those
// commands greyed while that tool is current.
bool IsSelectionTool(int tool) {
  return tool == 10 || tool == 11 || tool == 12 || tool == 13 || tool == 20 || tool == 23;
}

// The view's document inside the edit begun for a selection dialog.
class DocumentSelectionEdit : public SelectionEdit {
 public:
  // The edit is borrowed: whoever began it also commits or aborts it, and this object must not be
  // used after that. OnSelectionPaintCommand keeps it on the stack around the modal dialog, so it
  // outlives every call the dialog makes.
  DocumentSelectionEdit(CKluImageDocument& document, CKluImageDocument::EditTransaction* edit)
      : document_(document), edit_(edit) {}
  // The only call that works without the edit, since it just reads the selection and its origin.
  HRESULT QueryCopy(TIERef<ITIEAlpha>& copy, POINT& origin) override {
    return document_.QuerySelectionCopy(copy, origin);
  }
  HRESULT Modify(ITIEAlpha* copy, POINT origin, int grow, int inner, int outer, int smooth, int feather) override {
    // The last two arguments change places here: the interface passes smooth before feather, the
    // document takes feather before smooth. Both are int, so the compiler would not notice a
    // mix-up.
    return document_.Selection_Modify(edit_, copy, origin, grow, inner, outer, feather, smooth);
  }
  HRESULT Replace(ITIEAlpha* copy, POINT origin) override { return document_.Selection_Replace(edit_, copy, origin); }
  HRESULT Fill(const STIEFillConfig& config) override { return document_.Selection_Fill(edit_, config); }
  HRESULT Stroke(int inner, int outer, int feather, const STIEFillConfig& config) override {
    return document_.Selection_Stroke(edit_, inner, outer, feather, config);
  }

 private:
  CKluImageDocument& document_;
  CKluImageDocument::EditTransaction* edit_;
};

}  // namespace

// The pointers refer to tool objects held by the view itself, so none is null and they stay valid
// as long as the view does. Settings shared by the selection tools are sent by looping over this
// array, so a tool left out would miss them.
std::array<CKluEditorTool_SelectionBase*, 6> CKluEditorView::SelectionTools() {
  return {&rectTool_, &ellipseTool_, &lassoTool_, &polygonalTool_, &magneticTool_, &wandTool_};
}

void CKluEditorView::SelectAll() {
  CKluImageDocument::EditTransaction* edit = nullptr;
  if (FAILED(document_->BeginEdit(&edit, KluChange_Selection))) return;
  // The commit runs only if the selection succeeded, because || stops at the first failure.
  // CommitEdit gets the address of the pointer and can clear it, which is why the abort below
  // tests for null first. The other edits in these commands follow the same pattern.
  if (FAILED(document_->SelectAll(edit)) || FAILED(document_->CommitEdit(&edit, kSelectAllStep))) {
    if (edit != nullptr) document_->AbortEdit(&edit);
  }
  ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

void CKluEditorView::InvertSelection() {
  // Without a selection no edit is begun, so no empty undo step appears; the view still takes the
  // keyboard focus.
  if (HasSelection()) {
    CKluImageDocument::EditTransaction* edit = nullptr;
    if (SUCCEEDED(document_->BeginEdit(&edit, KluChange_Selection))) {
      if (FAILED(document_->InvertSelection(edit)) || FAILED(document_->CommitEdit(&edit, kInvertStep))) {
        if (edit != nullptr) document_->AbortEdit(&edit);
      }
    }
  }
  ::SetFocus(m_hWnd);
}

// Runs select all, deselect and invert. While one of the tools in OwnsSelectionCommands is
// current, select all and deselect leave the document's selection alone, and for the crop tool
// they can act on its crop rectangle instead.
void CKluEditorView::OnSelectionCommand(UINT id) {
  if (!document_->IsOpen()) return;
  const bool owned = OwnsSelectionCommands(toolId_);
  switch (id) {
    // The key has its own id so that it can reset the crop rectangle while the crop tool is
    // current. With any other tool it falls through and behaves like the menu command.
    case IDM_EDITOR_SELECTALL_KEY:
      if (toolId_ == kToolCrop) {
        cropTool_.ResetCropRect();
        break;
      }
      [[fallthrough]];
    case IDM_EDITOR_SELECTALL:
      // Tool id 0 is refused as well as the owning tools, although UpdateSelectionCommand does not
      // test for it.
      if (toolId_ != 0 && !owned) SelectAll();
      break;
    case IDM_EDITOR_DESELECT:
      // The crop rectangle is cleared first, on its own; the document's selection is dropped only
      // if the current tool does not own these commands.
      if (toolId_ == kToolCrop) cropTool_.ClearCropRect(true, true);
      if (!owned) {
        Deselect();
        ::InvalidateRect(m_hWnd, nullptr, FALSE);
      }
      break;
    case IDM_EDITOR_SELECTIONINVERT:
      InvertSelection();
      break;
    default:
      break;
  }
}

void CKluEditorView::UpdateSelectionCommand(CCmdUI* ui) {
  const bool open = document_->IsOpen();
  switch (ui->m_nID) {
    case IDM_EDITOR_SELECTALL:
      ui->Enable(open && !OwnsSelectionCommands(toolId_));
      break;
    // Enabled for every tool while a document is open, because with the crop tool the key still
    // has work to do where the menu command is disabled.
    case IDM_EDITOR_SELECTALL_KEY:
      ui->Enable(open);
      break;
    // Deselect and invert come here: both need an existing selection as well as a tool that does
    // not own the commands.
    default:
      ui->Enable(open && HasSelection() && !OwnsSelectionCommands(toolId_));
      break;
  }
}

// The Delete key: the selected pixels become fully transparent, as one step.
void CKluEditorView::ClearSelectedPixels() {
  // The command state is asked for here because UpdateTransparencySet always enables the command
  // and so gives no protection.
  if (!QueryCommandState(IDM_EDITOR_TRANSPARENCY_SET) || !HasSelection()) return;
  CKluImageDocument::EditTransaction* edit = nullptr;
  if (FAILED(document_->BeginEdit(&edit, KluChange_Image))) return;
  if (FAILED(document_->SetSelectionOpacity(edit, 0.0f)) || FAILED(document_->CommitEdit(&edit, kTransparencyStep))) {
    if (edit != nullptr) document_->AbortEdit(&edit);
  }
}

// The command stays enabled, as the Delete key runs it without a document's question.
void CKluEditorView::UpdateTransparencySet(CCmdUI* ui) { ui->Enable(TRUE); }

// Each answer is one step: the image flattened onto the background colour, or the image (the
// selection, when there is one) given the opacity (100 - t) / 100.
void CKluEditorView::OnTransparencyCommand(UINT id) {
  if (!document_->IsOpen()) return;
  // Starts as a failure, so the picture is kept only if the last call, the commit, succeeds. The
  // dialogs run before BeginEdit, so a cancelled one returns with no edit to abort.
  HRESULT status = E_ABORT;
  CKluImageDocument::EditTransaction* edit = nullptr;
  if (id == IDM_EDITOR_TRANSPARENCY_REMOVE) {
    CImageTransparencyRemoveDlg dialog(this);
    if (dialog.DoModal() != IDOK || FAILED(document_->BeginEdit(&edit, KluChange_Image))) return;
    status = document_->Background_Flatten(edit, 1, static_cast<COLORREF>(dialog.m_nBackgroundColor));
    if (SUCCEEDED(status)) status = document_->CommitEdit(&edit, kFlattenStep);
  } else {
    CImageTransparencySetDlg dialog(this);
    if (dialog.DoModal() != IDOK) return;
    // SetSelectionOpacity works on the selection, so a picture without one is selected whole for
    // the moment and deselected again before the commit. The edit then also has to declare a
    // selection change. All of it stays in one edit, so a single undo reverts it.
    const bool whole = !HasSelection();
    if (FAILED(document_->BeginEdit(&edit, KluChange_Image | (whole ? KluChange_Selection : 0)))) return;
    status = whole ? document_->SelectAll(edit) : S_OK;
    // A transparency of 30 gives (100 - 30) / 100 = 0.7 opacity; 100 gives 0, the value the Delete
    // key uses. Dividing by 100.0f keeps the fraction that integer division would drop.
    if (SUCCEEDED(status)) status = document_->SetSelectionOpacity(edit, (100 - dialog.m_nTransparency) / 100.0f);
    if (SUCCEEDED(status) && whole) status = document_->SelectNone(edit);
    if (SUCCEEDED(status)) status = document_->CommitEdit(&edit, kTransparencyStep);
  }
  if (FAILED(status) && edit != nullptr) document_->AbortEdit(&edit);
  ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

// Refine, fill and stroke begin the edit before the dialog opens, because the dialog applies its
// changes to the document through the target while it is up. Cancelling must therefore abort a
// live edit. Refine changes only the selection and has its own step title; fill and stroke change
// the image and use their command id as the title.
void CKluEditorView::OnSelectionPaintCommand(UINT id) {
  if (!document_->IsOpen() || !HasSelection()) return;
  const bool refine = id == IDM_EDITOR_SELECTION_REFINE;
  CKluImageDocument::EditTransaction* edit = nullptr;
  if (FAILED(document_->BeginEdit(&edit, refine ? KluChange_Selection : KluChange_Image))) return;
  DocumentSelectionEdit target(*document_, edit);
  INT_PTR result = IDCANCEL;
  if (refine) {
    CRefineSelectionDlg dialog(this, &target);
    result = dialog.DoModal();
  } else if (id == IDM_EDITOR_SELECTION_FILL) {
    CSelectionFillDlg dialog(this, &target);
    result = dialog.DoModal();
  } else {
    CSelectionStrokeDlg dialog(this, &target);
    result = dialog.DoModal();
  }
  // A cancelled dialog, or a commit that fails, leaves the picture as it was.
  const unsigned title = refine ? kRefineStep : id;
  // For a cancelled dialog the first test already decides, so CommitEdit is not called and the
  // edit goes straight to the abort.
  if ((result != IDOK || FAILED(document_->CommitEdit(&edit, title))) && edit != nullptr) document_->AbortEdit(&edit);
  ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

void CKluEditorView::UpdateSelectionPaintCommand(CCmdUI* ui) { ui->Enable(document_->IsOpen() && HasSelection()); }

// The four modes are commands 1 to 4 to every selection tool.
void CKluEditorView::OnSelectionModeCommand(UINT id) {
  const int command = id == IDM_EDITOR_SELECTION_ADD         ? 2
                      : id == IDM_EDITOR_SELECTION_SUBTRACT  ? 3
                      : id == IDM_EDITOR_SELECTION_INTERSECT ? 4
                                                             : 1;
  // Remembered in the view so that UpdateSelectionModeCommand can show the check mark. All tools
  // are told, not just the current one, so the mode survives a change of tool.
  selectionMode_ = command;
  for (CKluEditorTool_SelectionBase* tool : SelectionTools()) tool->SetCombineModeCommand(command);
}

void CKluEditorView::UpdateSelectionModeCommand(CCmdUI* ui) {
  // The same mapping as in OnSelectionModeCommand, with 1 for any other id. The two must stay in
  // step, or the check mark would sit on the wrong mode.
  const int command = ui->m_nID == IDM_EDITOR_SELECTION_ADD         ? 2
                      : ui->m_nID == IDM_EDITOR_SELECTION_SUBTRACT  ? 3
                      : ui->m_nID == IDM_EDITOR_SELECTION_INTERSECT ? 4
                                                                    : 1;
  ui->Enable(IsSelectionTool(toolId_));
  ui->SetCheck(selectionMode_ == command ? 1 : 0);
}

// An option-bar value goes to the tools that own it.
void CKluEditorView::OnSelectionOption(UINT id) {
  // Does nothing without a bar window to read from, or while IsOptionEcho() is true.
  if (optionBar_ == nullptr || optionBar_->GetSafeHwnd() == nullptr || IsOptionEcho()) return;
  const int value = optionBar_->GetValue(static_cast<int>(id), CKluEditorReBar::kOptionBar);
  switch (id) {
    case kFeatherControl:
      for (CKluEditorTool_SelectionBase* tool : SelectionTools()) tool->SetFeather(value);
      break;
    case kAntialiasControl:
      for (CKluEditorTool_SelectionBase* tool : SelectionTools()) {
        // The rectangle tool is skipped by comparing addresses, which works because SelectionTools
        // returns pointers to the view's own members.
        if (tool != &rectTool_) tool->SetAntialias(value);
      }
      break;
    case kWandToleranceControl: wandTool_.SetTolerance(value); break;
    case kWandContiguousControl: wandTool_.SetContiguous(value); break;
    case kWandMatchControl: wandTool_.SetMatchMode(value); break;
    case kMagneticSensitivityControl: magneticTool_.SetSensitivity(value); break;
    case kMagneticSmoothControl: magneticTool_.SetSmoothing(value); break;
    case kMagneticEndPointControl: magneticTool_.SetAddEndPoint(value); break;
    case kRectangleSnapControl: rectTool_.SetSnapOption(value); break;
    default: break;
  }
  // These four controls keep the keyboard focus after a change. Every other id, unknown ones
  // included, hands it back to the view.
  if (id != kFeatherControl && id != kWandToleranceControl && id != kMagneticSensitivityControl &&
      id != kMagneticSmoothControl) {
    ::SetFocus(m_hWnd);
  }
}

// ---- Metadata ----

HRESULT CKluEditorView::WriteMetadata(unsigned titleId, const std::function<HRESULT(IKdaItem*)>& write) {
  if (!document_->IsOpen()) return E_UNEXPECTED;
  CKluImageDocument::EditTransaction* edit = nullptr;
  HRESULT status = document_->BeginEdit(&edit, KluChange_ExtendedData);
  if (FAILED(status)) return status;
  IKdaItem* item = nullptr;
  status = document_->CreateMediaItem(edit, &item);
  if (SUCCEEDED(status)) {
    status = write(item);
    item->Release();
  }
  if (SUCCEEDED(status)) status = document_->CommitEdit(&edit, titleId);
  if (FAILED(status) && edit != nullptr) document_->AbortEdit(&edit);
  return status;
}

void CKluEditorView::OnRatingCommand(UINT id) {
  // Relies on the rating ids being consecutive: IDM_GLOBAL_RATING_1 gives 0 + 1 = 1, and the id
  // four above it gives 5. The "none" command stores 0 rather than removing the item.
  const int rating = id == IDM_GLOBAL_RATING_NONE ? 0 : static_cast<int>(id - IDM_GLOBAL_RATING_1) + 1;
  const HRESULT written = WriteMetadata(kRatingStep, [rating](IKdaItem* item) {
    InfoItemDetails value{};
    value.id = kRatingItem;
    value.size = sizeof(int32_t);
    value.type = kInfoTypeInteger;
    // An integer travels inside the details structure, so the data pointer of SetDetailValue is
    // null; text, as in OnLabelCommand, goes through that pointer.
    value.value.integer = rating;
    return item->SetDetailValue(nullptr, &value);
  });
  // The notice appears only after a successful commit, so it does not announce a rating that was
  // not stored.
  if (SUCCEEDED(written) && notices_.GetSafeHwnd() != nullptr) notices_.ShowRating(rating);
}

namespace {

// The name of label n of the table, or empty when there is none.
std::wstring LabelName(int index) {
  // The table is always allocated at full size, and the first call fills it. The second call, with
  // a null table, fetches how many labels are defined, so an index inside the table but past that
  // count gives an empty name.
  std::array<sLabelInfo, kInfoMaxLabels> table{};
  int count = kInfoMaxLabels;
  if (index < 0 || index >= kInfoMaxLabels || !KimInfoGetLabelInfo(&count, table.data())) return L"";
  int defined = 0;
  KimInfoGetLabelInfo(&defined, nullptr);
  return index < defined ? std::wstring(table[static_cast<size_t>(index)].name) : std::wstring();
}

}  // namespace

void CKluEditorView::OnLabelCommand(UINT id) {
  // IDM_GLOBAL_LABEL_FIRST itself gives -1, meaning no label; the id after it gives index 0, the
  // first entry of the table. UpdateLabel uses the same arithmetic.
  const int index = static_cast<int>(id) - static_cast<int>(IDM_GLOBAL_LABEL_FIRST) - 1;
  const std::wstring name = LabelName(index);
  const HRESULT written = WriteMetadata(kLabelStep, [&name](IKdaItem* item) {
    InfoItemDetails value{};
    value.id = kLabelItem;
    value.type = kInfoTypeText;
    // The size is in bytes and includes the terminating zero: a name of 3 characters gives (3 + 1)
    // * 2 = 8 with the 2-byte wchar_t of Windows. An empty name goes as a null pointer with size
    // 0, which clears the label.
    value.size = name.empty() ? 0 : static_cast<uint32_t>((name.size() + 1) * sizeof(wchar_t));
    return item->SetDetailValue(name.empty() ? nullptr : name.c_str(), &value);
  });
  if (SUCCEEDED(written) && notices_.GetSafeHwnd() != nullptr) notices_.ShowLabel(name.empty() ? -1 : index);
}

void CKluEditorView::OnRemoveGpsCommand(UINT) {
  WriteMetadata(kRemoveGpsStep, [](IKdaItem* item) {
    HRESULT last = S_OK;
    // Each item is written with a null pointer and a size of 0, left by the value initialisation
    // of the structure; the type still has to be given for each one.
    for (const auto& [itemId, type] : kGpsItems) {
      InfoItemDetails value{};
      value.id = itemId;
      value.type = type;
      last = item->SetDetailValue(nullptr, &value);
    }
    return last;
  });
}

// The dialog works on the page image with the document's metadata; what it writes into its copy
// comes back as the document's metadata, named with the dialog's title. A cancel changes nothing.
void CKluEditorView::OnSetGpsCommand(UINT) {
  if (!document_->IsOpen()) return;
  CKluImageDocument::EditTransaction* edit = nullptr;
  if (FAILED(document_->BeginEdit(&edit, KluChange_ExtendedData))) return;
  HIMAGE page = 0;
  // The dialog gets a separate image, so nothing it does reaches the document until
  // CopyExtendedDataFrom below. If either copy fails, the dialog is not shown and the empty result
  // leads to the abort.
  HRESULT status = document_->CopyOutBackground(&page);
  if (SUCCEEDED(status)) status = document_->CopyExtendedDataTo(page);
  HIMAGE result = 0;
  CString title;
  if (SUCCEEDED(status)) {
    CImportGPSDlg dialog(this);
    dialog.OpenOnImage(GetAppMediaContext(), DocumentFilePath(), page);
    if (dialog.DoModal() == IDOK) {
      result = dialog.TakeResultImage();
      title = dialog.Title();
    }
  }
  // Both images belong to this function: the page goes once the dialog has closed, the result
  // after its metadata has been copied back.
  if (page) KIMDeleteImage(page);
  // A cancel, an earlier failure and an accepted dialog without a result image all leave the
  // handle at 0 and become E_ABORT, so the edit is given up.
  status = result ? document_->CopyExtendedDataFrom(edit, result) : E_ABORT;
  if (result) KIMDeleteImage(result);
  if (SUCCEEDED(status)) status = document_->CommitEdit(&edit, title.GetString());
  if (FAILED(status) && edit != nullptr) document_->AbortEdit(&edit);
}

void CKluEditorView::UpdateWithGpsPosition(CCmdUI* ui) {
  ui->Enable(document_->IsOpen() && (capabilities_ & kHasGpsPosition) != 0);
}

// Checked when the picture's label is that label's name (any case); the first item when it has none.
void CKluEditorView::UpdateLabel(CCmdUI* ui) {
  ui->Enable(document_->IsOpen());
  wchar_t stored[128] = {};
  if (document_->IsOpen()) {
    kp::ComPtr<IKdaItem> item;
    // A null edit is passed because the item is only read here; checking a menu item must not
    // create an undo step.
    if (SUCCEEDED(document_->CreateMediaItem(nullptr, item.Put()))) {
      InfoItemDetails details{};
      details.id = kLabelItem;
      // The size offered is one character short of the buffer: 254 of 256 bytes with a 2-byte
      // wchar_t. The last character stays zero from the initialisation, so the text is terminated
      // even when it fills the space.
      details.size = sizeof(stored) - sizeof(wchar_t);
      details.type = kInfoTypeText;
      // The type is tested again after the call because the structure is passed by address and may
      // come back changed. Anything but text counts as no label.
      if (FAILED(item->GetDetailValue(stored, &details)) || details.type != kInfoTypeText) stored[0] = 0;
    }
  }
  const int index = static_cast<int>(ui->m_nID) - static_cast<int>(IDM_GLOBAL_LABEL_FIRST) - 1;
  const std::wstring name = LabelName(index);
  // For index -1 the comparison is with an empty string, so the first item is checked exactly when
  // no label text was read.
  ui->SetCheck(kp::EqualsNoCase(stored, index < 0 ? std::wstring() : name) ? 1 : 0);
}
