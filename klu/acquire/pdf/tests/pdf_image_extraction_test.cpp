// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/acquire/pdf/pdf_image_extraction.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "klu/acquire/pdf/tests/acquire_folder_test.h"
#include "klu/acquire/pdf/tests/pdf_test_files.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

using kelvo::test::ReadFileBytes;
using kelvo::test::RunProgram;
using kelvo::test::WriteFileBytes;

// Unfiltered, such an image takes 16 * 8 = 128 bytes, the size of the data the tests put with it.
constexpr const char* kGrey = "/Width 16 /Height 8 /BitsPerComponent 8 /ColorSpace /DeviceGray";

class PdfImageExtraction : public AcquireFolderTest {
 protected:
  // The order of the last two options is the reverse of the one in AcquireImagesFromPDF. A pixel
  // limit of 0 lets even the small 16 by 8 images through. The result is the number of images
  // written or a kAcquire code.
  int Extract(const fs::path& pdf, int pixelLimit = 0, bool convert = false) {
    return AcquireImagesFromPDF(kp::Utf8ToWide(pdf.string()), kp::Utf8ToWide(out_.string() + "/"), convert, pixelLimit,
                                progress_);
  }
  fs::path Write(const std::string& name, const std::string& bytes) {
    WriteFileBytes(dir_ / name, bytes);
    return dir_ / name;
  }
  // What pdfimages writes with the options, in its own folder.
  std::vector<fs::path> Pdfimages(const fs::path& pdf, std::vector<std::string> options) {
    // The counter gives each call a fresh folder, so files of an earlier run cannot mix into the
    // list.
    const fs::path folder = dir_ / ("pdfimages" + std::to_string(++runs_));
    fs::create_directories(folder);
    // The last argument is a name prefix, not a folder: pdfimages appends a padded number to it,
    // so the sorted list keeps the order of the images.
    options.insert(options.end(), {pdf.string(), (folder / "i").string()});
    const auto run = RunProgram("/usr/bin/pdfimages", options);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    return Files(folder);
  }
  int PdfimagesCount(const fs::path& pdf) {
    const auto run = RunProgram("/usr/bin/pdfimages", {"-list", pdf.string()});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    // The listing starts with two lines of heading, which are taken off the line count.
    return static_cast<int>(std::count(run.out.begin(), run.out.end(), '\n')) - 2;
  }
  // The number of pixels that differ, as ImageMagick counts them.
  static std::string DifferentPixels(const fs::path& a, const fs::path& b) {
    // The count is printed on the error stream, hence run.err. The exit code is not checked,
    // because `compare` also reports differing pictures through it. "null:" discards the
    // difference picture.
    const auto run = RunProgram("/usr/bin/compare", {"-metric", "AE", a.string(), b.string(), "null:"});
    return run.err;
  }
  // Does the work with ImageMagick and returns the bytes of the file, so a test can compare an
  // extracted picture with its source.
  static std::string MakePicture(const fs::path& path, std::vector<std::string> options) {
    options.push_back(path.string());
    const auto run = RunProgram("/usr/bin/convert", options);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    return ReadFileBytes(path);
  }

  int runs_ = 0;
};

