// SPDX-License-Identifier: GPL-3.0-or-later
#include "vexport/view/view_marks.h"

#include <new>

#include "vexport/view/output_device.h"

namespace vexport::view {
namespace {

constexpr int32_t kScreenDevice = 1;

}  // namespace

CViewMarks::CViewMarks() { InitializeCriticalSection(&lock_); }

CViewMarks::~CViewMarks() {
  if (device_ != nullptr) device_->Release();
  DeleteCriticalSection(&lock_);
}

int32_t CViewMarks::Bind(CDestDevice* device, CKWDoc* document) {
  if (device != nullptr) device->AddRef();
  if (device_ != nullptr) device_->Release();
  device_ = device;
  document_ = document;
  return 1;
}

void CViewMarks::SetLayerLists(CStdServer* layers_a, CStdServer* layers_b) {
  Lock();
  layers_a_ = layers_a;
  layers_b_ = layers_b;
  Unlock();
}

void CViewMarks::Switch(MarkKind kind, int32_t on) {
  if (device_ == nullptr || device_->GetDeviceType()->kind != kScreenDevice) return;
  Lock();
  int32_t& count = counts_[kind];
  const int32_t drawn_at = on != 0 ? 1 : 0;
  // The paper grid only counts: it is drawn with the paper.
  if (count != drawn_at || kind == kMarkPaperGrid) {
    count += on != 0 ? -1 : 1;
  } else {
    DrawKind(kind);
    count = on != 0 ? 0 : 1;
  }
  Unlock();
}

// The document's marks replace this with a definition of their own.
__attribute__((weak)) CViewMarks* CreateViewMarks() { return new (std::nothrow) CViewMarks; }

}  // namespace vexport::view
