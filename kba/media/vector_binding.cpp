// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/media/vector_binding.h"

#include <utility>

#include "platform/com/com.h"

// The engine lives in this library, so its table is asked for directly instead of through a
// second load of the library by name.
void KdaVectorBinding::Bind(REFCLSID moduleClass) {
  if (bound_) return;
  bound_ = true;
  table_ = KgiInterface{};
  table_.size = sizeof(KgiInterface);
  if (!KgiGetInterface(&table_)) {
    table_ = KgiInterface{};
    return;
  }
  table_.initialize();
  void* object = nullptr;
  if (SUCCEEDED(table_.create_instance(moduleClass, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &object))) {
    object_ = static_cast<IUnknown*>(object);
  }
}

void KdaVectorBinding::Unbind() {
  if (!bound_) return;
  if (IUnknown* object = std::exchange(object_, nullptr)) object->Release();
  if (table_.size) table_.uninitialize();
  table_ = KgiInterface{};
  bound_ = false;
}
