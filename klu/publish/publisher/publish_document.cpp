// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/publish/publisher/publish_document.h"

#include <cstring>
#include <iterator>

#include "kba/code_pages.h"
#include "kba/components.h"
#include "kba/orv_selection.h"
#include "kba/orv_transport.h"
#include "kba/orv_undo.h"
#include "kba/styles.h"
#include "klu/publish/publisher/document_objects.h"
#include "klu/publish/publisher/page_format.h"
#include "klu/publish/publisher/publish_object_writers.h"
#include "platform/com/com.h"
#include "platform/win/clock.h"
#include "platform/win/text.h"

namespace {

constexpr uint32_t kRecordSetCharset = 63;
constexpr size_t kCharsetRecordSize = 40;
constexpr size_t kTextLength = 4096;
constexpr char kBaseLayerName[] = "@#!BASE_LAYER";
// Added to the template's own display flags in BuildPublication, because the artwork shared by the
// pages is pasted once, into page 0, and not into each page.
constexpr uint32_t kSetupFlags = kDisplayMasterPage | kDisplayMasterPagePrinted;

int CountLayer(IOrvDocument* document, int page, int layer) {
  return static_cast<int>(LayerObjects(document, page, layer).size());
}

// Gives an empty pointer both for null and for an object that isn't a document; callers test the
// result.
COrvSmartPtr<IOrvDocument> DocumentOf(IUnknown* object) {
  COrvSmartPtr<IOrvDocument> document;
  if (object) object->QueryInterface(IID_IOrvDocument, reinterpret_cast<void**>(&document));
  return document;
}

// The highest layer index of the document, -1 when it has none.
int32_t HighestLayer(IOrvDocument* document) {
  COrvSmartPtr<IOrvVirtualLayers> layers;
  int32_t lowest = 0, last = -1;
  if (FAILED(document->GetVirtualLayers(&layers)) || !layers || FAILED(layers->GetLayerRange(&lowest, &last)))
    return -1;
  return last;
}

HRESULT NameLayer(IOrvDocument* document, int32_t layer, const std::string& name, int32_t tag) {
  COrvSmartPtr<IOrvVirtualLayers> layers;
  if (FAILED(document->GetVirtualLayers(&layers)) || !layers) return E_UNEXPECTED;
  const uint32_t ids[] = {kLayerName, kLayerValue};
  // The name travels as a pointer inside an integer, so the string must live until Properties
  // returns. Entries pair up with `ids` by position.
  int64_t values[] = {reinterpret_cast<intptr_t>(name.c_str()), tag};
  const HRESULT named = layers->Properties(1, layer, ids, values, 2);
  return FAILED(named) ? named : SetLayerState(document, layer, 1, 1, 0);
}

}  // namespace

// The returned name belongs to the list and is valid as long as the list isn't changed. An index
// out of range also resets the settings, so a caller doesn't go on with those of an earlier
// preset.
const wchar_t* CPublishDocument::GetPreset(const PublishPresetList* list, int n, PublishCalendarSettings* settings) {
  if (!list || n < 0 || static_cast<size_t>(n) >= list->presets.size()) {
    if (settings) *settings = PublishCalendarSettings{};
    return nullptr;
  }
  if (settings) *settings = list->presets[n].second;
  return list->presets[n].first.c_str();
}

CPublishDocument::~CPublishDocument() {
  // The documents go before the engine's global object. The listener is removed while that object
  // and this one still exist, since it was registered with `this`.
  ClearPages();
  template_.Clear();
  // Set only when InitEngine went through to the end, so it also tells that global_ is there and
  // that the thread was entered.
  if (paintHook_) {
    global_->RemoveListener(paintHook_);
    global_->LeaveThread();
  }
  global_.Clear();
}

