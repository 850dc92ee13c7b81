// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/file_blocks.h"

#include <algorithm>
#include <vector>

#include "platform/win/file_handles.h"

namespace {

// Caps both the buffer and a single transfer, so any piece fits a DWORD however large the count
// is.
constexpr int64_t kPieceBytes = 65536;

bool HasFile(const HANDLE* file) { return file && *file != INVALID_HANDLE_VALUE && *file != nullptr; }

// ReadFile also succeeds with fewer bytes at the end of a file, so the count is compared too.
bool ReadExactly(HANDLE file, void* buffer, DWORD count) {
  DWORD read = 0;
  return ReadFile(file, buffer, count, &read, nullptr) && read == count;
}

bool WriteExactly(HANDLE file, const void* buffer, DWORD count) {
  DWORD written = 0;
  return WriteFile(file, buffer, count, &written, nullptr) && written == count;
}

// Callers pass a positive remainder: 150000 bytes go as 65536, 65536 and 18928.
DWORD NextPiece(int64_t remaining) { return static_cast<DWORD>(std::min(remaining, kPieceBytes)); }

}  // namespace

// SetEndOfFile cuts or extends at the current position, hence the move to `size` and back. Returns
// 0 or -1, unlike the two functions below, which return 1 or 0.
extern "C" KBA_API int KdaFileSetSize(HANDLE* file, int64_t size) {
  if (!HasFile(file)) return -1;
  LARGE_INTEGER here{};
  if (!SetFilePointerEx(*file, LARGE_INTEGER{}, &here, FILE_CURRENT)) return -1;
  LARGE_INTEGER target{};
  target.QuadPart = size;
  if (!SetFilePointerEx(*file, target, nullptr, FILE_BEGIN)) return -1;
  const BOOL ended = SetEndOfFile(*file);
  SetFilePointerEx(*file, here, nullptr, FILE_BEGIN);
  return ended ? 0 : -1;
}

// Works from the current positions of both files. A source that ends early gives 0, with the
// earlier pieces already written; a count of zero or less gives 1 without any transfer.
extern "C" KBA_API int KdaFileCopyData(HANDLE* target, HANDLE* source, int64_t count) {
  if (!HasFile(target) || !HasFile(source)) return 0;
  std::vector<BYTE> buffer(static_cast<size_t>(std::min(std::max<int64_t>(count, 1), kPieceBytes)));
  for (int64_t remaining = count; remaining > 0;) {
    const DWORD piece = NextPiece(remaining);
    if (!ReadExactly(*source, buffer.data(), piece) || !WriteExactly(*target, buffer.data(), piece)) return 0;
    remaining -= piece;
  }
  return 1;
}

extern "C" KBA_API int KdaFileFill(HANDLE* file, BYTE value, int64_t count) {
  if (!HasFile(file)) return 0;
  // Filled once and reused for every piece; at least one byte even when nothing is to be written.
  std::vector<BYTE> buffer(static_cast<size_t>(std::min(std::max<int64_t>(count, 1), kPieceBytes)), value);
  for (int64_t remaining = count; remaining > 0;) {
    const DWORD piece = NextPiece(remaining);
    if (!WriteExactly(*file, buffer.data(), piece)) return 0;
    remaining -= piece;
  }
  return 1;
}

extern "C" KBA_API void KdaFreeImageHolder(HIMAGE* image) {
  if (!image) return;
  // Clearing the handle afterwards makes a second call on the same holder harmless.
  if (*image) KIMDeleteImage(*image);
  *image = 0;
}
