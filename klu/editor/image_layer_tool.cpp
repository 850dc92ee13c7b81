// SPDX-License-Identifier: GPL-3.0-or-later
// The image layer tool: the clipboard's picture (the editor's own blocks, a file list, a
// bitmap, read through the checked clipboard reader) or a picture file becomes a floating
// image layer in one undo step, opaque and normal, at a click or centred in what the view
// shows; and the editor's own blocks written for a copy with a selection or an alpha channel.
#include "klu/editor/image_layer_tool.h"

#include <algorithm>

#include "kba/kim_depth.h"
#include "kba/kim_loading.h"
#include "kba/kim_image_ref.h"
#include "kba/kim_batch_steps.h"
#include "kba/kim_transparency.h"
#include "kba/drag_drop.h"
#include "kbadlgs/open_save_dialogs.h"
#include "klu/editor/clipboard_blocks.h"
#include "klu/editor/editor_view.h"
#include "klu/shell/shell_helpers.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/ole.h"
#include "platform/win/global_memory.h"
#include "platform/ui/user.h"

namespace {

constexpr unsigned kChangeText = 31601, kCommitText = 31600, kNothingToPaste = 30984;
constexpr UINT kOpenFlags = OSD_RASTER_FORMATS, kOpenLoadFlags = 0x2200000;
constexpr int kImageCursor = 16;

// Pictures of fewer than 8 bits and 8-bit colour-palette pictures need a 24-bit copy.
bool NeedsTrueColour(HIMAGE image) {
  const int bits = KIMbpp(image);
  return bits < 8 || (bits == 8 && !KimIsGrey8(image));
}

// The bounding rectangle (right and bottom exclusive) of the mask's non-zero pixels; empty
// for an empty mask.
RECT MaskBounds(HIMAGE mask) {
  // The box starts inside out, so the first non-zero pixel sets all four sides. In a 10 by 8 mask
  // with pixels at (2,3) and (5,4) the result is {2,3,6,5}; an empty mask leaves {10,8,0,0}.
  RECT box{KIMWidth(mask), KIMHeight(mask), 0, 0};
  const int height = KIMHeight(mask);
  for (int y = 0; y < height; ++y) {
    // Rows are stored bottom up while y counts from the top: with a height of 8, y 0 reads stored
    // row 7.
    const BYTE* row = KIMGetBits(mask) + static_cast<ptrdiff_t>(height - 1 - y) * KIMGetScanBytes(mask);
    for (int x = 0; x < KIMWidth(mask); ++x) {
      if (row[x] == 0) continue;
      box = RECT{std::min<LONG>(box.left, x), std::min<LONG>(box.top, y), std::max<LONG>(box.right, x + 1),
                 std::max<LONG>(box.bottom, y + 1)};
    }
  }
  return box;
}

// The selection's mask times the picture's own alpha (of 8 or 16 bits) into a new alpha of the
// picture's depth; the mask alone without one. Null without memory.
HIMAGE CombinedAlpha(HIMAGE picture, HIMAGE ownAlpha, HIMAGE mask) {
  // Grey 16-bit and colour 48-bit pictures get a 16-bit alpha, others an 8-bit one. The picture's
  // own alpha must already have that depth, since its rows are read with the same width per pixel.
  const bool wide = KIMbpp(picture) == 16 || KIMbpp(picture) == 48;
  const int width = KIMWidth(picture), height = KIMHeight(picture);
  KimImageRef out(wide ? KimCreateImageEx(width, height, 16, 1, 1) : KIMCreateGrayScaleImage(width, height));
  if (!out) return 0;
  for (int y = 0; y < height; ++y) {
    // One row number serves all three images, so the mask and the own alpha must be as large as
    // the picture.
    const ptrdiff_t up = height - 1 - y;
    const BYTE* m = mask != 0 ? KIMGetBits(mask) + up * KIMGetScanBytes(mask) : nullptr;
    const BYTE* a = ownAlpha != 0 ? KIMGetBits(ownAlpha) + up * KIMGetScanBytes(ownAlpha) : nullptr;
    BYTE* o = KIMGetBits(out.Get()) + up * KIMGetScanBytes(out.Get());
    for (int x = 0; x < width; ++x) {
      // A missing mask counts as fully selected, and a missing own alpha as opaque, so either
      // input can be null.
      const unsigned s = m != nullptr ? m[x] : 255;
      if (wide) {
        const unsigned own = a != nullptr ? reinterpret_cast<const uint16_t*>(a)[x] : 65535;
        // The mask's 0 to 255 scales the 16-bit alpha: 65535 with a mask value of 128 gives 32896.
        // The largest product, 65535 * 255, still fits 32 bits.
        reinterpret_cast<uint16_t*>(o)[x] = static_cast<uint16_t>(own * s / 255);
      } else {
        o[x] = static_cast<BYTE>((a != nullptr ? a[x] : 255) * s / 255);
      }
    }
  }
  return out.Detach();
}

// A 24-bit bitmap of the rectangle, the alpha (when given) blending each pixel over white.
HGLOBAL DibOverWhite(HIMAGE picture, HIMAGE alpha, const RECT& rect) {
  const int width = rect.right - rect.left, height = rect.bottom - rect.top;
  // Bitmap rows are padded to four bytes: a width of 5 needs 15 bytes and takes 16.
  const int stride = (width * 3 + 3) & ~3;
  // Works out the layout for 8, 16, 24 and 48 bits: 48 gives three channels of two bytes, 16 gives
  // one channel of two bytes.
  const int bits = KIMbpp(picture), channels = bits == 8 || bits == 16 ? 1 : 3, bytes = bits / 8 / channels;
  const size_t size = sizeof(BITMAPINFOHEADER) + static_cast<size_t>(stride) * height;
  HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
  if (block == nullptr) return nullptr;
  auto* header = static_cast<BITMAPINFOHEADER*>(::GlobalLock(block));
  *header = BITMAPINFOHEADER{};
  header->biSize = sizeof(BITMAPINFOHEADER);
  header->biWidth = width;
  // A positive height means the rows run bottom up, which is why the target row below is also
  // counted from the end.
  header->biHeight = height;
  header->biPlanes = 1;
  header->biBitCount = 24;
  header->biCompression = BI_RGB;
  header->biSizeImage = static_cast<DWORD>(stride) * height;
  BYTE* rows = reinterpret_cast<BYTE*>(header + 1);
  const int imageHeight = KIMHeight(picture);
  for (int y = 0; y < height; ++y) {
    // The source row is counted from the whole picture's height and the target row from the
    // rectangle's, so the two numbers differ when only a part is copied.
    const ptrdiff_t up = imageHeight - 1 - (rect.top + y);
    const BYTE* p = KIMGetBits(picture) + up * KIMGetScanBytes(picture);
    const BYTE* a = alpha != 0 ? KIMGetBits(alpha) + up * KIMGetScanBytes(alpha) : nullptr;
    BYTE* d = rows + static_cast<ptrdiff_t>(height - 1 - y) * stride;
    for (int x = 0; x < width; ++x) {
      const int at = rect.left + x;
      // Two-byte samples are reduced to their high byte. The alpha is read at the picture's sample
      // size, which holds for one made by CombinedAlpha.
      const unsigned opacity = a == nullptr ? 255 : bytes == 2 ? reinterpret_cast<const uint16_t*>(a)[at] >> 8 : a[at];
      for (int c = 0; c < 3; ++c) {
        // A grey picture's single channel is repeated into blue, green and red.
        const int channel = channels == 1 ? 0 : c;
        const unsigned v = bytes == 2 ? reinterpret_cast<const uint16_t*>(p)[at * channels + channel] >> 8
                                      : p[at * channels + channel];
        // White fills what the alpha leaves open: a value of 100 at opacity 128 gives 50 + 127 =
        // 177, and opacity 0 gives 255. The first part never exceeds the opacity, so the sum stays
        // within a byte.
        d[x * 3 + c] = static_cast<BYTE>(v * opacity / 255 + (255 - opacity));
      }
    }
  }
  ::GlobalUnlock(block);
  return block;
}

HGLOBAL GlobalOf(const std::vector<uint8_t>& bytes) {
  // At least one byte is requested, because a movable block of zero bytes is created discarded and
  // cannot be locked.
  HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE, std::max<size_t>(bytes.size(), 1));
  if (block == nullptr) return nullptr;
  std::copy(bytes.begin(), bytes.end(), static_cast<uint8_t*>(::GlobalLock(block)));
  ::GlobalUnlock(block);
  return block;
}

}  // namespace

