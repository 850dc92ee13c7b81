// SPDX-License-Identifier: GPL-3.0-or-later
// The hand-over between the two halves of a file copy that run on two threads: the reading
// half puts blocks into one buffer, the writing half takes them out, each waiting for the
// other; an abort ends both halves' waits for good. The second half to finish deletes it.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "platform/win/sync.h"

class CFileCopySynchronizer {
 public:
  CFileCopySynchronizer();
  CFileCopySynchronizer(const CFileCopySynchronizer&) = delete;
  CFileCopySynchronizer& operator=(const CFileCopySynchronizer&) = delete;
  virtual ~CFileCopySynchronizer();

  void Init(const std::wstring& sourceName, const std::wstring& targetName, unsigned capacity);
  // Hands a block to the writing half once the buffer is free: false when the block does not
  // fit, or the copy was aborted.
  bool Put(const void* block, unsigned length);
  // Takes the next block once one is there: false when it does not fit the destination, or the
  // copy was aborted.
  bool Get(void* destination, unsigned capacity, unsigned& length);
  void Abort();
  // Mark a half done: true when the other half was done already (the caller then deletes the
  // synchronizer).
  bool ReaderDone();
  bool WriterDone();

  const std::wstring& SourceName() const { return m_strSourceName; }
  const std::wstring& TargetName() const { return m_strTargetName; }
  unsigned Capacity() const { return m_nCapacity; }

 private:
  bool m_bWriterDone = false;
  bool m_bReaderDone = false;
  std::wstring m_strSourceName;
  std::wstring m_strTargetName;
  std::vector<uint8_t> m_buffer;
  unsigned m_nCapacity = 0;
  unsigned m_nLength = 0;
  std::mutex m_mutex;
  kp::Event m_dataReady{kp::Event::Mode::kAutoReset, false};
  kp::Event m_abortWriter{kp::Event::Mode::kManualReset, false};
  kp::Event m_bufferFree{kp::Event::Mode::kAutoReset, true};
  kp::Event m_abortReader{kp::Event::Mode::kManualReset, false};
};
