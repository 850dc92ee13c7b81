// SPDX-License-Identifier: GPL-3.0-or-later
#include "vexport/plugins/hdrop_plugin.h"

#include <memory>
#include <new>

#include "kba/drag_drop.h"
#include "platform/ui/clipboard.h"
#include "platform/win/global_memory.h"

namespace vexport {
namespace {

// The names of the dropped files, in order.
std::vector<std::wstring> NamesOfMedium(const STGMEDIUM& medium) {
  // The names are copied into strings while the block is locked, so they outlast the unlock here
  // and the release of the medium in RunImport.
  const void* block = GlobalLock(medium.hGlobal);
  if (!block) return {};
  std::vector<std::wstring> names = DroppedFileNames(block, GlobalSize(medium.hGlobal));
  GlobalUnlock(medium.hGlobal);
  return names;
}

}  // namespace

std::vector<std::wstring> DroppedFileNames(const void* block, size_t size) {
  const std::unique_ptr<DROPFILES[]> wide(
      Kda::DuplicateDROPFILESInUnicode(static_cast<const DROPFILES*>(block), size));
  if (!wide) return {};
  // The copy's list ends with an empty name.
  const auto* name = reinterpret_cast<const wchar_t*>(reinterpret_cast<const BYTE*>(wide.get()) + wide[0].pFiles);
  std::vector<std::wstring> names;
  // pFiles counts bytes from the start of the structure, hence the step through BYTE above. Each
  // turn moves past a name and its terminator: after "a.txt", five characters, the next name
  // starts six further on. A list whose first name is empty gives no names.
  for (; *name; name += names.back().size() + 1) names.emplace_back(name);
  return names;
}

CIEHDropPlugin::~CIEHDropPlugin() {
  // EndImport leaves both references in place, so they are given up here or when another import
  // begins.
  if (data_) data_->Release();
  if (progress_) progress_->Release();
}

HRESULT CIEHDropPlugin::BeginImport(IUnknown* document, IUnknown* progress, tagORVIESOURCE* source, uint32_t,
                                    uint32_t* state, uint64_t* job) {
  if (!document || !source || !state || !job || source->kind != kEndpointDataObject || !source->data_object) {
    return E_INVALIDARG;
  }
  if (data_) data_->Release();
  if (progress_) progress_->Release();
  data_ = source->data_object;
  data_->AddRef();
  progress_ = progress;
  if (progress_) progress_->AddRef();
  *job = 0;
  *state |= kPlaceNone;
  return S_OK;
}

HRESULT CIEHDropPlugin::PrepareImport(intptr_t value, uint32_t, uint64_t) {
  value_ = value;
  return S_OK;
}

HRESULT CIEHDropPlugin::RunImport(IOrvTransportCore* core, void* channel, const RECT* insertion, void*,
                                  const SIZE* default_extent, uint32_t, uint64_t) {
  // data_ is null until a BeginImport has succeeded, so a run without one is refused here.
  if (!core || !insertion || !default_extent || !data_) return E_INVALIDARG;
  FORMATETC format{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
  STGMEDIUM medium{};
  const HRESULT got = data_->GetData(&format, &medium);
  if (FAILED(got)) return got;
  // Building the names can throw, and the exception must not leave through the interface. The
  // medium is released on both ways out.
  try {
    const std::vector<std::wstring> names = NamesOfMedium(medium);
    RECT at = *insertion;
    // The channel's position already names the page and layer the files go to.
    for (const std::wstring& name : names) {
      const tagORVIMPORTPLACEMENT placement{0, 0, 0, {0, 0}, 1, at, *default_extent};
      // The result is not looked at: a file that fails does not stop the ones after it, and the
      // position still moves on.
      core->ImportFilePlaced(static_cast<int32_t>(value_), name.c_str(), progress_, channel, &at, &placement);
      // With left at 1000 and an extent of 25400, the second file lands at 26400 and the third at
      // 51800.
      at.left += default_extent->cx;
      at.right += default_extent->cx;
      at.top += default_extent->cy;
      at.bottom += default_extent->cy;
    }
  } catch (const std::bad_alloc&) {
    ReleaseStgMedium(&medium);
    return E_OUTOFMEMORY;
  }
  ReleaseStgMedium(&medium);
  return S_OK;
}

}  // namespace vexport
