// SPDX-License-Identifier: GPL-3.0-or-later
// The document's imports through import plug-ins: the filter that reads a file or a data object
// gives the plug-in's class, the plug-in is begun on the endpoint, sends its records into a
// channel whose receiver is normally the document's export side, and what arrived is placed on
// the target rectangle as the import's placement flags ask.
#include <sys/stat.h>

#include <cwctype>
#include <new>
#include <string>

#include "kba/components.h"
#include "kba/font_services.h"
#include "kba/object_packers.h"
#include "kba/orv_plugin.h"
#include "kba/orv_selection.h"
#include "kba/orv_undo.h"
#include "kba/orv_view.h"
#include "kba/vector/document/document_object.h"
#include "kba/vector/engine/matrices.h"
#include "kba/vector/engine/ui_manager.h"
#include "kba/vector/engine/view_services.h"
#include "kba/vector/geometry/matrix_object.h"
#include "kba/vector/model/view_mapper.h"
#include "kba/vector/objects/object_holder.h"
#include "kba/vector/transport/document_part.h"
#include "kba/vector/transport/import_placement.h"
#include "kba/vector/transport/transport_core.h"
#include "kba/vector/transport/undo_step.h"
#include "platform/com/com.h"
#include "platform/win/text.h"

// One import from its open to its placement or its close.
struct ImportContext {
  // The context owns this reference and the destructor releases it. The pointer is null only until
  // KgiCreateInstance succeeds; OpenImport hands out no context without a plug-in, so the later
  // methods use it untested.
  IOrvIEPlugin* plugin = nullptr;
  IUnknown* progress = nullptr;
  tagORVIESOURCE source;
  // Filled by BeginImport and given back, with the flags, to the plug-in's later calls for this
  // import.
  uint64_t job = 0;
  uint32_t flags = 0;  // the placement flags
  int32_t layer = 0;
  // The page the records go to. ReadDocumentFile sets -1 to take in a whole document from its
  // master page on.
  int32_t page = 1;
  // 0 or 1, and sent as it is as the channel's wanted page.
  uint32_t multi_page = 0;
  uint32_t layer_creation = 0;
  uint32_t reserved[2] = {0, 0};
  // Read inverted for selecting: 0 selects what arrives, 1 leaves it unselected and asks for all
  // pages instead.
  uint32_t keep_selection = 0;
  RECT insertion{};
  // 0 says that the insertion came from a point. Together with an insertion of no size it makes
  // RunImportIntoChannel send a drop position.
  uint32_t rectangle_given = 1;
  RECT target{};
  SIZE default_extent{kOrvUnitsPerInch, kOrvUnitsPerInch};
  // The view the import is placed through (not held: the caller's call outlives the import).
  IOrvView* view = nullptr;

  // Frees what the context holds but does not end the import. After a successful BeginImport,
  // EndImport has to be called before the context is deleted.
  ~ImportContext() {
    if (plugin) plugin->Release();
    if (progress) progress->Release();
    KvdFreeEndpoint(&source);
  }
};

namespace {

// The stored dialog value that the plug-in option 150 takes when the caller gives none.
constexpr uint32_t kDialogImportOption = 51;

// An empty package of the engine's own format, which no plug-in is given.
bool IsEmptyPackage(const wchar_t* path) {
  // The extension runs from the last dot and is compared in lower case, so "Plan.KVD" gives ".kvd"
  // and matches. A name without a dot is no package.
  const std::wstring name(path);
  const size_t dot = name.rfind(L'.');
  if (dot == std::wstring::npos) return false;
  std::wstring extension = name.substr(dot);
  for (wchar_t& c : extension) c = static_cast<wchar_t>(std::towlower(c));
  if (extension != L".kvd" && extension != L".kwg") return false;
  struct stat status {};
  // A path that cannot be examined, or that is no regular file, answers false and goes on to the
  // filter search, which then decides the result.
  return ::stat(kp::WideToUtf8(path).c_str(), &status) == 0 && S_ISREG(status.st_mode) && status.st_size == 0;
}

// Both extents must be zero; a rectangle with only its width or only its height zero does not
// count as a point.
bool IsPoint(const RECT& r) { return r.left == r.right && r.top == r.bottom; }

constexpr int kDropTolerancePixels = 2;


}  // namespace

