// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/tools/import_create_tool.h"

#include <string>

#include "kba/engine_services.h"
#include "kba/open_file_dialog_bridge.h"
#include "kba/orv_global.h"
#include "kba/orv_selection.h"
#include "kba/orv_transport.h"
#include "kba/orv_undo.h"
#include "kba/vector/document/undo_manager.h"
#include "kba/vector/engine/matrices.h"
#include "kba/vector/engine/stock_objects.h"
#include "kba/vector/geometry/matrix_object.h"
#include "kba/vector/model/mapper.h"
#include "kba/vector/tools/tool_geometry.h"
#include "kba/vector/transport/export_side.h"
#include "platform/ui/cursor.h"
#include "platform/ui/dialog.h"

namespace {

// Lets the user choose a file, imports it and then places the result with a drag or a click. The
// import runs as soon as the tool is attached: the objects land far off the pages in one undo step
// and wait in an object list, imported_. Finish selects them again and moves or scales them into
// place without a new undo step, while Cancel deletes them and reverts the import. A non-null
// imported_ means that objects are still waiting; RestoreImported hands them to the selection and
// clears it, and after that Finish and Cancel do nothing.
constexpr uint16_t kNoImportFilterText = 2307;
constexpr intptr_t kImportTitleText = 2321;
constexpr uint16_t kImportFailedText = 2322;
constexpr uint32_t kUndoStarting = 413;
constexpr uint32_t kUndoDone = 414;
constexpr uint32_t kAllFilterKinds = 0xFFFFFFFF;
constexpr uint32_t kImportFilters = 4;
// Where the imported objects wait: far off every page.
constexpr LONG kWaitingCorner = -10000000;

// Undo tracking off for the scope: what happens in it is no step of its own.
class UntrackedUndo {
 public:
  explicit UntrackedUndo(IUnknown* document) : document_(document) { KvdUndoDisableTracking(document_); }
  ~UntrackedUndo() { KvdUndoEnableTracking(document_); }
  UntrackedUndo(const UntrackedUndo&) = delete;
  UntrackedUndo& operator=(const UntrackedUndo&) = delete;

 private:
  IUnknown* document_;
};

// A failed call gives an empty pointer, so callers need only one test.
COrvSmartPtr<IOrvSelection> SelectionOf(IOrvDocument* document) {
  COrvSmartPtr<IOrvSelection> selection;
  if (FAILED(document->GetSelection(&selection))) selection.Clear();
  return selection;
}

}  // namespace

// Frees only the list. The objects themselves are removed in Cancel, not here.
CImportCreateTool::~CImportCreateTool() {
  if (!imported_) return;
  if (auto selection = SelectionOf(document_)) selection->FreeObjectList(imported_);
}

HRESULT CImportCreateTool::OnAttach(HWND mainframe) {
  const HRESULT attached = CBaseCreateTool::OnAttach(mainframe);
  if (FAILED(attached)) return attached;
  // CanStart is asked first, so no file dialog opens when a placement could not begin. A cancelled
  // dialog and a failed import both end as S_FALSE; Import and ImportFile show their own messages
  // where there is one.
  if (CanStart({}, nullptr) != S_OK || Import(mainframe) != S_OK) return S_FALSE;
  SetCursorNow();
  return S_OK;
}

// Asks twice, first for the size and then for the text. An empty result stands for every failure
// as well as for no filters at all, and Import reports them with the same message.
std::wstring CImportCreateTool::FilterDescriptions() {
  COrvSmartPtr<IOrvGlobal> global;
  if (FAILED(KvdGetStockClassObjectQuery(CLSID_OrvGlobal, IID_IOrvGlobal, reinterpret_cast<IUnknown**>(&global), 0)) ||
      !global) {
    return {};
  }
  uint32_t size = 0;
  // The size comes first; it counts the closing zero.
  if (FAILED(global->GetFilterDescriptions(0, kAllFilterKinds, kImportFilters, nullptr, &size)) || size <= 1) return {};
  std::wstring text(size, L'\0');
  if (global->GetFilterDescriptions(0, kAllFilterKinds, kImportFilters, text.data(), &size) != S_OK) return {};
  // Cuts the string at its first zero, so that the closing zero counted in the size does not stay
  // inside it.
  text.resize(text.find(L'\0') == std::wstring::npos ? text.size() : text.find(L'\0'));
  return text;
}

