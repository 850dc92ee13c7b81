// SPDX-License-Identifier: GPL-3.0-or-later
// The text-style store in a real compound file: equal styles kept once, the same style object
// added twice counted twice and kept; its stream face's item list read by olefile and decoded
// in Python (the compressed list block, each link's use count and its style's name), read back
// into a new store with the same styles and saved again to the same bytes; a null stream
// refused.
#include "vexport/model/text_style_manager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/com/storage.h"
#include "tests/support/test_support.h"
#include "vexport/model/storage_helpers.h"
#include "vexport/model/text_style.h"

namespace {

using namespace vexport;
namespace fs = std::filesystem;

constexpr DWORD kCreate = STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE;

std::wstring Wide(const fs::path& path) {
  const std::string narrow = path.string();
  return std::wstring(narrow.begin(), narrow.end());
}

CTextStyleManager* NewStore() {
  auto* store = new CTextStyleManager();
  store->AddRef();
  EXPECT_EQ(store->Init(), S_OK);
  return store;
}

CTextStyle* Style(const char* name, const char* face, float size) {
  auto* style = new CTextStyle;
  style->SetName(name);
  style->SetFaceName(face);
  style->SetSize(size);
  return style;
}

IPersistStream* FaceOf(CTextStyleManager* store) {
  IPersistStream* face = nullptr;
  EXPECT_EQ(store->QueryInterface(IID_IPersistStream, reinterpret_cast<void**>(&face)), S_OK);
  return face;
}

// The store's list saved into (or loaded from) the named stream of the file.
HRESULT Transfer(CTextStyleManager* store, const fs::path& file, const char* name, bool save) {
  IStorage* storage = nullptr;
  const HRESULT opened = save ? StgCreateDocfile(Wide(file).c_str(), kCreate, 0, &storage)
                              : StgOpenStorage(Wide(file).c_str(), nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0,
                                               &storage);
  if (FAILED(opened)) return opened;
  IStream* stream = nullptr;
  HRESULT result = save ? CreateStreamA(storage, name, kCreate, &stream)
                        : OpenStreamA(storage, name, STGM_READ | STGM_SHARE_EXCLUSIVE, &stream);
  IPersistStream* face = FaceOf(store);
  if (SUCCEEDED(result)) result = save ? face->Save(stream, TRUE) : face->Load(stream);
  face->Release();
  if (stream != nullptr) stream->Release();
  if (save && SUCCEEDED(result)) result = storage->Commit(0);
  storage->Release();
  return result;
}

// The list block of the stream as Python reads it: "flags=<hex>" and then per item its link
// type, use count and, when in use, its style's type and name.
std::string Decoded(const fs::path& file) {
  static const char* const kScript = R"(
import olefile, struct, sys, zlib
data = olefile.OleFileIO(sys.argv[1]).openstream('TextStyles.kvd').read()
size, flags, kind, reserved = struct.unpack_from('<4I', data, 0)
assert size == len(data) and kind == 4 and reserved == 0
body, at = b'', 16
if flags & 0x40000000:
    while True:
        n, = struct.unpack_from('<I', data, at); at += 4
        if n == 0: break
        if n == 0xFFFFFFFF: body += data[at:size]; break
        body += zlib.decompress(data[at:at + n]); at += n
else:
    body = data[16:size]
count, = struct.unpack_from('<I', body, 0)
at, out = 4, ['flags=%x' % flags]
for _ in range(count):
    node_size, node_flags, node_kind, _r = struct.unpack_from('<4I', body, at)
    assert node_kind == 5
    info, = struct.unpack_from('<I', body, at + 16)
    link = at + 16 + info
    _s, _f, link_kind, _r2, link_type, _v, uses = struct.unpack_from('<7I', body, link)
    item = '%d:%d' % (link_type, uses)
    if uses:
        _s, _f, style_kind, _r3, style_type, _v2, length = struct.unpack_from('<7I', body, link + 28)
        item += ':%d:%s' % (style_type, body[link + 56:link + 56 + length - 1].decode())
    out.append(item)
    at += node_size
print(' '.join(out))
)";
  const auto run = kelvo::test::RunProgram("/usr/bin/python3", {"-c", kScript, file.string()});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  return run.out;
}

