// SPDX-License-Identifier: GPL-3.0-or-later
// Templates the publisher makes itself: a grid of photo cells with frames, titles, descriptions,
// header, footer and background, and sheets of photos in given print sizes packed onto pages.
#include <vector>

#include "kba/orv_transport.h"
#include "klu/publish/publisher/page_format.h"
#include "klu/publish/publisher/publish_document.h"
#include "klu/publish/publisher/publish_object_writers.h"
#include "klu/publish/publisher/publish_text_fields.h"
#include "klu/publish/publisher/publisher_settings.h"
#include "klu/publish/publisher/sheet_packing.h"

namespace {

// Builds templates in code: one routine lays out a single page as a grid of photo cells, the other
// packs photos of given sizes onto as many pages as they need. Both check the measurements first,
// open a batch that owns a blank document and its drawing channel, write through that channel,
// close it and hand the document to SetTemplate. Positions are reckoned from the paper's edge and
// then shifted by the page's own origin. A failed check or write returns 0, and the batch closes
// its channel on the way out.
constexpr size_t kTextLength = 4096;
constexpr int kRed = 0x0000FF;

// An open batch into a new template document; the document goes when the batch fails.
class TemplateBatch {
 public:
  // Each step needs the one before it, so a null document or a failed query leaves channel_ null.
  // Open() must be asked before Core() or Channel() is used.
  explicit TemplateBatch(IOrvDocument* document) {
    document_.Attach(document);
    if (document_) document_->QueryInterface(IID_IOrvTransportCore, reinterpret_cast<void**>(&core_));
    if (core_ && FAILED(core_->OpenMappedDocumentChannel(&channel_))) channel_ = nullptr;
  }
  ~TemplateBatch() { Close(); }
  TemplateBatch(const TemplateBatch&) = delete;
  TemplateBatch& operator=(const TemplateBatch&) = delete;

  bool Open() const { return channel_ != nullptr; }
  IOrvTransportCore* Core() const { return core_.get(); }
  void* Channel() const { return channel_; }
  IOrvDocument* Document() const { return document_.get(); }
  // A non-null channel implies a non-null core. Clearing the channel lets the destructor run after
  // an explicit Close() without closing it twice.
  void Close() {
    if (channel_) core_->CloseChannel(channel_, 0);
    channel_ = nullptr;
  }
  // A rectangle into the layer of the page.
  bool Rectangle(int page, int layer, RECT r, int pen, int penWidth, int fill, int force) const {
    // Page and layer are written before each rectangle, so a call does not depend on what was
    // drawn before it.
    return WriteActivePosition(core_.get(), channel_, page, layer) &&
           WriteStyledRectangle(core_.get(), channel_, r.left, r.top, r.right, r.bottom, pen, penWidth, fill, force);
  }

 private:
  COrvSmartPtr<IOrvDocument> document_;
  COrvSmartPtr<IOrvTransportCore> core_;
  void* channel_ = nullptr;
};

// The height a text band takes in a cell: the text and its frame's pen above and below.
int BandHeight(const GridTextBand& band) {
  // A band without a style takes no room, even when it has a frame. A text of height 10 in a frame
  // with a pen of 1 takes 12.
  if (!band.style) return 0;
  return band.style->frameHeight + (band.frame ? 2 * band.frame->penWidth : 0);
}

// Rounds half up from zero upwards. The cast cuts towards zero, so a negative value never comes
// out positive, which the size check in GenerateGrid relies on.
int Rounded(double value) { return static_cast<int>(value + 0.5); }

POINT PageOrigin(IOrvDocument* document) {
  tagORVPAGESETUP setup{};
  ReadPageSetup(document, setup);
  return {setup.page.left, setup.page.top};
}

}  // namespace

