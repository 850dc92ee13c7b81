// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/publish/publisher/copied_content.h"

#include <cstring>

#include "kba/object_packers.h"
#include "kba/orv_selection.h"
#include "kba/orv_transport.h"
#include "kba/styles.h"

namespace {

// The packed top-level objects of one layer of a page; false when packing fails.
bool PackLayer(IOrvSelection* selection, int32_t page, int32_t layer, std::vector<std::vector<uint8_t>>& out) {
  // Keeps packed copies of whole page layers and replays them into another document. Copy drives
  // the source's selection layer by layer and leaves it empty; Paste sends the kept records
  // through a transport channel of the source. The source is therefore held from Copy until Clear,
  // since Paste needs its transport core and style manager.
  selection->DeselectAll();
  if (FAILED(selection->SelectLayer(static_cast<uint32_t>(page), layer, 0))) return false;
  tagORVTRANSPORTHEADER_RT** records = nullptr;
  uint32_t count = 0;
  const HRESULT packed = selection->PackObjects(&records, &count, 0, 0);
  // S_FALSE counts as a success code, so FAILED would not catch it; it is taken as a layer with
  // nothing to pack.
  if (packed == S_FALSE) return true;
  if (FAILED(packed)) return false;
  for (uint32_t i = 0; i < count; ++i) {
    // The header's size covers the record from its first byte. The bytes are copied because the
    // packed records are released below.
    const auto* bytes = reinterpret_cast<const uint8_t*>(records[i]);
    out.emplace_back(bytes, bytes + records[i]->size);
  }
  selection->FreePackedObjects(records, count);
  return true;
}

}  // namespace

bool CopiedContent::Copy(IOrvDocument* source, int32_t page, std::initializer_list<int32_t> layers) {
  // Dropping the old content first means a failed copy leaves nothing to paste.
  Clear();
  COrvSmartPtr<IOrvSelection> selection;
  if (!source || FAILED(source->GetSelection(&selection)) || !selection) return false;
  for (int32_t layer : layers) {
    LayerRecords kept{layer, {}};
    if (!PackLayer(selection.get(), page, layer, kept.records)) {
      selection->DeselectAll();
      Clear();
      return false;
    }
    // Layers without records are left out, so an empty list means there is nothing to paste.
    if (!kept.records.empty()) layers_.push_back(std::move(kept));
  }
  selection->DeselectAll();
  if (!layers_.empty()) source_ = COrvSmartPtr<IOrvDocument>(source);
  return true;
}

bool CopiedContent::Paste(IOrvDocument* target, int32_t page) const {
  // Tested before the target, so empty content succeeds even with a null target.
  if (layers_.empty()) return true;
  if (!target || !source_) return false;
  COrvSmartPtr<IOrvTransportCore> core;
  COrvSmartPtr<IOrvStyleManager> styles;
  if (FAILED(source_->QueryInterface(IID_IOrvTransportCore, reinterpret_cast<void**>(&core))) || !core ||
      FAILED(source_->GetStyleManager(&styles)))
    return false;
  void* channel = nullptr;
  if (FAILED(core->OpenChannel(target, styles.get(), &channel, 1, 1, 1, 1))) return false;
  bool sent = true;
  for (const LayerRecords& layer : layers_) {
    // The position is set once per layer, ahead of its records. After a failure the short circuit
    // skips all further sending, yet the loop still ends at CloseChannel.
    sent = sent && SUCCEEDED(objTransportActivePos(core.get(), channel, 0, page, layer.layer));
    for (const std::vector<uint8_t>& bytes : layer.records) {
      if (!sent) break;
      std::vector<uint8_t> record = bytes;  // the receiver may write into it
      sent = SUCCEEDED(core->SendRecord(reinterpret_cast<tagORVTRANSPORTHEADER_RT*>(record.data()), 0, channel));
    }
  }
  core->CloseChannel(channel, 0);
  return sent;
}

void CopiedContent::Clear() {
  layers_.clear();
  source_.Clear();
}