// The engine's global object, with this thread's hook that draws the frames over the preview
// after each of its drawings.
int CPublishDocument::InitEngine() {
  // May be called again; a second call neither enters the thread nor adds a listener twice.
  if (global_) return 1;
  void* made = nullptr;
  if (FAILED(KgiCreateInstance(CLSID_OrvGlobal, nullptr, CLSCTX_INPROC_SERVER, IID_IOrvGlobal, &made)) || !made)
    return 0;
  global_.Attach(static_cast<IOrvGlobal*>(made));
  if (FAILED(global_->EnterThread())) {
    global_.Clear();
    return 0;
  }
  if (FAILED(global_->AddListenerEx(&CPublishDocument::OnEnginePaint, this, kListenerWantsEvent12, &paintHook_))) {
    // Undoes the steps taken so far in reverse, so that a later call can start afresh and the
    // destructor finds nothing to remove.
    global_->LeaveThread();
    paintHook_ = nullptr;
    global_.Clear();
    return 0;
  }
  return 1;
}

// Gives up the publication and the template but keeps the engine, the text templates and the
// calendar settings.
int CPublishDocument::Reset() {
  ClearPages();
  template_.Clear();
  return 1;
}

int CPublishDocument::SetTemplate(IUnknown* document, int width, int height, int left, int top, int right, int bottom) {
  // Dropped before the new document is looked at, so after a failure there is neither a template
  // nor a publication left.
  ClearPages();
  template_.Clear();
  auto given = DocumentOf(document);
  if (!given) return 0;
  KvdUndoDisableTracking(given.get());
  if (!ApplyPageFormat(given.get(), width, height, left, top, right, bottom)) return 0;
  // Adds the layers the template lacks, up to the calendar preview. A template that ends two
  // layers short of it gets two, each tagged with its own index; one that has them all gets none.
  for (int32_t last = HighestLayer(given.get()); last < kLayerCalendarPreview; ++last) {
    if (FAILED(AddRoleLayer(given.get(), last, "", last + 1, nullptr))) return 0;
  }
  // Assigned after the steps that can fail, so a set template_ has its page format and all role
  // layers.
  template_ = given;
  CollectTemplateBlocks();
  // CollectTemplateBlocks raises the first state flag of this layer in order to read it, so the
  // flag is lowered after that call and not before.
  SetLayerState(template_.get(), kLayerBlocks, 0, 0, 0);
  // Comes last because the preview is generated from the blocks just collected.
  RefreshCalendarPreview();
  return 1;
}

int CPublishDocument::LoadTemplate(IUnknown* document, int width, int height, int left, int top, int right,
                                   int bottom) {
  return SetTemplate(document, width, height, left, top, right, bottom);
}

void CPublishDocument::CollectTemplateBlocks() {
  // ParseText adds to what is there, so without this a second collection would double the blocks.
  blocks_.Clear();
  if (!template_) return;
  SetLayerState(template_.get(), kLayerBlocks, 1, 0, 0);
  // Blocks are taken from page 1 alone and then run into every page added to the publication.
  for (const tagOBJECTDATA& object : LayerObjects(template_.get(), 1, kLayerBlocks)) {
    std::array<POINT, 4> corners{};
    if (!ObjectCorners(template_.get(), object, corners)) continue;
    blocks_.ParseText(ObjectText(template_.get(), object).c_str(), corners);
  }
}

int CPublishDocument::ReadTemplatePage(int page, PublishPageInfo& info) {
  info = PublishPageInfo{};
  for (const tagOBJECTDATA& object : LayerObjects(template_.get(), page, kLayerPhotoPlaceholders)) {
    std::array<POINT, 4> corners{};
    if (!ObjectCorners(template_.get(), object, corners)) return 0;
    PublishFrame frame{};
    for (int i = 0; i < 4; ++i) {
      frame.corners[2 * i] = corners[i].x;
      frame.corners[2 * i + 1] = corners[i].y;
    }
    info.frames.push_back(frame);
  }
  info.count = static_cast<int>(info.frames.size());
  // Texts pair with frames by their position in the layer, which works only when the counts agree.
  // With 4 placeholders, 4 titles give every frame a title, while 3 give none of them one.
  const bool titles = CountLayer(template_.get(), page, kLayerPhotoTitles) == info.count;
  const bool descriptions = CountLayer(template_.get(), page, kLayerPhotoDescriptions) == info.count;
  for (PublishFrame& frame : info.frames) {
    frame.hasTitle = titles;
    frame.hasDescription = descriptions;
  }
  // Exactly one object counts; a page with two header objects is treated as having no header.
  info.hasHeader = CountLayer(template_.get(), page, kLayerHeader) == 1;
  info.hasFooter = CountLayer(template_.get(), page, kLayerFooter) == 1;
  return 1;
}