int CPublishDocument::GenerateGrid(int background, int width, int height, int left, int top, int right, int bottom,
                                   int columns, int rows, int columnGap, int rowGap, const GridFrameStyle* photoFrame,
                                   const GridTextBand& header, const GridTextBand& footer, const GridTextBand& title,
                                   const GridTextBand& description, const wchar_t* imagePath) {
  if (columns <= 0 || rows <= 0) return 0;
  const int w = photoFrame ? photoFrame->penWidth : 0;
  // Each of the two holds one edge of the photo frame and one text band, so t + s is the height a
  // cell loses before the photo.
  const int t = w + BandHeight(title), s = w + BandHeight(description);
  const int hb = header.style ? rowGap + header.style->frameHeight : 0;
  const int fb = footer.style ? rowGap + footer.style->frameHeight : 0;
  const int spanX = width - right - left - columnGap * (columns - 1);
  const int spanY = height - bottom - top - rowGap * (rows - 1) - fb - hb;
  // The photo must keep a size of at least 1 both ways, tested before a document is created. A
  // cell 100 high with a frame pen of 2, a title band of 12 and a description band of 8 leaves 76.
  if (Rounded(double(spanX - 2 * w * columns) / columns) <= 0 || Rounded(double(spanY - rows * (t + s)) / rows) <= 0)
    return 0;
  const int C = Rounded(double(spanX) / columns), K = Rounded(double(spanY) / rows);
  TemplateBatch batch(CreateBlankTemplate(global_.get(), width, height, left, top, right, bottom));
  if (!batch.Open()) return 0;
  IOrvTransportCore* core = batch.Core();
  void* channel = batch.Channel();
  const POINT o = PageOrigin(batch.Document());
  if (background != -1 &&
      !batch.Rectangle(1, kLayerFrameBackground, {o.x, o.y, o.x + width, o.y + height}, -1, 0, background, 0))
    return 0;
  std::wstring text(kTextLength, L'\0');
  // All texts share one buffer, so a returned pointer holds only until the next call and has to be
  // written out at once.
  const auto expanded = [&](const std::wstring& source, const wchar_t* path) {
    ExpandPublishField(stamp_, path, source.c_str(), text.data(), kTextLength, -1, -1);
    return text.c_str();
  };
  const int bandWidth = width - right - left;
  if (!WriteTextFrame(core, channel, 1, header.style, header.frame, kLayerHeader, left + o.x, top + o.y, bandWidth,
                      expanded(header_, nullptr)) ||
      !WriteTextFrame(core, channel, 0, footer.style, footer.frame, kLayerFooter, left + o.x, height + o.y - bottom,
                      bandWidth, expanded(footer_, nullptr)))
    return 0;
  for (int i = 0; i < rows; ++i) {
    for (int j = 0; j < columns; ++j) {
      // The offset is rounded from the whole span, so rounding errors do not add up across the
      // row. A span of 100 in 3 columns with a gap of 5 starts cells at 0, 38 and 77, each 33
      // wide.
      int x = left + Rounded(double(spanX) * j / columns) + columnGap * j + o.x;
      int y = top + Rounded(double(spanY) * i / rows) + rowGap * i + o.y + hb;
      // The height still free in this cell; each band and the photo frame take their share from
      // it.
      int k = K;
      if (title.style) {
        if (!WriteTextFrame(core, channel, 1, title.style, title.frame, kLayerPhotoTitles, x, y, C,
                            expanded(title_, imagePath)))
          return 0;
        y += BandHeight(title);
        k -= BandHeight(title);
      }
      if (description.style) {
        // The title moved y down by as much as it took from k, so y + k is still the cell's lower
        // edge, from which the description is placed.
        if (!WriteTextFrame(core, channel, 0, description.style, description.frame, kLayerPhotoDescriptions, x, y + k,
                            C, expanded(description_, imagePath)))
          return 0;
        k -= BandHeight(description);
      }
      int photoWidth = C;
      if (photoFrame) {
        // The frame covers all that the texts left; the placeholder is then set in by the pen's
        // width on all four sides.
        if (!batch.Rectangle(1, kLayerFrameBackground, {x, y, x + C, y + k}, photoFrame->clrBkPen, photoFrame->penWidth,
                             photoFrame->clrBkFill, 0))
          return 0;
        x += w;
        y += w;
        k -= 2 * w;
        photoWidth = C - 2 * w;
      } else if (!batch.Rectangle(1, kLayerBase, {x, y, x + C, y + k}, kRed, 0, -1, 0)) {
        return 0;
      }
      if (!batch.Rectangle(1, kLayerPhotoPlaceholders, {x, y, x + photoWidth, y + k}, -1, 0, -1, 1)) return 0;
    }
  }
  batch.Close();
  return SetTemplate(batch.Document(), -1, -1, -1, -1, -1, -1);
}

int CPublishDocument::GenerateSheets(int width, int height, int left, int top, int right, int bottom, int spacing,
                                     const SIZE* sizes, const int32_t* counts, int n) {
  const int printableWidth = width - right - left, printableHeight = height - bottom - top;
  if (printableWidth <= 0 || printableHeight <= 0 || n <= 0 || !sizes || !counts) return 0;
  int total = 0;
  for (int i = 0; i < n; ++i) total += counts[i] > 0 ? counts[i] : 0;
  std::vector<RECT> rects(static_cast<size_t>(total));
  // An entry that stays -1 belongs to no sheet and is skipped when drawing.
  std::vector<int32_t> sheets(static_cast<size_t>(total), -1);
  int32_t sheetCount = 0;
  // Packing works in an area that starts at 0,0; margins and page origin are added only when the
  // rectangles are drawn.
  if (total == 0 || !PackPhotoSizes(n, sizes, counts, spacing, {0, 0, printableWidth, printableHeight}, rects.data(),
                                    sheets.data(), &sheetCount))
    return 0;
  TemplateBatch batch(CreateBlankTemplate(global_.get(), width, height, left, top, right, bottom));
  if (!batch.Open()) return 0;
  const POINT o = PageOrigin(batch.Document());
  // The blank document's own pages count too: with 1 page and 3 sheets, pages are added after 1
  // and after 2.
  for (int page = batch.Document()->GetPageCount(); page < sheetCount; ++page) {
    if (FAILED(batch.Document()->AddPageAfter(page))) return 0;
  }
  for (int i = 0; i < total; ++i) {
    if (sheets[i] < 0) continue;
    const RECT& at = rects[i];
    const RECT r{at.left + left + o.x, at.top + top + o.y, at.right + left + o.x, at.bottom + top + o.y};
    // Sheets count from 0, pages from 1.
    if (!batch.Rectangle(sheets[i] + 1, kLayerPhotoPlaceholders, r, -1, 0, -1, 1) ||
        !batch.Rectangle(sheets[i] + 1, kLayerBase, r, kRed, 0, -1, 0))
      return 0;
  }
  // The channel is closed before the finished document is handed on; the batch keeps its own hold
  // on the document until the return.
  batch.Close();
  return SetTemplate(batch.Document(), -1, -1, -1, -1, -1, -1);
}
