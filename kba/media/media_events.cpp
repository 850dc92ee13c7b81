// SPDX-License-Identifier: GPL-3.0-or-later
// The dispatch of media events on a user-interface thread.
#include "kba/media/media_context.h"
#include "kba/media/media_worker.h"
#include "kba/media/notify.h"
#include "kba/media_events.h"
#include "kba/thread_calls.h"
#include "platform/win/clock.h"

namespace {

// Raised while a dispatch runs on this thread or a caller locked it.
thread_local int t_dispatchLock = 0;

// The tick count at which the budget ends; 0 for no limit (a sum of 0 becomes 1).
DWORD DeadlineOf(DWORD budget) {
  if (budget == 0) return 0;
  const DWORD deadline = GetTickCount() + budget;
  return deadline == 0 ? 1 : deadline;
}

bool Expired(DWORD deadline) { return deadline != 0 && GetTickCount() > deadline; }

void RunFolderStage(DWORD deadline) {
  KdaContextWalk walk;
  while (!Expired(deadline) && walk.Next()) {
    tagKdaContext* context = walk.Current();
    if (KdaContextRescansSuspended(context)) continue;
    KdaContextCheckMasterTree(context);
    KdaWalkList<IKdaFolder*>* folders = KdaContextFolders(context);
    if (!folders) continue;
    folders->BeginWalk();
    for (auto* node = folders->First(); node && !Expired(deadline); node = folders->Next(node)) {
      node->value->CheckForEvents();
    }
    folders->EndWalk();
  }
}

void Dispatch(DWORD budget, bool withFolders) {
  if (t_dispatchLock > 0) return;
  ++t_dispatchLock;
  const DWORD deadline = DeadlineOf(budget);
  if (withFolders) RunFolderStage(deadline);
  if (!Expired(deadline)) tcProcessCalls(0);
  if (!Expired(deadline)) KdaThreadDeliverFinished(Expired, deadline);
  --t_dispatchLock;
}

}  // namespace

extern "C" KBA_API void KdaCheckForEvents(DWORD budget) { Dispatch(budget, true); }

extern "C" KBA_API void KdaCheckForPreviewEvents(DWORD budget) { Dispatch(budget, false); }

extern "C" KBA_API void KdaLockEventsDispatch() { ++t_dispatchLock; }

extern "C" KBA_API void KdaUnlockEventsDispatch() {
  if (t_dispatchLock > 0) --t_dispatchLock;
}

extern "C" KBA_API void KdaNotifyCancelOperation(KdaOperation* operation) {
  if (!operation) return;
  KdaOperationChangeFlags(operation, KDA_OPERATION_CANCELLED, 0);
  KdaThreadCancel(operation);
}
