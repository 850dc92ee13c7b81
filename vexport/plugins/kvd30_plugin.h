// SPDX-License-Identifier: GPL-3.0-or-later
// The import plug-in of documents of format 3.0, the compound files of the pack's own document:
// the file is opened as a whole document of the pack through the document object's control
// face, which reports its loading to the caller's progress; the document then sends itself to
// the caller's channel as transport records.
#pragma once

#include <cstdint>

#include "kba/orv_progress.h"
#include "vexport/model/progress.h"
#include "vexport/plugins/import_only_plugin.h"

namespace vexport {

class CDoc_IUnknown;

// The import option the caller sends with the value of its own setting; the older model's
// groups read it while the document sends itself. 0 at every import's start.
constexpr uint32_t kKvd30GroupOption = 150;
int32_t Kvd30GroupOption();

// Placement flag of the caller: the document keeps its place whatever the target.
constexpr uint32_t kKvd30KeepPlacement = 0x20000;

// A progress sink over the caller's progress for the time of one load; not counted.
class CLoadProgressCtrl final : public IOrvaneProgressCtrl {
 public:
  explicit CLoadProgressCtrl(IOrvProgress* progress) : progress_(progress) {}
  HRESULT QueryInterface(REFIID iid, void** object) override;
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  HRESULT Show(int32_t) override { return 1; }
  HRESULT SetText(const char*) override { return 1; }
  // The percentage as a fraction of the caller's range; 1 without a progress.
  HRESULT SetPercent(int32_t percent, int32_t value) override;

 private:
  IOrvProgress* progress_;
};

// One import: the loaded document object (one reference), the placement offset and the
// caller's progress (one reference, or null).
struct Kvd30Import {
  CDoc_IUnknown* document = nullptr;
  POINT offset{};
  IOrvProgress* progress = nullptr;
  ~Kvd30Import();
};

class CIEKvd30Plugin final : public CImportOnlyPlugin {
 public:
  // A file source: the document loaded whole; its load error as it came, E_INVALIDARG for
  // another source.
  HRESULT BeginImport(IUnknown* document, IUnknown* progress, tagORVIESOURCE* source, uint32_t flags,
                      uint32_t* state, uint64_t* job) override;
  HRESULT PrepareImport(intptr_t, uint32_t, uint64_t job) override { return job ? S_OK : E_INVALIDARG; }
  // Option 150 is kept for the document's send (S_OK); others are not known (S_FALSE).
  HRESULT SetImportOption(uint32_t id, intptr_t value, uint32_t state, uint64_t job) override;
  // The document sent into the channel; a target wholly left of and above the origin moves it
  // there unless the caller keeps its placement. The send's first failure.
  HRESULT RunImport(IOrvTransportCore* core, void* channel, const RECT* insertion, void* import,
                    const SIZE* default_extent, uint32_t state, uint64_t job) override;
  HRESULT EndImport(uint32_t state, uint64_t job) override;
};

}  // namespace vexport