// Takes over the endpoint whatever the outcome, so callers do not free it after a failure. On
// success the import is begun and prepared, and must end in CloseImport, PlaceImport or
// RunAndPlace.
HRESULT CTransportCore::OpenImport(REFCLSID plugin, tagORVIESOURCE& endpoint, int32_t value, IUnknown* progress,
                                   uint32_t flags, ImportContext** out) {
  auto* import = new (std::nothrow) ImportContext;
  if (!import) {
    // No context exists yet to own the endpoint, so it is freed here.
    KvdFreeEndpoint(&endpoint);
    return E_OUTOFMEMORY;
  }
  import->source = endpoint;
  // Emptying the caller's copy leaves the context as the single owner; otherwise two structures
  // would refer to the same resources.
  endpoint = tagORVIESOURCE{};
  void* made = nullptr;
  HRESULT result = KgiCreateInstance(plugin, nullptr, CLSCTX_INPROC_SERVER, IID_IOrvIEPlugin, &made);
  // A success code without an object counts as a failure too.
  if (FAILED(result) || !made) {
    delete import;
    return FAILED(result) ? result : E_FAIL;
  }
  import->plugin = static_cast<IOrvIEPlugin*>(made);
  // The caller's progress display goes to the plug-in as it is.
  if (progress) progress->AddRef();
  import->progress = progress;
  IOrvDocument& document = aggregate_->Document();
  // Two sets of flags meet here: the caller's opening flags go in, and the placement flags that
  // steer the rest of the import come out in the context.
  result = import->plugin->BeginImport(&document, import->progress, &import->source, flags, &import->flags,
                                       &import->job);
  if (SUCCEEDED(result)) {
    result = import->plugin->PrepareImport(value, import->flags, import->job);
    // The import was begun, so it is ended before the context goes. A BeginImport that failed gets
    // no EndImport.
    if (FAILED(result)) import->plugin->EndImport(import->flags, import->job);
  }
  if (FAILED(result)) {
    delete import;
    return result;
  }
  // Defaults for callers that aim at nothing else: the target is the page rectangle and the
  // insertion a point at its top left corner.
  document.GetPageRect(&import->target);
  import->insertion = {import->target.left, import->target.top, import->target.left, import->target.top};
  *out = import;
  return S_OK;
}

// S_FALSE with a null import means an empty package and nothing else, so callers compare with S_OK
// instead of using SUCCEEDED.
HRESULT CTransportCore::OpenImportFile(int32_t value, const wchar_t* path, IUnknown* progress, void** import,
                                       uint32_t flags) {
  if (import) *import = nullptr;
  if (!path || !import) return E_INVALIDARG;
  if (IsEmptyPackage(path)) return S_FALSE;
  GUID plugin{};
  tagORVIESOURCE endpoint;
  // Bit 0 of the flags chooses the filters that open files. The values passed in this file, 0 and
  // 4, both leave it clear and search the importing filters.
  const HRESULT found =
      KvdFindFileFilter(path, &plugin, &endpoint, (flags & 1) ? kFilterOpensFiles : kFilterImportsFiles);
  // A search that ends without a match becomes E_FAIL, which keeps S_FALSE free for the empty
  // package.
  if (found != S_OK) return FAILED(found) ? found : E_FAIL;
  return OpenImport(plugin, endpoint, value, progress, flags, reinterpret_cast<ImportContext**>(import));
}

HRESULT CTransportCore::OpenImportData(int32_t value, IDataObject* data, IUnknown* progress, void** import,
                                       uint32_t flags) {
  if (import) *import = nullptr;
  if (!data || !import) return E_INVALIDARG;
  GUID plugin{};
  tagORVIESOURCE endpoint;
  // The filter search yields both the plug-in's class and the endpoint, which OpenImport then
  // takes over.
  const HRESULT found = KvdFindDataObjectFilter(data, &plugin, &endpoint, nullptr);
  if (found != S_OK) return FAILED(found) ? found : E_FAIL;
  return OpenImport(plugin, endpoint, value, progress, flags, reinterpret_cast<ImportContext**>(import));
}

// For an import that was opened but will not be placed. PlaceImport deletes the context itself, so
// an import goes to one or the other, not both.
HRESULT CTransportCore::CloseImport(void* import) {
  auto* open = static_cast<ImportContext*>(import);
  if (!open) return E_INVALIDARG;
  open->plugin->EndImport(open->flags, open->job);
  delete open;
  return S_OK;
}