TEST_F(PdfImageExtraction, JpegAndJpeg2000DataIsWrittenAsPdfimagesWritesIt) {
  MakePicture(dir_ / "colour.jpg", {"-size", "80x60", "gradient:red-blue"});
  MakePicture(dir_ / "grey.jpg", {"-size", "50x40", "gradient:white-black", "-colorspace", "Gray"});
  MakePicture(dir_ / "picture.jp2", {"-size", "32x24", "plasma:fractal", "-seed", "3"});
  const fs::path pdf = dir_ / "photos.pdf";
  // img2pdf embeds the picture data without encoding it again, so the extracted files can be
  // compared byte by byte.
  ASSERT_EQ(RunProgram("/usr/bin/img2pdf", {(dir_ / "colour.jpg").string(), (dir_ / "grey.jpg").string(),
                                            (dir_ / "picture.jp2").string(), "-o", pdf.string()})
                .exit_code,
            0);
  EXPECT_EQ(Extract(pdf), 3);
  EXPECT_EQ(PdfimagesCount(pdf), 3);
  // Kind and content of every file, in pdfimages' order (the order of the page, here that of the file).
  const auto contents = [](const std::vector<fs::path>& files) {
    // The extension is put in front of the bytes because the two programs name their files
    // differently, while kind and content must agree.
    std::vector<std::string> all;
    for (const fs::path& file : files) all.push_back(file.extension().string() + ":" + ReadFileBytes(file));
    return all;
  };
  const std::vector<fs::path> ours = Files(out_);
  std::vector<std::string> names;
  for (const fs::path& file : ours) names.push_back(file.filename().string());
  // One counter runs through both kinds of files: the JPEG 2000 picture is number 3, not number 1
  // of its kind.
  EXPECT_EQ(names, (std::vector<std::string>{"photos.0001.jpg", "photos.0002.jpg", "photos.0003.jp2"}));
  // The two options make pdfimages write the embedded data as it is instead of decoding it.
  EXPECT_TRUE(contents(ours) == contents(Pdfimages(pdf, {"-j", "-jp2"})));
}

TEST_F(PdfImageExtraction, BitmapsArePixelEqualToPdfimages) {
  // The odd width leaves half a byte unused at the end of each 4-bit row, so a decoder that does
  // not start rows on a byte boundary would shift the picture.
  const int w = 23, h = 17;
  const std::string rgb = pdf_test::Pattern(w * h * 3);
  const std::string grey = pdf_test::Pattern(w * h, 5);
  // 23 samples of four bits take 12 bytes, 204 for the 17 rows.
  std::string grey4((w + 1) / 2 * h, '\0');
  for (size_t i = 0; i < grey4.size(); ++i) grey4[i] = static_cast<char>((i * 37) & 0xFF);
  // Three colours make 69 samples of four bits in a row, which take 35 bytes, 595 in all.
  std::string rgb4((w * 3 + 1) / 2 * h, '\0');
  for (size_t i = 0; i < rgb4.size(); ++i) rgb4[i] = static_cast<char>((i * 53 + 11) & 0xFF);
  std::string lut;
  for (int i = 0; i < 256; ++i) {
    char entry[8];
    // Six hex digits, a space and the terminating zero fill the eight bytes of `entry` exactly.
    // Entry 1 reads "01FE07 ": red rises, green falls and blue runs in steps of seven, so swapped
    // channels or a shifted index would show.
    std::snprintf(entry, sizeof entry, "%02X%02X%02X ", i, 255 - i, (i * 7) & 0xFF);
    lut += entry;
  }
  const std::string dims = "/Width " + std::to_string(w) + " /Height " + std::to_string(h);
  // The five images pair each pixel layout with a different way of storing it; the last takes its
  // 8-bit samples as indexes into the 256 entries of `lut`.
  const fs::path
      pdf = Write("bitmaps.pdf", pdf_test::MakePdf(
                                     {
                                         {dims +
                                              " /BitsPerComponent 8 /ColorSpace /DeviceRGB /Filter /FlateDecode "
                                              "/DecodeParms << /Predictor 15 "
                                              "/Columns " +
                                              std::to_string(w) + " /Colors 3 >>",
                                          pdf_test::Deflate(pdf_test::PngPredict(rgb, w * 3, 3))},
                                         {dims + " /BitsPerComponent 8 /ColorSpace /DeviceGray /Filter /LZWDecode",
                                          pdf_test::LzwEncode(grey)},
                                         {dims + " /BitsPerComponent 4 /ColorSpace /DeviceGray", grey4},
                                         {dims + " /BitsPerComponent 4 /ColorSpace /DeviceRGB /Filter /ASCII85Decode",
                                          [&] {
                                            WriteFileBytes(dir_ / "rgb4.bin", rgb4);
                                            // The data goes through a file because the script
                                            // reads its input by name; the slice drops the leading
                                            // "<~" as a PDF stream has none.
                                            return RunProgram(
                                                       "/usr/bin/python3",
                                                       {"-c",
                                                        "import base64,sys;sys.stdout.buffer.write(base64.a85encode("
                                                        "open(sys.argv[1],'rb').read(),adobe=True)[2:])",
                                                        (dir_ / "rgb4.bin").string()})
                                                .out;
                                          }()},
                                         {dims + " /BitsPerComponent 8 /ColorSpace [/Indexed /DeviceRGB 255 <" + lut +
                                              ">]",
                                          grey},
                                     }));
  // ASSERT rather than EXPECT, since ours[2] is read below and needs the files to exist.
  ASSERT_EQ(Extract(pdf), 5);
  const std::vector<fs::path> ours = Files(out_);
  const std::vector<fs::path> theirs = Pdfimages(pdf, {"-png"});
  ASSERT_EQ(ours.size(), theirs.size());
  for (size_t i = 0; i < ours.size(); ++i) {
    EXPECT_EQ(ours[i].extension(), ".png");
    // Both lists are sorted by name and the names carry the running number, so equal indexes mean
    // the same image of the PDF.
    EXPECT_EQ(DifferentPixels(ours[i], theirs[i]), "0") << ours[i];
  }
  // The 4-bit grey image stays a 4-bit palette image of 16 levels from black to white.
  const std::string png = ReadFileBytes(ours[2]);
  // In a PNG the 8 bytes of signature, 8 of chunk header and 4 each of width and height come
  // first, so offset 24 is the bit depth and 25 the colour type, where 3 means palette.
  EXPECT_EQ(png[24], 4);
  EXPECT_EQ(png[25], 3);
  // ImageMagick prints the number of different colours and the extremes on a 16-bit scale, so
  // white is 65535.
  const auto levels = RunProgram("/usr/bin/convert", {ours[2].string(), "-format", "%k %[min] %[max]", "info:"});
  EXPECT_EQ(levels.out, "16 0 65535");
}

