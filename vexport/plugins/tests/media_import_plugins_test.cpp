// SPDX-License-Identifier: GPL-3.0-or-later
// The bitmap, metafile and dropped-file imports driven by hand: the bitmap object's record for a
// point and for a rectangle, from a file and from a data object's bitmap; what a receiver's
// refusal gives; sources each import refuses; and a dropped list, wide or UTF-8, imported file
// by file one inch apart.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "kba/drag_drop.h"
#include "kba/orv_filters.h"
#include "platform/ui/clipboard.h"
#include "platform/win/global_memory.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"
#include "tests/support/transport_core_double.h"
#include "vexport/plugins/bmp_plugin.h"
#include "vexport/plugins/hdrop_plugin.h"
#include "vexport/plugins/wmf_plugin.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using namespace vexport;

int32_t Int32At(const Bytes& record, size_t at) {
  int32_t value;
  // Copied out instead of read through a cast pointer, since a byte vector's contents need not be
  // aligned for an int32_t. The four bytes from `at` must lie within the record.
  std::memcpy(&value, record.data() + at, sizeof value);
  return value;
}

// Records as they arrive, a style given the id `style_id`; files asked for with their rectangles.
class Core final : public kelvo::test::CoreWithoutChannels {
 public:
  std::vector<Bytes> records;
  std::vector<std::wstring> files;
  std::vector<RECT> rectangles;
  // A test can set this to 0xFFFFFFFF to play a receiver that did not take the style.
  uint32_t style_id = 7;

  HRESULT SendRecord(tagORVTRANSPORTHEADER_RT* record, uint32_t, void*) override {
    // The id is written into the sender's own record, which is how the plug-in learns it; the
    // object record sent next refers to it. It is set before the copy below, so the kept record
    // has it too. The type is the low 16 bits of its word.
    if ((record->type & 0xFFFF) == 14) record->id = style_id;
    const auto* bytes = reinterpret_cast<const uint8_t*>(record);
    records.emplace_back(bytes, bytes + record->size);
    return S_OK;
  }
  HRESULT ImportFilePlaced(int32_t, const wchar_t* path, IUnknown*, void*, const RECT* insertion,
                           const tagORVIMPORTPLACEMENT*) override {
    files.emplace_back(path);
    rectangles.push_back(*insertion);
    return E_FAIL;  // not looked at
  }
  HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  // The tests keep their cores on the stack, so the counts are fixed numbers and Release destroys
  // nothing.
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }
};

fs::path Bitmap100x50() {
  const fs::path file = kelvo::test::MakeTempDir("media-import") / "blue.bmp";
  // At the 264 units a pixel that the placement test expects, 100 by 50 pixels come to 26400 by
  // 13200.
  const auto run = kelvo::test::RunProgram("/usr/local/bin/convert", {"-size", "100x50", "xc:#3366CC", file.string()});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  return file;
}

