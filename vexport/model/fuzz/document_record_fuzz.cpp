// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes to the document record reader: a 32-bit version, then the record's body,
// read into an empty document of an owner, whose load is then completed; what was read is saved
// again. Nothing is read outside the bytes, whatever the counts and lengths claim.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "vexport/model/document.h"
#include "vexport/model/medium.h"
#include "vexport/model/object_stream.h"
#include "vexport/model/stream.h"
#include "vexport/objects/document_identity.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vexport;
  if (size < 4) return 0;
  uint32_t version = 0;
  std::memcpy(&version, data, 4);
  auto* medium = new CMemMedium();
  auto* stream = new CStream(medium);
  medium->Release();
  stream->Write(data + 4, static_cast<uint32_t>(size - 4));
  stream->Rewind();
  auto* owner = new CDoc_IUnknown(nullptr);
  owner->AddRef();
  auto* document = new CKWDoc;
  document->SetOwner(owner);
  LoadContext context{version};
  if (!IsError(document->Load(stream, &context))) {
    if (auto* notify = static_cast<CSaveLoadNotify*>(owner->GetSaveLoadNotify())) notify->OnLoadCompleted();
    stream->Rewind();
    SaveContext save{0};
    document->Save(stream, &save);
  }
  stream->Release();
  document->Release();
  owner->Release();
  return 0;
}
