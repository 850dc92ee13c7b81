// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/editor/clipboard_blocks.h"

#include <cstring>
#include <memory>
#include <vector>

#include "kba/drag_drop.h"
#include "kba/kim_drawing.h"
#include "kba/kim_formats.h"
#include "kba/kim_image_ref.h"
#include "kba/kim_loading.h"
#include "kba/kim_transparency.h"
#include "kba/tie_buffer_types.h"
#include "platform/gdi/bitmap.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/ole.h"
#include "platform/win/global_memory.h"

namespace editor_clipboard {
namespace {

// Load flags of a dropped file: every page and the full picture.
constexpr UINT kDroppedFileLoadFlags = 0x2020FFFF;
// The largest pixel block of an image of the bitmap core (its size is a 32-bit count).
constexpr uint64_t kMaxImageBytes = 0xFFFFFFFFull;

uint32_t Read32(const uint8_t* at) {
  // Each byte is widened to unsigned before the shift, since a byte of 0x80 or more moved up 24
  // bits as an int would run into the sign bit. Reading single bytes also needs no alignment; the
  // header's 64-bit sizes start at offsets 22 and 30.
  return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 | static_cast<uint32_t>(at[2]) << 16 |
         static_cast<uint32_t>(at[3]) << 24;
}

uint64_t Read64(const uint8_t* at) { return static_cast<uint64_t>(Read32(at)) | static_cast<uint64_t>(Read32(at + 4)) << 32; }

// The upper bound also lets MakeImage cast an accepted width and height to int without loss.
bool SideTaken(uint64_t side) { return side >= 1 && side <= kMaxSide; }

// Rows of the bitmap core are padded to a multiple of 4 bytes.
uint64_t PaddedRow(uint64_t width, uint64_t bitsPerPixel) { return (width * bitsPerPixel + 31) / 32 * 4; }

// One block of the data object, copied out of its global memory.
std::vector<uint8_t> BlockOf(IDataObject* data, UINT format) {
  // An empty result stands for every failure alike: an unregistered format, a refused request,
  // another medium or memory that cannot be locked. Callers notice it through their size checks.
  std::vector<uint8_t> bytes;
  if (format == 0) return bytes;
  FORMATETC wanted{static_cast<CLIPFORMAT>(format), nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
  STGMEDIUM medium{};
  if (FAILED(data->GetData(&wanted, &medium))) return bytes;
  if (medium.tymed == TYMED_HGLOBAL && medium.hGlobal) {
    if (const auto* memory = static_cast<const uint8_t*>(GlobalLock(medium.hGlobal))) {
      // GlobalSize may report more than the provider asked for, because allocations can be rounded
      // up. The readers therefore require at least the bytes they need, not an exact block length.
      bytes.assign(memory, memory + GlobalSize(medium.hGlobal));
      GlobalUnlock(medium.hGlobal);
    }
  }
  // Runs for whatever medium came back, even one that was not copied; the bytes returned no longer
  // depend on it.
  ReleaseStgMedium(&medium);
  return bytes;
}

bool Offers(IDataObject* data, UINT format, DWORD medium) {
  FORMATETC wanted{static_cast<CLIPFORMAT>(format), nullptr, DVASPECT_CONTENT, -1, medium};
  // Only asks whether the format is available, without transferring data. S_FALSE is a success
  // code too, so the answer is compared with S_OK itself.
  return format != 0 && data->QueryGetData(&wanted) == S_OK;
}

// A cleared image for rows of the header's format: 8-bit grey with the grey ramp, 16-bit grey,
// 24- or 48-bit colour.
HIMAGE MakeImage(uint32_t width, uint32_t height, int channels, int bytesPerChannel) {
  const int w = static_cast<int>(width);
  const int h = static_cast<int>(height);
  if (channels == 1 && bytesPerChannel == 1) return KIMCreateGrayScaleImage(w, h);
  // Bits per pixel come from the product: 3 channels of 2 bytes give 48, 1 channel of 2 bytes
  // gives 16.
  return KimCreateImageEx(w, h, channels * bytesPerChannel * 8, 1, 1);
}

// Top-down rows without padding into the image's bottom-up padded rows.
void CopyRowsBottomUp(HIMAGE image, const uint8_t* rows, size_t rowBytes, uint32_t height) {
  BYTE* bits = KIMGetBits(image);
  const size_t stride = static_cast<size_t>(KIMGetScanBytes(image));
  for (uint32_t row = 0; row < height; ++row) {
    // Source row 0 goes to the last stored row. With 5 pixels of 24 bits, rowBytes is 15 and the
    // stride 16, so the two must not be exchanged; the padding byte is left as it was.
    std::memcpy(bits + stride * (height - 1 - row), rows + rowBytes * row, rowBytes);
  }
}

// The channel count is passed separately because the alpha plane uses the same header with 1
// channel. The caller must already have checked that the rows hold width x channels x bytes per
// channel x height bytes, and it owns the image returned.
HIMAGE ImageOfRows(const BlockHeader& header, const uint8_t* rows, int channels) {
  KimImageRef image(MakeImage(header.width, header.height, channels, header.bytesPerChannel));
  if (!image || !KIMGetBits(image.Get())) return 0;
  const size_t rowBytes = static_cast<size_t>(header.width) * channels * header.bytesPerChannel;
  CopyRowsBottomUp(image.Get(), rows, rowBytes, header.height);
  return image.Detach();
}

// The first file of a file list whose extension names a format the bitmap core knows.
HIMAGE ImageOfFirstFile(IDataObject* data) {
  const std::vector<uint8_t> block = BlockOf(data, CF_HDROP);
  if (block.size() < sizeof(DROPFILES)) return 0;
  const std::unique_ptr<DROPFILES[]> wide(
      Kda::DuplicateDROPFILESInUnicode(reinterpret_cast<const DROPFILES*>(block.data()), block.size()));
  if (!wide) return 0;
  // pFiles is an offset in bytes from the start of the structure, so it is added to a byte pointer
  // before the cast to characters.
  const auto* first = reinterpret_cast<const wchar_t*>(reinterpret_cast<const BYTE*>(wide.get()) + wide[0].pFiles);
  // An empty list begins with its terminating null, which gives format 0 and no load. Later names
  // in the list are not tried when the first has an unknown extension.
  const UINT format = *first != L'\0' ? KIMGetFormatFileNDAW(first) : 0;
  if (format == 0) return 0;
  return KimLoadImageFromFileW(first, 0, format, kDroppedFileLoadFlags, nullptr, nullptr, nullptr);
}

HIMAGE ImageOfBitmapHandle(IDataObject* data) {
  FORMATETC wanted{CF_BITMAP, nullptr, DVASPECT_CONTENT, -1, TYMED_GDI};
  STGMEDIUM medium{};
  if (FAILED(data->GetData(&wanted, &medium))) return 0;
  // The image has to be made before the medium is released, since the release can delete the
  // bitmap.
  const HIMAGE image = medium.tymed == TYMED_GDI && medium.hBitmap ? KIMCreateImageFromBitmap(medium.hBitmap) : 0;
  ReleaseStgMedium(&medium);
  return image;
}

HIMAGE ImageOfEditorBlocks(IDataObject* data) {
  const std::vector<uint8_t> header = BlockOf(data, Kda::GetCF_KLU_EDITOR_HEADER());
  BlockHeader fields;
  // The header is judged before the pixel block is requested, so a refused format costs no large
  // copy. The alpha block is fetched only if the stated size matches; otherwise it stays empty and
  // is not needed.
  if (!ReadBlockHeader(header.data(), header.size(), &fields) || !IsTakenFormat(fields)) return 0;
  const std::vector<uint8_t> pixels = BlockOf(data, Kda::GetCF_KLU_EDITOR_IMAGE());
  std::vector<uint8_t> alpha;
  if (fields.alphaSize == AlphaBlockSize(fields)) alpha = BlockOf(data, Kda::GetCF_KLU_EDITOR_ALPHA());
  return ImageFromEditorBlocks(header.data(), header.size(), pixels.data(), pixels.size(), alpha.data(), alpha.size());
}

HIMAGE ImageOfDib(IDataObject* data) {
  const std::vector<uint8_t> block = BlockOf(data, CF_DIB);
  return ImageFromDib(block.data(), block.size());
}

}  // namespace

bool ReadBlockHeader(const uint8_t* block, size_t size, BlockHeader* header) {
  // On failure the output fields keep their previous values. The first four bytes, where
  // MakeEditorBlocks writes the header length, are not looked at here.
  if (block == nullptr || size < kHeaderSize) return false;
  header->x = static_cast<int32_t>(Read32(block + 4));
  header->y = static_cast<int32_t>(Read32(block + 8));
  header->width = Read32(block + 12);
  header->height = Read32(block + 16);
  // Bytes 20 and 21 form one little-endian type word, from which both the channel count and the
  // channel size are taken. Whether they are usable is left to IsTakenFormat.
  const auto type = static_cast<TIEImageBufferType>(block[20] | block[21] << 8);
  header->channels = TIEChannels(type);
  header->bytesPerChannel = TIEBytesPerChannel(type);
  header->imageSize = Read64(block + 22);
  header->alphaSize = Read64(block + 30);
  return true;
}

bool IsTakenFormat(const BlockHeader& header) {
  if (header.channels != 1 && header.channels != 3) return false;
  if (header.bytesPerChannel != 1 && header.bytesPerChannel != 2) return false;
  if (!SideTaken(header.width) || !SideTaken(header.height)) return false;
  const uint64_t bitsPerPixel = 8ull * header.channels * header.bytesPerChannel;
  // Both sides can be in range and the picture still too large: 32000 x 32000 at 48 bits needs
  // 6,144,000,000 bytes and is refused, while at 24 bits it needs 3,072,000,000 and passes. The
  // 64-bit product keeps the comparison exact.
  return PaddedRow(header.width, bitsPerPixel) * header.height <= kMaxImageBytes;
}

uint64_t PixelBlockSize(const BlockHeader& header) {
  if (!IsTakenFormat(header)) return 0;
  return static_cast<uint64_t>(header.width) * header.channels * header.bytesPerChannel * header.height;
}

// At least 1 for every taken format, so a stated alpha size of 0 can never match and means no
// transparency. A 10 x 4 picture of 24 bits has 120 pixel bytes and 40 alpha bytes.
uint64_t AlphaBlockSize(const BlockHeader& header) {
  if (!IsTakenFormat(header)) return 0;
  return static_cast<uint64_t>(header.width) * header.bytesPerChannel * header.height;
}

HIMAGE ImageFromEditorBlocks(const uint8_t* header, size_t headerSize, const uint8_t* pixels, size_t pixelsSize,
                             const uint8_t* alpha, size_t alphaSize) {
  BlockHeader fields;
  if (!ReadBlockHeader(header, headerSize, &fields) || !IsTakenFormat(fields)) return 0;
  const uint64_t rows = PixelBlockSize(fields);
  // The stated size must match exactly, but the block handed over may be longer; the excess is
  // ignored.
  if (fields.imageSize != rows || pixels == nullptr || pixelsSize < rows) return 0;
  const bool hasAlpha = fields.alphaSize == AlphaBlockSize(fields);
  if (hasAlpha && (alpha == nullptr || alphaSize < fields.alphaSize)) return 0;
  KimImageRef image(ImageOfRows(fields, pixels, fields.channels));
  if (!image || !hasAlpha) return image.Detach();
  KimImageRef mask(ImageOfRows(fields, alpha, 1));
  // Until this call succeeds the mask still belongs to this function, so a failure releases both
  // pictures and returns none. Only afterwards may the mask be detached.
  if (!mask || !KIMSetImageTransparentEx(image.Get(), mask.Get())) return 0;
  mask.Detach();  // the image holds it now
  return image.Detach();
}

namespace {

// The rectangle's rows of a bottom-up padded picture, top to bottom without padding.
std::vector<uint8_t> RowsOfRect(HIMAGE image, const RECT& rect, size_t pixelBytes) {
  // The rectangle must be non-empty and inside the image, as MakeEditorBlocks checks; the
  // conversions to size_t rely on it.
  const size_t width = static_cast<size_t>(rect.right - rect.left), stride = KIMGetScanBytes(image);
  const int height = KIMHeight(image);
  std::vector<uint8_t> rows(width * pixelBytes * static_cast<size_t>(rect.bottom - rect.top));
  for (int y = rect.top; y < rect.bottom; ++y) {
    // Counts rows from the bottom: in a picture 10 rows high, row 2 from the top is stored row 7.
    const BYTE* row = KIMGetBits(image) + stride * static_cast<size_t>(height - 1 - y) + rect.left * pixelBytes;
    std::memcpy(rows.data() + width * pixelBytes * static_cast<size_t>(y - rect.top), row, width * pixelBytes);
  }
  return rows;
}

// Writes the low byte first, the order Read32 and Read64 expect. The block must already reach at +
// bytes, as nothing is grown here.
void Put(std::vector<uint8_t>& block, size_t at, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) block[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace

bool MakeEditorBlocks(HIMAGE image, HIMAGE alpha, const RECT& rect, EditorBlocks* blocks) {
  const int bits = KIMbpp(image);
  // Any other depth, 32 bits included, gives 0 channels and is refused below, before the output is
  // touched.
  const int channels = bits == 8 || bits == 16 ? 1 : bits == 24 || bits == 48 ? 3 : 0;
  if (channels == 0 || rect.left < 0 || rect.top < 0 || rect.right > KIMWidth(image) ||
      rect.bottom > KIMHeight(image) || rect.right <= rect.left || rect.bottom <= rect.top) {
    return false;
  }
  const int bytesPerChannel = bits / 8 / channels;
  // An alpha picture of another depth or size is left out without failing the call. A 48-bit
  // picture has 2 bytes per channel and so needs a 16-bit alpha.
  const bool withAlpha = alpha != 0 && KIMbpp(alpha) == 8 * bytesPerChannel && KIMWidth(alpha) == KIMWidth(image) &&
                         KIMHeight(alpha) == KIMHeight(image);
  blocks->pixels = RowsOfRect(image, rect, static_cast<size_t>(bits / 8));
  blocks->alpha = withAlpha ? RowsOfRect(alpha, rect, static_cast<size_t>(bytesPerChannel)) : std::vector<uint8_t>();
  blocks->header.assign(kHeaderSize, 0);
  Put(blocks->header, 0, kHeaderSize, 4);
  Put(blocks->header, 4, static_cast<uint32_t>(rect.left), 4);
  Put(blocks->header, 8, static_cast<uint32_t>(rect.top), 4);
  Put(blocks->header, 12, static_cast<uint32_t>(rect.right - rect.left), 4);
  Put(blocks->header, 16, static_cast<uint32_t>(rect.bottom - rect.top), 4);
  blocks->header[20] = static_cast<uint8_t>(channels);
  // Shifting by 3 stores the channel size in bits, 8 or 16. A 24-bit colour picture writes the
  // bytes 3 and 8, which ReadBlockHeader joins to 0x0803.
  blocks->header[21] = static_cast<uint8_t>(bytesPerChannel << 3);
  Put(blocks->header, 22, blocks->pixels.size(), 8);
  // Without alpha this is 0, which ImageFromEditorBlocks reads as a picture without transparency.
  Put(blocks->header, 30, blocks->alpha.size(), 8);
  return true;
}

bool IsWholeDib(const uint8_t* block, size_t size) {
  if (block == nullptr || size < sizeof(BITMAPINFOHEADER)) return false;
  BITMAPINFOHEADER header;
  std::memcpy(&header, block, sizeof header);
  if (header.biSize < sizeof(BITMAPINFOHEADER) || header.biSize > size || header.biPlanes != 1) return false;
  // A negative height marks rows stored top to bottom. It is widened before the sign change
  // because the lowest 32-bit value has no positive counterpart; a negative width becomes 0 below
  // and is refused.
  const int64_t height = header.biHeight < 0 ? -static_cast<int64_t>(header.biHeight) : header.biHeight;
  if (!SideTaken(static_cast<uint64_t>(header.biWidth < 0 ? 0 : header.biWidth)) || !SideTaken(height)) return false;
  const int depth = header.biBitCount;
  const bool plain = header.biCompression == BI_RGB &&
                     (depth == 1 || depth == 4 || depth == 8 || depth == 16 || depth == 24 || depth == 32);
  const bool fields = header.biCompression == BI_BITFIELDS && (depth == 16 || depth == 32);
  if (!plain && !fields) return false;
  // A colour count of zero, or one not below the full table, means the full table. At 8 bits with
  // a count of 0 that is 256 entries, so a 40-byte header puts the offset at 40 + 1024 = 1064.
  const uint64_t entries = depth <= 8 ? (header.biClrUsed != 0 && header.biClrUsed < (1u << depth) ? header.biClrUsed
                                                                                                     : 1u << depth)
                                      : 0;
  uint64_t offset = header.biSize + 4 * entries;
  // Three 4-byte colour masks follow a 40-byte header; longer headers contain them and need no
  // extra room.
  if (fields && header.biSize == sizeof(BITMAPINFOHEADER)) offset += 12;
  if (header.biSize >= sizeof(BITMAPV5HEADER)) {
    BITMAPV5HEADER v5;
    std::memcpy(&v5, block, sizeof v5);
    // The profile moves the expected start of the rows only when it begins exactly where the
    // colour table ends.
    if (v5.bV5CSType == PROFILE_EMBEDDED && v5.bV5ProfileData == offset) offset += v5.bV5ProfileSize;
  }
  const uint64_t rows = PaddedRow(static_cast<uint64_t>(header.biWidth), static_cast<uint64_t>(depth)) *
                        static_cast<uint64_t>(height);
  // The offset is compared first, so the unsigned subtraction after it cannot wrap around.
  return rows <= kMaxImageBytes && offset <= size && size - offset >= rows;
}

HIMAGE ImageFromDib(const uint8_t* block, size_t size) {
  if (!IsWholeDib(block, size)) return 0;
  // The bitmap core reads a packed bitmap from a global memory handle, so the bytes are copied
  // into one. This function keeps ownership of the copy and frees it whether or not an image was
  // made.
  const HGLOBAL copy = GlobalAlloc(GMEM_MOVEABLE, size);
  if (!copy) return 0;
  std::memcpy(GlobalLock(copy), block, size);
  GlobalUnlock(copy);
  const HIMAGE image = KIMCreateImageFromGlobal(copy);
  GlobalFree(copy);
  return image;
}

bool OffersEditorBlocks(IDataObject* data) {
  // Only the header is asked for, so a positive answer does not promise that the pixel block will
  // arrive or fit.
  return data != nullptr && Offers(data, Kda::GetCF_KLU_EDITOR_HEADER(), TYMED_HGLOBAL);
}

bool OffersPicture(IDataObject* data) {
  if (data == nullptr) return false;
  // File lists are not counted here, although ImageFromDataObject also loads from them.
  return OffersEditorBlocks(data) || Offers(data, CF_DIB, TYMED_HGLOBAL) ||
         Offers(data, CF_BITMAP, TYMED_GDI);
}

HIMAGE ImageFromDataObject(IDataObject* data) {
  if (data == nullptr) return 0;
  // The order decides which format wins when several are offered. A source that fails returns
  // null, so damaged editor blocks still leave the file list, the packed bitmap and the handle to
  // be tried. The caller owns the image returned.
  for (HIMAGE (*source)(IDataObject*) : {ImageOfEditorBlocks, ImageOfFirstFile, ImageOfDib, ImageOfBitmapHandle}) {
    if (const HIMAGE image = source(data)) return image;
  }
  return 0;
}

}  // namespace editor_clipboard
