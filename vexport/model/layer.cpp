// SPDX-License-Identifier: GPL-3.0-or-later
#include "vexport/model/layer.h"

#include <cstring>

#include "vexport/model/document.h"
#include "vexport/model/node_helpers.h"
#include "vexport/model/object_stream.h"

namespace vexport {

const char* NeutralLayerName(const char* name) {
  if ((GetSaveFlags() & kSaveNeutralNames) == 0 || name == nullptr) return name;
  for (const char* main : {"Hlavn\xED", "Z\xE1kladn\xED", "Main"}) {
    if (std::strcmp(name, main) == 0) return kMainLayerName;
  }
  return name;
}

CKWLayer::CKWLayer() : objects_(srvCreate(0)) {}

CKWLayer::~CKWLayer() { objRelease(objects_); }

int32_t CKWLayer::Load(CStream* stream, LoadContext* context) {
  CObjBase::Load(stream, context);
  const int32_t result = StreamLoadObjectList(stream, objects_, Parent());
  stream->ReadString(name_);
  stream->ReadInt(visible).ReadInt(locked).ReadInt(printable);
  return result;
}

int32_t CKWLayer::Save(CStream* stream, SaveContext* context) {
  const int32_t result = StreamSaveObjectList(stream, objects_, selected_only_ != 0 ? kNodeSelected : 0, 0, context->value);
  stream->WriteString(CKString(NeutralLayerName(name_)));
  stream->WriteInt(visible).WriteInt(locked).WriteInt(printable);
  // An object that could not be written leaves the layer incomplete: that is no success.
  return IsError(result) ? result : 0;
}

}  // namespace vexport
