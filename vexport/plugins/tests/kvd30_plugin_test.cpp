// SPDX-License-Identifier: GPL-3.0-or-later
// The import plug-in of format 3.0 documents on files the Python writer and the control face
// make: only file names are taken; a load error comes back unchanged; the load is reported to
// the caller's progress in its first part, and the former progress sink is back afterwards; the
// document sends itself placed by the target when the target lies wholly above and left of the
// origin; option 150 is kept and reset at each import.
#include "vexport/plugins/kvd30_plugin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "kba/orv_filters.h"
#include "kba/orv_unknown.h"
#include "platform/ui/clipboard.h"
#include "platform/win/global_memory.h"
#include "tests/support/test_support.h"
#include "vexport/model/document.h"
#include "vexport/objects/document_identity.h"
#include "vexport/objects/document_storage.h"
#include "vexport/plugins/document_control.h"
#include "vexport/plugins/module_controls.h"
#include "vexport/objects/tests/export_core.h"

namespace {

using namespace vexport;
namespace fs = std::filesystem;

fs::path Written(const std::string& name, const std::vector<std::string>& options = {}) {
  const fs::path file = kelvo::test::MakeTempDir("kvd30") / name;
  std::vector<std::string> args{(kelvo::test::SourceDir() / "vexport/plugins/tests/kvd30_writer.py").string(),
                                file.string()};
  args.insert(args.end(), options.begin(), options.end());
  // The check is an EXPECT because ASSERT would return without a value, which a function returning
  // a path cannot do. If the writer fails, the path is still returned and its error output appears
  // in the test's message.
  const auto run = kelvo::test::RunProgram("/usr/bin/python3", args);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  return file;
}

// A document saved by the control face with one bitmap 1 x 1 inch at (10 mm, 20 mm).
fs::path SavedWithBitmap(const std::string& name) {
  const fs::path file = kelvo::test::MakeTempDir("kvd30-saved") / name;
  auto* owner = new CDoc_IUnknown(nullptr);
  owner->AddRef();
  IOrvaneControl2* control = nullptr;
  IOrvaneDocument2* faces = nullptr;
  owner->QueryInterface(IID_IOrvaneControl2, reinterpret_cast<void**>(&control));
  owner->QueryInterface(IID_IOrvaneDocument2, reinterpret_cast<void**>(&faces));
  EXPECT_EQ(control->OpenDocument(nullptr, kOpenNew, nullptr, nullptr, nullptr), S_OK);
  // The document is fetched after OpenDocument has made a new one. The layer added to it is called
  // "Back", and the paste further down names its layer by the same text, so the two must be
  // changed together.
  CKWDoc* document = owner->Storage()->GetDocument();
  document->AddPage(nullptr, 0);
  document->AddPage(nullptr, 0);
  document->AddLayer("Back", 1, 0, 1, 0, 1);
  BITMAPINFOHEADER header{sizeof(BITMAPINFOHEADER), 96, 96, 1, 24, 0, 0, 0, 0, 0, 0};
  // 96 pixels of 3 bytes make rows of 288 bytes. That is already a multiple of 4, so the DIB needs
  // no row padding; another width could need some here.
  const size_t bytes = sizeof header + 96 * 96 * 3;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes);
  auto* memory = static_cast<uint8_t*>(GlobalLock(block));
  // The fill covers the header's bytes too, so the header has to be copied in after it. The pixels
  // keep 0x40 in all three channels, an even grey.
  std::memset(memory, 0x40, bytes);
  std::memcpy(memory, &header, sizeof header);
  GlobalUnlock(block);
  OpenClipboard(nullptr);
  EmptyClipboard();
  // From here the clipboard owns the block, so it is neither freed nor written to again in this
  // function.
  SetClipboardData(CF_DIB, block);
  CloseClipboard();
  IDataObject* data = nullptr;
  EXPECT_EQ(OleGetClipboard(&data), S_OK);
  view::CScrMapper* mm = nullptr;
  EXPECT_EQ(faces->CreateMapper(&mm, 1), S_OK);
  const tagORVRECTD destination{0, 100, 0, 100};
  const double anchor[2] = {10, 20};
  EXPECT_EQ(control->PasteDataEx(data, 1, "Back", mm, &destination, anchor, nullptr, nullptr), S_OK);
  EXPECT_EQ(control->SaveDocument(file.c_str(), kSaveAs, nullptr), S_OK);
  // The mapper goes back through the interface that created it, so this has to come before that
  // interface is released.
  faces->FreeMapper(mm);
  data->Release();
  faces->Release();
  control->Release();
  owner->Release();
  return file;
}