HRESULT CImportCreateTool::Import(HWND owner) {
  const std::wstring filters = FilterDescriptions();
  if (filters.empty()) {
    KvdMessageBox(nullptr, kNoImportFilterText, MB_ICONEXCLAMATION, static_cast<uint32_t>(-1));
    return E_FAIL;
  }
  // The dialog writes into this buffer, so it has the full length the bridge's constant gives.
  // c_str() below then ends at the first zero.
  std::wstring path(kOpenFileDialogBufferLength, L'\0');
  if (OpenFileDialogBridge(0, L"OpenSaveDlgs\\FileCopyPaste", owner, kImportTitleText, 0, filters.c_str(),
                           path.data()) != IDOK) {
    return S_FALSE;
  }
  return ImportFile(path.c_str());
}

HRESULT CImportCreateTool::ImportFile(const wchar_t* path) {
  auto selection = SelectionOf(document_);
  void* found = nullptr;
  if (!selection || FAILED(document_->QueryInterface(IID_IOrvTransportCore, &found)) || !found) return E_NOINTERFACE;
  COrvSmartPtr<IOrvTransportCore> core;
  core.Attach(static_cast<IOrvTransportCore*>(found));
  // The imported objects are picked up later through the selection, for their bounds and for the
  // list. Anything still selected from before would be measured and moved along with them.
  selection->DeselectAll();
  SetCursor(LoadCursorW(nullptr, IDC_WAIT));

  // The target has the view's size, in document units, with its corner far off every page.
  RECT client{};
  if (active_view_) active_view_->GetClient(&client);
  COrvSmartPtr<IOrvMapper> mapper;
  // If no mapper is available, the size in pixels stands in for the size in document units.
  const POINT extent_in{client.right - client.left, client.bottom - client.top};
  POINT extent = extent_in;
  if (active_view_ && SUCCEEDED(active_view_->GetDefaultMapper(&mapper)) && mapper) {
    mapper->TransformPoints(&extent_in, &extent, 1, nullptr, nullptr, kMapToDocument | kMapLengths);
  }
  // The mapped lengths may be negative, so abs keeps the rectangle in order. An extent of 800
  // gives left -10000000 and right -9999200.
  const RECT target{kWaitingCorner, kWaitingCorner, kWaitingCorner + std::abs(extent.x),
                    kWaitingCorner + std::abs(extent.y)};
  const tagORVIMPORTPLACEMENT placement{CurrentLayer(), ActivePage(), 0, {0, 0}, 1, target, {target.right - target.left, target.bottom - target.top}};

  HRESULT result = S_OK;
  {
    // The scope covers the whole import, so that it forms a single step, the one Cancel takes
    // back.
    const UndoStepScope step(document_, kUndoImport);
    void* channel = nullptr;
    result = core->OpenMappedDocumentChannel(&channel);
    if (SUCCEEDED(result)) {
      // Has to be set before the import starts: without the received objects selected, the bounds
      // and the object list below would have nothing to work on.
      core->SetChannelOption(channel, kSideOptionSelectReceived, 1);
      result = core->ImportFilePlaced(0, path, nullptr, channel, &target, &placement);
      // An opened channel is closed whether the import succeeded or not; the result of the import
      // is kept.
      core->CloseChannel(channel, 0);
    }
  }
  const RECT bounds = SelectionBounds(selection.get());
  const LONG width = bounds.right - bounds.left, height = bounds.bottom - bounds.top;
  // Width divided by height, for example 400 by 200 gives 2. Zero stands for no usable ratio, when
  // nothing was imported or the bounds are flat.
  ratio_ = width != 0 && height != 0 ? static_cast<float>(width) / static_cast<float>(height) : 0.0f;
  if (result != S_OK) {
    KvdMessageBox(nullptr, kImportFailedText, MB_ICONEXCLAMATION, static_cast<uint32_t>(-1));
    // Success codes other than S_OK also count as failure here and become E_FAIL, so the caller
    // never sees them as a success.
    return FAILED(result) ? result : E_FAIL;
  }
  // The objects wait in a list, unselected, where no other tool's command reaches them. Our
  // selection takes no locked object, so they are not locked.
  if (FAILED(selection->CreateObjectList(0, &imported_)) || FAILED(selection->GetObjectList(imported_, 1))) {
    return E_OUTOFMEMORY;
  }
  selection->DeselectAll();
  return S_OK;
}

