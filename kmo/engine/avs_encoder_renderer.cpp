// SPDX-License-Identifier: GPL-3.0-or-later
#include "kmo/engine/avs_encoder_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/ipp/ippi.h"
#include "platform/win/file_handles.h"
#include "platform/win/process.h"
#include "platform/win/sync.h"

namespace {

// One 720 by 576 frame with four floats per pixel takes 6,635,520 bytes, so a pipe of this size
// holds one whole frame and part of the next before WriteFrame has to wait for the converter
// thread.
constexpr DWORD kPipeSize = 10485760;
constexpr int kDiscWidth = 720, kChromaWidth = 360;
// The record's fields fill 20 of its 24 bytes and the rest stay zero; the packet's fields fill all
// 16.
constexpr size_t kRecordHeader = 24, kPacketHeader = 16;

// A pipe read may return fewer bytes than asked for, so the loop goes on until the size is
// reached. False is also the normal end: once the write end is closed and the pipe is empty,
// ReadFile fails.
bool ReadAll(HANDLE pipe, void* bytes, size_t size) {
  auto* at = static_cast<BYTE*>(bytes);
  while (size > 0) {
    DWORD got = 0;
    if (!ReadFile(pipe, at, static_cast<DWORD>(std::min<size_t>(size, 1 << 30)), &got, nullptr) || got == 0) {
      return false;
    }
    at += got;
    size -= got;
  }
  return true;
}

bool WriteAll(HANDLE pipe, const void* bytes, size_t size) {
  DWORD written = 0;
  return WriteFile(pipe, bytes, static_cast<DWORD>(size), &written, nullptr) && written == size;
}

void CloseOnce(HANDLE& handle) {
  if (handle) CloseHandle(handle);
  handle = nullptr;
}

// The byte nearest to 255 v, ties to even, its low eight bits.
BYTE Level(float v) { return static_cast<BYTE>(static_cast<int>(std::nearbyint(255.0f * v)) & 0xFF); }

// The plane resampled linearly over its whole area into the output.
void Resample(const BYTE* plane, int width, int height, BYTE* out, int outWidth, int outHeight) {
  // The planes are packed without padding, so the width serves as the row step on both sides.
  ippiResize_8u_C1R(plane, IppiSize{width, height}, width, IppiRect{0, 0, width, height}, out, outWidth,
                    IppiSize{outWidth, outHeight}, static_cast<double>(outWidth) / width,
                    static_cast<double>(outHeight) / height, IPPI_INTER_LINEAR);
}

}  // namespace

// The thread has to end first, because it uses the output handle and because destroying a joinable
// std::thread terminates the program. The close after it matters when Setup was called but no
// thread ran.
CSlideshowRenderer_AVSEncoder_ResizeAndConvertThread::~CSlideshowRenderer_AVSEncoder_ResizeAndConvertThread() {
  StopThread();
  CloseOnce(m_hOutput);
}

// The converter thread reads these fields without a lock, so the call belongs before StartThread.
// With a null output the thread still empties the pipe but writes no packets.
void CSlideshowRenderer_AVSEncoder_ResizeAndConvertThread::Setup(HANDLE output, BOOL interlaced, int norm,
                                                                  int antiflicker) {
  CloseOnce(m_hOutput);
  if (output) DuplicateHandle(GetCurrentProcess(), output, GetCurrentProcess(), &m_hOutput, 0, FALSE,
                              DUPLICATE_SAME_ACCESS);
  m_bInterlaced = interlaced;
  m_bAntiflicker = antiflicker > 0;
  // The two weights add up to 1, so an evenly coloured area keeps its level: strength 1 gives 0.75
  // and 0.25, strength 0 gives 1 and 0.
  m_fOwnWeight = 3.0f / (antiflicker + 3.0f);
  m_fOtherWeight = antiflicker / (antiflicker + 3.0f);
  m_bTopFieldFirst = norm == 3;
}

HRESULT CSlideshowRenderer_AVSEncoder_ResizeAndConvertThread::StartThread() {
  if (m_thread.joinable() || m_hPipeRead || m_hPipeWrite) return E_UNEXPECTED;
  if (!CreatePipe(&m_hPipeRead, &m_hPipeWrite, nullptr, kPipeSize)) return E_FAIL;
  try {
    m_thread = std::thread([this] { ConvertLoop(); });
  } catch (...) {
    // Both ends are released so that the check at the top does not refuse a later start.
    CloseOnce(m_hPipeRead);
    CloseOnce(m_hPipeWrite);
    return E_FAIL;
  }
  return S_OK;
}

