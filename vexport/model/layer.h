// SPDX-License-Identifier: GPL-3.0-or-later
// A layer of a page: its objects bottom first, its name and its three switches. Every page of a
// document carries the same layers; the document changes them on all pages at once.
#pragma once

#include <cstdint>

#include "kba/kstring.h"
#include "platform/win/types.h"
#include "vexport/model/obj_base.h"

struct IOrvProgress;
struct IOrvTransportCore;

namespace vexport {

class CStdServer;

// A record of the transport that carries nothing but its header: a begin or end mark.
HRESULT SendTransportMark(IOrvTransportCore* core, void* style_map, uint32_t type);

constexpr uint32_t kTypeLayer = 4;

// The name a layer bears in a save with neutral names: the main layer's own names in the
// languages of the format become its text key; every other name stays.
const char* NeutralLayerName(const char* name);

class CKWLayer : public CObjBase {
 public:
  CKWLayer();
  // Releases the objects.
  ~CKWLayer() override;

  uint32_t GetType() override { return kTypeLayer; }
  uint32_t GetVersion() override { return 0; }
  // The objects (their parent the layer's parent), the name, visible, locked, printable; the
  // result of reading the objects.
  int32_t Load(CStream* stream, LoadContext* context) override;
  // The same body; with the selected-only switch only the selected objects. The context's value
  // goes to every object. 0, or the error of an object that could not be written.
  int32_t Save(CStream* stream, SaveContext* context) override;

  // The layer begin record, every object from the bottom (each one that is not a group's member
  // is taken out of the layer once sent: the export consumes the document), the end record. The
  // counter grows by one per object, and every 50 objects the progress shows counter / total.
  // The first failure of an object, else the result of sending the end record.
  int32_t ExportToTransport(IOrvTransportCore* core, void* style_map, const POINT* origin, IOrvProgress* progress,
                            uint32_t* counter, uint32_t total);

  CStdServer* GetObjectList() const { return objects_; }
  const CKString& GetName() const { return name_; }
  void SetName(const char* name) { name_ = name; }
  void SetSaveSelected(int32_t on) { selected_only_ = on; }

  int32_t visible = 1;
  int32_t locked = 0;
  int32_t printable = 1;

 private:
  CStdServer* objects_;
  CKString name_;
  int32_t selected_only_ = 0;
};

}  // namespace vexport