int CPublishDocument::ReadTemplatePages() {
  if (hasTemplatePages_) return 1;
  if (!template_) return 0;
  const int count = template_->GetPageCount();
  if (count <= 0) return 0;
  // Read into a local vector, so a page that fails leaves the members untouched and the next call
  // reads again.
  std::vector<PublishPageInfo> pages(static_cast<size_t>(count));
  for (int page = 1; page <= count; ++page) {
    if (!ReadTemplatePage(page, pages[page - 1])) return 0;
  }
  // The page slots point into this vector, so it must not change while pages_ holds entries;
  // ClearPages empties both.
  templatePages_ = std::move(pages);
  hasTemplatePages_ = true;
  return 1;
}

void CPublishDocument::RefreshCalendarPreview() {
  if (!template_) return;
  const PausedViews paused(template_.get());
  // The old preview is removed first, as GenerateBlocks adds objects and replaces none.
  DeleteLayerObjects(template_.get(), 1, kLayerCalendarPreview);
  GenerateBlocks(template_.get(), 1, kLayerCalendarPreview, false);
}

void CPublishDocument::GenerateBlocks(IOrvDocument* document, int page, int layer, bool advance) {
  PublishCalendarSettings copy = calendar_;
  // The preview runs on this copy, so redrawing it uses up no months. Output pages advance
  // calendar_ itself: with one month block per page and a start in January, page 2 shows February.
  PublishCalendarSettings* settings = hasCalendar_ ? (advance ? &calendar_ : &copy) : nullptr;
  // An empty buffer goes on as null, and the calendar objects are then written without a names
  // record.
  const auto* names = ownNames_.empty() ? nullptr : reinterpret_cast<const tagORVTRANSPORTHEADER_RT*>(ownNames_.data());
  blocks_.Generate(document, page, layer, settings, names, hasYearStyle_ ? &yearStyle_ : nullptr, calendarDataName_);
}

int CPublishDocument::MakeOutputLayers() {
  if (FAILED(NameLayer(template_.get(), kLayerFrameBackground, kp::WideToUtf8(PublishLayerName(0)), 0))) return 0;
  // Layers are added one behind another, starting after layer 0, with `after` carrying the
  // position from call to call. Layer 0 goes last, because the first new layer is placed behind
  // it.
  int32_t after = 0;
  for (int32_t tag = 0; tag < kLayerBase; ++tag) {
    if (FAILED(AddRoleLayer(output_.get(), after, kp::WideToUtf8(PublishLayerName(tag)).c_str(), tag, &after)))
      return 0;
  }
  if (FAILED(AddRoleLayer(output_.get(), after, kBaseLayerName, kLayerBase, &after))) return 0;
  COrvSmartPtr<IOrvVirtualLayers> layers;
  return SUCCEEDED(output_->GetVirtualLayers(&layers)) && layers && SUCCEEDED(layers->DeleteLayer(0)) ? 1 : 0;
}

// Empties the template's own text objects, so BuildPublication must call it before BuildPages
// copies them. A layer with nothing to select is skipped.
void CPublishDocument::ClearTemplateTexts() {
  for (int layer : {kLayerPhotoTitles, kLayerPhotoDescriptions, kLayerHeader, kLayerFooter}) {
    if (SelectLayerObjects(template_.get(), 1, layer)) SetSelectedText(L"", template_.get());
  }
}

