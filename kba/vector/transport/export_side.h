// SPDX-License-Identifier: GPL-3.0-or-later
// `COrvExportSide`, a page document's own receiver of transport records: every record that
// another document, a plug-in or the clipboard sends to the document becomes document content
// here. Styles go into the style manager (merged with equal ones), pages, layers, guide lines,
// palettes and the page setup into the document when the transfer's options take them, and
// drawing objects are made by class, loaded from their record and inserted on the current page
// and layer, inside the groups that their begin and end records open and close. Every record
// passes the transport's record check before a handler reads it.
#pragma once

#include <cstdint>

#include "kba/orv_document.h"
#include "kba/orv_transport.h"
#include "kba/orv_unknown.h"
#include "kba/vector/calendar/calendar_context.h"

class CDocUnknown;
struct ExportContext;

// Receive flags.
constexpr uint32_t kReceiveApplyToSelection = 0x1;
constexpr uint32_t kReceiveSelect = 0x2;
constexpr uint32_t kReceiveClearSelection = 0x4;

// Options of the export side (SetOption), each on bit 0 of its value unless said otherwise.
enum : uint32_t {
  kSideOptionSelectReceived = 1,
  kSideOptionClearSelection = 2,  // now, whatever the value
  kSideOptionLayers = 3,
  kSideOptionWantedPages = 4,
  kSideOptionGuideLines = 5,
  kSideOptionAllPages = 6,
  kSideOptionWantedPage = 7,  // the page index itself
  kSideOptionDropPosition = 8,  // the value points to two i32
  kSideOptionHitTolerance = 9,  // the tolerance itself
  kSideOptionSetupAndPalettes = 10,
};

// The side shares its document's identity and count: a channel that holds it holds the document,
// and the document answers for it (IOrvTransportSide), so that a document is a receiver itself.
class COrvExportSide final : public COrvUnknownNested<IOrvTransportSide> {
 public:
  explicit COrvExportSide(CDocUnknown* aggregate);

  HRESULT Receive(tagORVTRANSPORTHEADER_RT* record, uint32_t flags, void* context) override;
  HRESULT Begin(void** context, intptr_t value) override;
  HRESULT End(void* context, intptr_t value) override;
  HRESULT SetOption(void* context, uint32_t option, intptr_t value) override;

 private:
  HRESULT Handle(tagORVTRANSPORTHEADER_RT* record, uint32_t flags, ExportContext& context);
  HRESULT ReceiveStyle(tagORVTRANSPORTHEADER_RT* record, ExportContext& context);
  HRESULT ReceivePage(const tagORVTRANSPORTHEADER_RT* record, ExportContext& context);
  HRESULT ReceiveGuideLines(const tagORVTRANSPORTHEADER_RT* record, const ExportContext& context);
  HRESULT ReceivePageEnd(ExportContext& context);
  HRESULT ReceiveLayer(tagORVTRANSPORTHEADER_RT* record, ExportContext& context);
  HRESULT ReceiveZoomState(ExportContext& context);
  HRESULT ReceivePalette(const tagORVTRANSPORTHEADER_RT* record, const ExportContext& context);
  HRESULT ReceiveObject(REFCLSID clsid, const tagORVTRANSPORTHEADER_RT* record, uint32_t flags,
                        ExportContext& context);
  HRESULT ReceiveCalendarLayout(const tagORVTRANSPORTHEADER_RT* record, uint32_t flags, ExportContext& context);
  HRESULT ReceiveGroupBegin(REFCLSID clsid, const tagORVTRANSPORTHEADER_RT* record, ExportContext& context);
  HRESULT ReceiveGroupEnd(const tagORVTRANSPORTHEADER_RT* record, uint32_t flags, ExportContext& context);
  // Selects the finished outermost group alone, dissolves it when it is too small and puts the
  // earlier selection back; whether a result stands for the group, and which.
  bool FinishGroup(tagOBJECTDATA& begin, uint32_t flags, const ExportContext& context, tagOBJECTDATA* result);
  HRESULT ReceiveDrop(tagORVTRANSPORTHEADER_RT* record, uint32_t flags, const ExportContext& context);
  HRESULT ApplyToSelection(const tagORVTRANSPORTHEADER_RT* record);
  // Makes the object of the class from the record and inserts it on the current page and layer,
  // linked to the innermost open group.
  HRESULT InsertFromRecord(REFCLSID clsid, const tagORVTRANSPORTHEADER_RT* record, const ExportContext& context,
                           tagOBJECTDATA* placed);
  void SelectReceived(const tagOBJECTDATA& placed, uint32_t flags, const ExportContext& context);

  CDocUnknown* const aggregate_;
  // The language of the calendar records, made on the first of them, kept for later ones.
  CalendarContextHolder calendar_;
};
