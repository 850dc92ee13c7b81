// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/browser/archive/materialize_view.h"

#include "kba/folder_api.h"
#include "kba/materialize.h"
#include "platform/com/unknown.h"

namespace {

int OnCopyProgress(uint32_t done, uint32_t total, void* user) {
  return static_cast<IMaterializeViewHost*>(user)->ShowProgress(done, total) ? 1 : 0;
}

// Lists what the folder holds now: a refresh re-binds it to its source, the event check takes
// in what the listing found.
void ListAgain(IKdaFolder* folder) {
  folder->Refresh();
  folder->CheckForEvents();
}

}  // namespace

bool MaterializeShownItems(IMaterializeViewHost& host) {
  IKdaFolder* shown = host.ShownFolder();
  if (!shown) return false;
  kp::ComPtr<IKdaMaterialize> materialize;
  materialize.Attach(KdaCreateMaterialize());
  if (!materialize) return false;
  std::wstring target;
  if (!host.ChooseRestoreFolder(target) || target.empty()) return false;
  kp::ComPtr<IKluPath> location;
  if (FAILED(KluCreateShellPathFromPath(target.c_str(), location.Put()))) return false;
  tagKdaContext* context = host.MediaContext();
  IUnknown* handle = KdaFolderOpenFromPathW(context, target.c_str());
  if (!handle) return false;
  kp::ComPtr<IKdaFolder> destination;
  if (FAILED(handle->QueryInterface(IID_IKdaFolder, destination.PutVoid()))) {
    KdaFolderClose(handle);
    return false;
  }
  // What the folder holds already is selected now, so that inverting the selection after the
  // copy leaves exactly the new files selected.
  destination->SetChangeScanning(1);
  ListAgain(destination.Get());
  destination->SelectAll();

  host.OpenProgress();
  const HRESULT copied = materialize->Materialize(context, host.NotifySink(), shown, host.ShownFolderHasSelection(),
                                                  FALSE, target.c_str(), OnCopyProgress, &host);
  host.CloseProgress();
  if (FAILED(copied)) {
    destination.Reset();
    KdaFolderClose(handle);
    return false;
  }
  ListAgain(destination.Get());
  destination->InvertSelection();
  destination.Reset();
  return host.ShowFolder(location.Get(), handle) != FALSE;
}