// Takes the artwork from page 1 of the template and pastes it into page 0 of the output, where it
// serves all pages.
int CPublishDocument::CopyMasterContent() {
  CopiedContent master;
  if (!master.Copy(template_.get(), 1, {kLayerFrameBackground, kLayerFrameForeground, kLayerForeground})) return 0;
  return master.Paste(output_.get(), 0) ? 1 : 0;
}

int CPublishDocument::BuildPages() {
  for (int page = 1; page <= static_cast<int>(templatePages_.size()); ++page) {
    // The output is taken to have its first page already, so pages are added from the second on.
    if (page > 1 && FAILED(output_->AddPageAfter(page - 1))) return 0;
    // copied_ is a member because it must outlast the loop: it ends up with the texts of the last
    // template page, which AppendPage pastes again.
    if (!copied_.Copy(template_.get(), page,
                      {kLayerPhotoTitles, kLayerPhotoDescriptions, kLayerHeader, kLayerFooter}) ||
        !AddOutputPage(page, &templatePages_[page - 1], &copied_))
      return 0;
  }
  return 1;
}

int CPublishDocument::BuildPublication(int clearTemplateTexts) {
  if (!global_ || !template_) return 0;
  ClearPages();  // a publication built before gives way to the new one
  COrvSmartPtr<IUnknown> made;
  if (FAILED(global_->CreateDocument(&made, 0, 0)) || !(output_ = DocumentOf(made.get()))) {
    Reset();
    return 0;
  }
  int built = 0;
  {
    // This inner block ends the pause before Reset further down can release the output document.
    const PausedViews pausedOutput(output_.get());
    tagORVPAGESETUP setup{};
    COrvSmartPtr<IOrvVirtualLayers> layers;
    if (ReadPageSetup(template_.get(), setup) && SUCCEEDED(output_->GetVirtualLayers(&layers)) && layers) {
      setup.display |= kSetupFlags;
      // The page setup goes in before layers and content, so both are placed on pages of the
      // template's format.
      layers->SetPageSetup(&setup);
      KvdUndoDisableTracking(output_.get());
      bool ready = false;
      {
        const PausedViews pausedTemplate(template_.get());
        // The layers must exist before content is pasted, and the template pages are read before
        // their texts may be emptied.
        ready = MakeOutputLayers() && ReadTemplatePages();
        if (ready && clearTemplateTexts) ClearTemplateTexts();
      }
      built = ready && CopyMasterContent() && BuildPages();
    }
  }
  // A failed build drops the template as well, so SetTemplate must run before another attempt.
  if (!built) Reset();
  return built;
}

// The document page must already exist; this fills it and adds its slots. `info` is kept as a
// pointer and must stay valid as long as the slots. `page` may be one past the last live page,
// which appends.
int CPublishDocument::AddOutputPage(int page, const PublishPageInfo* info, const CopiedContent* content) {
  if (!output_ || !info || page < 1 || page > LivePageCount() + 1) return 0;
  if (content && !content->Paste(output_.get(), page)) return 0;
  PublishPageSlots slots;
  slots.info = info;
  slots.images.assign(static_cast<size_t>(info->count), PublishPlacedImage{});
  // Walks to the slots now at this position. With 3 live pages, page 2 stops at the second entry
  // and page 4 runs to the end.
  auto at = pages_.begin();
  for (int live = 1; at != pages_.end(); ++at) {
    if (live++ == page) break;
  }
  pages_.insert(at, std::move(slots));
  // Layer -1 sends each block to the layer its markup names, and the calendar moves on for the
  // next page.
  GenerateBlocks(output_.get(), page, -1, true);
  return 1;
}

