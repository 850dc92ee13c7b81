// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/editor/vector_editor_sections.h"

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <numbers>
#include <string>

#include "kba/code_pages.h"
#include "kba/components.h"
#include "kba/font_manager.h"
#include "kba/orv_device_type.h"
#include "kba/orv_tool_host.h"
#include "kba/strings.h"
#include "klu/controls/themed/theme_spin.h"
#include "klu/editor/vector_editor_frame.h"
#include "klu/editor/vector_editor_values.h"
#include "platform/com/com.h"
#include "platform/com/hresult.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/text.h"
#include "platform/ui/combobox.h"
#include "platform/win/text.h"

namespace {

// Connects the vector editor with the page engine's UI groups: it keeps the values the engine
// stores and reads by item id, and shows reported changes in the option bar and the alignment
// commands. RegisterUISections binds the value objects, puts the starting values and tells the
// document's tools about the view; UnregisterUISections takes these steps back. In between, values
// come in through Invoke and Store and go out through Query and Read, while StateChanged carries a
// stored value to the controls. DocumentManager and ViewManager hand out a reference that the
// caller must release.
constexpr uint32_t kPlain = 12, kChecked = 13, kCheckedOn = 15, kDisabled = 8;

// The alignment value and the command that shows it.
constexpr uint32_t kAlignmentCommands[5] = {59, 60, 62, 61, 63};

// One radian is about 57.3 degrees. Store multiplies angles by this on the way in and Read divides
// by it on the way out, so 1.5708 is held as 90 and read back as 1.5708. Both sides must change
// together.
constexpr float kDegreesPerRadian = static_cast<float>(180.0 / std::numbers::pi);

// Copies the first sizeof(T) bytes, so a 4-byte type reads the front half of an 8-byte cell.
// memcpy keeps this legal whatever type the cell was declared with and however it is aligned.
template <typename T>
T CellValue(const void* cell) {
  T value{};
  std::memcpy(&value, cell, sizeof value);
  return value;
}

// Writes exactly sizeof(T) bytes, so T decides how much of the caller's cell changes; the bytes
// behind it keep what they held.
template <typename T>
void WriteCell(void* cell, T value) {
  std::memcpy(cell, &value, sizeof value);
}

// 0 when the 32-bit pattern changed (and is stored), 1 when it is the same.
HRESULT Compared(int32_t* field, const void* cell) {
  const int32_t value = CellValue<int32_t>(cell);
  if (value == *field) return S_FALSE;
  *field = value;
  return S_OK;
}

// Compares as floats, not by bits: 0.0 and -0.0 count as the same, and a NaN equals nothing, so it
// is stored and reported as changed each time.
HRESULT ComparedFloat(float* field, const void* cell) {
  const float value = CellValue<float>(cell);
  if (value == *field) return S_FALSE;
  *field = value;
  return S_OK;
}

}  // namespace

// The position matters as well as the id: RegisterUISections pairs the first nine entries with its
// nine starting values by index, so an id moved or inserted there would give values to the wrong
// items.
const uint32_t kDocumentValueIds[33] = {0,   1,   3,  64, 94, 2,  5,  4,  6,  131, 132, 133, 134, 22,  18,  26, 27,
                                        28,  24,  25, 51, 53, 52, 136, 59, 76, 77, 78, 120, 121, 122, 123, 139};

// Needs room for kVectorDocumentCommands words. The lists run after the fill and replace its
// value, so an id left out of them stays at kPlain. Id 59 starts checked, which fits alignment 0,
// the first entry of kAlignmentCommands.
void FillInitialDocumentStates(uint32_t* states) {
  std::fill(states, states + kVectorDocumentCommands, kPlain);
  for (uint32_t id : {16, 31, 33, 34, 35, 39, 59, 65, 83, 85, 86, 87, 88, 89, 91, 95}) states[id] = kChecked;
  for (uint32_t id : {50, 51, 52, 53, 58}) states[id] = kCheckedOn;
  for (uint32_t id : {22, 28, 92, 93, 135, 138}) states[id] = kDisabled;
  for (uint32_t id = 97; id <= 107; ++id) states[id] = kDisabled;
  for (uint32_t id = 124; id <= 129; ++id) states[id] = kDisabled;
}