// Uses up the import whether the run succeeds or fails. Only after E_INVALIDARG does a non-null
// import still belong to the caller.
HRESULT CTransportCore::PlaceImport(void* import, IUnknown* side, const uint32_t* option_ids,
                                    const intptr_t* option_values, uint32_t count) {
  auto* open = static_cast<ImportContext*>(import);
  if (!open || (count && (!option_ids || !option_values))) return E_INVALIDARG;
  const HRESULT result = RunImportIntoChannel(*open, side, option_ids, option_values, count);
  delete open;
  return result;
}

// Opens a channel, sets it up from the context, runs the plug-in into it and closes it. On each
// way out the import has been ended, so that PlaceImport has only the context left to delete.
HRESULT CTransportCore::RunImportIntoChannel(ImportContext& import, IUnknown* side, const uint32_t* option_ids,
                                             const intptr_t* option_values, uint32_t count) {
  IOrvStyleManager* styles = DocumentStyles();
  void* channel = nullptr;
  // Styles travel ahead of the records that name them: one the source never sent is no style.
  HRESULT result = OpenChannel(side ? side : &export_side_, styles, &channel, 1, 0, 1, 1);
  if (styles) styles->Release();
  // The plug-in was begun in OpenImport, so it is ended here even though it never ran.
  if (FAILED(result)) {
    import.plugin->EndImport(import.flags, import.job);
    return result;
  }
  // With keep 0 the arriving objects become selected, which PlaceArrived relies on: it finds what
  // to move through the selection. With keep 1 nothing is selected and the records of all pages
  // are wanted.
  const intptr_t keep = import.keep_selection;
  const intptr_t whole = (import.flags & kPlaceWholeDocument) ? 1 : 0;
  SetChannelOption(channel, kSideOptionClearSelection, 0);
  SetChannelOption(channel, kSideOptionSelectReceived, keep ? 0 : 1);
  SetChannelOption(channel, kSideOptionLayers, import.layer_creation);
  SetChannelOption(channel, kSideOptionAllPages, keep);
  SetChannelOption(channel, kSideOptionWantedPages, keep);
  SetChannelOption(channel, kSideOptionGuideLines, whole);
  SetChannelOption(channel, kSideOptionSetupAndPalettes, whole);
  // The channel is given the address of this local, so it has to live until the channel is closed
  // at the end of this method.
  POINT drop{import.insertion.left, import.insertion.top};
  // Both tests are needed: an insertion of no size is also the default, where rectangle_given is
  // still 1 and no drop is meant.
  if (!import.rectangle_given && IsPoint(import.insertion)) {
    SetChannelOption(channel, kSideOptionDropPosition, reinterpret_cast<intptr_t>(&drop));
  }
  // A drop through a view hits what lies within two of its pixels.
  if (CMapper* mapper = import.view ? KvdGetCMapperFromView(&aggregate_->Document(), import.view) : nullptr) {
    // The tolerance is converted from view pixels to document units, so the distance on screen
    // stays the same at any zoom.
    SetChannelOption(channel, kSideOptionHitTolerance, mapper->absVWtoDB(kDropTolerancePixels));
  }
  // The page and layer are set before the plug-in sends anything. If that fails, RunAndPlace is
  // not reached, and the EndImport it would have made is made in the else branch.
  result = objTransportActivePos(this, channel, 0, import.page, import.layer);
  if (SUCCEEDED(result)) {
    // The bracket spans the whole run. An exception out of RunImport comes back from RunAndPlace
    // as a failure code and so does not skip the closing call.
    KvdBeginFontSubstitution();
    result = RunAndPlace(import, channel, option_ids, option_values, count);
    KvdEndFontSubstitution();
  } else {
    import.plugin->EndImport(import.flags, import.job);
  }
  CloseChannel(channel, 0);
  return result;
}