int CPublishDocument::AppendPage(int n) {
  if (!output_ || templatePages_.empty()) return 0;
  const PausedViews paused(output_.get());
  // Added pages repeat the layout of the last template page.
  if (FAILED(output_->AddPageAfter(n))) return 0;
  if (AddOutputPage(n + 1, &templatePages_.back(), &copied_)) return 1;
  // Takes the empty page out again, so the document and pages_ keep the same count.
  output_->DeletePage(n + 1);
  return 0;
}

int CPublishDocument::DeletePage(int n) {
  if (!output_) return 0;
  const PausedViews paused(output_.get());
  // The slots go after the document has let go of its page; if it refuses, both stay as they were.
  if (FAILED(output_->DeletePage(n))) return 0;
  RemovePageSlots(n);
  return 1;
}

void CPublishDocument::RemovePageSlots(int n) {
  int live = 0;
  for (auto at = pages_.begin(); at != pages_.end(); ++at) {
    if (++live != n) continue;
    pages_.erase(at);
    // Must leave at once, because erasing ends the validity of the iterator. A number without a
    // page erases nothing.
    return;
  }
}

// The slots refer to templatePages_, so the two are cleared together. The template itself stays,
// which lets BuildPublication start over.
void CPublishDocument::ClearPages() {
  output_.Clear();
  copied_.Clear();
  pages_.clear();
  templatePages_.clear();
  hasTemplatePages_ = false;
}

PublishPageSlots* CPublishDocument::LivePage(int n) {
  return const_cast<PublishPageSlots*>(static_cast<const CPublishDocument*>(this)->LivePage(n));
}

// Counts from 1; 0, a negative number or one past the end gives null.
const PublishPageSlots* CPublishDocument::LivePage(int n) const {
  int live = 0;
  for (const PublishPageSlots& slots : pages_) {
    if (++live == n) return &slots;
  }
  return nullptr;
}

int CPublishDocument::LivePageCount() const { return static_cast<int>(pages_.size()); }

void CPublishDocument::SetTextTemplates(const wchar_t* header, const wchar_t* footer, const wchar_t* title,
                                        const wchar_t* description) {
  const std::wstring texts[] = {header ? header : L"", footer ? footer : L"", title ? title : L"",
                                description ? description : L""};
  // Compared before the members are overwritten, so setting the same texts again keeps the
  // expanded ones.
  if (texts[0] != header_ || texts[1] != footer_ || texts[2] != title_ || texts[3] != description_) memo_.ForgetTexts();
  header_ = texts[0];
  footer_ = texts[1];
  title_ = texts[2];
  description_ = texts[3];
  // Taken once here, so all pages filled afterwards show the same date and time, even when filling
  // takes a while.
  GetLocalTime(&stamp_);
}

void CPublishDocument::FillHeadersAndFooters() {
  if (!output_) return;
  const PausedViews paused(output_.get());
  const int pages = LivePageCount();
  for (int page = 1; page <= pages; ++page) {
    const PublishPageInfo* info = LivePage(page)->info;
    if (!info->hasHeader && !info->hasFooter) continue;
    // Expanded page by page because the page number is an input. There is no photo here, hence the
    // null path and the -1 for photo number and count. The results come in the order of the
    // templates, header first.
    const std::vector<std::wstring> texts =
        memo_.Expand(stamp_, nullptr, nullptr, {header_.c_str(), footer_.c_str()}, kTextLength, -1, -1, page, pages);
    if (info->hasHeader) SetHeaderText(page, texts[0].c_str());
    if (info->hasFooter) SetFooterText(page, texts[1].c_str());
  }
}

int CPublishDocument::SetLayerText(int page, int layer, int present, const wchar_t* text) {
  if (!output_ || !present || output_->GetPageCount() < page) return 0;
  // Selects the objects of the layer because SetSelectedText writes to whatever is selected.
  if (!SelectLayerObjects(output_.get(), page, layer)) return 0;
  return SetSelectedText(text, output_.get());
}