// Works the other way round from the document states: every word starts disabled and the listed
// ids are raised from there. The highest id written by hand, 41, is the last of the
// kVectorViewCommands words.
void FillInitialViewStates(uint32_t* states) {
  std::fill(states, states + kVectorViewCommands, kDisabled);
  for (uint32_t id : {1, 15, 19, 23, 24, 25, 26, 27, 28}) states[id] = kPlain;
  states[31] = states[32] = 4;
  states[39] = states[40] = states[41] = 0;
}

namespace vector_editor_values {

// The caller owes one Release for the object it gets. A refused interface clears *out, so a caller
// that overlooks the result does not go on with a stale pointer.
HRESULT QueryControl(IOrvUICtrlObject* object, REFIID iid, void** out) {
  if (out == nullptr) return E_POINTER;
  if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, kControlInterface)) {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  object->AddRef();
  *out = object;
  return S_OK;
}

}  // namespace vector_editor_values

// ---- The document values ----

HRESULT CKluVectorEditorDocValues::QueryInterface(REFIID iid, void** out) {
  return vector_editor_values::QueryControl(this, iid, out);
}

// The value comes as the 8-byte value itself (a 32-bit value in its low four bytes, a float as
// its bits, the blend parts as their address), as the engine's tools pass it.
HRESULT CKluVectorEditorDocValues::Invoke(uint32_t, uint32_t item, intptr_t value) { return Store(item, &value); }

// The address is that of Invoke's own parameter and is good for this call alone, so the cases copy
// what they need. An id added here also needs a place in Read, and an integer id one in both
// Read's kIntegers list and Int, or it can be set but not read back.
HRESULT CKluVectorEditorDocValues::Store(uint32_t item, const void* cell) {
  switch (item) {
    case 0: {
      const int32_t tool = CellValue<int32_t>(cell);
      if (tool == tool_) return S_FALSE;
      // The old tool becomes id 1's value before it is overwritten. Going from tool 2 to 5 leaves
      // previousTool_ at 2; storing 5 again stops at the test above, which keeps the 2 instead of
      // making both values 5.
      previousTool_ = tool_;
      tool_ = tool;
      return S_OK;
    }
    case 1: return Compared(&previousTool_, cell);
    case 2: return Compared(&value2_, cell);
    case 3: return Compared(&shapeKind_, cell);
    case 4: return Compared(&value4_, cell);
    case 5: return Compared(&value5_, cell);
    case 6: return Compared(&value6_, cell);
    case 18: return Compared(&cornerMask_, cell);
    case 51: return Compared(&font_, cell);
    case 52: return Compared(&charset_, cell);
    case 59: return Compared(&alignment_, cell);
    case 64: return Compared(&value64_, cell);
    // Ids 76 to 78 map to slots 0 to 2, so 77 goes to frameOptions_[1].
    case 76: case 77: case 78: return Compared(&frameOptions_[item - 76], cell);
    case 94: return Compared(&value94_, cell);
    case 53: return ComparedFloat(&size_, cell);
    case 136: return ComparedFloat(&lineSpacing_, cell);
    // From here down to id 121 the value is stored without a comparison, and S_OK is returned even
    // when it equals the old one.
    case 22: rounding_ = CellValue<int32_t>(cell); return S_OK;
    case 24: starPoints_ = CellValue<int32_t>(cell); return S_OK;
    case 25: sharpness_ = CellValue<float>(cell); return S_OK;
    case 28: arcKind_ = CellValue<int32_t>(cell); return S_OK;
    case 120: blendSteps_ = CellValue<int32_t>(cell); return S_OK;
    case 123: blendCount_ = CellValue<int32_t>(cell); return S_OK;
    case 134: value134_ = CellValue<intptr_t>(cell); return S_OK;
    case 26: arcStart_ = CellValue<float>(cell) * kDegreesPerRadian; return S_OK;
    case 27: arcEnd_ = CellValue<float>(cell) * kDegreesPerRadian; return S_OK;
    case 121: blendAngle_ = CellValue<float>(cell) * kDegreesPerRadian; return S_OK;
    case 122: {
      // The parts are copied by the count id 123 holds now.
      const auto* entries = cell != nullptr ? CellValue<const BlendEntry*>(cell) : nullptr;
      // The cell holds the address of the array, not the array itself, and that address must cover
      // as many 16-byte entries as the count says: a count of 3 reads 48 bytes. A negative count
      // copies nothing; a null address empties the list and marks it as not given.
      blend_.clear();
      blendGiven_ = entries != nullptr;
      if (entries != nullptr) blend_.assign(entries, entries + std::max(blendCount_, 0));
      return S_OK;
    }
    // Ids 131 and 132 are kept but answer S_FALSE, so a new value is not reported as a change. Id
    // 133 is accepted and nothing is kept.
    case 131: value131_ = CellValue<int32_t>(cell); return S_FALSE;
    case 132: value132_ = CellValue<intptr_t>(cell); return S_FALSE;
    case 133: return S_FALSE;
    case 139: return S_OK;
    default: return E_NOTIMPL;
  }
}