CKluEditorTool_PasteLayerImage::CKluEditorTool_PasteLayerImage()
    : CKluEditorTool_PasteLayerSelecting(kChangeText, kCommitText, kImageCursor) {}

void CKluEditorTool_PasteLayerImage::OnLButtonDown(unsigned flags, const POINT* point, float pressure,
                                                   int doubleClick) {
  CKluEditorTool_PasteLayer::OnLButtonDown(flags, point, pressure, doubleClick);
  // The base class handles the press first. A new layer is placed only if the button still counts
  // as pressed and the tool has no geometry yet; otherwise the press belongs to the existing
  // layer.
  if (!IsLeftPressed() || HasGeometry() || Mapping() == nullptr) return;
  POINT at{};
  Mapping()->ClientToImage(*point, 0, 1, &at);
  // PasteAsLayer may show a message box or a file dialog, which can take the button release, so
  // the press is ended beforehand.
  ClearLeftPressed();
  PasteAsLayer(&at);
}

// Without access to the clipboard it returns false and asks nothing. When the data gives no layer,
// the user is asked whether to open a picture file instead, and the result is then that of
// OpenAsLayer.
bool CKluEditorTool_PasteLayerImage::PasteAsLayer(const POINT* at) {
  IDataObject* data = nullptr;
  if (FAILED(::OleGetClipboard(&data)) || data == nullptr) return false;
  const bool pasted = PasteDataAsLayer(data, at);
  data->Release();
  if (!pasted && View() != nullptr &&
      AppMessageBoxId(View()->GetSafeHwnd(), kNothingToPaste, MB_YESNO | MB_ICONWARNING, -1) == IDYES) {
    return OpenAsLayer(at);
  }
  return pasted;
}

