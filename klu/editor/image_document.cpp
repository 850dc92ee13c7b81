// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/editor/image_document.h"

#include "kba/kim_batch_steps.h"
#include "kba/kim_depth.h"
#include "kba/kim_image_ref.h"
#include "kba/kim_info.h"
#include "kba/kim_pages.h"
#include "kba/kim_prepare.h"
#include "kba/kim_transparency.h"
#include "platform/win/file_ops.h"

namespace {

// The display interpolation for the image quality setting: 0 nearest, 3 box, else bilinear.
ETIEInterpolation InterpolationFor(int quality) {
  // Values outside 0 to 3 fall to the nearer end: -1 gives nearest, 5 gives box, and 1 and 2 both
  // give bilinear.
  if (quality <= 0) return TIEInterpolation_Nearest;
  if (quality >= 3) return TIEInterpolation_Box;
  return TIEInterpolation_Bilinear;
}

std::wstring ScratchFolder(const SKluDocumentOptions& options) {
  if (!options.scratchFolder.empty()) return options.scratchFolder;
  wchar_t temp[MAX_PATH + 1] = {};
  return GetTempPathW(MAX_PATH, temp) ? std::wstring(temp) : std::wstring();
}

}  // namespace

CKluImageDocument::CKluImageDocument(IKluDocumentOwner* owner) : owner_(owner), undo_(owner) {}

CKluImageDocument::~CKluImageDocument() {
  held_ = 0;  // open edits die with their owners; nothing may keep the document open now
  Close();
}

// The extended data is copied before Close, so a failed copy leaves the present document
// untouched. The document takes the image over only once Close has succeeded; on an earlier error
// the caller still holds it.
HRESULT CKluImageDocument::AttachImage(HIMAGE image) {
  if (!image) return E_INVALIDARG;
  KimImageRef extended(KIMCreateEmptyImage());
  if (!extended || !KimTransferExtendedData(image, extended.Get(), 0, 0, 0, 0, 0)) return E_OUTOFMEMORY;
  if (const HRESULT status = Close(); FAILED(status)) return status;
  HIMAGE loaded = image;
  // An 8-bit colour-palette picture is replaced by a 24-bit copy, while 8-bit grey stays as it is.
  // The original is deleted even when the conversion fails; the null source is then caught below.
  if (KIMbpp(image) == 8 && !KimIsGrey8(image)) {
    loaded = KIMColorConvert(image, 24, 0, 0, 0, nullptr, nullptr);
    KIMDeleteImage(image);
  }
  source_ = loaded;
  extendedData_ = extended.Detach();
  KbaGetFormatInfo(extendedData_, formatInfo_);
  if (!source_) return E_UNEXPECTED;
  return OpenPage(1);
}

HRESULT CKluImageDocument::OpenPage(int n) {
  if (!source_) return E_UNEXPECTED;
  if (n == pageNumber_ && engine_) return S_FALSE;
  // The page is looked up before the open one is closed, so a bad number leaves the present page
  // open.
  const HIMAGE page = KimGetPage(source_, n);
  if (!page || n < 1) return E_FAIL;
  // The open page stays open when it cannot be written back or an edit still holds it.
  if (const HRESULT closed = ClosePage(1); FAILED(closed)) return closed;
  const SKluDocumentOptions options = owner_ ? owner_->DocumentOptions() : SKluDocumentOptions();
  engine_ = CTIEDocument::New(ScratchFolder(options).c_str(), L"KluImageDocument", 0);
  if (!engine_) return E_OUTOFMEMORY;
  ++engineSerial_;
  undoMinSteps_ = options.undoMinSteps;
  undoMemoryLimitMB_ = options.undoMemoryLimitMB;
  HRESULT status = engine_->Zoomed_SetInterpolation(InterpolationFor(options.imageQuality));
  if (SUCCEEDED(status)) status = InstallPage(page);
  if (FAILED(status)) {
    ReleaseEngine();
    return status;
  }
  // Set only after the pixels are loaded, so IsOpen() stays false while InstallPage runs. The
  // callback follows later still, so the owner hears nothing of the loading itself.
  pageNumber_ = n;
  pageImage_ = page;
  if (const HRESULT callback = engine_->Document_SetCallback(EngineCallback, this); FAILED(callback)) {
    ReleaseEngine();
    return callback;
  }
  if (const HRESULT reset = ResetUndoIfEmpty(); FAILED(reset)) {
    engine_->Document_SetCallback(nullptr, nullptr);
    ReleaseEngine();
    return reset;
  }
  NotifyChanged(KluChange_All, 1);
  return S_OK;
}