// Here the value is the address of the caller's cell, unlike in Invoke, where it is the value
// itself. Null is refused at this point because Read writes through the address unchecked.
HRESULT CKluVectorEditorDocValues::Query(uint32_t, uint32_t item, intptr_t value) {
  auto* cell = reinterpret_cast<void*>(value);
  if (cell == nullptr) return E_INVALIDARG;
  return Read(item, cell);
}

// Ids 122, 132 and 134 write a pointer-sized value and the others four bytes, so a caller that
// takes any id must offer the full 8-byte cell.
HRESULT CKluVectorEditorDocValues::Read(uint32_t item, void* cell) const {
  switch (item) {
    case 25: WriteCell(cell, sharpness_); return S_OK;
    case 53: WriteCell(cell, size_); return S_OK;
    case 136: WriteCell(cell, lineSpacing_); return S_OK;
    case 26: case 27: case 121: WriteCell(cell, Float(item) / kDegreesPerRadian); return S_OK;
    // The caller gets the address of the store's own array, not a copy. It holds until id 122 is
    // stored again, which clears and refills the vector.
    case 122: WriteCell(cell, blendGiven_ ? blend_.data() : nullptr); return S_OK;
    case 132: WriteCell(cell, value132_); return S_OK;
    case 134: WriteCell(cell, value134_); return S_OK;
    case 139: WriteCell<int32_t>(cell, 0); return S_OK;
    default: break;
  }
  constexpr uint32_t kIntegers[] = {0, 1, 2, 3, 4, 5, 6, 18, 22, 24, 28, 51, 52, 59, 64, 76, 77, 78, 94, 120, 123, 131};
  // Int answers 0 for an id it does not know, which would pass for a real value. The list turns
  // such ids into E_NOTIMPL and leaves the cell untouched.
  if (std::find(std::begin(kIntegers), std::end(kIntegers), item) == std::end(kIntegers)) return E_NOTIMPL;
  WriteCell(cell, Int(item));
  return S_OK;
}

int32_t CKluVectorEditorDocValues::Int(uint32_t item) const {
  switch (item) {
    case 0: return tool_;
    case 1: return previousTool_;
    case 2: return value2_;
    case 3: return shapeKind_;
    case 4: return value4_;
    case 5: return value5_;
    case 6: return value6_;
    case 18: return cornerMask_;
    case 22: return rounding_;
    case 24: return starPoints_;
    case 28: return arcKind_;
    case 51: return font_;
    case 52: return charset_;
    case 59: return alignment_;
    case 64: return value64_;
    case 76: case 77: case 78: return frameOptions_[item - 76];
    case 94: return value94_;
    case 120: return blendSteps_;
    case 123: return blendCount_;
    case 131: return value131_;
    default: return 0;
  }
}

float CKluVectorEditorDocValues::Float(uint32_t item) const {
  switch (item) {
    case 25: return sharpness_;
    case 26: return arcStart_;
    case 27: return arcEnd_;
    case 53: return size_;
    case 121: return blendAngle_;
    case 136: return lineSpacing_;
    default: return 0.0f;
  }
}

