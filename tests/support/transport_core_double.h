// SPDX-License-Identifier: GPL-3.0-or-later
// The transport core a test stands in for: a test writes what it sends and what its channel
// holds; opening and closing channels is not for the test doubles (E_NOTIMPL).
#pragma once

#include "kba/orv_transport.h"

namespace kelvo::test {

// Fails each channel, import, export, clipboard and drop call with E_NOTIMPL and does nothing
// else, apart from clearing one pointer in GetChannelRecord. A test derives from it and overrides
// the calls its case needs; the rest keep failing in a way the calling code can see. It holds no
// state, so calls may come in any order and leave nothing to release. Other out parameters stay as
// the caller left them, so the HRESULT has to be looked at before they are read.
struct CoreWithoutChannels : IOrvTransportCore {
  HRESULT OpenChannel(IUnknown*, IOrvStyleManager*, void**, int32_t, int32_t, int32_t, int32_t) override {
    return E_NOTIMPL;
  }
  HRESULT OpenDocumentChannel(void**) override { return E_NOTIMPL; }
  HRESULT OpenMappedChannel(IUnknown*, void**) override { return E_NOTIMPL; }
  HRESULT OpenMappedDocumentChannel(void**) override { return E_NOTIMPL; }
  // Closing fails just as opening does, so a test that hands out a channel of its own overrides
  // both ends.
  HRESULT CloseChannel(void*, intptr_t) override { return E_NOTIMPL; }
  HRESULT SetChannelOption(void*, uint32_t, intptr_t) override { return E_NOTIMPL; }
  // A caller that looks at the pointer instead of the result finds no record; a null argument is
  // allowed and skipped.
  HRESULT GetChannelRecord(void*, tagORVTRANSPORTHEADER_RT** record) override {
    if (record) *record = nullptr;
    return E_NOTIMPL;
  }
  HRESULT OpenImportFile(int32_t, const wchar_t*, IUnknown*, void**, uint32_t) override { return E_NOTIMPL; }
  HRESULT OpenImportData(int32_t, IDataObject*, IUnknown*, void**, uint32_t) override { return E_NOTIMPL; }
  HRESULT PlaceImport(void*, IUnknown*, const uint32_t*, const intptr_t*, uint32_t) override { return E_NOTIMPL; }
  HRESULT CloseImport(void*) override { return E_NOTIMPL; }
  HRESULT OpenExportFile(REFCLSID, int32_t, const wchar_t*, IUnknown*, void**, uint32_t, const SIZE*, int32_t) override {
    return E_NOTIMPL;
  }
  HRESULT OpenExportData(REFCLSID, int32_t, IDataObject*, IUnknown*, void**, uint32_t, const SIZE*, int32_t) override {
    return E_NOTIMPL;
  }
  HRESULT CloseExport(void*, intptr_t) override { return E_NOTIMPL; }
  HRESULT CloseExportAgain(void*, intptr_t) override { return E_NOTIMPL; }
  HRESULT CopyToClipboard(const void*, intptr_t) override { return E_NOTIMPL; }
  // The object pointer is not cleared on this failure, so the caller sets it to null beforehand.
  HRESULT CreateDataObject(IDataObject**, const void*, intptr_t) override { return E_NOTIMPL; }
  HRESULT CanPaste(IDataObject*, intptr_t) override { return E_NOTIMPL; }
  HRESULT PasteData(int32_t, int32_t, IDataObject*, uint32_t, const void*) override { return E_NOTIMPL; }
  HRESULT DropData(IOrvView*, IDataObject*, const POINT*, uint32_t, const void*) override { return E_NOTIMPL; }
  HRESULT ImportFilePlaced(int32_t, const wchar_t*, IUnknown*, void*, const RECT*, const tagORVIMPORTPLACEMENT*) override {
    return E_NOTIMPL;
  }
  HRESULT ExportFile(const wchar_t*, int32_t, int32_t, int32_t, const uint32_t*, const intptr_t*, uint32_t) override {
    return E_NOTIMPL;
  }
  HRESULT InsertFile(IOrvView*, const wchar_t*, const POINT*, int32_t) override { return E_NOTIMPL; }
  HRESULT SaveDocument(const wchar_t*, int32_t, const uint32_t*, const intptr_t*, uint32_t) override { return E_NOTIMPL; }
};

}  // namespace kelvo::test