HRESULT CSlideshowRenderer_AVSEncoder_ResizeAndConvertThread::StopThread() {
  // Closing the write end is what lets ConvertLoop finish, so a join before it would wait forever.
  // The read end goes last, since the thread reads from it until then.
  CloseOnce(m_hPipeWrite);
  if (m_thread.joinable()) m_thread.join();
  CloseOnce(m_hPipeRead);
  return S_OK;
}

HRESULT CSlideshowRenderer_AVSEncoder_ResizeAndConvertThread::WriteFrame(double t, int width, int height, int count,
                                                                        const float* floats) {
  if (!m_hPipeWrite) return E_UNEXPECTED;
  BYTE header[kRecordHeader] = {};
  std::memcpy(header, &t, 8);
  std::memcpy(header + 8, &width, 4);
  std::memcpy(header + 12, &height, 4);
  std::memcpy(header + 16, &count, 4);
  const bool whole =
      WriteAll(m_hPipeWrite, header, sizeof header) && WriteAll(m_hPipeWrite, floats, static_cast<size_t>(count) * 4);
  return whole ? S_OK : E_FAIL;
}

// Runs on the converter thread until the pipe ends or a record is malformed. The counters are
// reset here, so each start begins with a first field and a first packet. The output is closed on
// the way out, so another run needs a new Setup before it writes again.
HRESULT CSlideshowRenderer_AVSEncoder_ResizeAndConvertThread::ConvertLoop() {
  m_bFirstPacket = 1;
  m_nFrame = 0;
  m_bYUVDirty = 1;
  m_bLineStoreFresh = 1;
  std::vector<float> input;
  double frameTime = 0;
  while (m_hPipeRead) {
    BYTE header[kRecordHeader];
    if (!ReadAll(m_hPipeRead, header, sizeof header)) break;
    double t = 0;
    int width = 0, height = 0, count = 0;
    std::memcpy(&t, header, 8);
    std::memcpy(&width, header + 8, 4);
    std::memcpy(&height, header + 12, 4);
    std::memcpy(&count, header + 16, 4);
    // Each pixel has four floats, so 720 by 576 must announce 1,658,880. The product is formed in
    // 64 bits because it could overflow an int.
    if (count < 0 || static_cast<long long>(count) != 4LL * width * height) break;
    input.resize(static_cast<size_t>(count));
    if (count > 0 && !ReadAll(m_hPipeRead, input.data(), input.size() * 4)) break;
    // The record has been read by now, so skipping it keeps the pipe in step. The frame number
    // stays as it is, and with it the order of the fields.
    if (!m_hOutput || count == 0) continue;
    // An interlaced frame is complete with its second field and carries its first's time.
    const bool firstField = !m_bInterlaced || m_nFrame % 2 == 0;
    if (firstField) frameTime = t;
    const bool complete = Store(input, width, height);
    // A picture equal to the one before leaves the dirty flag clear, and the packet then repeats
    // the bytes already in m_Output under a new time.
    if (complete && m_bYUVDirty) Convert(width, height);
    if (complete && !m_Output.empty()) WritePacket(frameTime, height);
    ++m_nFrame;
  }
  CloseOnce(m_hOutput);
  m_LineStore.clear();
  m_Planar.clear();
  m_Output.clear();
  return S_OK;
}

bool CSlideshowRenderer_AVSEncoder_ResizeAndConvertThread::Store(const std::vector<float>& input, int width,
                                                                 int height) {
  if (m_LineStore.size() != input.size()) {
    m_LineStore.assign(input.size(), 0);
    m_bLineStoreFresh = 1;
  }
  const size_t row = static_cast<size_t>(width) * 4;
  int first = 0, step = 1;
  bool complete = true;
  if (m_bInterlaced) {
    const bool firstField = m_nFrame % 2 == 0;
    // With the top field first, even-numbered records fill rows 0, 2, 4 and odd-numbered ones rows
    // 1, 3, 5; otherwise the two swap. A field's record still has the full frame's size, and its
    // other rows are ignored.
    first = firstField == static_cast<bool>(m_bTopFieldFirst) ? 0 : 1;
    step = 2;
    complete = !firstField;
  }
  for (int y = first; y < height; y += step) {
    const float* from = input.data() + y * row;
    float* to = m_LineStore.data() + y * row;
    // Comparing row by row finds out whether Convert is needed at all. After a change of size the
    // comparison is skipped, so that even an all-zero picture gets converted.
    if (m_bLineStoreFresh || !std::equal(from, from + row, to)) {
      std::copy(from, from + row, to);
      m_bYUVDirty = 1;
    }
  }
  m_bLineStoreFresh = 0;
  return complete;
}

