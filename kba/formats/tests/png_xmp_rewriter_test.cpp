// SPDX-License-Identifier: GPL-3.0-or-later
// The XMP chunk rewrite of PNG files: on real files every chunk but the XMP ones comes out byte
// for byte, the new packet sits right after IHDR, and the result is a valid PNG file.
#include <gtest/gtest.h>

#include <zlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "kba/formats/tests/png_test_support.h"
#include "kba/kim/image_object.h"
#include "kba/metadata/xmp_packet.h"
#include "kba/runtime/last_error.h"
#include "tests/support/started_library.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using kelvo::test::CorporaDir;
using kelvo::test::MakeTempDir;
using kelvo::test::ReadFileBytes;
using kelvo::test::RunProgram;
using kelvo::test::WriteFileBytes;

// Runs PNG bytes through the XMP chunk rewrite and compares source and result as lists of raw
// chunks. An image carrying a packet makes the rewrite insert that packet; a null image makes it
// remove XMP only. Every run through the shared helper also requires the source stream to be back
// at its start, on failure too. Errors are provoked with cut-off input and a limited target
// stream, and the checksum routine is compared with zlib's.
class PngXmpRewriter : public StartedLibrary {};

const std::string kPacket =
    "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
    "<rdf:Description rdf:about='' xmlns:xmp='http://ns.adobe.com/xap/1.0/' xmp:Rating='4'/></rdf:RDF></x:xmpmeta>";

// The 17-character keyword is compared together with its terminating zero, so "XML:com.adobe.xmpX"
// does not count as XMP. The keyword's case is ignored but the chunk type's is not. A chunk with
// little data yields a shorter string, which cannot match.
bool IsXmpChunk(const std::string& chunk) {
  const std::string type = ChunkType(chunk);
  std::string keyword = chunk.substr(8, 18);
  for (char& c : keyword) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return (type == "iTXt" || type == "tEXt") && keyword == std::string("xml:com.adobe.xmp\0", 18);
}

// The rewrite takes only the packet from this image, so one pixel is enough. The caller owns the
// result.
HIMAGE ImageWithXmp(const std::string& packet) {
  const HIMAGE image = KimCreateImageEx(1, 1, 24, 1, 0);
  AttachXmp(image, packet);
  return image;
}

// The result is filled whatever the code is, so callers can check that a refused file produced no
// output.
int32_t Rewrite(const std::string& source_bytes, HIMAGE image, std::string& result) {
  MemoryStream source(source_bytes);
  MemoryStream target;
  const int32_t code = PngReplaceXMPChunk(source.stream(), target.stream(), image);
  EXPECT_EQ(source.position(), 0);
  result = target.bytes();
  return code;
}

// The rewrite of `original` holds its chunks without the XMP ones, each byte for byte, and
// with an image the new XMP chunk right after IHDR.
void ExpectOnlyXmpChanged(const std::string& original, const std::string& rewritten, bool inserted) {
  std::vector<std::string> expected;
  for (const std::string& chunk : RawPngChunks(original)) {
    if (!IsXmpChunk(chunk)) expected.push_back(chunk);
  }
  // Chunk splitting skips the first eight bytes, hence the separate comparison of the signature.
  std::vector<std::string> got = RawPngChunks(rewritten);
  EXPECT_EQ(rewritten.substr(0, 8), original.substr(0, 8));
  // The count is asserted first: it guarantees that the entry at index 1 exists before it is read
  // and erased. After the erase both lists must match in order and content, CRCs included.
  ASSERT_EQ(got.size(), expected.size() + (inserted ? 1 : 0));
  if (inserted) {
    EXPECT_EQ(ChunkType(got[0]), "IHDR");
    EXPECT_TRUE(IsXmpChunk(got[1]));
    got.erase(got.begin() + 1);
  }
  EXPECT_EQ(got, expected);
}

TEST_F(PngXmpRewriter, ChangesOnlyTheXmpChunksOfRealFiles) {
  // The test depends on the sample files of the corpora folder.
  KELVO_NEED_CORPORA();
  const fs::path suite = CorporaDir() / "pngsuite" / "png";
  const std::vector<fs::path> files = {CorporaDir() / "exiftool-images" / "PNG.png", suite / "ctzn0g04.png",
                                       suite / "cten0g04.png", suite / "basi6a16.png", suite / "ccwn3p08.png",
                                       suite / "cs3n2c16.png", suite / "exif2c08.png", suite / "tbbn3p08.png"};
  const KimImageRef image(ImageWithXmp(kPacket));
  const fs::path folder = MakeTempDir();
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.filename().string());
    const std::string original = ReadFileBytes(file);
    std::string replaced;
    ASSERT_EQ(Rewrite(original, image.Get(), replaced), kKbaOk);
    ExpectOnlyXmpChanged(original, replaced, true);
    std::string removed;
    // The second run starts from the first one's output, so there is a freshly inserted chunk to
    // remove even for files that came without XMP.
    ASSERT_EQ(Rewrite(replaced, 0, removed), kKbaOk);
    ExpectOnlyXmpChanged(replaced, removed, false);
    // The result is a valid file whose XMP our reader finds.
    PngLoad load;
    LoadPng(replaced, kPngPixelFlags | KIMLOAD_METADATA, load);
    ASSERT_EQ(load.code, kKbaOk);
    ASSERT_NE(load.context.xmp, nullptr);
    const std::string packet(load.context.xmp->packet.begin(), load.context.xmp->packet.end());
    EXPECT_NE(packet.find("Rating"), std::string::npos);
    if (fs::exists("/usr/bin/identify")) {
      WriteFileBytes(folder / file.filename(), replaced);
      // This check runs only where ImageMagick is installed. With -regard-warnings a mere warning
      // about the file gives a nonzero exit code too.
      const auto run = RunProgram("/usr/bin/identify", {"-regard-warnings", (folder / file.filename()).string()});
      EXPECT_EQ(run.exit_code, 0) << run.err;
    }
  }
}

