// SPDX-License-Identifier: GPL-3.0-or-later
// The plug-in that reads and writes vector packages for the page engine, and the transport side
// its exports receive the document's records through.
//
// Exports go to a stream (a zip archive, or with option 104 set to 0 the bare packet stream)
// or to a data object (always the bare packet stream, under the package's registered clipboard
// format). Imports come from a file (a zip archive), a stream (the bare packet stream from its
// position) or a data object. The engine's calls carry the transfer's handle as their job value;
// the page table of the import under way is what GetSourcePages answers.
#pragma once

#include <cstdint>
#include <vector>

#include "kba/kim.h"
#include "kba/orv_plugin.h"
#include "kba/orv_progress.h"
#include "kba/orv_unknown.h"
#include "vexport/plugins/package_images.h"
#include "vexport/plugins/package_stream.h"
#include "vexport/plugins/plugin_server.h"

namespace vexport {

// Header options a package's transport side takes.
enum PackageSideOption : uint32_t {
  kOptionHeaderValue = 100,    // the header's option word
  kOptionSetFlags = 101,       // header flags set
  kOptionClearFlags = 102,     // header flags cleared
  kOptionZip = 104,            // a stream target gets an archive (1, the default) or the bare stream
  kOptionHighCompression = 105,
  kOptionSkipType40 = 106,     // records of type 40 are not written
};

// Import placement flags the plug-in reports.
constexpr uint32_t kImportCentres = 0x20;
constexpr uint32_t kImportKeepsPlacement = 0x100;

// One export: its target (the caller's, alive until the export ends) and the packet stream
// written for a data-object target.
struct PackageExport {
  tagORVIESOURCE* target = nullptr;
  std::vector<PackagePage> pages;
  std::vector<uint8_t> package;
};

// One import: the packet stream read from the source, whole, and its reader.
struct PackageImport {
  std::vector<uint8_t> package;
  PackageStreamReader reader;
  IOrvProgress* progress = nullptr;  // one reference, or null
  ~PackageImport();
};

class CEKvd40TransportSide final : public COrvUnknown<IOrvTransportSide, IID_IOrvTransportSide> {
 public:
  explicit CEKvd40TransportSide(PackageExport* job) : job_(job), writer_(job->pages) {}
  ~CEKvd40TransportSide() override;

  // S_OK when a packet was written, S_FALSE when the record was skipped or has no stored form.
  HRESULT Receive(tagORVTRANSPORTHEADER_RT* record, uint32_t flags, void* context) override;
  HRESULT Begin(void** context, intptr_t value) override;
  // Writes the package into the target stream, or keeps it for the data object.
  HRESULT End(void* context, intptr_t value) override;
  HRESULT SetOption(void* context, uint32_t option, intptr_t value) override;

 private:
  HRESULT WriteArchive(const std::vector<uint8_t>& content);

  PackageExport* job_;
  PackageStreamWriter writer_;
  KimPacketImages images_;
  bool started_ = false;  // a record has arrived
  bool ended_ = false;
  bool zip_ = true;
  bool high_compression_ = false;
  bool skip_type_40_ = false;
  HIMAGE preview_ = 0;  // the preview kept for the archive, one reference
};

class CIEKvd40Plugin final : public COrvUnknown<IOrvIEPlugin, IID_IOrvIEPlugin>, CModuleObject {
 public:
  ~CIEKvd40Plugin() override;

  HRESULT BeginExport(IOrvTransportCore* core, IUnknown* progress, tagORVIESOURCE* target, uint32_t pages,
                      const SIZE* page_sizes, uint32_t* state, uint64_t* job) override;
  HRESULT PrepareExport(intptr_t value, uint32_t state, uint64_t job) override;
  HRESULT GetExportSide(IOrvTransportSide** side, uint32_t state, uint64_t job) override;
  // A data-object target receives the package; the export's handle goes.
  HRESULT FinishExport(uint32_t state, uint64_t job) override;
  HRESULT AbortExport(uint32_t state, uint64_t job) override;

  // Reads the source's package whole and checks its header: E_FAIL for a package this plug-in
  // does not read. `state` gets kImportCentres, and kImportKeepsPlacement for a package whose
  // objects keep their own placement.
  HRESULT BeginImport(IUnknown* document, IUnknown* progress, tagORVIESOURCE* source, uint32_t flags,
                      uint32_t* state, uint64_t* job) override;
  HRESULT PrepareImport(intptr_t value, uint32_t state, uint64_t job) override;
  // The page table of the import under way (a PackagePage per page) and its page count.
  HRESULT GetSourcePages(void** pages, uint32_t* count) override;
  HRESULT SetImportOption(uint32_t id, intptr_t value, uint32_t state, uint64_t job) override;
  // Sends every packet as a run-time record into the channel, the images behind packets loaded
  // into their records' fields for the call; stops at the first failure.
  HRESULT RunImport(IOrvTransportCore* core, void* channel, const RECT* insertion, void* import,
                    const SIZE* default_extent, uint32_t state, uint64_t job) override;
  HRESULT EndImport(uint32_t state, uint64_t job) override;

 private:
  PackageImport* current_ = nullptr;  // the import under way
};

}  // namespace vexport