// A data object holding the file's bitmap as a packed DIB (the file without its 14-byte header).
IDataObject* BitmapData(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  const Bytes bytes{std::istreambuf_iterator<char>(in), {}};
  HGLOBAL block = GlobalAlloc(GHND, bytes.size() - 14);
  std::memcpy(GlobalLock(block), bytes.data() + 14, bytes.size() - 14);
  GlobalUnlock(block);
  IDataObject* data = nullptr;
  EXPECT_EQ(Kda::CreateDataObject(&data), S_OK);
  FORMATETC format{CF_DIB, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
  STGMEDIUM medium{};
  medium.tymed = TYMED_HGLOBAL;
  medium.hGlobal = block;
  // TRUE hands the memory block over to the data object, so it is not freed here. The caller
  // releases the data object.
  EXPECT_EQ(data->SetData(&format, &medium, TRUE), S_OK);
  return data;
}

// The plug-in run on the source into the rectangle; its answers and the records it sent.
struct Outcome {
  HRESULT began = E_FAIL, ran = E_FAIL;
  uint32_t state = 0;
  uint64_t job = 0;
};
Outcome Import(IOrvIEPlugin& plugin, tagORVIESOURCE source, Core& core, const RECT& r) {
  Outcome run;
  IUnknown* host = &core;
  run.began = plugin.BeginImport(host, nullptr, &source, 0, &run.state, &run.job);
  // EndImport goes with a successful BeginImport, whatever RunImport answers. When BeginImport
  // refuses, `ran` keeps its E_FAIL, so a test may check `ran` without knowing which step failed.
  if (SUCCEEDED(run.began)) {
    const SIZE inch{25400, 25400};
    run.ran = plugin.RunImport(&core, nullptr, &r, nullptr, &inch, run.state, run.job);
    plugin.EndImport(run.state, run.job);
  }
  return run;
}

// Borrows the string's memory, so the string has to outlive the import; the tests therefore keep
// their paths in named variables. The cast is there because the endpoint's field is not const.
tagORVIESOURCE PathSource(const std::wstring& path) {
  tagORVIESOURCE source;
  source.kind = kEndpointPath;
  source.path = const_cast<wchar_t*>(path.c_str());
  return source;
}
// Takes no reference of its own: the caller keeps the data object alive until the import is done.
tagORVIESOURCE DataSource(IDataObject* data) {
  tagORVIESOURCE source;
  source.kind = kEndpointDataObject;
  source.data_object = data;
  return source;
}

// The bitmap object record: size, type, flag, references, their offsets, width, height, the
// four corners, paste mode, the style's id and its kind.
std::vector<int32_t> BitmapObject(const Bytes& record) {
  std::vector<int32_t> fields;
  // The words at 20, 28 and 32 are left out of the comparison. The two offsets among the fields,
  // 80 and 84, point at the last two words listed: the style's id and its kind.
  for (size_t at : {0, 4, 8, 12, 16, 24, 36, 40, 44, 48, 52, 56, 60, 64, 68, 72, 76, 80, 84}) {
    fields.push_back(Int32At(record, at));
  }
  return fields;
}

TEST(BmpImport, PlacesTheBitmapObjectOverItsStyle) {
  const fs::path file = Bitmap100x50();
  const std::wstring path = file.wstring();
  IDataObject* data = BitmapData(file);
  // An empty target rectangle is a point and gives the bitmap its own size: from 1000, 2000 the
  // far corner is 1000 + 100 * 264 = 27400 and 2000 + 50 * 264 = 15200. A target with an extent
  // sets the size instead, 50800 by 25400 in the second case. The corners run left top, right top,
  // right bottom, left bottom.
  const struct {
    tagORVIESOURCE source;
    RECT target;
    std::vector<int32_t> object;
  } cases[] = {
      // At a point: 264 units a pixel from it.
      {PathSource(path), {1000, 2000, 1000, 2000},
       {88, 55, 1, 1, 80, 84, 26400, 13200, 1000, 2000, 27400, 2000, 27400, 15200, 1000, 15200, 1, 7, 5}},
      {PathSource(path), {0, 0, 50800, 25400},
       {88, 55, 1, 1, 80, 84, 50800, 25400, 0, 0, 50800, 0, 50800, 25400, 0, 25400, 1, 7, 5}},
      {DataSource(data), {1000, 2000, 1000, 2000},
       {88, 55, 1, 1, 80, 84, 26400, 13200, 1000, 2000, 27400, 2000, 27400, 15200, 1000, 15200, 1, 7, 5}},
  };
  for (const auto& c : cases) {
    Core core;
    CIEBmpPlugin plugin;
    const Outcome run = Import(plugin, c.source, core, c.target);
    EXPECT_EQ(run.ran, S_OK);
    // The style has to go first, because its id, 7 here, is known only once the receiver has
    // answered and is then stored in the object.
    ASSERT_EQ(core.records.size(), 2u);
    EXPECT_EQ(Int32At(core.records[0], 4), 14);
    EXPECT_EQ(BitmapObject(core.records[1]), c.object);
  }
  data->Release();
}

TEST(BmpImport, AStyleTheReceiverDidNotTakeFailsWithoutTheObject) {
  const std::wstring path = Bitmap100x50().wstring();
  Core core;
  // SendRecord still answers S_OK, so the plug-in can notice the refusal only by looking at the
  // id. The one record counted below is the style itself.
  core.style_id = 0xFFFFFFFF;
  CIEBmpPlugin plugin;
  EXPECT_EQ(Import(plugin, PathSource(path), core, RECT{0, 0, 0, 0}).ran, E_FAIL);
  EXPECT_EQ(core.records.size(), 1u);
}

TEST(ForeignImports, RefuseSourcesTheyCannotRead) {
  const fs::path dir = kelvo::test::MakeTempDir("media-refused");
  std::ofstream(dir / "noise.wmf") << "neither kind of metafile";
  std::ofstream(dir / "noise.bmp") << "no image";
  const std::wstring noise_wmf = (dir / "noise.wmf").wstring(), noise_bmp = (dir / "noise.bmp").wstring();
  IDataObject* empty = nullptr;
  ASSERT_EQ(Kda::CreateDataObject(&empty), S_OK);
  Core core;
  CIEBmpPlugin bmp;
  CIEWmfPlugin wmf;
  CIEHDropPlugin drop;
  EXPECT_EQ(Import(bmp, PathSource(noise_bmp), core, RECT{}).began, E_FAIL);
  EXPECT_EQ(Import(wmf, PathSource(noise_wmf), core, RECT{}).began, E_FAIL);
  // The dropped-file import refuses a path for its kind, before the content matters, hence
  // E_INVALIDARG; the two above take paths and fail on what the file holds.
  EXPECT_EQ(Import(drop, PathSource(noise_bmp), core, RECT{}).began, E_INVALIDARG);
  EXPECT_TRUE(FAILED(Import(bmp, DataSource(empty), core, RECT{}).began));
  // An import that fails to begin has a failed `ran` as well, so this holds at whichever step the
  // empty data object is refused.
  EXPECT_TRUE(FAILED(Import(drop, DataSource(empty), core, RECT{}).ran));
  EXPECT_TRUE(core.records.empty());
  empty->Release();
}

// A CF_HDROP block of the names, wide or narrow (UTF-8).
IDataObject* DropList(const std::vector<std::wstring>& names, bool wide) {
  std::wstring joined;
  // Each name ends with a zero and one more zero ends the list: "a" and "b" become a, 0, b, 0, 0.
  // The zeros are part of the string's length, so they are converted and copied with the names.
  for (const auto& name : names) joined += name + L'\0';
  joined += L'\0';
  const std::string narrow = kp::WideToUtf8(joined);
  const size_t bytes = wide ? joined.size() * sizeof(wchar_t) : narrow.size();
  HGLOBAL block = GlobalAlloc(GHND, sizeof(DROPFILES) + bytes);
  auto* drop = static_cast<DROPFILES*>(GlobalLock(block));
  *drop = DROPFILES{sizeof(DROPFILES), {0, 0}, FALSE, wide ? TRUE : FALSE};
  // The names start right behind the header, at the offset the header's first field gives.
  std::memcpy(reinterpret_cast<char*>(drop + 1), wide ? static_cast<const void*>(joined.data()) : narrow.data(), bytes);
  GlobalUnlock(block);
  IDataObject* data = nullptr;
  EXPECT_EQ(Kda::CreateDataObject(&data), S_OK);
  FORMATETC format{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
  STGMEDIUM medium{};
  medium.tymed = TYMED_HGLOBAL;
  medium.hGlobal = block;
  EXPECT_EQ(data->SetData(&format, &medium, TRUE), S_OK);
  return data;
}

TEST(HDropImport, ImportsEachFileOneInchOnFromTheLast) {
  // Names outside ASCII, since plain ones would look the same after a wrong conversion of the
  // UTF-8 list.
  const std::vector<std::wstring> names = {L"/tmp/Blätter.bmp", L"/tmp/Ähren.wmf", L"/tmp/日本.emf"};
  for (const bool wide : {true, false}) {
    IDataObject* data = DropList(names, wide);
    Core core;
    CIEHDropPlugin plugin;
    const Outcome run = Import(plugin, DataSource(data), core, RECT{1000, 2000, 1000, 2000});
    EXPECT_EQ(run.ran, S_OK);
    EXPECT_EQ(run.state, kPlaceNone);
    EXPECT_EQ(run.job, 0u);
    // The core answers E_FAIL for each file, and still all three are asked for and the run
    // succeeds: one file's failure does not stop the list.
    EXPECT_EQ(core.files, names);
    // Both coordinates grow by 25400, the inch passed to RunImport: 1000, 26400, 51800 across and
    // 2000, 27400, 52800 down. The rectangles stay points.
    const std::vector<std::vector<LONG>> expected = {
        {1000, 2000, 1000, 2000}, {26400, 27400, 26400, 27400}, {51800, 52800, 51800, 52800}};
    std::vector<std::vector<LONG>> got;
    for (const RECT& r : core.rectangles) got.push_back({r.left, r.top, r.right, r.bottom});
    EXPECT_EQ(got, expected) << wide;
    data->Release();
  }
}

}  // namespace
