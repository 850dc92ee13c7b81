// SPDX-License-Identifier: GPL-3.0-or-later
// Streams over named streams of a compound file: what the pack writes is read back by olefile
// byte for byte, and by the pack's own stream; a sub-storage and its stream likewise.
#include "vexport/model/ole_storage.h"

#include <gtest/gtest.h>

#include <string>
#include <zlib.h>

#include "tests/support/test_support.h"

namespace {

using namespace vexport;

constexpr DWORD kCreate = STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE;
constexpr DWORD kRead = STGM_READ | STGM_SHARE_EXCLUSIVE;

// The listing line olefile_listing.py prints for a stream.
std::string Line(const std::string& path, const std::string& bytes) {
  // crc32 starts from 0 and returns a 32-bit value even where uLong is 64 bits wide, so eight hex
  // digits plus the terminator fill hex exactly. The zero padding keeps the width fixed for small
  // checksums.
  const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size()));
  char hex[9];
  std::snprintf(hex, sizeof hex, "%08lx", crc);
  return "F " + path + " " + std::to_string(bytes.size()) + " " + hex;
}

TEST(OleStorageTest, StreamsReadBackThroughOlefileAndThePack) {
  const std::string file = (kelvo::test::MakeTempDir("ole_storage") / "pack.kvd").string();
  auto* root = new COleStorage();
  ASSERT_EQ(root->CreateDocfile(file.c_str(), kCreate), S_OK);
  // One stream object serves the whole test: each Close or new open moves it to another named
  // stream, so it is released only at the end.
  auto* stream = new COleStream();
  ASSERT_EQ(stream->CreateStream(root, "Items", kCreate), S_OK);
  stream->WriteInt(7).WriteByte(1);
  stream->WriteString(CKString("seven"));
  stream->Close();
  EXPECT_EQ(stream->GetIStream(), nullptr);

  auto* pictures = new COleStorage();
  ASSERT_EQ(pictures->CreateSubStorage("Pictures", kCreate, root), S_OK);
  ASSERT_EQ(stream->CreateStream(pictures, "Pic1", kCreate), S_OK);
  stream->WriteBlock("pixels", 6);
  stream->Close();
  // The sub-storage is committed and released before its parent is committed, so the root's commit
  // takes in the finished child.
  EXPECT_EQ(pictures->Commit(0), S_OK);
  pictures->Release();
  EXPECT_EQ(root->Commit(0), S_OK);
  root->Close();
  EXPECT_EQ(root->Commit(0), E_UNEXPECTED);

  // Four bytes for 7, one for 1, four for the string length 6, which counts the terminator, then
  // "seven" and its zero: 4 + 1 + 4 + 6 = 15. The explicit size is needed because the literal
  // holds zero bytes.
  const std::string items("\x07\0\0\0\x01\x06\0\0\0seven\0", 15);
  // WriteBlock puts a four-byte length before the data and adds no terminator, hence 4 + 6 = 10.
  const std::string pic1("\x06\0\0\0pixels", 10);
  const auto listing = kelvo::test::RunProgram(
      "/usr/bin/python3", {(kelvo::test::SourceDir() / "platform/com/tests/olefile_listing.py").string(), file});
  ASSERT_EQ(listing.exit_code, 0) << listing.err;
  EXPECT_EQ(listing.out, "D Pictures\n" + Line("Items", items) + "\n" + Line("Pictures/Pic1", pic1) + "\n");

  IStorage* opened = nullptr;
  std::wstring wide(file.begin(), file.end());
  ASSERT_EQ(StgOpenStorage(wide.c_str(), nullptr, kRead, nullptr, 0, &opened), S_OK);
  ASSERT_EQ(root->Attach(opened), S_OK);
  // The storage stays usable through root after this, so only the test's own reference is given up
  // here.
  opened->Release();
  ASSERT_EQ(stream->OpenStream(root, "Items", kRead), S_OK);
  int32_t seven = 0;
  uint8_t one = 0;
  CKString name;
  stream->ReadInt(seven).ReadByte(one);
  EXPECT_EQ(stream->ReadString(name), 0);
  EXPECT_EQ(seven, 7);
  EXPECT_EQ(one, 1);
  EXPECT_STREQ(name, "seven");
  EXPECT_EQ(stream->PeekInt(), 0) << "at the end";
  stream->Seek(1);
  EXPECT_EQ(stream->GetPos(), 1);
  // Two back from 15 is offset 13, the "n" of "seven", so the read below gets "n" and the
  // terminator. Seek and Read report success as 1, while ReadString and ReadBlock report it as 0.
  EXPECT_EQ(stream->Medium()->Seek(kSeekEnd, -2), 1) << "offsets from the end are signed";
  char tail[2] = {'x', 'x'};
  EXPECT_EQ(stream->Read(tail, 2), 1);
  EXPECT_EQ(std::string(tail, 2), std::string("n\0", 2));

  auto* sub = new COleStorage();
  EXPECT_EQ(sub->OpenSubStorage("Missing", kRead, root), STG_E_FILENOTFOUND);
  EXPECT_EQ(sub->IsOpen(), 0);
  EXPECT_EQ(sub->OpenSubStorage("Pictures", kRead, nullptr), STG_E_INVALIDPOINTER);
  // The same object opens normally after two failed attempts.
  ASSERT_EQ(sub->OpenSubStorage("Pictures", kRead, root), S_OK);
  ASSERT_EQ(stream->OpenStream(sub, "Pic1", kRead), S_OK);
  char pixels[6];
  EXPECT_EQ(stream->ReadBlock(pixels, 6), 0);
  EXPECT_EQ(std::string(pixels, 6), "pixels");
  EXPECT_EQ(stream->OpenStream(sub, "Pic2", kRead), STG_E_FILENOTFOUND);
  EXPECT_EQ(stream->GetPos(), -1) << "a failed open leaves the stream closed";
  EXPECT_EQ(root->Attach(nullptr), STG_E_INVALIDPOINTER);
  // Children go before their parents: stream, then sub-storage, then root. The casts give the
  // braced list one element type.
  for (CObjBase* object : {static_cast<CObjBase*>(stream), static_cast<CObjBase*>(sub), static_cast<CObjBase*>(root)})
    object->Release();
}

}  // namespace
