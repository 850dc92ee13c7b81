// SPDX-License-Identifier: GPL-3.0-or-later
// The control of a stream producer that one worker object makes (the sound or the subtitles of
// a title): its callback, its start, its stop and letting it go once it has ended.
#pragma once

#include "kmo/engine/kmo_stated_object.h"

class CKmoWorkerGraph {
 public:
  CKmoWorkerGraph() = default;
  virtual ~CKmoWorkerGraph();
  CKmoWorkerGraph(const CKmoWorkerGraph&) = delete;
  CKmoWorkerGraph& operator=(const CKmoWorkerGraph&) = delete;

  // E_UNEXPECTED without a worker (Stop and Release do nothing then).
  HRESULT SetCallback(KmoNotifyCallback callback, UINT_PTR user_data);
  // Starts the worker running; with wait, returns once it has started (or already ended).
  HRESULT Start(BOOL wait);
  HRESULT Stop(BOOL wait);
  // Stops the worker, waits for its end and lets go of it.
  void Release();
  CKmoStatedObject* GetWorker() const { return m_pWorker; }

 protected:
  // Takes over the new worker's reference, after releasing the one held.
  void Adopt(CKmoStatedObject* worker);

 private:
  CKmoStatedObject* m_pWorker = nullptr;
};