// Shows what the store holds and ignores the value passed in, so the store must be up to date
// before this is called. Controls that do not exist yet are skipped, and the result is S_OK even
// for ids that nothing here displays.
HRESULT CKluVectorEditorDocValues::StateChanged(uint32_t, uint32_t item, uint32_t) {
  CKluVectorEditorReBar& bar = frame_->ReBar();
  switch (item) {
    case 51: {
      CFontCombo& fonts = bar.FontList();
      if (fonts.GetSafeHwnd() == nullptr) break;
      for (int i = 0; i < fonts.GetCount(); ++i) {
        // The position in the list need not be the engine's font index, so the entry is found by
        // the index kept as its item data. Without a match the selection stays as it was.
        if (static_cast<int32_t>(fonts.GetItemData(i)) == font_) {
          fonts.SetCurSel(i);
          break;
        }
      }
      break;
    }
    case 53:
      if (bar.SizeBox() != nullptr) {
        wchar_t text[32] = {};
        KbaSPrintfW(text, L"%.1f", static_cast<double>(size_));
        bar.SizeBox()->SetWindowText(text);
      }
      break;
    case 59: {
      int32_t index = -1;
      IOrvUIManager* manager = frame_->DocumentManager(&index);
      if (manager == nullptr) break;
      for (int32_t value = 0; value < 5; ++value) {
        // Sets all five commands, so one is checked for an alignment of 0 to 4 and none for a
        // value outside that range. The table is not in id order: alignment 2 checks command 62
        // and 3 checks 61.
        manager->SetState(static_cast<uint32_t>(index), kAlignmentCommands[value], value == alignment_ ? kChecked : kPlain,
                          0);
      }
      manager->Release();
      break;
    }
    case 136:
      // The spin works in percent, so a spacing of 1.2 shows as 120.
      if (CThemeSpin* spin = bar.FindLineSpacingSpin()) spin->SetValue(lineSpacing_ * 100.0f, FALSE, FALSE);
      break;
    default: break;
  }
  return S_OK;
}

HRESULT CKluVectorEditorViewCallbacks::QueryInterface(REFIID iid, void** out) {
  return vector_editor_values::QueryControl(this, iid, out);
}

// ---- Registration ----

namespace {

// The face the system draws when Arial is asked for (its font substitution's answer).
std::string FaceStandingForArial() {
  LOGFONTW wanted{};
  std::wcscpy(wanted.lfFaceName, L"Arial");
  const HFONT font = ::CreateFontIndirectW(&wanted);
  const HDC dc = ::CreateCompatibleDC(nullptr);
  // Stays an empty name when the font or the DC cannot be made.
  wchar_t face[LF_FACESIZE] = {};
  if (font != nullptr && dc != nullptr) {
    // A font must not be deleted while a DC has it selected, so the old object goes back in before
    // the cleanup below.
    const HGDIOBJ old = ::SelectObject(dc, font);
    ::GetTextFaceW(dc, LF_FACESIZE, face);
    ::SelectObject(dc, old);
  }
  if (dc != nullptr) ::DeleteDC(dc);
  if (font != nullptr) ::DeleteObject(font);
  return kp::WideToUtf8(face);
}

// The index of the first font named "arial" (any case) in the engine's list; a system without
// it takes the face its font substitution draws instead; 0 when neither is listed.
int32_t ArialIndex() {
  void* made = nullptr;
  if (FAILED(KgiCreateInstance(CLSID_OrvFontManager, nullptr, CLSCTX_INPROC_SERVER, IID_IOrvFontManager, &made)) ||
      made == nullptr) {
    return 0;
  }
  auto* fonts = static_cast<IOrvFontManager*>(made);
  // -1 means not found yet, because 0 is a real position. The loop condition tests it too and so
  // stops at the first match.
  int32_t found = -1;
  for (int n = 0; n < fonts->GetFontCount() && found < 0; ++n) {
    const char* name = nullptr;
    if (fonts->GetFontName(n, &name) == S_OK && name != nullptr && ::strcasecmp(name, "arial") == 0) found = n;
  }
  if (found < 0) {
    int n = -1;
    if (fonts->FindFont(FaceStandingForArial().c_str(), &n) == S_OK) found = n;
  }
  fonts->Release();
  return std::max(found, 0);
}

template <typename T>
void Put(IOrvUIManager* manager, uint32_t index, uint32_t item, T value) {
  // The zeroed cell defines the upper bytes when the value has four. Copying keeps a float's bits:
  // 0.5f travels as 0x3F000000, where a plain cast to an integer would send 0.
  uint64_t cell = 0;
  std::memcpy(&cell, &value, sizeof value);
  manager->Invoke(index, item, static_cast<intptr_t>(cell), 1);
}

// The record of tool events 17, 18, 421 and 422.
struct ViewEvent {
  uint32_t size;
  uint32_t kind;
  IOrvView* view;
};
// Two 4-byte fields and an 8-byte pointer; a build with 4-byte pointers would stop here.
static_assert(sizeof(ViewEvent) == 16);

void SendViewEvents(IOrvDocument* document, IOrvView* view, std::initializer_list<uint32_t> codes) {
  void* host = nullptr;
  if (FAILED(document->QueryInterface(IID_IOrvToolHost, &host)) || host == nullptr) return;
  auto* tools = static_cast<IOrvToolHost*>(host);
  // The record lives on the stack, so its address is good only while the OnEvent calls run, and
  // the view in it is passed without a reference of its own.
  ViewEvent event{sizeof event, 1, view};
  for (uint32_t code : codes) tools->OnEvent(nullptr, code, &event);
  tools->Release();
}

}  // namespace

