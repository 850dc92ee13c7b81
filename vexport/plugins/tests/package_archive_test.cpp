// SPDX-License-Identifier: GPL-3.0-or-later
// The zip container of vector packages: archives written here as zipinfo and Python's zipfile
// see them, packages written from records read back through the archive as the same records,
// and archives made by Python read here.
#include "vexport/plugins/package_archive.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/test_support.h"
#include "vexport/plugins/package_stream.h"
#include "vexport/plugins/tests/generated_records.h"

namespace {

using Bytes = std::vector<uint8_t>;
namespace fs = std::filesystem;

// With -c, Python puts the first of args at sys.argv[1], which is where the scripts below look for
// the archive path.
kelvo::test::RunResult Python(const std::string& script, const std::vector<std::string>& args) {
  std::vector<std::string> all{"-c", script};
  all.insert(all.end(), args.begin(), args.end());
  return kelvo::test::RunProgram("/usr/bin/python3", all);
}

// A packet stream of generated line, curve and text records (and their copies as written).
Bytes PackageOf(std::vector<Bytes>* records) {
  // The seed is fixed, so a failure comes back with the same 900 records, 300 rounds of three
  // types.
  vexport::test::RecordGenerator generator(42);
  vexport::PackageStreamWriter writer({{210, 297}});
  for (int round = 0; round < 300; ++round) {
    for (uint32_t type : {54u, 55u, 18u}) {
      Bytes record = generator.Make(type);
      // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in a
      // function that returns one.
      EXPECT_EQ(writer.PutRecord(record.data(), record.size()), S_OK);
      // The copy is taken after PutRecord, which rebases the blocks inside the record it is given.
      // A copy made before would not equal what the reader gives back.
      records->push_back(record);
    }
  }
  return writer.Finish();
}

TEST(PackageArchive, WrittenArchivesAsZipinfoAndPythonSeeThem) {
  const fs::path dir = kelvo::test::MakeTempDir("archive");
  std::vector<Bytes> records;
  const Bytes content = PackageOf(&records);
  const std::string path = (dir / "drawing.kvd").string();
  // Taken before the archive is written, so it can serve as the lower bound for the entry's date.
  const time_t before = time(nullptr);
  ASSERT_EQ(vexport::WritePackageArchive(path, content, vexport::kPackageDeflateLevel), S_OK);

  const auto listing = kelvo::test::RunProgram("/usr/bin/zipinfo", {"-v", path});
  ASSERT_EQ(listing.exit_code, 0) << listing.err;
  // These searches match zipinfo's wording and spacing exactly, so the runs of blanks in the
  // strings matter.
  EXPECT_NE(listing.out.find("There is no zipfile comment."), std::string::npos) << listing.out;
  EXPECT_NE(listing.out.find("compression method:                             deflated"), std::string::npos)
      << listing.out;
  EXPECT_NE(listing.out.find("Central directory entry #1:\n---------------------------\n\n  content.kvd\n"),
            std::string::npos)
      << listing.out;
  // A second heading would mean another entry. Together with the match above, this shows
  // content.kvd to be the sole one.
  EXPECT_EQ(listing.out.find("Central directory entry #2"), std::string::npos) << listing.out;

  // Python reads the entry back byte for byte, and its DOS date is the local time of writing.
  const auto read = Python(
      "import sys, zipfile, time\n"
      "z = zipfile.ZipFile(sys.argv[1]); i = z.getinfo('content.kvd')\n"
      "assert z.namelist() == ['content.kvd'], z.namelist()\n"
      "assert i.compress_type == zipfile.ZIP_DEFLATED\n"
      "open(sys.argv[2], 'wb').write(z.read(i))\n"
      "print(int(time.mktime(i.date_time + (0, 0, -1))))\n",
      {path, (dir / "content").string()});
  ASSERT_EQ(read.exit_code, 0) << read.err;
  // The script passes -1 as the daylight saving flag, so mktime works out for itself whether
  // summer time applied to the local date. stol stops at the newline that print adds.
  const long dated = std::stol(read.out);
  EXPECT_GE(dated, before - 2);  // DOS times count in steps of two seconds
  EXPECT_LE(dated, time(nullptr));
  EXPECT_EQ(kelvo::test::ReadFileBytes(dir / "content"), std::string(content.begin(), content.end()));
}

TEST(PackageArchive, RecordsReadBackThroughTheArchive) {
  const fs::path dir = kelvo::test::MakeTempDir("archive");
  std::vector<Bytes> records;
  const Bytes content = PackageOf(&records);
  const std::string path = (dir / "drawing.kvd").string();
  // The level differs from the one in the test above, so both constants are used. Reading takes no
  // level.
  ASSERT_EQ(vexport::WritePackageArchive(path, content, vexport::kPackageHighDeflateLevel), S_OK);
  Bytes unpacked;
  ASSERT_EQ(vexport::ReadPackageArchive(path, &unpacked), S_OK);
  vexport::PackageStreamReader reader;
  ASSERT_EQ(reader.Open(unpacked.data(), unpacked.size()), S_OK);
  Bytes record;
  for (size_t i = 0; i < records.size(); ++i) {
    // ASSERT stops at the first packet that differs, since going on would only repeat the failure
    // for hundreds more.
    ASSERT_EQ(reader.Next(&record), S_OK) << "packet " << i;
    ASSERT_EQ(record, records[i]) << "packet " << i;
  }
  // The end of the packets is S_FALSE, distinct from the failure codes of a broken stream.
  EXPECT_EQ(reader.Next(&record), S_FALSE);
}

// Archives made by Python: which entry is read, or that none is.
TEST(PackageArchive, TheContentEntryIsFoundByName) {
  const fs::path dir = kelvo::test::MakeTempDir("archive");
  // In the first case CONTENT.KVD wins although other.kvd comes before it, so the name counts
  // before the order. In the second, Page.KVD is taken once no content entry is found. In the
  // third, "kvd" has no dot and does not count as an extension.
  const struct {
    const char* what;
    std::vector<std::string> entries;  // name=text pairs, in order
    HRESULT result;
    const char* content;
  } cases[] = {
      {"content entry in any case, after another .kvd", {"other.kvd=o", "CONTENT.KVD=c"}, S_OK, "c"},
      {"no content entry: first upper-case .KVD", {"notes.txt=n", "Page.KVD=k", "other.kvd=o"}, S_OK, "k"},
      {"no .kvd entry at all", {"notes.txt=n", "kvd=k"}, E_FAIL, ""},
      {"empty archive", {}, E_FAIL, ""},
  };
  int n = 0;
  for (const auto& c : cases) {
    // A new file for each case, so that none reads an archive left by the one before.
    const std::string path = (dir / ("case" + std::to_string(n++) + ".kvd")).string();
    std::vector<std::string> args{path};
    args.insert(args.end(), c.entries.begin(), c.entries.end());
    // Each argument is split at "=" into the name and text for writestr, so "notes.txt=n" stores
    // "n" under notes.txt, and a pair may hold just one "=". Without pairs the loop does nothing,
    // and closing the file still writes a valid archive with no entries.
    const auto made = Python(
        "import sys, zipfile\n"
        "with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:\n"
        "  for e in sys.argv[2:]: z.writestr(*e.split('='))\n",
        args);
    ASSERT_EQ(made.exit_code, 0) << made.err;
    Bytes content;
    EXPECT_EQ(vexport::ReadPackageArchive(path, &content), c.result) << c.what;
    if (c.result == S_OK) {
      EXPECT_EQ(std::string(content.begin(), content.end()), c.content) << c.what;
    }
  }
}

TEST(PackageArchive, FilesThatAreNoArchiveAreRefused) {
  const fs::path dir = kelvo::test::MakeTempDir("archive");
  kelvo::test::WriteFileBytes(dir / "text.kvd", std::string("not an archive at all"));
  Bytes content;
  // Three failures with one answer: a file that is not a zip, a file that does not exist, and a
  // target whose folder does not exist.
  EXPECT_EQ(vexport::ReadPackageArchive((dir / "text.kvd").string(), &content), E_FAIL);
  EXPECT_EQ(vexport::ReadPackageArchive((dir / "missing.kvd").string(), &content), E_FAIL);
  EXPECT_EQ(vexport::WritePackageArchive((dir / "no" / "such" / "folder.kvd").string(), {1, 2}, 7), E_FAIL);
  // An entry whose stored bytes no longer match their checksum.
  const std::string damaged = (dir / "damaged.kvd").string();
  // ZipFile stores without compression by default, so the text lies in the file as it is and
  // b'packet' can be found. Flipping the lowest bit turns its "p" into "q" while the recorded
  // checksum stays. The script relies on CPython closing the unnamed ZipFile at the end of its
  // statement, which writes the directory before the file is opened again.
  const auto made = Python(
      "import sys, zipfile\n"
      "zipfile.ZipFile(sys.argv[1], 'w').writestr('content.kvd', 'the packet stream')\n"
      "b = bytearray(open(sys.argv[1], 'rb').read()); b[b.index(b'packet')] ^= 1\n"
      "open(sys.argv[1], 'wb').write(b)\n",
      {damaged});
  ASSERT_EQ(made.exit_code, 0) << made.err;
  EXPECT_EQ(vexport::ReadPackageArchive(damaged, &content), E_FAIL);
}

}  // namespace
