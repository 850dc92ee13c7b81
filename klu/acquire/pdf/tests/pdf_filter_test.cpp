// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "klu/acquire/pdf/pdf_filter_chain.h"
#include "klu/acquire/pdf/tests/pdf_test_files.h"
#include "tests/support/test_support.h"

namespace {

using kelvo::test::MakeTempDir;
using kelvo::test::RunProgram;
using kelvo::test::WriteFileBytes;

// The stream decoded through the streaming chain with buffers of the given size.
std::string Stream(const std::string& encoded, const std::string& filter, const std::string& params = {},
                   size_t bufferSize = 1 << 20, uint64_t maxStageOutput = uint64_t{256} << 20) {
  // The `unsupported` flag of the selection is ignored here: the chain is built from the kinds
  // that were recognised.
  std::vector<std::unique_ptr<CPDFFilterDecoder>> stages =
      MakePDFDecoders(SelectPDFFilters(filter).kinds, ReadPDFDecodeParams(params));
  size_t at = 0;
  std::string out;
  PDFStreamingChain chain;
  chain.bufferSize = bufferSize;
  chain.maxStageOutput = maxStageOutput;
  // Hands out at most what is left and returns 0 at the end. Because the count is clamped before
  // `at` advances, the subtraction cannot wrap below zero.
  chain.read = [&](uint8_t* buffer, size_t count) {
    count = std::min(count, encoded.size() - at);
    std::copy_n(encoded.data() + at, count, buffer);
    at += count;
    return count;
  };
  chain.consume = [&](const uint8_t* bytes, size_t count) {
    out.append(reinterpret_cast<const char*>(bytes), count);
    return true;
  };
  // The chain's own result is not looked at: `out` holds what reached the consumer, also when a
  // decoder gave up half way, and the tests on capped and corrupt data measure just that.
  RunPDFStreamingChain(stages, static_cast<int64_t>(encoded.size()), chain);
  return out;
}

// One decoder called once on the whole input with the final flag: its status and output.
std::pair<int, std::string> DecodeOnce(CPDFFilterDecoder& decoder, std::string input, size_t room = 4096) {
  std::string output(room, '\0');
  // The window takes plain pointers into the string, so `input` is a copy that the decoder may
  // work on.
  PDFFilterWindow in{reinterpret_cast<uint8_t*>(input.data()), reinterpret_cast<uint8_t*>(input.data()),
                     reinterpret_cast<uint8_t*>(input.data()) + input.size()};
  PDFFilterWindow out{reinterpret_cast<uint8_t*>(output.data()), reinterpret_cast<uint8_t*>(output.data()),
                      reinterpret_cast<uint8_t*>(output.data()) + room};
  // There is no second call to drain more output, so `room` must hold the whole result.
  const int status = decoder.Decode(in, out, true);
  // The cursor has moved past the bytes written; their count is its distance from the start.
  output.resize(static_cast<size_t>(out.cursor - out.start));
  return {status, output};
}

TEST(PdfFilterSelection, NamesAndAbbreviationsChooseTheFilters) {
  using K = PDFFilterKind;
  // An unknown name sets `unsupported` and ends the list, so the /FlateDecode after
  // /RunLengthDecode is not taken. "/None" and an empty text give an empty list without the flag.
  // The long array shows the upper limit: nine kinds are kept and the rest is reported as
  // unsupported.
  const struct {
    const char* text;
    std::vector<K> kinds;
    bool unsupported;
  } cases[] = {
      {"/Fl", {K::Flate}, false},
      {"[/A85 /LZW]", {K::A85, K::LZW}, false},
      {"[/FlateDecode/DCTDecode]", {K::Flate, K::DCT}, false},
      {"/JPXDecode", {K::JPX}, false},
      {"/None", {}, false},
      {"", {}, false},
      {"[/ASCII85Decode /RunLengthDecode /FlateDecode]", {K::A85}, true},
      {"[/Fl/Fl/Fl/Fl/Fl/Fl/Fl/Fl/Fl/Fl/Fl]",
       {K::Flate, K::Flate, K::Flate, K::Flate, K::Flate, K::Flate, K::Flate, K::Flate, K::Flate},
       true},
  };
  for (const auto& c : cases) {
    const PDFFilterList list = SelectPDFFilters(c.text);
    EXPECT_EQ(list.kinds, c.kinds) << c.text;
    EXPECT_EQ(list.unsupported, c.unsupported) << c.text;
  }
}

TEST(PdfFilterSelection, DecodeParmsGiveDefaultsForMissingKeys) {
  // Without /Predictor the other keys are not read either: the second case names 100 columns and
  // EarlyChange 0 and still gets 1 and 1. A /Predictor with no number after it gives 0, not the
  // default 1, while the key that follows is read normally. In an array the dictionary is found
  // behind a null.
  const struct {
    const char* text;
    int predictor, columns, colors, bits, earlyChange;
  } cases[] = {
      {"<</Predictor 15 /Columns 100 /Colors 3>>", 15, 100, 3, 8, 1},
      {"<</Columns 100 /EarlyChange 0>>", 1, 1, 1, 8, 1},
      {"", 1, 1, 1, 8, 1},
      {"[null <</Predictor 12/Columns 5/BitsPerComponent 4/EarlyChange 0>>]", 12, 5, 1, 4, 0},
      {"<</Predictor /Columns 7>>", 0, 7, 1, 8, 1},
  };
  for (const auto& c : cases) {
    const PDFDecodeParams p = ReadPDFDecodeParams(c.text);
    EXPECT_EQ(p.predictor, c.predictor) << c.text;
    EXPECT_EQ(p.columns, c.columns) << c.text;
    EXPECT_EQ(p.colors, c.colors) << c.text;
    EXPECT_EQ(p.bitsPerComponent, c.bits) << c.text;
    EXPECT_EQ(p.earlyChange, c.earlyChange) << c.text;
  }
}

TEST(PdfAscii85, DecodesAsPythonDoesInEveryBufferSize) {
  const auto dir = MakeTempDir();
  // 5000 is a multiple of four, so the twelve zeros fill three whole groups, which the encoder
  // shortens to "z" each. The total of 5016 bytes leaves no partial group at the end.
  const std::string data = pdf_test::Pattern(5000) + std::string(12, '\0') + "tail";
  WriteFileBytes(dir / "data.bin", data);
  // Python's output starts with "<~", which a PDF stream does not carry; the slice [2:] removes it
  // and leaves the end marker "~>". The lines wrapped at 70 columns bring white space into the
  // data. The assert inside the script makes the exit code tell whether the encoding round-trips.
  const auto run =
      RunProgram("/usr/bin/python3", {"-c",
                                      "import base64,sys; d=open(sys.argv[1],'rb').read(); "
                                      "e=base64.a85encode(d,adobe=True,wrapcol=70)[2:]; "
                                      "assert base64.a85decode(b'<~'+e,adobe=True)==d; sys.stdout.buffer.write(e)",
                                      (dir / "data.bin").string()});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  // Makes sure that the shortened zero groups really occur in the test data.
  ASSERT_NE(run.out.find('z'), std::string::npos);
  // Nine bytes hold one group of five digits but not two, so groups are cut at the buffer's edge
  // and have to be carried over to the next read.
  for (const size_t buffer : {size_t{1} << 20, size_t{64}, size_t{9}}) {
    EXPECT_TRUE(pdf_test::SameBytes(Stream(run.out, "/ASCII85Decode", {}, buffer), data)) << buffer;
  }
}

TEST(PdfAscii85, EndMarkerGroupsAndErrors) {
  // For "87" the digits are 23 and 22; padded with three digits of 84 they give 1214739249, whose
  // top byte is 72, "H". In the overflow case "s8W-!" would be exactly 2^32 - 1, and the quote as
  // last digit makes it one more. White space between "~" and ">" is accepted.
  const struct {
    const char* input;
    int status;
    std::string output;
  } cases[] = {
      {"z~>", kPDFFilterEndOfData, std::string(4, '\0')},
      {"87~>", kPDFFilterEndOfData, "H"},  // a final group of two digits: one byte
      {"BOu!rD]j7BEbo7~\r\n>", kPDFFilterEndOfData, "hello world"},
      {"87cURD]i,\"Ebo8~>", kPDFFilterEndOfData, "Hello World"},
      {"8~>", kPDFFilterMalformed, ""},   // one digit before the end marker
      {"8z~>", kPDFFilterMalformed, ""},  // z inside a group
      {"87{~>", kPDFFilterMalformed, ""},
      {"s8W-\"s8W-!~>", kPDFFilterMalformed, ""},  // a group above 2^32 - 1
  };
  for (const auto& c : cases) {
    CPDFFilterDecoder_A85 decoder;
    const auto [status, output] = DecodeOnce(decoder, c.input);
    EXPECT_EQ(status, c.status) << c.input;
    // What a failing decoder left in the output window is not compared, so the `output` of the
    // malformed cases carries no meaning.
    if (c.status > 0) {
      EXPECT_EQ(output, c.output) << c.input;
    }
  }
}

// Streams in a PDF file decoded by qpdf and by the chain, with large and tiny buffers.
class PdfFiltersAgainstQpdf : public ::testing::Test {
 protected:
  // Takes the expected bytes from qpdf and feeds the same stream data to the chain, with filter
  // and parameters cut from the image's own dictionary text.
  void Check(const std::vector<pdf_test::Image>& images) {
    const auto dir = MakeTempDir();
    WriteFileBytes(dir / "streams.pdf", pdf_test::MakePdf(images));
    for (size_t i = 0; i < images.size(); ++i) {
      const std::string& d = images[i].dictionary;
      // Cuts a value out of the dictionary text, from the first "/", "[" or "<" after the key to
      // the matching closing character, or to the next space for a name. A name at the very end
      // has no space after it: `find` gives npos and substr then takes the rest. For "<< ... >>"
      // the cut ends at the first ">", so these dictionaries must not contain nested ones. A
      // missing key gives an empty text.
      const auto value = [&](const char* key) {
        const size_t at = d.find(key);
        if (at == std::string::npos) return std::string();
        const size_t open = d.find_first_of("/[<", at + std::strlen(key));
        const char close = d[open] == '[' ? ']' : d[open] == '<' ? '>' : ' ';
        return d.substr(open, d.find(close, open + 1) - open + 1);
      };
      // With no extra objects passed to MakePdf the images are numbered from object 5 in their
      // given order.
      const std::string expected = pdf_test::QpdfFilteredStream(dir / "streams.pdf", static_cast<int>(5 + i));
      // An empty expectation would let a chain that decodes nothing pass.
      ASSERT_FALSE(expected.empty()) << d;
      // With seven bytes a buffer holds less than one predictor row, so state has to survive
      // between calls.
      for (const size_t buffer : {size_t{1} << 20, size_t{7}}) {
        EXPECT_TRUE(
            pdf_test::SameBytes(Stream(images[i].data, value("/Filter"), value("/DecodeParms"), buffer), expected))
            << d << " buffer " << buffer;
      }
    }
  }
};

TEST_F(PdfFiltersAgainstQpdf, LzwWithBothEarlyChangeValues) {
  // Long enough to fill the table several times, so the width runs up to 12 bits and back.
  const std::string data = pdf_test::Pattern(60000) + std::string(3000, 'a') + pdf_test::Pattern(9000, 3);
  // The two streams differ in when the code width grows: with EarlyChange 1 it happens one code
  // sooner. /Predictor 1 changes no bytes, but it has to be there, since ReadPDFDecodeParams
  // ignores /EarlyChange in a dictionary without /Predictor.
  Check({{"/Width 1 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray /Filter /LZWDecode",
          pdf_test::LzwEncode(data, 1)},
         {"/Width 1 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray /Filter /LZWDecode "
          "/DecodeParms << /Predictor 1 /EarlyChange 0 >>",
          pdf_test::LzwEncode(data, 0)}});
}

TEST_F(PdfFiltersAgainstQpdf, FlateWithPngAndTiffPredictors) {
  const size_t width = 37, rows = 41;
  const std::string raw = pdf_test::Pattern(width * 3 * rows);
  std::string tiff = raw;
  for (size_t y = 0; y < rows; ++y) {
    // Each byte becomes its difference from the same colour of the pixel to the left, modulo 256,
    // and the first pixel of a row stays as it is. The subtraction reads from `raw`, not from the
    // bytes already replaced. Stopping at 3 also keeps the unsigned index from wrapping.
    for (size_t x = width * 3 - 1; x >= 3; --x) {
      tiff[y * width * 3 + x] = static_cast<char>(raw[y * width * 3 + x] - raw[y * width * 3 + x - 3]);
    }
  }
  // A row has 37 * 3 = 111 bytes and the distance to the left neighbour is 3.
  const std::string png = pdf_test::PngPredict(raw, width * 3, 3);
  // /Filter lists the filters in decoding order, the reverse of encoding: the last image is
  // deflated first and LZW-coded second, so /LZWDecode stands in front.
  Check({{"/Width 37 /Height 41 /BitsPerComponent 8 /ColorSpace /DeviceRGB /Filter /FlateDecode "
          "/DecodeParms << /Predictor 15 /Columns 37 /Colors 3 >>",
          pdf_test::Deflate(png)},
         {"/Width 37 /Height 41 /BitsPerComponent 8 /ColorSpace /DeviceRGB /Filter /FlateDecode "
          "/DecodeParms << /Predictor 2 /Columns 37 /Colors 3 >>",
          pdf_test::Deflate(tiff)},
         {"/Width 37 /Height 41 /BitsPerComponent 8 /ColorSpace /DeviceRGB /Filter [/LZWDecode /FlateDecode]",
          pdf_test::LzwEncode(pdf_test::Deflate(raw))}});
}

TEST(PdfPredictor, UpRowsOfFiveColumnsStartFromZeros) {
  CPDFFilterDecoder_Predictor decoder(12, 5, 1, 8);
  // Each row is a tag byte 2 (Up) and five data bytes. The first row is added to a row of zeros
  // and stays 1 to 5; the second adds 1 to each byte above and gives 2 to 6.
  const std::string input = std::string("\x02\x01\x02\x03\x04\x05\x02\x01\x01\x01\x01\x01", 12);
  const auto [status, output] = DecodeOnce(decoder, input);
  // A predictor has no end marker in its data, so even with the final flag it asks for more input
  // rather than reporting the end.
  EXPECT_EQ(status, kPDFFilterNeedInput);
  EXPECT_EQ(output, std::string("\x01\x02\x03\x04\x05\x02\x03\x04\x05\x06", 10));
}

TEST(PdfPredictor, UnknownPredictorsAndEmptyRowsPassTheBytes) {
  // 7 and 99 are no known predictors, and 15 with zero columns has no row to work on. The column
  // count of the last case is far beyond the 3000 bytes of data and must not matter.
  for (const auto& [predictor, columns] : {std::pair{7, 5}, std::pair{15, 0}, std::pair{99, 1000000000}}) {
    const std::string data = pdf_test::Pattern(3000);
    const std::string params =
        "<</Predictor " + std::to_string(predictor) + " /Columns " + std::to_string(columns) + ">>";
    EXPECT_TRUE(pdf_test::SameBytes(Stream(pdf_test::Deflate(data), "/FlateDecode", params, 16), data)) << predictor;
  }
}

TEST(PdfStreamingChain, AnInflateBombStopsAtTheStageCap) {
  // 64 MiB of zeros deflate to a small fraction of that size, so the stream is short while its
  // output would be far above the cap of 3 MiB.
  const std::string bomb = pdf_test::Deflate(std::string(64 << 20, '\0'));
  const uint64_t cap = 3 << 20;
  const std::string out = Stream(bomb, "/FlateDecode", {}, 1 << 20, cap);
  EXPECT_LE(out.size(), cap);
  // The chain may stop up to one buffer of 1 MiB before the cap, so between 2 and 3 MiB are
  // accepted.
  EXPECT_GE(out.size(), cap - (1 << 20));
}

TEST(PdfStreamingChain, CorruptDataEndsTheChainWithWhatWasDecoded) {
  std::string stream = pdf_test::Deflate(pdf_test::Pattern(200000));
  // Flips four bits in each of two neighbouring bytes in the middle, so the decoder meets intact
  // data first and the damage later.
  stream[stream.size() / 2] ^= 0x55;
  stream[stream.size() / 2 + 1] ^= 0x55;
  const std::string out = Stream(stream, "[/FlateDecode]", "<</Predictor 12 /Columns 100>>", 4096);
  EXPECT_LT(out.size(), size_t{200000});
}

TEST(PdfOneShotChain, AppliesTheFiltersBeforeTheFirstUnknownName) {
  const std::string table = pdf_test::Pattern(768);
  // LZW is applied first and Flate around it, so decoding has to start with Flate, as the filter
  // array says.
  const std::string lzwThenFlate = pdf_test::Deflate(pdf_test::LzwEncode(table));
  std::vector<uint8_t> data(lzwThenFlate.begin(), lzwThenFlate.end());
  // The same `data` serves the second call too, so this one must leave it unchanged.
  const std::vector<uint8_t> out = RunPDFOneShotChain(data, "[/FlateDecode /LZWDecode]");
  EXPECT_TRUE(pdf_test::SameBytes(std::string(out.begin(), out.end()), table));
  // The chain stops in front of the unknown name and does not skip over it: Flate is undone, the
  // /LZWDecode behind it is not applied, and the result is still LZW data.
  const std::vector<uint8_t> partly = RunPDFOneShotChain(data, "[/FlateDecode /RunLengthDecode /LZWDecode]");
  const std::string lzw = pdf_test::LzwEncode(table);
  EXPECT_TRUE(pdf_test::SameBytes(std::string(partly.begin(), partly.end()), lzw));
}

}  // namespace