IOrvUIManager* CKluVectorEditor::DocumentManager(int32_t* index) {
  IOrvUIManager* manager = nullptr;
  if (document_ == nullptr || FAILED(document_->GetUIManager(&manager)) || manager == nullptr) return nullptr;
  // A manager that lacks the group is released here and reported as null, so callers need a single
  // test and release nothing after a null.
  if (manager->FindGroup(&GUID_UIDocument, index) != S_OK) {
    manager->Release();
    return nullptr;
  }
  return manager;
}

IOrvUIManager* CKluVectorEditor::ViewManager(int32_t* index) {
  IOrvUIManager* manager = nullptr;
  if (view_ == nullptr || FAILED(view_->GetViewUIManager(&manager, 1)) || manager == nullptr) return nullptr;
  if (manager->FindGroup(&GUID_UIView, index) != S_OK) {
    manager->Release();
    return nullptr;
  }
  return manager;
}

// Needs both the document and the view, and both of their managers. The later steps, such as the
// device type and the tool host, are skipped when they are not available and do not make the
// result FALSE.
BOOL CKluVectorEditor::RegisterUISections() {
  if (document_ == nullptr || view_ == nullptr) return FALSE;
  document_->SetDirtyCallback(&CKluVectorEditor::OnDocumentModified, this);
  IOrvVirtualLayers* layers = nullptr;
  if (SUCCEEDED(document_->GetVirtualLayers(&layers)) && layers != nullptr) {
    int32_t lowest = 0, last = 0;
    if (SUCCEEDED(layers->GetLayerRange(&lowest, &last))) layers->SetCurrentLayer(last);
    layers->Release();
  }
  std::fill(std::begin(documentStates_), std::end(documentStates_), kPlain);
  std::fill(std::begin(viewStates_), std::end(viewStates_), kPlain);
  IOrvUIManager* documentManager = nullptr;
  IOrvUIManager* viewManager = nullptr;
  document_->GetUIManager(&documentManager);
  view_->GetViewUIManager(&viewManager, 1);
  if (documentManager == nullptr || viewManager == nullptr) {
    if (documentManager != nullptr) documentManager->Release();
    if (viewManager != nullptr) viewManager->Release();
    return FALSE;
  }
  uint32_t doc = 0;
  documentManager->RegisterGroup(&GUID_UIDocument, kVectorDocumentCommands, documentStates_, 0, &doc);
  FillInitialDocumentStates(documentStates_);
  // The first nine bindings come with their values, as the engine expects them in that order.
  constexpr int32_t kFirstValues[9] = {2, 2, 0, 0, 0, -1, 0, 0, 0};
  // Each control is bound before its value is put. By position, ids 0 and 1 get 2, id 2 gets -1,
  // and ids 3, 64, 94, 5, 4 and 6 get 0. Id 1 follows id 0 because storing a different tool also
  // overwrites the previous one; the explicit 2 then settles it.
  for (size_t i = 0; i < std::size(kDocumentValueIds); ++i) {
    documentManager->SetControl(doc, kDocumentValueIds[i], &docValues_);
    if (i < std::size(kFirstValues)) Put(documentManager, doc, kDocumentValueIds[i], kFirstValues[i]);
  }
  // The member defaults do not stand in for this list: rounding_ starts at 0 against 10000 here,
  // and sharpness_ at 50 against 0.5.
  Put(documentManager, doc, 22, int32_t{10000});
  Put(documentManager, doc, 18, int32_t{1});
  Put(documentManager, doc, 26, 0.0f);
  Put(documentManager, doc, 27, 0.0f);
  Put(documentManager, doc, 28, int32_t{0});
  Put(documentManager, doc, 24, int32_t{5});
  Put(documentManager, doc, 25, 0.5f);
  Put(documentManager, doc, 51, ArialIndex());
  Put(documentManager, doc, 53, 24.0f);
  Put(documentManager, doc, 52, static_cast<int32_t>(KvdGetCurrentUnicodeMappingCharSet()));
  Put(documentManager, doc, 136, 1.2f);
  Put(documentManager, doc, 59, int32_t{0});
  Put(documentManager, doc, 121, 0.0f);
  Put(documentManager, doc, 120, int32_t{15});
  // The count goes in before the parts, since Store copies by the count it holds. The 0 address
  // for id 122 then leaves the list empty and marked as not given.
  Put(documentManager, doc, 123, int32_t{0});
  documentManager->Invoke(doc, 122, 0, 1);
  Put(documentManager, doc, 139, int32_t{0});
  documentManager->Refresh(doc);
  uint32_t view = 0;
  viewManager->RegisterGroup(&GUID_UIView, kVectorViewCommands, viewStates_, 0, &view);
  FillInitialViewStates(viewStates_);
  viewManager->SetControl(view, 31, &viewCallbacks_);
  viewManager->SetControl(view, 32, &viewCallbacks_);
  tagDEVICETYPE device{};
  if (SUCCEEDED(view_->GetDeviceType(&device))) {
    // UnregisterUISections clears this same bit; both ways leave the other bits of the kind as
    // they were.
    device.kind |= 0x400;
    view_->SetDeviceType(&device);
  }
  uint32_t drawState = 0;
  if (SUCCEEDED(view_->GetDrawState(&drawState))) view_->SetDrawState(drawState | kDrawToolFeedback);
  void* host = nullptr;
  if (SUCCEEDED(document_->QueryInterface(IID_IOrvToolHost, &host)) && host != nullptr) {
    static_cast<IOrvToolHost*>(host)->Start();
    static_cast<IOrvToolHost*>(host)->Release();
  }
  currentStyles_ = CKluVectorEditorCurrentStyles::Join(document_);
  document_->Activate();
  // Sent once the host is started and the document active. Unregistering sends the opposite pair
  // before Deactivate, so the tools see the view leave while the document is still active.
  SendViewEvents(document_, view_, {kToolViewAttached, kToolViewActive});
  // Set last, because UnregisterUISections tests it before it takes anything back.
  // UpdateShapeToolCommand also shows no shape as chosen without it.
  sectionsRegistered_ = TRUE;
  documentManager->Release();
  viewManager->Release();
  return TRUE;
}