TEST_F(PdfImageExtraction, CmykAndIndexedCmykBecomeSubtractedColours) {
  // C M Y K = 10 20 30 40 for every pixel; an indexed image of two entries from a lookup stream.
  std::string cmyk;
  // The twelve pixels of the 4 by 3 image, four bytes each.
  for (int i = 0; i < 4 * 3; ++i) cmyk += std::string("\x0A\x14\x1E\x28", 4);
  // Two palette entries of four bytes: full cyan without black, and black alone. The explicit
  // length is needed for the zero bytes.
  const std::string table = pdf_test::Deflate(std::string("\xFF\x00\x00\x00\x00\x00\x00\xFF", 8));
  // The extra object takes number 5, which is what "5 0 R" in the second colour space refers to.
  // Its stream is deflated, so the lookup table has to be resolved and decoded before the indexes
  // can be used.
  const fs::path pdf =
      Write("cmyk.pdf",
            pdf_test::MakePdf({{"/Width 4 /Height 3 /BitsPerComponent 8 /ColorSpace /DeviceCMYK", cmyk},
                               {"/Width 2 /Height 1 /BitsPerComponent 8 /ColorSpace [/Indexed /DeviceCMYK 1 5 0 R]",
                                std::string("\x00\x01", 2)}},
                              {"<< /Length " + std::to_string(table.size()) + " /Filter /FlateDecode >>\nstream\n" +
                               table + "\nendstream"}));
  ASSERT_EQ(Extract(pdf), 2);
  const auto pixel = [](const fs::path& file, const char* at) {
    return RunProgram("/usr/bin/convert", {file.string(), "-format", std::string("%[pixel:p{") + at + "}]", "info:"})
        .out;
  };
  // Each colour is 255 less its ink less black: 255 - 10 - 40 = 205, 255 - 20 - 40 = 195 and 255 -
  // 30 - 40 = 185. The point 3,2 is the last pixel.
  EXPECT_EQ(pixel(out_ / "cmyk.0001.png", "3,2"), "srgb(205,195,185)");
  // Index 0 is full cyan, so red drops to 0 and the other two stay at 255; index 1 is black alone
  // and takes all three to 0.
  EXPECT_EQ(pixel(out_ / "cmyk.0002.png", "0,0"), "srgb(0,255,255)");
  EXPECT_EQ(pixel(out_ / "cmyk.0002.png", "1,0"), "srgb(0,0,0)");
}

