// SPDX-License-Identifier: GPL-3.0-or-later
// The bytes an object saves, and loading an object from bytes, through memory streams.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/com/stream.h"
#include "platform/com/unknown.h"

// Carries an object's persisted state to and from a string through memory streams. Saving leaves
// the stream's position at the end, so SavedBytes must seek back before it reads.
inline std::string SavedBytes(IPersistStream* object) {
  kp::ComPtr<IStream> stream;
  stream.Attach(SHCreateMemStream(nullptr, 0));
  EXPECT_EQ(object->Save(stream.Get(), FALSE), S_OK);
  STATSTG stat{};
  stream->Stat(&stat, STATFLAG_NONAME);
  std::string bytes(stat.cbSize.QuadPart, '\0');
  stream->Seek(LARGE_INTEGER{}, STREAM_SEEK_SET, nullptr);
  ULONG read = 0;
  stream->Read(bytes.data(), static_cast<ULONG>(bytes.size()), &read);
  return bytes;
}

// The result of Load is returned unchecked, so a test can also expect a refusal of bad bytes.
inline HRESULT LoadBytes(IPersistStream* object, const std::string& bytes) {
  kp::ComPtr<IStream> stream;
  stream.Attach(SHCreateMemStream(reinterpret_cast<const BYTE*>(bytes.data()), static_cast<UINT>(bytes.size())));
  return object->Load(stream.Get());
}