TEST_F(PngXmpRewriter, DropsEveryXmpChunkAndKeepsOtherTextChunks) {
  const std::string other = PngChunk("tEXt", std::string("Comment\0kept", 12));
  // XMP under a tEXt chunk and in mixed case still counts as XMP and has to go. With the iTXt
  // chunk at the end, the file holds two old packets, and the single one left afterwards is the
  // new one.
  const std::string as_text = PngChunk("tEXt", std::string("xml:com.ADOBE.xmp\0old", 21));
  const std::string longer_keyword = PngChunk("iTXt", std::string("XML:com.adobe.xmpX\0\0\0\0\0kept", 27));
  const std::string file =
      PngFile(IhdrChunk(1, 1, 8, 0), {std::string(1, '\0')}, as_text + other + longer_keyword + ItxtXmpChunk("<old/>"));
  const KimImageRef image(ImageWithXmp(kPacket));
  std::string rewritten;
  ASSERT_EQ(Rewrite(file, image.Get(), rewritten), kKbaOk);
  ExpectOnlyXmpChanged(file, rewritten, true);
  const std::vector<std::string> chunks = RawPngChunks(rewritten);
  EXPECT_EQ(std::count_if(chunks.begin(), chunks.end(), IsXmpChunk), 1);
  EXPECT_NE(std::find(chunks.begin(), chunks.end(), other), chunks.end());
  EXPECT_NE(std::find(chunks.begin(), chunks.end(), longer_keyword), chunks.end());
}

TEST_F(PngXmpRewriter, WritesNothingForAFileThatIsNotPng) {
  std::string rewritten;
  // The signature is tested before anything is written, so the target stays empty.
  EXPECT_EQ(Rewrite("GIF89a, not a PNG file", 0, rewritten), kKbaWrongFormat);
  EXPECT_EQ(KbaGetLastError(), kKbaWrongFormat);
  EXPECT_TRUE(rewritten.empty());
}

TEST_F(PngXmpRewriter, ReportsShortReadsAndWrites) {
  const std::string title = PngChunk("tEXt", std::string("Title\0t", 7));
  const std::string file = PngFile(IhdrChunk(1, 1, 8, 0), {std::string(1, '\0')}, title);
  std::string rewritten;
  // The closing IEND chunk has 12 bytes; without the last six it breaks off in the middle of its
  // type.
  EXPECT_EQ(Rewrite(file.substr(0, file.size() - 6), 0, rewritten), kKbaReadError);
  // The limits follow the layout of the output. 4 stops inside the 8-byte signature, 12 stops four
  // bytes into the copied IHDR chunk, and 8 + 8 + 13 + 2 = 31 stops halfway through that chunk's
  // CRC. A copy of header or data that stops short is reported as kKbaReadError, the other two as
  // kKbaWriteError.
  struct Case {
    size_t limit;
    int32_t code;
  };
  // The signature, a copied chunk's header or data, a copied chunk's CRC.
  for (const Case& c : {Case{4, kKbaWriteError}, Case{12, kKbaReadError}, Case{8 + 8 + 13 + 2, kKbaWriteError}}) {
    MemoryStream source(file);
    MemoryStream target;
    target.set_write_limit(c.limit);
    EXPECT_EQ(PngReplaceXMPChunk(source.stream(), target.stream(), 0), c.code) << c.limit;
  }
  EXPECT_EQ(PngReplaceXMPChunk(nullptr, nullptr, 0), kKbaBadArgument);
}

TEST(PngCrc, IsTheCrcOfZlib) {
  const std::string data = "IEND and some more bytes of every value \x01\x80\xFF";
  const auto* bytes = reinterpret_cast<const uint8_t*>(data.data());
  // The function works on the bare register: the caller starts it with all bits set and inverts
  // the result. The first four bytes are "IEND", so this is the CRC that ends every empty IEND
  // chunk.
  EXPECT_EQ(~PngCrc32(0xFFFFFFFF, bytes, 4), 0xAE426082u);
  // A running value can be passed on as it is, without inverting between the parts. zlib's crc32
  // does both inversions itself and therefore starts from 0.
  const uint32_t in_two = PngCrc32(PngCrc32(0xFFFFFFFF, bytes, 10), bytes + 10, data.size() - 10);
  EXPECT_EQ(~in_two, crc32(0, bytes, static_cast<uInt>(data.size())));
}

}  // namespace