bool CKluEditorTool_PasteLayerImage::AskLayerFile(std::wstring& path) {
  // When openAnswer_ is set it supplies the path and the answer in place of the dialog. Otherwise
  // `path` is changed only on OK, and the view must exist, which OpenAsLayer checks first.
  if (openAnswer_) return openAnswer_(path);
  wchar_t buffer[MAX_PATH] = {};
  if (OsdDoOpenDialogW(kOpenFlags, L"OpenSaveDlgs\\EditorPLToolOpen", View()->GetSafeHwnd(), nullptr, buffer,
                       MAX_PATH) != IDOK) {
    return false;
  }
  path = buffer;
  return true;
}

bool CKluEditorTool_PasteLayerImage::OpenAsLayer(const POINT* at) {
  std::wstring path;
  if (View() == nullptr || !AskLayerFile(path)) return false;
  const KimImageRef picture(KdaLoadImageW(path.c_str(), View()->GetSafeHwnd(), 0, 0, kOpenLoadFlags, nullptr, nullptr));
  if (!picture) return false;
  int owned = 0;
  const HIMAGE alpha = KimGetTransparencyAsAlpha(picture.Get(), 0, &owned);
  const KimImageRef ownedAlpha(owned != 0 ? alpha : 0);
  // The present layer is discarded only after the file has loaded, so a cancelled dialog or an
  // unreadable file leaves it in place.
  Discard();
  return SUCCEEDED(CreateLayerFromImage(picture.Get(), alpha, at));
}