int CPublishDocument::SetHeaderText(int page, const wchar_t* text) {
  const PublishPageSlots* slots = LivePage(page);
  return slots ? SetLayerText(page, kLayerHeader, slots->info->hasHeader, text) : 0;
}

int CPublishDocument::SetFooterText(int page, const wchar_t* text) {
  const PublishPageSlots* slots = LivePage(page);
  return slots ? SetLayerText(page, kLayerFooter, slots->info->hasFooter, text) : 0;
}

// `k` counts from 0 in the layer's object order. It names the frame's own text because hasTitle
// and hasDescription are set only when the layer has as many texts as there are frames.
int CPublishDocument::SetFrameText(int page, int k, const wchar_t* text, int layer) {
  const std::vector<tagOBJECTDATA> objects = LayerObjects(output_.get(), page, layer);
  if (k < 0 || static_cast<size_t>(k) >= objects.size() || !SelectObject(output_.get(), objects[k])) return 0;
  return SetSelectedText(text, output_.get());
}

int CPublishDocument::SetImageTexts(int frame, const wchar_t* title, const wchar_t* description) {
  int page = 0, index = 0;
  const PublishFrame* found = FindFrame(frame, &page, &index);
  if (!found || (!found->hasTitle && !found->hasDescription)) return 0;
  // Combined with &= so that a title that fails doesn't keep the description from being written;
  // the result is 1 when each text the frame has went through.
  int written = 1;
  if (found->hasTitle) written &= SetFrameText(page, index, title ? title : L"", kLayerPhotoTitles);
  if (found->hasDescription)
    written &= SetFrameText(page, index, description ? description : L"", kLayerPhotoDescriptions);
  return written;
}

// Works on the current selection, so the caller must select first.
int CPublishDocument::SetSelectedText(const wchar_t* text, IOrvDocument* document) {
  COrvSmartPtr<IOrvTransportCore> core;
  if (!document || FAILED(document->QueryInterface(IID_IOrvTransportCore, reinterpret_cast<void**>(&core))) || !core)
    return 0;
  void* channel = nullptr;
  if (FAILED(core->OpenDocumentChannel(&channel))) return 0;
  std::vector<uint8_t> charset(kCharsetRecordSize, 0);
  auto* record = reinterpret_cast<tagORVTRANSPORTHEADER_RT*>(charset.data());
  record->size = kCharsetRecordSize;
  record->type = kRecordSetCharset;
  record->id = kNoStyle;
  // The charset is a single byte right behind the header; the rest of the 40 bytes stay zero.
  charset[sizeof(tagORVTRANSPORTHEADER_RT)] = KvdGetUserDefaultCharSet();
  // The text goes first and the charset second, and a text that fails stops the charset. The
  // channel is closed either way.
  const bool written = SUCCEEDED(WriteTextRecord(core.get(), channel, text, kWriteModeSelection)) &&
                       SUCCEEDED(core->SendRecord(record, kWriteModeSelection, channel));
  core->CloseChannel(channel, 0);
  return written ? 1 : 0;
}

// Keeps copies, so the caller's structs may go. Adding output pages advances the kept date and a
// new build doesn't turn it back, so a build that should begin at a given month needs this call
// first.
void CPublishDocument::SetCalendarSettings(const PublishCalendarSettings* settings,
                                           const CalendarTextStyle* yearStyle) {
  hasCalendar_ = settings != nullptr;
  calendar_ = settings ? *settings : PublishCalendarSettings{};
  hasYearStyle_ = yearStyle != nullptr;
  yearStyle_ = yearStyle ? *yearStyle : CalendarTextStyle{};
}

void CPublishDocument::SetOwnCalendarNames(const tagORVTRANSPORTHEADER_RT* record) {
  ownNames_.clear();
  if (!record) return;
  const auto* bytes = reinterpret_cast<const uint8_t*>(record);
  // Copies as many bytes as the record's size field says, header included, so that field must be
  // right and the caller may free the record afterwards.
  ownNames_.assign(bytes, bytes + record->size);
}