// Runs the plug-in and places what arrived, with layers, selection and views held meanwhile. It
// ends the import but neither deletes the context nor closes the channel; both stay with the
// caller.
HRESULT CTransportCore::RunAndPlace(ImportContext& import, void* channel, const uint32_t* option_ids,
                                    const intptr_t* option_values, uint32_t count) {
  // A single-page source brings its master page's content, a multi-page one its first page's.
  SetChannelOption(channel, kSideOptionWantedPage, import.multi_page);
  // Remembers whether the caller set the dialog option itself, since its value goes before the
  // stored one.
  bool dialog_option = false;
  for (uint32_t i = 0; i < count; ++i) {
    import.plugin->SetImportOption(option_ids[i], option_values[i], import.flags, import.job);
    dialog_option = dialog_option || option_ids[i] == kImportOptionDialog;
  }
  if (!dialog_option) {
    import.plugin->SetImportOption(kImportOptionDialog, static_cast<intptr_t>(KvdGetDialogData(kDialogImportOption)),
                                   import.flags, import.job);
  }
  IOrvDocument& document = aggregate_->Document();
  auto layers = KvdDocumentPart(&IOrvDocument::GetVirtualLayers, document);
  auto selection = KvdDocumentPart(&IOrvDocument::GetSelection, document);
  // Layers, selection and views are held in this order and let go below in the reverse order. No
  // return may come in between, or the document would stay held.
  if (layers) layers->BeginEndUpdate(1);
  if (selection) {
    selection->Control(kSelectionHold);
    selection->Control(kSelectionAllLayersOn);
  }
  aggregate_->Views().CommandAll(nullptr, kViewHandsOff, nullptr);
  // With the earlier selection set aside, the selection holds only what arrives.
  tagOBJECTLIST* kept = nullptr;
  // The list remembers the earlier selection. It is emptied only once the list exists, so a failed
  // CreateObjectList does not lose it.
  if (selection && (import.flags & kPlaceKeepSelection) && SUCCEEDED(selection->CreateObjectList(0, &kept))) {
    selection->GetObjectList(kept, 0);
    selection->DeselectAll();
  }
  HRESULT run;
  try {
    run = import.plugin->RunImport(this, channel, &import.insertion, &import, &import.default_extent, import.flags,
                                   import.job);
  } catch (...) {
    // An exception becomes a failure code so that the selection, the views and the layers are
    // still restored and the import is ended.
    run = E_FAIL;
  }
  // A whole document keeps the coordinates it was sent with, and a failed run places nothing.
  if (SUCCEEDED(run) && selection && !(import.flags & (kPlaceWholeDocument | kPlaceNone))) {
    PlaceArrived(import, selection.get());
  }
  // Selected again only after the placement, which would otherwise move the earlier objects along.
  // A kept list implies a selection, so the pointer needs no test.
  if (kept) {
    selection->SelectObjectList(kept, 0);
    selection->FreeObjectList(kept);
  }
  aggregate_->Views().CommandAll(nullptr, kViewRestore, nullptr);
  if (selection) {
    selection->Control(kSelectionAllLayersOff);
    selection->Control(kSelectionRelease);
  }
  if (layers) layers->BeginEndUpdate(0);
  import.plugin->EndImport(import.flags, import.job);
  return run;
}

// Moves the current selection as one block from its bounds to the rectangle that
// KvdPlaceImportedBox works out.
void CTransportCore::PlaceArrived(const ImportContext& import, IOrvSelection* selection) {
  const tagSELECTIONINFO* info = nullptr;
  if (selection->GetInfo(&info) != S_OK || !info) return;
  // Copied before any object moves: the matrix maps from these bounds, and the redraw at the end
  // still has to cover them.
  const RECT box = info->bounds;
  RECT placed{};
  // When no placement is asked for, the objects stay where they arrived and only that area is
  // redrawn.
  if (!KvdPlaceImportedBox(import.flags, box, import.target, POINT{import.insertion.left, import.insertion.top},
                           &placed)) {
    aggregate_->Views().InvalidatePage(info->page, &box);
    return;
  }
  tagTRANSFORMMATRIX2D matrix{}, inverse{};
  // One matrix serves all objects, so they keep their arrangement. With a box from 0 to 100 across
  // and a placement from 200 to 400, an x of 50 lands at 300.
  mtMakeRectTrnMatrix(&matrix.m11, &inverse.m11, &box, &placed);
  // Every selected object moves, group members included; the markers have no geometry.
  for (SelectionPosition at = selection->GetFirst(); at; at = selection->GetNext(at, 0)) {
    tagOBJECTDATA object{};
    // An entry without object data or without a holder has nothing to transform and is passed
    // over.
    if (selection->GetObjectData(at, &object) != S_OK || !object.holder) continue;
    const int type = object.holder->GetType();
    if (type == kObjectGroupBegin || type == kObjectGroupEnd || type == kObjectBlendBegin) continue;
    object.holder->Transform(&matrix);
  }
  // The views redraw where the objects arrived and where they were placed.
  aggregate_->Views().InvalidatePage(info->page, &box);
  aggregate_->Views().InvalidatePage(info->page, &placed);
}