// The stream's bytes as olefile reads them, in hexadecimal.
std::string StreamHex(const fs::path& file) {
  const auto run = kelvo::test::RunProgram(
      "/usr/bin/python3",
      {"-c", "import olefile, sys; print(olefile.OleFileIO(sys.argv[1]).openstream('TextStyles.kvd').read().hex())",
       file.string()});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  return run.out;
}

TEST(TextStyleManagerTest, EqualStylesAreStoredOnceAndTheSameStyleTwiceIsCountedTwice) {
  CTextStyleManager* store = NewStore();
  uint32_t body = 0, unnamed = 0, title = 0, again = 0;
  EXPECT_EQ(store->AddStyle(Style("Body", "DejaVu Sans", 10.0f), &body), 1);
  EXPECT_EQ(store->AddStyle(Style(" ", "DejaVu Sans", 10.0f), &unnamed), 1);
  EXPECT_EQ(unnamed, body) << "an unnamed style of the same format is the named one";
  CTextStyle* heading = Style("Title", "DejaVu Sans", 24.0f);
  EXPECT_EQ(store->AddStyle(heading, &title), 1);
  EXPECT_EQ(store->AddStyle(heading, &again), 1);
  EXPECT_EQ(again, title);
  EXPECT_EQ(store->GetStyle(title), heading) << "kept, not released";
  EXPECT_EQ(store->GetCount(), 2u);
  EXPECT_EQ(store->AddStyle(nullptr, &again), 0);
  EXPECT_EQ(again, 0u);

  const fs::path folder = kelvo::test::MakeTempDir("text_styles");
  ASSERT_EQ(Transfer(store, folder / "first.kvd", "TextStyles.kvd", true), S_OK);
  EXPECT_EQ(Decoded(folder / "first.kvd"), "flags=40000004 514:2:26:Body 514:2:26:Title\n");

  CTextStyleManager* read = NewStore();
  ASSERT_EQ(Transfer(read, folder / "first.kvd", "TextStyles.kvd", false), S_OK);
  ASSERT_EQ(read->GetCount(), 2u);
  EXPECT_STREQ(read->GetStyle(1)->Name(), "Body");
  EXPECT_EQ(read->GetStyle(2)->Size(), 24.0f);
  EXPECT_EQ(CTextStyle::IsEqual(*read->GetStyle(2), *heading), 1);
  ASSERT_EQ(Transfer(read, folder / "second.kvd", "TextStyles.kvd", true), S_OK);
  EXPECT_EQ(Decoded(folder / "second.kvd"), Decoded(folder / "first.kvd"));
  EXPECT_EQ(StreamHex(folder / "second.kvd"), StreamHex(folder / "first.kvd"));

  IPersistStream* face = FaceOf(read);
  EXPECT_EQ(face->Load(nullptr), STG_E_INVALIDPOINTER);
  EXPECT_EQ(face->Save(nullptr, TRUE), STG_E_INVALIDPOINTER);
  face->Release();
  read->Release();
  store->Release();
}

// A face the font list knows by another family's name is settled to that family in the stored
// style's font description only; a load puts the style's face name back into it.
TEST(TextStyleManagerTest, TheFontDescriptionTakesTheFamilyAFaceResolvesTo) {
  const auto run = kelvo::test::RunProgram("/usr/bin/fc-match", {"-f", "%{family[0]}", "Arial"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  CTextStyleManager* store = NewStore();
  uint32_t index = 0;
  ASSERT_EQ(store->AddStyle(Style("Body", "Arial", 10.0f), &index), 1);
  EXPECT_STREQ(store->GetStyle(index)->FaceName(), "Arial");
  EXPECT_STREQ(store->GetStyle(index)->LogFont().lfFaceName, run.out.c_str());
  const fs::path file = kelvo::test::MakeTempDir("text_style_face") / "styles.kvd";
  ASSERT_EQ(Transfer(store, file, "TextStyles.kvd", true), S_OK);
  CTextStyleManager* read = NewStore();
  ASSERT_EQ(Transfer(read, file, "TextStyles.kvd", false), S_OK);
  EXPECT_STREQ(read->GetStyle(1)->LogFont().lfFaceName, "Arial");
  read->Release();
  store->Release();
}

}  // namespace