void CKluVectorEditor::UnregisterUISections() {
  // A second call, or one after a failed registration, ends here. Below, document_ and view_ are
  // used without a null test, so both must still be set while the flag is.
  if (!sectionsRegistered_) return;
  SendViewEvents(document_, view_, {kToolViewInactive, kToolViewDetached});
  if (currentStyles_ != nullptr) currentStyles_->Leave();
  currentStyles_ = nullptr;
  document_->Deactivate();
  int32_t index = -1;
  if (IOrvUIManager* manager = DocumentManager(&index)) {
    manager->UnregisterGroup(static_cast<uint32_t>(index));
    manager->Release();
  }
  if (IOrvUIManager* manager = ViewManager(&index)) {
    manager->UnregisterGroup(static_cast<uint32_t>(index));
    manager->Release();
  }
  tagDEVICETYPE device{};
  if (SUCCEEDED(view_->GetDeviceType(&device))) {
    device.kind &= ~0x400u;
    view_->SetDeviceType(&device);
  }
  uint32_t drawState = 0;
  if (SUCCEEDED(view_->GetDrawState(&drawState))) view_->SetDrawState(drawState & ~kDrawToolFeedback);
  document_->SetDirtyCallback(nullptr, nullptr);
  sectionsRegistered_ = FALSE;
}