// Imports into a channel the caller already has open and keeps; the caller's placement replaces
// the defaults from OpenImport. An empty package comes back as S_FALSE.
HRESULT CTransportCore::ImportFilePlaced(int32_t value, const wchar_t* path, IUnknown* progress, void* channel,
                                         const RECT* insertion, const tagORVIMPORTPLACEMENT* placement) {
  if (!path || !channel || !insertion || !placement) return E_INVALIDARG;
  ImportContext* import = nullptr;
  constexpr uint32_t kByContent = 4;
  const HRESULT opened = OpenImportFile(value, path, progress, reinterpret_cast<void**>(&import), kByContent);
  if (opened != S_OK) return opened;
  import->flags = (import->flags & ~kPlaceNone) | kPlaceKeepSelection;
  void* pages = nullptr;
  uint32_t page_count = 0;
  import->plugin->GetSourcePages(&pages, &page_count);
  import->multi_page = page_count > 1 ? 1 : 0;
  import->layer = placement->layer;
  import->page = placement->page;
  import->layer_creation = placement->layer_creation;
  import->reserved[0] = placement->reserved[0];
  import->reserved[1] = placement->reserved[1];
  import->rectangle_given = placement->rectangle_given;
  import->target = placement->target;
  import->default_extent = placement->default_extent;
  import->insertion = *insertion;
  import->keep_selection = 1;
  // RunAndPlace has ended the import, so the context is simply deleted; CloseImport would end it a
  // second time. No options are given, so the dialog option takes its stored value.
  const HRESULT result = RunAndPlace(*import, channel, nullptr, nullptr, 0);
  delete import;
  return result;
}

// Reads a file as the content of this document. A given class is used directly on the path; a null
// pointer or GUID_NULL leaves the choice to the filter search.
HRESULT CTransportCore::ReadDocumentFile(const GUID* plugin, const wchar_t* path, const uint32_t* option_ids,
                                         const intptr_t* option_values, uint32_t count) {
  if (!path) return E_INVALIDARG;
  ImportContext* import = nullptr;
  HRESULT opened;
  if (plugin && *plugin != GUID_NULL) {
    tagORVIESOURCE endpoint;
    opened = KvdMakePathEndpoint(&endpoint, path);
    if (SUCCEEDED(opened)) opened = OpenImport(*plugin, endpoint, 0, nullptr, 0, &import);
  } else {
    opened = OpenImportFile(0, path, nullptr, reinterpret_cast<void**>(&import), 0);
  }
  // An empty package, S_FALSE from OpenImportFile, is a failure here: no document comes from it.
  if (opened != S_OK) return FAILED(opened) ? opened : E_FAIL;
  // A plug-in marks a package with the no-placement bit of its state word: a package does not
  // open as a document.
  if (import->flags & kPlaceNone) {
    // The import has begun, so it is closed, not just deleted.
    CloseImport(import);
    return E_FAIL;
  }
  // Every page arrives, the master page first, in front of the new document's none; layer
  // records make the layers; nothing is selected.
  import->flags |= kPlaceWholeDocument;
  import->page = -1;
  import->multi_page = 1;
  import->layer_creation = 1;
  import->keep_selection = 1;
  // The null side makes the document's own export side the receiver.
  return PlaceImport(import, nullptr, option_ids, option_values, count);
}