TEST_F(PdfImageExtraction, Ascii85AroundJpegGivesTheJpegItself) {
  const std::string jpeg = MakePicture(dir_ / "a.jpg", {"-size", "40x30", "gradient:yellow-green"});
  const auto a85 = RunProgram("/usr/bin/python3", {"-c",
                                                   "import base64,sys;sys.stdout.buffer.write(base64.a85encode("
                                                   "open(sys.argv[1],'rb').read(),adobe=True,wrapcol=64)[2:])",
                                                   (dir_ / "a.jpg").string()});
  const std::string flate = pdf_test::Deflate(jpeg);
  // The first two images have a JPEG left once the outer filter is undone, and the second also
  // uses the short filter names. The third lists the same two filters the other way round, so JPEG
  // decoding would have to come before Flate; it must give no file.
  const fs::path pdf =
      Write("wrapped.pdf",
            pdf_test::MakePdf(
                {{"/Width 40 /Height 30 /BitsPerComponent 8 /ColorSpace /DeviceRGB "
                  "/Filter [/ASCII85Decode /DCTDecode]",
                  a85.out},
                 {"/Width 40 /Height 30 /BitsPerComponent 8 /ColorSpace /DeviceRGB /Filter [/Fl /DCT]", flate},
                 {"/Width 40 /Height 30 /BitsPerComponent 8 /ColorSpace /DeviceRGB /Filter [/DCT /Fl]", flate}}));
  EXPECT_EQ(Extract(pdf), 2);
  EXPECT_TRUE(pdf_test::SameBytes(ReadFileBytes(out_ / "wrapped.0001.jpg"), jpeg));
  EXPECT_TRUE(pdf_test::SameBytes(ReadFileBytes(out_ / "wrapped.0002.jpg"), jpeg));
  EXPECT_FALSE(fs::exists(out_ / "wrapped.0003.jpg"));
}

TEST_F(PdfImageExtraction, ImagesThatCannotBeTakenProduceNothing) {
  const std::string grey = std::string(16 * 8, 'g');
  // The 1-, 2- and 16-bit images carry complete data, 16, 32 and 256 bytes, so it is their format
  // that rules them out and not a shortage. The 8000 by 7000 image declares 56 million pixels over
  // 128 bytes. Object 5 names itself as the base of its own palette, so expanding the reference
  // would never end without the reader's limits.
  const fs::path pdf = Write(
      "none.pdf", pdf_test::MakePdf(
                      {
                          {"/Width 16 /Height 8 /ImageMask true /BitsPerComponent 1", std::string(16, '\x55')},
                          {"/Width 16 /Height 8 /BitsPerComponent 1 /ColorSpace /DeviceGray", std::string(16, '\x55')},
                          {"/Width 16 /Height 8 /BitsPerComponent 16 /ColorSpace /DeviceGray", grey + grey},
                          {std::string(kGrey) + " /Filter /RunLengthDecode", grey},
                          {"/Width 16 /Height 8 /BitsPerComponent 8 /ColorSpace /Pattern", grey},
                          {"/Width 8000 /Height 7000 /BitsPerComponent 8 /ColorSpace /DeviceGray", grey},
                          {std::string(kGrey) + " /ColorSpace 5 0 R", grey},
                          {"/Width 16 /Height 8 /BitsPerComponent 2 /ColorSpace /DeviceGray", std::string(32, '\x1B')},
                      },
                      {"[/Indexed 5 0 R 1 <00FF>]"}));
  EXPECT_EQ(Extract(pdf), 0);
  EXPECT_TRUE(Files(out_).empty());
}