// Returns an all-zero rectangle when nothing is selected; the callers recognise it by its missing
// width and height.
RECT CImportCreateTool::SelectionBounds(IOrvSelection* selection) const {
  const tagSELECTIONINFO* info = nullptr;
  if (FAILED(selection->GetInfo(&info)) || !info || info->count == 0) return RECT{};
  return info->bounds;
}

// Needs a non-null imported_. The objects are selected before the list is freed, because the list
// is what names them, and the member is cleared so that the destructor does not free it again.
void CImportCreateTool::RestoreImported(IOrvSelection* selection) {
  selection->SelectObjectList(imported_, 1);
  selection->FreeObjectList(imported_);
  imported_ = nullptr;
}

// Snapping is used only for the nearness test; a point farther away goes on to the base class
// unsnapped.
void CImportCreateTool::TrackDrag(POINT* current) {
  // Near the start the frame collapses onto it: the release places rather than scales.
  if (PointsNearInView(start_, Snapped(drag_mapper_, *current), drag_mapper_, kClickPixels)) *current = start_;
  CProportionalCreateTool::TrackDrag(current);
}

HRESULT CImportCreateTool::Finish(IOrvMapper* mapper, POINT start, POINT end) {
  auto selection = SelectionOf(document_);
  if (!selection || !imported_) return S_OK;
  RestoreImported(selection.get());
  // Must come after RestoreImported, since the bounds are those of the selection.
  const RECT bounds = SelectionBounds(selection.get());
  tagTRANSFORMMATRIX2D matrix{};
  if (PointsNearInView(start, end, mapper, kClickPixels) || bounds.right == bounds.left ||
      bounds.bottom == bounds.top) {
    // A click, or bounds without width or height that could not be scaled, keeps the size and
    // moves the left top corner to the start. With bounds.left at -10000000 and a start at x =
    // 500, the shift is 10000500.
    mtMakeOffsetMatrix(&matrix, nullptr, start.x - bounds.left, start.y - bounds.top);
  } else {
    // Ordering the corners makes a drag up or to the left give the same rectangle as one down to
    // the right, so the objects are not mirrored.
    const RECT dragged{std::min(start.x, end.x), std::min(start.y, end.y), std::max(start.x, end.x),
                       std::max(start.y, end.y)};
    double v[6];
    mtMakeRectTrnMatrix(v, nullptr, &bounds, &dragged);
    matrix = tagTRANSFORMMATRIX2D{v[0], v[1], v[2], v[3], v[4], v[5]};
  }
  // The placement is part of the import, which stays the last undo step.
  const UntrackedUndo untracked(document_);
  selection->TransformObjects(&matrix);
  return S_OK;
}

HRESULT CImportCreateTool::Cancel() {
  auto selection = SelectionOf(document_);
  if (!selection || !imported_) return S_OK;
  {
    // The deletion records no step, and the block ends before KvdUndoRevert, so that tracking is
    // on again when the import step is reverted.
    const UntrackedUndo untracked(document_);
    RestoreImported(selection.get());
    selection->DeleteObjects();
  }
  return KvdUndoRevert(document_, 0);
}

void CImportCreateTool::OnRangeEvent(IOrvTool*, uint32_t code, void*) {
  if (code == kUndoStarting) {
    // The list is given up before the undo runs. With imported_ cleared, a later Cancel returns
    // early and does not revert a further step.
    if (auto selection = SelectionOf(document_); selection && imported_) RestoreImported(selection.get());
  } else if (code == kUndoDone) {
    // Once the undo is done, the redo steps are dropped, so the import just taken back cannot be
    // redone.
    KvdUndoFlushRedo(document_);
    // The host passes an event by its sender, so the tool takes its own leave.
    OnCancelTransient();
  }
}
