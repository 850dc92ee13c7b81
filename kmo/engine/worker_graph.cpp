// SPDX-License-Identifier: GPL-3.0-or-later
#include "kmo/engine/worker_graph.h"

CKmoWorkerGraph::~CKmoWorkerGraph() { Release(); }

HRESULT CKmoWorkerGraph::SetCallback(KmoNotifyCallback callback, UINT_PTR user_data) {
  if (!m_pWorker) return E_UNEXPECTED;
  // The callback is kept in the worker, not in this object, so it has to be set again after Adopt
  // brings in another worker.
  m_pWorker->m_pfnNotify = callback;
  m_pWorker->m_nNotifyUserData = user_data;
  return S_OK;
}

HRESULT CKmoWorkerGraph::Start(BOOL wait) {
  if (!m_pWorker) return E_UNEXPECTED;
  const HRESULT started = m_pWorker->Start(FALSE);
  if (FAILED(started)) return started;
  if (wait) m_pWorker->WaitStartedOrEnded(INFINITE);
  return S_OK;
}

HRESULT CKmoWorkerGraph::Stop(BOOL wait) {
  if (!m_pWorker) return S_OK;
  m_pWorker->Stop();
  // A worker that never started never finishes.
  if (wait && m_pWorker->GetState() != ST_IDLE) m_pWorker->WaitFinished(INFINITE);
  return S_OK;
}

void CKmoWorkerGraph::Release() {
  if (!m_pWorker) return;
  // The wait comes before the reference is dropped, so a worker that was started has finished by
  // then. The destructor and Adopt pass through here and can block just as long.
  Stop(TRUE);
  m_pWorker->Release();
  m_pWorker = nullptr;
}

void CKmoWorkerGraph::Adopt(CKmoStatedObject* worker) {
  Release();
  m_pWorker = worker;
}
