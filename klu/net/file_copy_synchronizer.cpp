// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/net/file_copy_synchronizer.h"

#include <cstring>

namespace {

// Waits for `ready` or `abort`: true for `ready`. The abort comes first, so that it wins when
// both are set: once a copy is aborted, no half may go on with a block (an end mark taken
// after the abort would make a cut-off file look complete).
bool WaitReady(const kp::Event& ready, const kp::Event& abort) {
  if (ready.Handle() == nullptr || abort.Handle() == nullptr) return false;
  const HANDLE handles[] = {abort.Handle(), ready.Handle()};
  return WaitForMultipleObjects(2, handles, FALSE, INFINITE) == WAIT_OBJECT_0 + 1;
}

}  // namespace

CFileCopySynchronizer::CFileCopySynchronizer() = default;

CFileCopySynchronizer::~CFileCopySynchronizer() = default;

void CFileCopySynchronizer::Init(const std::wstring& sourceName, const std::wstring& targetName, unsigned capacity) {
  const std::lock_guard<std::mutex> lock(m_mutex);
  m_strSourceName = sourceName;
  m_strTargetName = targetName;
  m_nCapacity = capacity;
  m_buffer.assign(capacity, 0);
  m_nLength = 0;
}

bool CFileCopySynchronizer::Put(const void* block, unsigned length) {
  if (m_buffer.empty() || length > m_nCapacity || !WaitReady(m_bufferFree, m_abortReader)) return false;
  if (length > 0) std::memcpy(m_buffer.data(), block, length);
  m_nLength = length;
  return m_dataReady.Set();
}

bool CFileCopySynchronizer::Get(void* destination, unsigned capacity, unsigned& length) {
  length = 0;
  if (m_buffer.empty() || !WaitReady(m_dataReady, m_abortWriter)) return false;
  if (capacity < m_nLength) return false;
  if (m_nLength > 0) std::memcpy(destination, m_buffer.data(), m_nLength);
  length = m_nLength;
  return m_bufferFree.Set();
}

void CFileCopySynchronizer::Abort() {
  m_abortWriter.Set();
  m_abortReader.Set();
}

bool CFileCopySynchronizer::ReaderDone() {
  const std::lock_guard<std::mutex> lock(m_mutex);
  m_bReaderDone = true;
  return m_bWriterDone;
}

bool CFileCopySynchronizer::WriterDone() {
  const std::lock_guard<std::mutex> lock(m_mutex);
  m_bWriterDone = true;
  return m_bReaderDone;
}
