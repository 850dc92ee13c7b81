// SPDX-License-Identifier: GPL-3.0-or-later
// Registers the folder model's persisted classes with the component engine, so that a stored
// search path re-creates its roots and its condition by class identifier. The objects come
// from the support library's table of built-in classes.
#include "kba/media/folder_classes.h"

#include "kba/catalog/catalogue_query_path.h"
#include "kba/folder_filter.h"
#include "kba/folder_search.h"
#include "kba/media/aggregator_path.h"
#include "kba/media/shell_path.h"
#include "kba/media/snapshot_path.h"
#include "kba/runtime/builtin_objects.h"
#include "kba/runtime/components/component_engine.h"

namespace {

template <const CLSID& kClass>
IUnknown* CreateBuiltIn() {
  return KbaCreateBuiltInObject(kClass);
}

}  // namespace

void KdaRegisterFolderClasses(bool registered) {
  KgiRegisterClass(CLSID_KluPath_Shell, registered ? &CreateBuiltIn<CLSID_KluPath_Shell> : nullptr);
  KgiRegisterClass(CLSID_KluPath_SearchResult, registered ? &CreateBuiltIn<CLSID_KluPath_SearchResult> : nullptr);
  KgiRegisterClass(CLSID_KluPath_Snapshot, registered ? &CreateBuiltIn<CLSID_KluPath_Snapshot> : nullptr);
  KgiRegisterClass(CLSID_KluPath_Aggregator, registered ? &CreateBuiltIn<CLSID_KluPath_Aggregator> : nullptr);
  KgiRegisterClass(CLSID_KdaFilterStd, registered ? &CreateBuiltIn<CLSID_KdaFilterStd> : nullptr);
  KgiRegisterClass(CLSID_KluPath_IndexQuery, registered ? &CreateBuiltIn<CLSID_KluPath_IndexQuery> : nullptr);
}
