// SPDX-License-Identifier: GPL-3.0-or-later
// The publication model of the print publisher: a template document (a page document whose
// layers carry photo frames, texts and calendar markup) and the publication built from it, with
// the photo frames of every output page and the photos placed in them, the header, footer, title
// and description texts, and the calendar blocks run on every page. Every change to a document
// is made while the document's views are paused.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "kba/orv_document.h"
#include "kba/orv_global.h"
#include "kba/orv_unknown.h"
#include "kba/orv_view.h"
#include "klu/publish/publisher/calendar_records.h"
#include "klu/publish/publisher/copied_content.h"
#include "klu/publish/publisher/publication_memo.h"
#include "klu/publish/publisher/publish_blocks.h"
#include "klu/publish/publisher/template_descriptor.h"

struct GridFrameStyle;
struct GridTextStyle;

// One photo frame of a template page: its corners as the engine gives them (top left, top
// right, bottom right, bottom left of the frame's own, perhaps rotated, frame).
struct PublishFrame {
  int32_t corners[8];
  int hasTitle;
  int hasDescription;
};

struct PublishPageInfo {
  int count = 0;
  std::vector<PublishFrame> frames;
  int hasFooter = 0;
  int hasHeader = 0;
};

// The picture placed in a frame: all zero while the frame is empty.
struct PublishPlacedImage {
  tagOBJECTDATA object;
  int fitMode;
  int orientation;
  int64_t value;
};

// One output page: its template page's frames and the pictures placed in them.
struct PublishPageSlots {
  const PublishPageInfo* info = nullptr;
  std::vector<PublishPlacedImage> images;
};

// A text band of a generated grid and the frame drawn around it (null: none).
struct GridTextBand {
  const GridTextStyle* style = nullptr;
  const GridFrameStyle* frame = nullptr;
};

class CPublishDocument {
 public:
  CPublishDocument() = default;
  ~CPublishDocument();
  CPublishDocument(const CPublishDocument&) = delete;
  CPublishDocument& operator=(const CPublishDocument&) = delete;

  // Preset n's settings and its name; null and zeroed settings for n outside the list.
  static const wchar_t* GetPreset(const PublishPresetList* list, int n, PublishCalendarSettings* settings);

  // Set-up: the engine's global object; 1 when ready.
  int InitEngine();
  // Discards the publication and the template; 1.
  int Reset();

  // Takes the document as the template in the format (-1 keeps it) with layers 0 to 10, reads
  // its calendar blocks and shows their preview. 1 on success.
  int SetTemplate(IUnknown* document, int width, int height, int left, int top, int right, int bottom);
  int LoadTemplate(IUnknown* document, int width, int height, int left, int top, int right, int bottom);
  void CollectTemplateBlocks();
  int ReadTemplatePages();
  int ReadTemplatePage(int page, PublishPageInfo& info);
  void RefreshCalendarPreview();

  // Builds the output document anew from the template, an earlier one and its pages given up; 1
  // on success, else both documents go.
  int BuildPublication(int clearTemplateTexts);
  int AddOutputPage(int page, const PublishPageInfo* info, const CopiedContent* content);
  int AppendPage(int n);
  int DeletePage(int n);
  void RemovePageSlots(int n);
  void ClearPages();

  // Texts.
  void SetTextTemplates(const wchar_t* header, const wchar_t* footer, const wchar_t* title, const wchar_t* description);
  void FillHeadersAndFooters();
  int SetHeaderText(int page, const wchar_t* text);
  int SetFooterText(int page, const wchar_t* text);
  int SetFrameText(int page, int k, const wchar_t* text, int layer);
  int SetImageTexts(int frame, const wchar_t* title, const wchar_t* description);
  int SetSelectedText(const wchar_t* text, IOrvDocument* document);

  // Calendars.
  void SetCalendarSettings(const PublishCalendarSettings* settings, const CalendarTextStyle* yearStyle);
  void SetCalendarDataName(const wchar_t* name) { calendarDataName_ = name ? name : L""; }
  // The own calendar names record (type 81), copied; null removes it.
  void SetOwnCalendarNames(const tagORVTRANSPORTHEADER_RT* record);
  const std::vector<uint8_t>& GetOwnCalendarNames() const { return ownNames_; }
  const PublishCalendarSettings* GetCalendarSettings() const { return hasCalendar_ ? &calendar_ : nullptr; }