TEST_F(PdfImageExtraction, UnfilteredDataLongerThanTheFileIsSkipped) {
  const std::string jpeg = MakePicture(dir_ / "a.jpg", {"-size", "40x30", "gradient:red-white"});
  const std::string dict = "/Width 40 /Height 30 /BitsPerComponent 8 /ColorSpace /DeviceRGB /Filter /DCTDecode";
  std::string file = pdf_test::MakePdf({{dict, jpeg}, {dict, jpeg}});
  const std::string length = "/Length " + std::to_string(jpeg.size()) + " >>";
  // `rfind` picks the last match, the dictionary of the second image. The longer number shifts the
  // bytes after it, which does no harm because the reader finds objects by scanning and not by
  // recorded offsets.
  file.replace(file.rfind(length), length.size(), "/Length 99999999 >>");
  EXPECT_EQ(Extract(Write("short.pdf", file)), 1);
  // The second image is dropped and not cut short, and the first is unaffected by it.
  EXPECT_EQ(Files(out_), std::vector<fs::path>{out_ / "short.0001.jpg"});
  EXPECT_TRUE(pdf_test::SameBytes(ReadFileBytes(out_ / "short.0001.jpg"), jpeg));
}

TEST_F(PdfImageExtraction, ThePixelLimitIsTheShortestSide) {
  // With a limit of 100 the 100 by 99 image falls out by its shorter side, while 100 by 100 stays,
  // so the limit itself still counts as large enough.
  const fs::path pdf =
      Write("sizes.pdf",
            pdf_test::MakePdf(
                {{"/Width 100 /Height 99 /BitsPerComponent 8 /ColorSpace /DeviceGray", std::string(9900, 'a')},
                 {"/Width 100 /Height 100 /BitsPerComponent 8 /ColorSpace /DeviceGray", std::string(10000, 'b')}}));
  EXPECT_EQ(Extract(pdf, 100), 1);
  // The kept image is the second in the PDF but gets number 1: numbers are given to written files,
  // not to images found.
  const auto size = RunProgram("/usr/bin/identify", {"-format", "%wx%h", (out_ / "sizes.0001.png").string()});
  EXPECT_EQ(size.out, "100x100");
}

TEST_F(PdfImageExtraction, ErrorsForBadArgumentsEncryptionAndEmptyFiles) {
  const std::string plain = pdf_test::MakePdf({{kGrey, std::string(128, 'a')}});
  const fs::path pdf = Write("plain.pdf", plain);
  // The user password is empty, so viewers open the file without asking; the extraction still has
  // to report it as encrypted.
  ASSERT_EQ(
      RunProgram("/usr/bin/qpdf", {"--encrypt", "", "owner", "256", "--", pdf.string(), (dir_ / "locked.pdf").string()})
          .exit_code,
      0);
  EXPECT_EQ(Extract(dir_ / "locked.pdf"), kAcquireEncrypted);
  // A source that is not there counts as a bad argument here, unlike in the JPEG stream extraction
  // with its own code for it.
  EXPECT_EQ(Extract(dir_ / "missing.pdf"), kAcquireBadArguments);
  EXPECT_EQ(AcquireImagesFromPDF(kp::Utf8ToWide(pdf.string()), L"", false, 0, progress_), kAcquireBadArguments);
  EXPECT_EQ(Extract(Write("text.pdf", "just words, nothing else")), kAcquireNoObjects);
  EXPECT_TRUE(Files(out_).empty());
  // progress_ holds a pointer to this flag since SetUp, so setting it is enough to cancel. A
  // cancelled run gives 0 and not kAcquireNoObjects, because the scan also reports success when
  // the user stopped it.
  cancelled_ = true;
  EXPECT_EQ(Extract(pdf), 0);
  // A default progress record, without the flag pointer that SetUp attaches, gives 0 as well,
  // although the same PDF has an image to offer.
  EXPECT_EQ(AcquireImagesFromPDF(kp::Utf8ToWide(pdf.string()), kp::Utf8ToWide(out_.string() + "/"), false, 0,
                                 AcquireProgress{}),
            0);
  cancelled_ = false;
  // The same PDF gives its image once the flag is cleared, so the zeros above come from the
  // progress record and not from the file.
  EXPECT_EQ(Extract(pdf), 1);
}