bool CKluEditorTool_PasteLayerImage::PasteDataAsLayer(IDataObject* data, const POINT* at) {
  const KimImageRef picture(editor_clipboard::ImageFromDataObject(data));
  if (!picture) return false;
  int owned = 0;
  // Read from the picture as it arrived, before CreateLayerFromImage may convert the colours.
  // `ownedAlpha` frees it only if it was newly made, and keeps it alive through the call.
  const HIMAGE alpha = KimGetTransparencyAsAlpha(picture.Get(), 0, &owned);
  const KimImageRef ownedAlpha(owned != 0 ? alpha : 0);
  return SUCCEEDED(CreateLayerFromImage(picture.Get(), alpha, at));
}

HRESULT CKluEditorTool_PasteLayerImage::CreateLayerFromImage(HIMAGE image, HIMAGE alpha, const POINT* at) {
  CKluImageDocument* document = Document();
  if (document == nullptr || image == 0) return E_INVALIDARG;
  // Holds the converted copy until CreateLayer returns, because the buffer descriptor refers to
  // its pixels.
  KimImageRef converted;
  if (NeedsTrueColour(image)) {
    converted.Reset(KIMColorConvert(image, 24, KIM_DITHER_NONE, KIM_PALETTE_FIXED, 0, nullptr, nullptr));
    if (!converted) return E_OUTOFMEMORY;
  }
  STIEImageDataBufferEx imageBuffer{}, alphaBuffer{};
  if (!document->MakeBufferDescriptor(converted ? converted.Get() : image, imageBuffer)) return S_FALSE;
  // If the alpha cannot be described, the layer is made from the picture alone.
  const bool withAlpha = alpha != 0 && document->MakeBufferDescriptor(alpha, alphaBuffer);
  return CreateLayer(&imageBuffer, withAlpha ? &alphaBuffer : nullptr, at);
}

HRESULT CKluEditorTool_PasteLayerImage::CreateLayer(STIEImageDataBufferEx* image, STIEImageDataBufferEx* alpha,
                                                    const POINT* at) {
  CKluImageDocument* document = Document();
  // The size comes from the image, or from the alpha when there is no image; one of them is
  // enough.
  const STIEImageDataBufferEx* sized = image != nullptr ? image : alpha;
  if (document == nullptr || sized == nullptr || sized->nWidth <= 0 || sized->nHeight <= 0) return E_INVALIDARG;
  CKluImageDocument::EditTransaction* edit = nullptr;
  if (const HRESULT status = document->BeginEdit(&edit, KluChange_ToolState | KluChange_TemporaryLayer);
      FAILED(status)) {
    return status;
  }
  // Resets the options before reading them back, so the new layer starts opaque and normal
  // whatever the previous one used.
  SetLayerOpacityOption(100);
  SetLayerBlendModeOption(0);
  const int opacity = GetLayerOpacityOption(), blendMode = GetLayerBlendModeOption();
  const SIZE size{sized->nWidth, sized->nHeight};
  const STIELayer_FloatingImage_WarpInfo warp = UprightWarp(LayerOrigin(size, at), size);
  ResetTransformMode();

  document->BeginUpdate();
  // The layer has to exist before its pixels, placement and options can be set, so this comes
  // first. The first failure skips the remaining steps, and the edit is then aborted below.
  HRESULT status = document->TemporaryLayer_InitAsFloatingImage(edit);
  if (SUCCEEDED(status)) status = document->TemporaryLayer_UpdateImageAndAlpha(edit, image, alpha);
  if (SUCCEEDED(status)) status = document->TemporaryLayer_FloatingImage_UpdateWarpInfo(edit, warp);
  // The option is a percentage and the engine takes a fraction: 100 becomes 1.0.
  if (SUCCEEDED(status)) status = document->TemporaryLayer_SetOpacity(edit, static_cast<float>(opacity) / 100.0f);
  if (SUCCEEDED(status)) {
    status = document->TemporaryLayer_SetImageBlendMode(edit, static_cast<ETIEImageBlendMode>(blendMode));
  }
  if (SUCCEEDED(status)) status = document->TemporaryLayer_FloatingImage_SetAlphaBlur(edit, EdgeSoftness());
  // Done before the commit, because the edit also claims the tool state that goes into the undo
  // step.
  if (SUCCEEDED(status)) RefreshFromDocument(true, false);
  // Called after a failure too, so that it matches BeginUpdate on every path.
  document->EndUpdate();
  if (SUCCEEDED(status)) status = document->CommitEdit(&edit, ChangeText());
  // An edit that still exists here was not committed, so the document goes back to its state
  // before the paste.
  if (edit != nullptr) document->AbortEdit(&edit);
  ShowStatus();
  RepaintView();
  return status;
}