  // Photo frames and placement.
  int PlaceImage(int frame, const wchar_t* path, int fitMode, int orientation, int64_t value);
  int RemoveImage(int frame);
  const PublishFrame* FindFrame(int frame, int* page, int* indexInPage) const;
  int GetLastFrameIndex(int& last) const;
  int IsFrameLandscape(int frame, int& landscape) const;
  int GetPlacedImage(int frame, int* fitMode, int* orientation, int64_t* value) const;
  int GetOutputPageCount() const;
  // The frame drawn with the highlight pen in the preview; -1 for none.
  int GetHighlightedFrame() const { return highlightedFrame_; }
  void SetHighlightedFrame(int frame) { highlightedFrame_ = frame; }
  // Preview: a view of the output document on the window showing the whole of page 1, and the
  // frames of the page a view shows with their window corners and bounds.
  int CreatePreviewView(HWND window, IOrvView** view);
  int GetFrameCorners(IOrvView* view, int frame, POINT corners[4]) const;
  int GetFrameBounds(IOrvView* view, int frame, RECT* bounds) const;
  int GetFrameRange(IOrvView* view, int* first, int* last) const;
  // The empty frames of the page hatched, the highlighted frame outlined in red.
  void DrawFramePlaceholders(IOrvView* view, int page, HDC dc) const;

  // Generated layouts: a grid of photo cells, and sheets of packed photo sizes.
  int GenerateGrid(int background, int width, int height, int left, int top, int right, int bottom, int columns,
                   int rows, int columnGap, int rowGap, const GridFrameStyle* photoFrame, const GridTextBand& header,
                   const GridTextBand& footer, const GridTextBand& title, const GridTextBand& description,
                   const wchar_t* imagePath);
  int GenerateSheets(int width, int height, int left, int top, int right, int bottom, int spacing, const SIZE* sizes,
                     const int32_t* counts, int n);

  // The publication leaving the publisher: saved in the format of the file name's extension (a
  // PDF document of every page, or what the plug-in of the extension writes), or saved into a private temporary file that the drawing program is started
  // on. 1 on success, 0 without an output document or on failure.
  int SaveDocument(const wchar_t* path) const;
  int ExportToDrawingProgram() const;
  // The publication handed over to the vector editor tab with its undo recording resumed; from
  // then on the editor alone holds it and the model has neither it nor the template. 0 without
  // an output document or when no editor took it, and the publication stays as it was.
  int OpenInVectorEditor();

  IOrvGlobal* GetGlobal() const { return global_.get(); }
  IOrvDocument* GetTemplateDocument() const { return template_.get(); }
  IOrvDocument* GetOutputDocument() const { return output_.get(); }
  const CPublishBlocks& GetBlocks() const { return blocks_; }
  const SYSTEMTIME& GetTimeStamp() const { return stamp_; }

 private:
  PublishPageSlots* LivePage(int n);
  const PublishPageSlots* LivePage(int n) const;
  int LivePageCount() const;
  PublishPlacedImage* PlacedEntry(int frame);
  int SetLayerText(int page, int layer, int present, const wchar_t* text);
  void ClearTemplateTexts();
  int MakeOutputLayers();
  int CopyMasterContent();
  int BuildPages();
  void GenerateBlocks(IOrvDocument* document, int page, int layer, bool advance);
  int LinkPicture(IOrvDocument* output, const PublishFrame& frame, int page, const PictureSource& source, int fitMode,
                  int orientation);
  void WritePhotoTexts(int frame, const wchar_t* path);
  int DeletePicture(tagOBJECTDATA object);
  int FrameRangeOfPage(int page, int* first, int* last) const;
  static void OnEnginePaint(void* model, IUnknown* document, uint32_t event, void* data);

  COrvSmartPtr<IOrvGlobal> global_;
  void* paintHook_ = nullptr;
  int highlightedFrame_ = -1;
  COrvSmartPtr<IOrvDocument> template_;
  CopiedContent copied_;
  std::vector<PublishPageInfo> templatePages_;
  bool hasTemplatePages_ = false;
  COrvSmartPtr<IOrvDocument> output_;
  std::list<PublishPageSlots> pages_;
  std::wstring header_, footer_, title_, description_;
  SYSTEMTIME stamp_{};
  bool hasCalendar_ = false;
  PublishCalendarSettings calendar_{};
  std::vector<uint8_t> ownNames_;
  bool hasYearStyle_ = false;
  CalendarTextStyle yearStyle_{};
  std::wstring calendarDataName_;
  CPublishBlocks blocks_;
  // What one build leaves for the next: the photos' and pages' texts and the photos' pictures.
  CPublicationMemo memo_;
};