// Inserts a file centred in the view, or at a point in it, on the current layer, and selects what
// arrives.
HRESULT CTransportCore::InsertFile(IOrvView* view, const wchar_t* path, const POINT* point, int32_t layer_creation) {
  if (!path) return E_INVALIDARG;
  // Tested before the undo step is made, so that an empty package does not start one.
  if (IsEmptyPackage(path)) return S_FALSE;
  IOrvDocument& document = aggregate_->Document();
  // One step, whatever becomes of the import.
  const KvdUndoStep step(&document);
  ImportContext* import = nullptr;
  constexpr uint32_t kByContent = 4;
  const HRESULT opened = OpenImportFile(0, path, nullptr, reinterpret_cast<void**>(&import), kByContent);
  if (opened != S_OK) return opened;
  import->flags |= kPlaceCentre;
  // Without a layers part the layer stays at the context's 0.
  if (auto layers = KvdDocumentPart(&IOrvDocument::GetVirtualLayers, document)) layers->GetCurrentLayer(&import->layer);
  void* pages = nullptr;
  uint32_t page_count = 0;
  import->plugin->GetSourcePages(&pages, &page_count);
  import->multi_page = page_count > 1 ? 1 : 0;
  import->keep_selection = 0;
  import->layer_creation = static_cast<uint32_t>(layer_creation);
  // Comes after OpenImport because it replaces the page, insertion and target set there. With
  // neither view nor point the page defaults remain.
  AimAtView(import, view, point);
  // The option is given outright, so RunAndPlace does not look up the stored dialog value.
  const uint32_t ids[] = {kImportOptionDialog};
  const intptr_t values[] = {1};
  return PlaceImport(import, nullptr, ids, values, 1);
}

// Replaces the import's page, insertion, target and default extent with what the view and the
// point give; whatever they do not supply keeps its earlier value.
void CTransportCore::AimAtView(void* opened, IOrvView* view, const POINT* point) {
  auto& import = *static_cast<ImportContext*>(opened);
  // Starts as "no page", so that a view that names none leaves the import's page alone.
  uint32_t shown = kViewNoPage;
  if (view && SUCCEEDED(view->GetCurrentPage(&shown)) && shown != kViewNoPage) import.page = static_cast<int32_t>(shown);
  import.view = view;
  CMapper* mapper = view ? KvdGetCMapperFromView(&aggregate_->Document(), view) : nullptr;
  if (point) {
    POINT at = *point;
    // The point comes in view coordinates and the insertion is in document units. Without a mapper
    // the point is taken unchanged.
    if (mapper) mapper->VWtoDB(&at);
    import.insertion = {at.x, at.y, at.x, at.y};
    import.rectangle_given = 0;
  }
  if (mapper) {
    // The target becomes the visible part of the view: the client rectangle is fetched first and
    // then converted in place to document units.
    mapper->GetClient(&import.target);
    mapper->VWtoDB(&import.target);
  }
  // A twentieth of the target's height serves for both sides: a target 10000 units high gives a
  // default extent of 500 by 500.
  const LONG extent = (import.target.bottom - import.target.top) / 20;
  import.default_extent = {extent, extent};
}

// The order matters: PrepareCentredImport resets the insertion, rectangle_given and the default
// extent, so aiming at the view has to come after it.
void CTransportCore::PrepareDroppedImport(void* opened, IOrvView* view, const POINT* point, bool layer_creation) {
  auto& import = *static_cast<ImportContext*>(opened);
  // The import's own page is passed back so that it survives unless the view names another; -1
  // asks for the current layer.
  PrepareCentredImport(opened, import.page, -1, layer_creation);
  AimAtView(opened, view, point);
  // The insertion still lies at the corner of the earlier target, so without a point it is moved
  // to the corner of the one AimAtView has just set.
  if (!point) import.insertion = {import.target.left, import.target.top, import.target.left, import.target.top};
}

// Sets an opened import up for centring in its present target, with the insertion at that target's
// top left corner. The target itself is not changed.
void CTransportCore::PrepareCentredImport(void* opened, int32_t page, int32_t layer, bool layer_creation) {
  auto& import = *static_cast<ImportContext*>(opened);
  import.flags |= kPlaceCentre;
  void* pages = nullptr;
  uint32_t page_count = 0;
  import.plugin->GetSourcePages(&pages, &page_count);
  import.multi_page = page_count > 1 ? 1 : 0;
  import.layer = layer;
  // -1 stands for the current layer. It remains in the context when the document has no layers
  // part to ask.
  if (layer == -1) {
    if (auto layers = KvdDocumentPart(&IOrvDocument::GetVirtualLayers, aggregate_->Document())) {
      layers->GetCurrentLayer(&import.layer);
    }
  }
  import.page = page;
  import.layer_creation = layer_creation ? 1 : 0;
  import.keep_selection = 0;
  import.insertion = {import.target.left, import.target.top, import.target.left, import.target.top};
  import.rectangle_given = 1;
  import.default_extent = {kOrvUnitsPerInch, kOrvUnitsPerInch};
}