// Refuses while a temporary layer exists. Once the clipboard is open there is no early return:
// failures are carried in `status`, so that the leftover blocks are freed and the clipboard is
// closed at the end.
int CKluEditorTool_PasteLayerImage::CopyToClipboard() {
  CKluImageDocument* document = Document();
  if (document == nullptr || View() == nullptr || document->TemporaryLayerExists() == S_OK) return 0;
  if (!::OpenClipboard(View()->GetSafeHwnd())) return 0;
  HIMAGE copy = 0;
  HRESULT status = document->CopyOutBackground(&copy);
  const KimImageRef picture(copy);
  KimImageRef mask;
  RECT rect{0, 0, picture ? KIMWidth(picture.Get()) : 0, picture ? KIMHeight(picture.Get()) : 0};
  if (SUCCEEDED(status) && View()->HasSelection()) {
    HIMAGE selection = 0;
    status = document->CopyOutSelectionMask(&selection);
    mask.Reset(selection);
    // With a selection only its bounding rectangle is copied; without one the whole picture is.
    if (mask) rect = MaskBounds(mask.Get());
  }
  int owned = 0;
  const HIMAGE ownAlpha = SUCCEEDED(status) ? KimGetTransparencyAsAlpha(picture.Get(), 1, &owned) : 0;
  const KimImageRef ownedAlpha(owned != 0 ? ownAlpha : 0);
  KimImageRef alpha;
  // An alpha is made only when the picture has transparency or there is a selection. It covers the
  // whole picture; the rectangle is applied when the blocks are built.
  if (SUCCEEDED(status) && (ownAlpha != 0 || mask)) {
    alpha.Reset(CombinedAlpha(picture.Get(), ownAlpha, mask.Get()));
    if (!alpha) status = E_OUTOFMEMORY;
  }
  editor_clipboard::EditorBlocks blocks;
  if (SUCCEEDED(status) && !editor_clipboard::MakeEditorBlocks(picture.Get(), alpha.Get(), rect, &blocks)) {
    status = E_FAIL;
  }
  HGLOBAL parts[4] = {};
  if (SUCCEEDED(status)) {
    parts[0] = GlobalOf(blocks.header);
    parts[1] = GlobalOf(blocks.pixels);
    parts[2] = alpha ? GlobalOf(blocks.alpha) : nullptr;
    parts[3] = DibOverWhite(picture.Get(), alpha.Get(), rect);
    // The alpha block may be missing only if there is no alpha; any other null means memory ran
    // out.
    if (parts[0] == nullptr || parts[1] == nullptr || (alpha && parts[2] == nullptr) || parts[3] == nullptr) {
      status = E_OUTOFMEMORY;
    }
  }
  // The old contents are emptied only after all blocks exist, so a failure up to here keeps what
  // the clipboard held.
  if (SUCCEEDED(status)) {
    ::EmptyClipboard();
    const UINT formats[4] = {Kda::GetCF_KLU_EDITOR_HEADER(), Kda::GetCF_KLU_EDITOR_IMAGE(),
                             Kda::GetCF_KLU_EDITOR_ALPHA(), CF_DIB};
    for (int i = 0; i < 4; ++i) {
      // An accepted block belongs to the system and must not be freed here, so its entry is
      // cleared. The loop below frees just those that were refused or never offered.
      if (parts[i] != nullptr && ::SetClipboardData(formats[i], parts[i]) != nullptr) parts[i] = nullptr;
    }
  }
  for (HGLOBAL part : parts) {
    if (part != nullptr) ::GlobalFree(part);
  }
  return ::CloseClipboard();
}
