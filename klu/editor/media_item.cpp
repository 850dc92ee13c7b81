// SPDX-License-Identifier: GPL-3.0-or-later
// The media item the document offers to metadata readers and writers (the information line,
// the rating, the GPS position, the image properties). The item reads the document's
// editable extended data, or a copy of it when it may write; the object it keeps alive hands
// that copy back to the document when the item goes, and meanwhile keeps the edit it belongs
// to from being committed.
#include "kba/direct_items.h"
#include "kba/folder_items.h"
#include "kba/orv_unknown.h"
#include "klu/editor/image_document.h"

class CKluImageDocument::ItemInfoAppendix final : public COrvUnknown<IUnknown, IID_IUnknown> {
 public:
  ItemInfoAppendix(CKluImageDocument* document, EditTransaction* transaction, HIMAGE extendedData)
      : document_(document), transaction_(transaction), extendedData_(extendedData) {
    if (document_ != nullptr && transaction_ != nullptr) ++transaction_->appendixCount;
  }
  ~ItemInfoAppendix() override {
    if (transaction_ != nullptr && (transaction_->kinds & KluChange_ExtendedData) != 0) {
      document_->SetExtendedDataFromImage(transaction_, &extendedData_);
    }
    ReleaseImage(&extendedData_);
    if (document_ != nullptr && transaction_ != nullptr) --transaction_->appendixCount;
  }

 private:
  CKluImageDocument* document_;
  EditTransaction* transaction_;
  HIMAGE extendedData_;
};

HRESULT CKluImageDocument::CreateMediaItem(EditTransaction* transaction, IKdaItem** out) {
  if (out == nullptr) return E_INVALIDARG;
  *out = nullptr;
  if (!IsOpen() || owner_ == nullptr) return E_UNEXPECTED;
  SIZE size{};
  TIEImageBufferType type{};
  int hasAlpha = 0;
  if (const HRESULT status = GetSize(size); FAILED(status)) return status;
  if (const HRESULT status = GetType(type, hasAlpha); FAILED(status)) return status;
  HIMAGE data = 0;
  if (const HRESULT status = GetEditableExtendedData(&data); FAILED(status)) return status;
  // A writing item works on a copy of its own, so that nothing it writes shows before it goes.
  const bool writable = transaction != nullptr && (transaction->kinds & KluChange_ExtendedData) != 0;
  if (writable) {
    const HIMAGE own = KIMDuplicateDataImage(data);
    ReleaseImage(&data);
    if (own == 0) return E_OUTOFMEMORY;
    data = own;
  }
  // The item holds the only reference to the appendix once it is made.
  auto* appendix = new (std::nothrow) ItemInfoAppendix(this, transaction, data);
  if (appendix == nullptr) {
    ReleaseImage(&data);
    return E_OUTOFMEMORY;
  }
  appendix->AddRef();
  const std::wstring path = owner_->DocumentFilePath();
  *out = KdaCreateDirectKdaItemExternalWHB(0, data, writable ? TRUE : FALSE, path.empty() ? nullptr : path.c_str(),
                                           size.cx, size.cy, TIEBytesPerPixel(type) * 8, appendix);
  appendix->Release();
  return *out != nullptr ? S_OK : E_OUTOFMEMORY;
}