TEST_F(PdfImageExtraction, CmykJpegsAreMarkedUnlessTheirDecodeArrayInverts) {
  const std::string jpeg =
      MakePicture(dir_ / "cmyk.jpg", {"-size", "40x30", "gradient:cyan-magenta", "-colorspace", "CMYK"});
  const std::string dict = "/Width 40 /Height 30 /BitsPerComponent 8 /ColorSpace /DeviceCMYK /Filter /DCTDecode";
  // Both images hold the same JPEG; the second adds a /Decode array that inverts all four inks.
  const fs::path pdf =
      Write("cmyk.pdf", pdf_test::MakePdf({{dict, jpeg}, {dict + " /Decode [1 0 1 0 1 0 1 0]", jpeg}}));
  EXPECT_EQ(Extract(pdf), 2);
  // Without the array the written file differs from the embedded data; with it the JPEG comes out
  // byte for byte.
  EXPECT_FALSE(pdf_test::SameBytes(ReadFileBytes(out_ / "cmyk.0001.jpg"), jpeg));
  EXPECT_TRUE(pdf_test::SameBytes(ReadFileBytes(out_ / "cmyk.0002.jpg"), jpeg));
  // Has to be read before the next extraction, which writes to the same file names.
  const std::string marked = ReadFileBytes(out_ / "cmyk.0001.jpg");
  // With conversion on, the first file must differ from the marked one too, yet remain a JPEG of
  // the same size.
  EXPECT_EQ(Extract(pdf, 0, true), 2);
  const std::string converted = ReadFileBytes(out_ / "cmyk.0001.jpg");
  EXPECT_FALSE(pdf_test::SameBytes(converted, marked));
  const auto kind = RunProgram("/usr/bin/identify", {"-format", "%m %wx%h", (out_ / "cmyk.0001.jpg").string()});
  EXPECT_EQ(kind.out, "JPEG 40x30");
}

TEST_F(PdfImageExtraction, AlikeNamedFilesInTwoFoldersBothStartAtOne) {
  fs::create_directories(dir_ / "a");
  fs::create_directories(dir_ / "b");
  WriteFileBytes(dir_ / "a" / "same.pdf", pdf_test::MakePdf({{kGrey, std::string(128, 'a')}}));
  WriteFileBytes(dir_ / "b" / "same.pdf", pdf_test::MakePdf({{kGrey, std::string(128, 'z')}}));
  // Both sources give the name "same" and the number starts at 1 for each run, so the second
  // extraction replaces the file of the first instead of continuing with 0002.
  EXPECT_EQ(Extract(dir_ / "a" / "same.pdf"), 1);
  EXPECT_EQ(Extract(dir_ / "b" / "same.pdf"), 1);
  EXPECT_EQ(Files(out_), std::vector<fs::path>{out_ / "same.0001.png"});
  const auto mean = RunProgram("/usr/bin/convert", {(out_ / "same.0001.png").string(), "-format", "%[mean]", "info:"});
  // An 8-bit value v is v * 257 on ImageMagick's 16-bit scale: "z" is 122 and gives 31354, while
  // the "a" of the first PDF would give 24929. The picture has a single colour, so its mean is
  // exact and can be compared without a tolerance.
  EXPECT_EQ(std::stod(mean.out), 'z' * 257.0);
}

}  // namespace