// The source points into the caller's string and holds no copy. The string must outlive the source
// and stay unchanged while it is in use, which is why callers declare it beside the source.
tagORVIESOURCE FileSource(const fs::path& file, std::wstring* path) {
  *path = file.wstring();
  tagORVIESOURCE source{};
  source.kind = kEndpointPath;
  source.path = path->data();
  return source;
}

// A progress that keeps what it was asked.
class Progress final : public COrvUnknown<IOrvProgress, IID_IOrvProgress> {
 public:
  std::vector<std::string> calls;
  HRESULT Step(const float* fraction, HINSTANCE, const char*) override {
    // A null fraction is recorded as "step -1.000000", so it cannot be mistaken for real progress.
    // std::to_string writes six decimals, which the expected texts have to match.
    calls.push_back("step " + std::to_string(fraction ? *fraction : -1));
    return 0;
  }
  HRESULT ShowBar(int show) override {
    calls.push_back("show " + std::to_string(show));
    return S_OK;
  }
  HRESULT PushRange(uint32_t count, const float* weights, int) override {
    // Two weights are read whatever the count is, so this double needs a caller that pushes at
    // least two ranges.
    calls.push_back("ranges " + std::to_string(count) + " " + std::to_string(weights[0]) + " " +
                    std::to_string(weights[1]));
    return S_OK;
  }
  HRESULT NextRange() override {
    calls.push_back("next");
    return S_OK;
  }
  HRESULT SetDelay(int32_t, int) override { return S_OK; }
};

// Holds one reference to the plug-in for a scope, so it is dropped even when an ASSERT leaves the
// test early.
struct Plugin {
  CIEKvd30Plugin* plugin = new CIEKvd30Plugin;
  Plugin() { plugin->AddRef(); }
  ~Plugin() { plugin->Release(); }
};

TEST(Kvd30Plugin, TakesOnlyFileNamesAndGivesLoadErrorsBack) {
  Plugin p;
  CDoc_IUnknown* host = new CDoc_IUnknown(nullptr);
  host->AddRef();
  uint32_t state = 0;
  uint64_t job = 0;
  tagORVIESOURCE stream{};
  stream.kind = kEndpointStream;
  EXPECT_EQ(p.plugin->BeginImport(host, nullptr, &stream, 0, &state, &job), E_INVALIDARG);
  std::wstring path;
  tagORVIESOURCE written = FileSource(Written("plain.kvd"), &path);
  // The source is a readable file name this time, which leaves the null first argument as the
  // reason for the refusal.
  EXPECT_EQ(p.plugin->BeginImport(nullptr, nullptr, &written, 0, &state, &job), E_INVALIDARG);
  std::wstring other;
  const struct {
    fs::path file;
    HRESULT result;
  } cases[] = {
      {Written("locked.kvd", {"protected"}), kDocumentProtected},
      {kelvo::test::MakeTempDir("kvd30-missing") / "missing.kvd", E_FAIL},
      {Written("picture.doc"), E_FAIL},
  };
  for (const auto& c : cases) {
    tagORVIESOURCE source = FileSource(c.file, &other);
    // Cleared before each call, so the check below sees what this failed call left and not a job
    // from an earlier case.
    job = 0;
    EXPECT_EQ(p.plugin->BeginImport(host, nullptr, &source, 0, &state, &job), c.result) << c.file;
    EXPECT_EQ(job, 0u);
  }
  host->Release();
}

TEST(Kvd30Plugin, ReportsTheLoadAndPutsTheFormerSinkBack) {
  Plugin p;
  CDoc_IUnknown* host = new CDoc_IUnknown(nullptr);
  host->AddRef();
  Progress* progress = new Progress;
  progress->AddRef();
  auto* former = new CCancelProgressCtrl(nullptr);
  former->AddRef();
  // The sink belongs to the module, not to the plug-in, so it outlasts this test unless it is
  // reset. It is cleared below before the test gives up its own reference to it.
  SetModuleProgressCtrl(former);
  std::wstring path;
  tagORVIESOURCE source = FileSource(SavedWithBitmap("shown.kvd"), &path);
  uint32_t state = 0;
  uint64_t job = 0;
  ASSERT_EQ(p.plugin->BeginImport(host, progress, &source, 0, &state, &job), S_OK);
  EXPECT_EQ(ModuleProgressCtrl(), former) << "the document no longer refers to the load adapter";
  // Guards the indexing that follows. The load has 0.2 of the whole, and the closing "next" means
  // that BeginImport returns with the caller already in the 0.8 part.
  ASSERT_GE(progress->calls.size(), 3u);
  EXPECT_EQ(progress->calls.front(), "ranges 2 0.200000 0.800000");
  EXPECT_EQ(progress->calls[1], "show 1");
  EXPECT_EQ(progress->calls.back(), "next");
  EXPECT_NE(std::find(progress->calls.begin(), progress->calls.end(), "step 1.000000"), progress->calls.end())
      << "the load's steps reach the first part";
  EXPECT_EQ(p.plugin->EndImport(state, job), S_OK);
  SetModuleProgressCtrl(nullptr);
  former->Release();
  progress->Release();
  host->Release();
}