void CSlideshowRenderer_AVSEncoder_ResizeAndConvertThread::Convert(int width, int height) {
  const size_t plane = static_cast<size_t>(width) * height;
  m_Planar.resize(plane * 3);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const size_t at = static_cast<size_t>(y) * width + x;
      const float* own = &m_LineStore[at * 4];
      // Rows pair up as 0 with 1, 2 with 3 and so on; the last row of an odd height has no partner
      // and stays unfiltered.
      const int partnerRow = y % 2 == 0 ? y + 1 : y - 1;
      const bool paired = m_bAntiflicker && partnerRow < height;
      const float* other = paired ? &m_LineStore[(static_cast<size_t>(partnerRow) * width + x) * 4] : own;
      for (int c = 0; c < 3; ++c) {
        // Both rows are read from the line store, not from filtered output. At strength 1, rows of
        // 1 and 0 become 0.75 and 0.25, or bytes 191 and 64. The fourth float is dropped.
        const float v = paired ? m_fOwnWeight * own[c] + m_fOtherWeight * other[c] : own[c];
        m_Planar[c * plane + at] = Level(v);
      }
    }
  }
  const int chromaHeight = height / 2;
  m_Output.resize(static_cast<size_t>(kDiscWidth) * height + 2 * static_cast<size_t>(kChromaWidth) * chromaHeight);
  BYTE* out = m_Output.data();
  Resample(m_Planar.data(), width, height, out, kDiscWidth, height);
  out += static_cast<size_t>(kDiscWidth) * height;
  for (int c = 1; c < 3; ++c) {
    Resample(m_Planar.data() + c * plane, width, height, out, kChromaWidth, chromaHeight);
    out += static_cast<size_t>(kChromaWidth) * chromaHeight;
  }
  m_bYUVDirty = 0;
}

void CSlideshowRenderer_AVSEncoder_ResizeAndConvertThread::WritePacket(double t, int height) {
  BYTE header[kPacketHeader] = {};
  const int32_t first = m_bFirstPacket ? 1 : 0;
  // Equals the size of m_Output for an even height: 576 rows give 414,720 luma bytes and twice
  // 103,680 chroma bytes, 622,080 together.
  const int32_t bytes = 1080 * height;
  std::memcpy(header, &t, 8);
  std::memcpy(header + 8, &first, 4);
  std::memcpy(header + 12, &bytes, 4);
  WriteAll(m_hOutput, header, sizeof header);
  WriteAll(m_hOutput, m_Output.data(), m_Output.size());
  m_bFirstPacket = 0;
}

CSlideshowRenderer_AVSEncoder::CSlideshowRenderer_AVSEncoder(const SSlideshowFrameFormat* format, BOOL interlaced)
    : CSlideshowRenderer(format), m_bInterlaced(interlaced) {}

void CSlideshowRenderer_AVSEncoder::SetOutput(HANDLE output, int norm, int, int antiflicker) {
  m_Thread.Setup(output, m_bInterlaced, norm, antiflicker);
}

HRESULT CSlideshowRenderer_AVSEncoder::OnOpen() {
  m_Thread.StartThread();
  return S_OK;
}

HRESULT CSlideshowRenderer_AVSEncoder::OnClose() {
  m_Thread.StopThread();
  return S_OK;
}

HRESULT CSlideshowRenderer_AVSEncoder::PushFrame(double t, CSlideshowBuffer* buffer) {
  if (!buffer) return E_INVALIDARG;
  const SSlideshowFrameFormat* format = GetFrameFormat();
  const int width = format ? format->nFrameWidth : buffer->GetWidth();
  const int height = format ? format->nFrameHeight : buffer->GetHeight();
  const int count = buffer->GetFloatCount();
  // The count has to be four times width times height, or ConvertLoop ends at this record. The
  // floats are in the pipe when the call returns, so the thread does not touch the buffer itself.
  m_Thread.WriteFrame(t, width, height, count, buffer->GetFloatForWrite());
  return S_FALSE;
}