// Loads the page (and its transparency as alpha) into the new engine document.
HRESULT CKluImageDocument::InstallPage(HIMAGE page) {
  STIEImageDataBufferEx image;
  if (!MakeBufferDescriptor(page, image)) return E_FAIL;
  int owned = 0;
  // The transparency may come back as a new image or as one that belongs to the page. `owned`
  // tells which, and `made` frees only a new one, after Document_Open has returned.
  const HIMAGE alpha = KIMIsImageTransparent(page) ? KimGetTransparencyAsAlpha(page, KIMbpp(page) > 24, &owned) : 0;
  const KimImageRef made(owned ? alpha : 0);
  STIEImageDataBufferEx alpha_buffer;
  const bool with_alpha = alpha && MakeBufferDescriptor(alpha, alpha_buffer);
  return engine_->Document_Open(&image, with_alpha ? &alpha_buffer : nullptr);
}

// Also clears the page number, which makes IsOpen() false. The page image is only forgotten, not
// released, because it is a page of source_.
void CKluImageDocument::ReleaseEngine() {
  if (!engine_) return;
  engine_->Release();
  engine_ = nullptr;
  pageNumber_ = 0;
  pageImage_ = 0;
}

HRESULT CKluImageDocument::ClosePage(int writeBack) {
  if (!source_ || !engine_) return S_OK;
  // Only the low eight bits of the held kinds block closing: 0x04 refuses, 0x100 alone does not.
  if (held_ & 0xFF) return E_UNEXPECTED;
  // Must run while the engine still has the pixels. If writing back fails, the page stays open
  // with its changes.
  if (writeBack && imageModified_) {
    if (const HRESULT status = WriteBackPage(); FAILED(status)) return status;
    sourceChanged_ = 1;
  }
  ClearUndo();
  engine_->Document_Close();
  engine_->Document_SetCallback(nullptr, nullptr);
  ReleaseEngine();
  return S_OK;
}

// Refuses to delete the last page. On success no page is open, so the caller has to open one.
HRESULT CKluImageDocument::DeletePage() {
  if (!source_ || !pageNumber_ || KimGetPageCount(source_) < 2) return E_UNEXPECTED;
  // Kept in a local because ClosePage resets pageNumber_. The page's own edits are dropped, as it
  // is about to go.
  const int page = pageNumber_;
  if (const HRESULT status = ClosePage(0); FAILED(status)) return status;
  const HIMAGE rest = KimDeletePage(source_, page);
  if (!rest) return E_OUTOFMEMORY;
  source_ = rest;
  undo_.MarkAllStepsModified();
  sourceChanged_ = imageModified_ = extendedDataModified_ = 1;
  return S_OK;
}

// Unlike ClosePage, this writes nothing back: unsaved changes are discarded along with the source.
HRESULT CKluImageDocument::Close() {
  if (held_ & 0xFF) return E_UNEXPECTED;
  ClearUndo();
  if (engine_) {
    engine_->Document_Close();
    engine_->Document_SetCallback(nullptr, nullptr);
    ReleaseEngine();
  }
  ReleaseImage(&extendedData_);
  ReleaseImage(&editableExtendedData_);
  ReleaseImage(&source_);
  formatInfo_ = tagKbaFormatInfo{};
  pageNumber_ = 0;
  pageImage_ = 0;
  sourceChanged_ = imageModified_ = extendedDataModified_ = 0;
  return S_OK;
}

void CKluImageDocument::NotifyChanged(int kinds, int sizeChanged) {
  if (!owner_) return;
  owner_->NotifyToolsDocumentChanged(kinds, sizeChanged);
  if (engine_) owner_->ShowImageInfo();
  owner_->UpdateTitle();
  owner_->UpdateCapabilities();
  if (sizeChanged) owner_->ZoomToFit();
}

HRESULT CKluImageDocument::GetEditableExtendedData(HIMAGE* out) {
  if (!out) return E_INVALIDARG;
  *out = 0;
  if (!source_ || !extendedData_) return E_UNEXPECTED;
  if (!KimHasInfo(extendedData_)) KimInfoInitDataAccessContainer(extendedData_);
  // The copy is made on first request and kept, so later callers share it until SetExtendedData
  // drops it.
  if (!editableExtendedData_) editableExtendedData_ = KIMDuplicateDataImage(extendedData_);
  *out = editableExtendedData_ ? KIMCreateImageFrom(editableExtendedData_, 1) : 0;
  return *out ? S_OK : E_OUTOFMEMORY;
}

HRESULT CKluImageDocument::SetExtendedData(HIMAGE image) {
  if (!image) return E_INVALIDARG;
  // The new reference is taken before the old ones are released, so passing the image already held
  // works.
  const HIMAGE shared = KIMCreateImageFrom(image, 1);
  if (!shared) return E_OUTOFMEMORY;
  ReleaseImage(&extendedData_);
  ReleaseImage(&editableExtendedData_);
  extendedData_ = shared;
  return S_OK;
}

// Static, because the engine gets a function with a user pointer; OpenPage passes the document as
// that pointer.
void CKluImageDocument::EngineCallback(ETIECallbackReason reason, void* data, void* userData) {
  auto* document = static_cast<CKluImageDocument*>(userData);
  if (document && document->owner_) document->owner_->OnEngineCallback(reason, data);
}