TEST(Kvd30Plugin, KeepsOptionOneHundredFiftyUntilTheNextImport) {
  Plugin p;
  EXPECT_EQ(p.plugin->SetImportOption(kKvd30GroupOption, 1, 0, 0), S_OK);
  EXPECT_EQ(Kvd30GroupOption(), 1);
  // S_FALSE is a success code, so a caller testing with FAILED does not notice that an option was
  // not taken.
  EXPECT_EQ(p.plugin->SetImportOption(151, 1, 0, 0), S_FALSE);
  CDoc_IUnknown* host = new CDoc_IUnknown(nullptr);
  host->AddRef();
  std::wstring path;
  tagORVIESOURCE source = FileSource(Written("option.kvd"), &path);
  uint32_t state = 0;
  uint64_t job = 0;
  ASSERT_EQ(p.plugin->BeginImport(host, nullptr, &source, 0, &state, &job), S_OK);
  // The 1 set above is already gone when BeginImport returns.
  EXPECT_EQ(Kvd30GroupOption(), 0);
  EXPECT_EQ(p.plugin->PrepareImport(0, state, job), S_OK);
  EXPECT_EQ(p.plugin->EndImport(state, job), S_OK);
  host->Release();
}

// The corners of the records of an object (types 50 on), as they were sent.
std::vector<int32_t> ObjectCorners(const test::ExportCore& core) {
  std::vector<int32_t> corners;
  for (const std::vector<uint8_t>& record : core.records) {
    // The type is in the low 16 bits, so flags in the upper half are masked off before comparing.
    // The size test keeps the reads below, which end at byte 76, inside the record.
    if ((test::ExportCore::Word(record, 4) & 0xFFFF) < 50 || record.size() < 76) continue;
    // Offsets 44 to 72 give eight values, x and y in turn for four corners, so an even index in
    // the result is an x.
    for (size_t at = 44; at < 76; at += 4) {
      int32_t value;
      std::memcpy(&value, record.data() + at, sizeof value);
      corners.push_back(value);
    }
  }
  return corners;
}

TEST(Kvd30Plugin, TargetAboveAndLeftOfTheOriginPlacesTheDocument) {
  const fs::path file = SavedWithBitmap("placed.kvd");
  CDoc_IUnknown* host = new CDoc_IUnknown(nullptr);
  host->AddRef();
  // Runs a whole import with its own plug-in and core, so that the runs compared below differ just
  // in target and flags. The flags go to RunImport where the other argument lists pass the state.
  const auto sent = [&](const RECT* target, uint32_t flags) {
    Plugin p;
    std::wstring path;
    tagORVIESOURCE source = FileSource(file, &path);
    uint32_t state = 0;
    uint64_t job = 0;
    test::ExportCore core;
    EXPECT_EQ(p.plugin->BeginImport(host, nullptr, &source, 0, &state, &job), S_OK);
    EXPECT_EQ(p.plugin->RunImport(&core, nullptr, target, nullptr, nullptr, flags, job), S_OK);
    p.plugin->EndImport(state, job);
    return ObjectCorners(core);
  };
  const RECT origin{0, 0, 10, 10};
  const std::vector<int32_t> unplaced = sent(&origin, 0);
  // Eight values mean exactly one object record was sent; the loop below relies on that count.
  ASSERT_EQ(unplaced.size(), 8u) << "the bitmap's four corners";
  const RECT above_left{-100, -200, -50, -60};
  // Differs from above_left in its right edge alone, 50 instead of -50, which is enough to reach
  // past the origin.
  const RECT crossing{-100, -200, 50, -60};
  std::vector<int32_t> placed = sent(&above_left, 0);
  ASSERT_EQ(placed.size(), 8u);
  // The shift is the target's left and top with the sign turned: -100 and -200 move a corner (x,
  // y) to (x + 100, y + 200). All four corners move alike, so the target's size of 50 by 140 does
  // not scale the bitmap.
  for (size_t i = 0; i < 8; ++i) EXPECT_EQ(placed[i] - unplaced[i], i % 2 == 0 ? 100 : 200) << i;
  EXPECT_EQ(sent(&crossing, 0), unplaced);
  EXPECT_EQ(sent(&above_left, kKvd30KeepPlacement), unplaced);
  host->Release();
}

}  // namespace
