// SPDX-License-Identifier: GPL-3.0-or-later
// Compound files written here are read back by olefile and by libgsf's gsf tool; files that
// libgsf wrote are read here.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <array>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/com/unknown.h"
#include "platform/com/malloc.h"
#include "platform/com/storage.h"
#include "platform/win/global_memory.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;
using kp::ComPtr;

namespace {

// Checks the compound file storage against two other implementations, olefile and libgsf, and
// against itself. A test describes a file as a Tree, writes it with WriteTree, and compares that
// Tree with what a reader finds: Olefile gives a text to set against Listing, while Gsf and
// ReadBack give a Tree. Stream contents come from Pattern, so they can be computed again from path
// and size. An open for writing holds its file, so most tests release their storages at the end of
// a block before another reader opens it.
constexpr DWORD kCreate = STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE;
// Without STGM_CREATE, so what exists is opened and not replaced.
constexpr DWORD kOpenWrite = STGM_READWRITE | STGM_SHARE_EXCLUSIVE;
constexpr DWORD kOpenRead = STGM_READ | STGM_SHARE_EXCLUSIVE;

// The common CRC-32, as zlib computes it, so another program can produce the same number. An empty
// stream gives 00000000.
uint32_t Crc32(const std::string& bytes) {
  uint32_t crc = 0xFFFFFFFF;
  for (unsigned char byte : bytes) {
    crc ^= byte;
    // The mask is all ones when the low bit is set and zero otherwise, which applies the
    // polynomial without a branch.
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  return ~crc;
}

// The bytes the libgsf writer helper puts into the stream at `path`.
std::string Pattern(const std::string& path, size_t size) {
  std::string bytes(size, '\0');
  // The first byte of "One" is 7 * 3 = 21. As 251 divides neither 64 nor 512, sectors put in the
  // wrong order show up. Paths of equal length get equal bytes, so "Bitmaps/0001" and
  // "Bitmaps/0002" differ in size alone.
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i + 7 * path.size()) % 251);
  return bytes;
}

// Eight digits and a terminator; leading zeros are kept, so the text has a fixed width.
std::string Hex(uint32_t value) {
  char text[9];
  snprintf(text, sizeof text, "%08x", value);
  return text;
}

std::wstring Wide(const std::string& text) { return kp::Utf8ToWide(text); }

// A file's content as a map from path ("a/b") to bytes, storages mapped to "<storage>".
using Tree = std::map<std::string, std::string>;
// Marks a storage inside a Tree. A stream holding just these nine characters would be taken for
// one, so no test may write such a stream.
constexpr const char* kStorage = "<storage>";

// Gives "D path" for a storage and "F path size crc" for a stream. This text is compared as a
// whole with the output of the olefile script, so format and order must agree with it exactly.
std::string Listing(const Tree& tree) {
  std::vector<std::string> lines;
  for (const auto& [path, bytes] : tree) {
    lines.push_back(bytes == kStorage ? "D " + path
                                      : "F " + path + " " + std::to_string(bytes.size()) + " " + Hex(Crc32(bytes)));
  }
  // Sorts whole lines, which puts the storages before the streams; the map's order by path alone
  // would mix them.
  std::sort(lines.begin(), lines.end());
  std::string text;
  for (const auto& line : lines) text += line + "\n";
  return text;
}

std::string ReadAll(IStream* stream) {
  std::string bytes;
  // Not a multiple of a sector, so reads start and end inside sectors. A short read is still a
  // success, so the loop ends at a failure or at zero bytes.
  char chunk[1000];
  ULONG got = 0;
  while (SUCCEEDED(stream->Read(chunk, sizeof chunk, &got)) && got > 0) bytes.append(chunk, got);
  return bytes;
}

void Put(IStream* stream, const std::string& bytes) {
  ULONG written = 0;
  ASSERT_EQ(stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &written), S_OK);
  ASSERT_EQ(written, bytes.size());
}

// Each entry's pwcsName is allocated for the caller, who must free it with CoTaskMemFree. Copying
// the struct into the vector copies just the pointer.
std::vector<STATSTG> Elements(IStorage* storage) {
  ComPtr<IEnumSTATSTG> elements;
  EXPECT_EQ(storage->EnumElements(0, nullptr, 0, elements.Put()), S_OK);
  std::vector<STATSTG> all;
  STATSTG stat{};
  while (elements && elements->Next(1, &stat, nullptr) == S_OK) all.push_back(stat);
  return all;
}

// Reads every element under `storage` into the tree, through the storage interfaces.
void ReadTree(IStorage* storage, const std::string& prefix, Tree& tree) {
  for (STATSTG& stat : Elements(storage)) {
    const std::string path = prefix + kp::WideToUtf8(stat.pwcsName);
    if (stat.type == STGTY_STORAGE) {
      ComPtr<IStorage> child;
      ASSERT_EQ(storage->OpenStorage(stat.pwcsName, nullptr, kOpenRead, nullptr, 0, child.Put()), S_OK) << path;
      tree[path] = kStorage;
      // Goes down with the child's path as prefix, so "Sub" yields names such as "Sub/Deep/Big".
      ReadTree(child.Get(), path + "/", tree);
    } else {
      ComPtr<IStream> stream;
      ASSERT_EQ(storage->OpenStream(stat.pwcsName, nullptr, kOpenRead, 0, stream.Put()), S_OK) << path;
      tree[path] = ReadAll(stream.Get());
      // The size in the directory has to agree with the bytes that reading delivers.
      EXPECT_EQ(stat.cbSize.QuadPart, tree[path].size()) << path;
    }
    CoTaskMemFree(stat.pwcsName);
  }
}

// Writes the tree (parents before children, as a sorted map gives them).
void WriteTree(IStorage* root, const Tree& tree) {
  // Keeps each storage open under its path until the whole tree is written, so that its children
  // can find it.
  std::map<std::string, ComPtr<IStorage>> storages;
  for (const auto& [path, bytes] : tree) {
    const size_t slash = path.rfind('/');
    // A prefix sorts before the longer path, so "Sub" is created ahead of "Sub/Inner". A tree that
    // names a child without its storage makes at() throw.
    IStorage* parent = slash == std::string::npos ? root : storages.at(path.substr(0, slash)).Get();
    const std::wstring name = Wide(slash == std::string::npos ? path : path.substr(slash + 1));
    if (bytes == kStorage) {
      ASSERT_EQ(parent->CreateStorage(name.c_str(), kCreate, 0, 0, storages[path].Put()), S_OK) << path;
      continue;
    }
    ComPtr<IStream> stream;
    ASSERT_EQ(parent->CreateStream(name.c_str(), kCreate, 0, 0, stream.Put()), S_OK) << path;
    // Written in uneven pieces, so that writes start and end inside sectors.
    for (size_t at = 0; at < bytes.size(); at += 1000) Put(stream.Get(), bytes.substr(at, 1000));
  }
}

Tree PatternTree(const std::vector<std::pair<std::string, long>>& entries) {
  Tree tree;
  // A negative size stands for a storage, as a stream of size 0 is valid and has to stay distinct.
  for (const auto& [path, size] : entries) tree[path] = size < 0 ? std::string(kStorage) : Pattern(path, size);
  return tree;
}

// Nested storages, sizes on both sides of the mini stream's threshold and of its sectors.
Tree SampleTree() {
  std::vector<std::pair<std::string, long>> entries = {
      {"Empty", 0},        {"One", 1},           {"Mini63", 63},    {"Mini64", 64},
      {"Below", 4095},     {"Threshold", 4096},  {"Above", 4097},   {"Large", 70000},
      {"Sub", -1},         {"Sub/Inner", 100},   {"Sub/Deep", -1},  {"Sub/Deep/Big", 9000},
      {"Sub/Deep/Small", 10}, {"Sub/Hollow", -1}, {"Many", -1}};
  // Sizes run from 0 to 5513 and pass the 4096 threshold between s110 (4070) and s111 (4107). So
  // many names in one storage also make its search tree deep and spread the directory over many
  // sectors.
  for (int i = 0; i < 150; ++i) entries.push_back({"Many/s" + std::to_string(i), 37L * i});
  return PatternTree(entries);
}

// Gives each test a folder of its own and turns short names into paths in it. A ComPtr returned by
// Create or Open keeps the file open for as long as the pointer lives.
class StorageTest : public testing::Test {
 protected:
  void SetUp() override { folder_ = kelvo::test::MakeTempDir("storage"); }

  std::string File(const std::string& name) const { return (folder_ / name).string(); }

  ComPtr<IStorage> Create(const std::string& name, DWORD mode = kCreate) const {
    ComPtr<IStorage> storage;
    EXPECT_EQ(StgCreateDocfile(Wide(File(name)).c_str(), mode, 0, storage.Put()), S_OK);
    return storage;
  }

  // A test that expects a refusal passes the error code and drops the result. A dropped result
  // that did open is released at the end of the statement.
  ComPtr<IStorage> Open(const std::string& name, DWORD mode = kOpenWrite, HRESULT expected = S_OK) const {
    ComPtr<IStorage> storage;
    EXPECT_EQ(StgOpenStorage(Wide(File(name)).c_str(), nullptr, mode, nullptr, 0, storage.Put()), expected);
    return storage;
  }

  // Needs the file free of writers, since it opens with the exclusive read mode.
  Tree ReadBack(const std::string& name) const {
    Tree tree;
    ComPtr<IStorage> storage = Open(name, kOpenRead);
    if (storage) ReadTree(storage.Get(), "", tree);
    return tree;
  }

  // The script's error output is put into the failure message, so a reader that rejects the file
  // says why.
  std::string Olefile(const std::string& name) const {
    const auto run = kelvo::test::RunProgram(
        "/usr/bin/python3", {(kelvo::test::SourceDir() / "platform/com/tests/olefile_listing.py").string(), File(name)});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    return run.out;
  }

  // What gsf lists and prints, stream for stream.
  Tree Gsf(const std::string& name) const {
    const auto list = kelvo::test::RunProgram("/usr/bin/gsf", {"list", File(name)});
    EXPECT_EQ(list.exit_code, 0) << list.err;
    Tree tree;
    std::istringstream lines(list.out);
    std::string kind;
    std::string size;
    std::string path;
    std::getline(lines, path);  // the file's name
    // Splits at white space, so paths read this way must not contain blanks.
    while (lines >> kind >> size >> path) {
      if (path == "*root*") continue;
      if (kind == "d") {
        tree[path] = kStorage;
        continue;
      }
      const auto cat = kelvo::test::RunProgram("/usr/bin/gsf", {"cat", File(name), path});
      EXPECT_EQ(cat.exit_code, 0) << cat.err;
      // The listed size is kept as text and compared as text with the length of what gsf prints.
      EXPECT_EQ(std::to_string(cat.out.size()), size) << path;
      tree[path] = cat.out;
    }
    return tree;
  }

  // Each storage has to come before its entries in the list, as the helper adds an entry to a
  // storage it still has open.
  void WriteWithGsf(const std::string& name, const std::vector<std::string>& entries) const {
    std::vector<std::string> args{File(name)};
    args.insert(args.end(), entries.begin(), entries.end());
    const auto run = kelvo::test::RunProgram(kelvo::test::TestBinDir() / "platform_com_gsf_writer", args);
    ASSERT_EQ(run.exit_code, 0) << run.err;
  }

  fs::path folder_;
};

}  // namespace

TEST_F(StorageTest, OlefileAndGsfReadEveryStreamWeWrite) {
  const Tree tree = SampleTree();
  {
    // The block ends the root's life, so the file is closed before another process reads it.
    ComPtr<IStorage> root = Create("sample.cfb");
    WriteTree(root.Get(), tree);
  }
  EXPECT_EQ(Olefile("sample.cfb"), Listing(tree));
  // gsf lists streams only under their storages; a storage's path is what it lists.
  const Tree small = PatternTree({{"One", 1}, {"Above", 4097}, {"Sub", -1}, {"Sub/Deep", -1}, {"Sub/Deep/Big", 9000}});
  {
    ComPtr<IStorage> root = Create("small.cfb");
    WriteTree(root.Get(), small);
  }
  EXPECT_EQ(Gsf("small.cfb"), small);
  EXPECT_EQ(ReadBack("sample.cfb"), tree);
}

// 9 MB take 18432 sectors of 512 bytes. A table sector describes 128 of them, so 144 table sectors
// are needed, more than the 109 the header can list.
TEST_F(StorageTest, AFileBeyondTheHeadersTableIndexIsReadByOlefile) {
  // Over 109 table sectors (about 7 MB) the table's index goes on in its own sectors.
  const Tree tree = PatternTree({{"Photo", 9 << 20}, {"Note", 200}});
  {
    ComPtr<IStorage> root = Create("big.cfb");
    WriteTree(root.Get(), tree);
  }
  EXPECT_EQ(Olefile("big.cfb"), Listing(tree));
  EXPECT_EQ(ReadBack("big.cfb"), tree);
}

TEST_F(StorageTest, FilesLibgsfWroteReadStreamForStream) {
  const std::vector<std::pair<std::string, long>> entries = {
      {"Alpha", 5},       {"Bitmaps", -1},     {"Bitmaps/0001", 4095}, {"Bitmaps/0002", 4096},
      {"Bitmaps/Nest", -1}, {"Bitmaps/Nest/z", 300000}, {"Zero", 0},  {"Huge", 8 << 20}};
  std::vector<std::string> args;
  // Turns the pairs into the helper's arguments: size -1 gives "Bitmaps/" and 5 gives "Alpha=5".
  for (const auto& [path, size] : entries) args.push_back(size < 0 ? path + "/" : path + "=" + std::to_string(size));
  WriteWithGsf("gsf.cfb", args);
  // The helper computes the bytes by the same formula as Pattern, so nothing but path and size has
  // to be shared.
  EXPECT_EQ(ReadBack("gsf.cfb"), PatternTree(entries));
}

TEST_F(StorageTest, StreamsGrowAndShrinkAcrossTheMiniStreamThresholdInPlace) {
  // Models the stream "Grows": each step below changes the file and this string in the same way,
  // so a new step must do both.
  std::string expected = Pattern("x", 100);
  {
    ComPtr<IStorage> root = Create("grow.cfb");
    ComPtr<IStream> stream;
    ASSERT_EQ(root->CreateStream(L"Grows", kCreate, 0, 0, stream.Put()), S_OK);
    Put(stream.Get(), expected);
    ComPtr<IStream> other;
    ASSERT_EQ(root->CreateStream(L"Other", kCreate, 0, 0, other.Put()), S_OK);
    Put(other.Get(), Pattern("Other", 3000));
    ASSERT_EQ(root->Commit(STGC_DEFAULT), S_OK);
  }
  // Opens the file again for every change, so each step starts from what the step before stored
  // and not from state in memory.
  const auto step = [&](const std::function<void(IStream*)>& change) {
    ComPtr<IStorage> root = Open("grow.cfb");
    ComPtr<IStream> stream;
    ASSERT_EQ(root->OpenStream(L"Grows", nullptr, kOpenWrite, 0, stream.Put()), S_OK);
    change(stream.Get());
    ASSERT_EQ(root->Commit(STGC_DEFAULT), S_OK);
    // The root is still open here, so olefile sees the change only if Commit has put it into the
    // file. "Other" is checked too, since moving sectors of one stream must not touch another.
    EXPECT_EQ(Olefile("grow.cfb"), Listing({{"Grows", expected}, {"Other", Pattern("Other", 3000)}}));
  };
  // Appended past the threshold: the bytes move to full sectors.
  step([&](IStream* stream) {
    LARGE_INTEGER end{};
    stream->Seek(end, STREAM_SEEK_END, nullptr);
    // Grows the stream from 100 to 5100 bytes, which crosses 4096.
    Put(stream, Pattern("y", 5000));
    expected += Pattern("y", 5000);
  });
  // Cut below it: back into the mini stream.
  step([&](IStream* stream) {
    ULARGE_INTEGER size{};
    size.QuadPart = 3000;
    ASSERT_EQ(stream->SetSize(size), S_OK);
    expected.resize(3000);
  });
  // A write past the end leaves zeros in the gap.
  step([&](IStream* stream) {
    LARGE_INTEGER at{};
    at.QuadPart = 9000;
    stream->Seek(at, STREAM_SEEK_SET, nullptr);
    // The stream ends at 3000, so bytes 3000 to 8999 have to read as zeros, and the size becomes
    // 9004.
    Put(stream, "tail");
    expected.resize(9000, '\0');
    expected += "tail";
  });
  // Overwritten in the middle without a change of size.
  step([&](IStream* stream) {
    LARGE_INTEGER at{};
    at.QuadPart = 1000;
    stream->Seek(at, STREAM_SEEK_SET, nullptr);
    // Covers bytes 1000 to 1599 and so crosses the sector borders at 1024 and 1536.
    Put(stream, std::string(600, 'm'));
    expected.replace(1000, 600, std::string(600, 'm'));
  });
  // Cut and grown again in the same kind of sectors: the bytes cut off do not come back.
  step([&](IStream* stream) {
    ULARGE_INTEGER size{};
    // 5000 stays above the threshold, so the stream keeps full sectors. The "tail" written at 9000
    // is cut off here, and after growing to 9500 those four bytes must be zeros.
    size.QuadPart = 5000;
    ASSERT_EQ(stream->SetSize(size), S_OK);
    size.QuadPart = 9500;
    ASSERT_EQ(stream->SetSize(size), S_OK);
    expected.resize(5000);
    expected.resize(9500, '\0');
  });
}

TEST_F(StorageTest, ASecondOpenIsRefusedWhileAWritingOpenHoldsTheFile) {
  ComPtr<IStorage> first = Create("held.cfb");
  Open("held.cfb", kOpenWrite, STG_E_SHAREVIOLATION);
  Open("held.cfb", kOpenRead, STG_E_SHAREVIOLATION);
  ComPtr<IStorage> replaced;
  // Even STGM_CREATE, which would replace the file, does not get past an open that holds it.
  EXPECT_EQ(StgCreateDocfile(Wide(File("held.cfb")).c_str(), kCreate, 0, replaced.Put()), STG_E_SHAREVIOLATION);
  // Gives up the hold, after which the same open succeeds.
  first.Reset();
  EXPECT_TRUE(Open("held.cfb"));
  // A reader that denies writers keeps writers out, not other readers.
  ComPtr<IStorage> reader = Open("held.cfb", kOpenRead);
  EXPECT_TRUE(Open("held.cfb", kOpenRead));
  Open("held.cfb", kOpenWrite, STG_E_SHAREVIOLATION);
}

TEST_F(StorageTest, ElementsEnumerateShorterNamesFirstThenByUpperCase) {
  {
    ComPtr<IStorage> root = Create("order.cfb");
    for (const wchar_t* name : {L"abc", L"b", L"Zz", L"A", L"aa", L"C", L"\u00e9t\u00e9", L"\u00c9"}) {
      ComPtr<IStream> stream;
      ASSERT_EQ(root->CreateStream(name, kCreate, 0, 0, stream.Put()), S_OK);
    }
    ComPtr<IStream> clash;
    // Leaves out STGM_CREATE, which would replace "abc"; without it the name clashes, since case
    // does not count.
    EXPECT_EQ(root->CreateStream(L"ABC", STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0, clash.Put()),
              STG_E_FILEALREADYEXISTS);
  }
  ComPtr<IStorage> root = Open("order.cfb", kOpenRead);
  std::vector<std::wstring> names;
  for (STATSTG& stat : Elements(root.Get())) {
    names.emplace_back(stat.pwcsName);
    CoTaskMemFree(stat.pwcsName);
  }
  // Length decides first, so "Zz" comes before "abc". Among equals the upper-case form counts: "b"
  // stands between "A" and "C", though its own code is above both.
  EXPECT_EQ(names, (std::vector<std::wstring>{L"A", L"b", L"C", L"\u00c9", L"aa", L"Zz", L"abc", L"\u00e9t\u00e9"}));
  // Every element is found under any case of its name, and a name of no element is not found.
  for (const wchar_t* name : {L"ABC", L"B", L"zz", L"a", L"AA", L"c", L"\u00c9T\u00c9", L"\u00e9"}) {
    ComPtr<IStream> stream;
    EXPECT_EQ(root->OpenStream(name, nullptr, kOpenRead, 0, stream.Put()), S_OK) << name;
  }
  for (const wchar_t* name : {L"ab", L"Z", L"abd", L"\u00e8t\u00e9"}) {
    ComPtr<IStream> stream;
    // The last name differs from an existing one just by its accent: case is folded, accents are
    // not.
    EXPECT_EQ(root->OpenStream(name, nullptr, kOpenRead, 0, stream.Put()), STG_E_FILENOTFOUND) << name;
  }
}

TEST_F(StorageTest, DestroyRenameAndBadNames) {
  ComPtr<IStorage> root = Create("edit.cfb");
  WriteTree(root.Get(), SampleTree());
  ComPtr<IStream> open;
  // Held open across the destruction of its element, to see what the object does once its stream
  // is gone.
  ASSERT_EQ(root->OpenStream(L"Large", nullptr, kOpenWrite, 0, open.Put()), S_OK);
  EXPECT_EQ(root->DestroyElement(L"Large"), S_OK);
  // Takes the whole storage with its contents; the expected tree below drops each path that starts
  // with "Sub".
  EXPECT_EQ(root->DestroyElement(L"Sub"), S_OK);
  EXPECT_EQ(root->DestroyElement(L"Missing"), STG_E_FILENOTFOUND);
  // The destroyed stream's entry and sectors go to a new one: its open object reaches neither.
  ComPtr<IStream> fresh;
  ASSERT_EQ(root->CreateStream(L"Fresh", kCreate, 0, 0, fresh.Put()), S_OK);
  Put(fresh.Get(), "new");
  char byte = 0;
  EXPECT_EQ(open->Read(&byte, 1, nullptr), STG_E_REVERTED);
  EXPECT_EQ(open->Write("x", 1, nullptr), STG_E_REVERTED);
  EXPECT_EQ(root->RenameElement(L"One", L"Uno"), S_OK);
  // A rename does not replace another element, so both "Uno" and "Above" stay as they are.
  EXPECT_EQ(root->RenameElement(L"Uno", L"Above"), STG_E_ACCESSDENIED);
  ComPtr<IStream> bad;
  // The last name has 32 characters, one more than the 31 a directory entry can hold besides its
  // terminator.
  for (const wchar_t* name : {L"", L"a/b", L"a\\b", L"a:b", L"a!b", L"12345678901234567890123456789012"}) {
    EXPECT_EQ(root->CreateStream(name, kCreate, 0, 0, bad.Put()), STG_E_INVALIDNAME) << kp::WideToUtf8(name);
  }
  // An element has to be opened for exclusive use, so a shared mode is refused as a bad flag.
  EXPECT_EQ(root->CreateStream(L"Shared", STGM_CREATE | STGM_READWRITE | STGM_SHARE_DENY_NONE, 0, 0, bad.Put()),
            STG_E_INVALIDFLAG);
  // Lets go of the file before olefile reads it.
  root.Reset();
  open.Reset();
  fresh.Reset();
  Tree expected = SampleTree();
  for (auto it = expected.begin(); it != expected.end();) {
    // erase returns the next element, so the loop header must not advance the iterator itself.
    it = it->first == "Large" || it->first.rfind("Sub", 0) == 0 ? expected.erase(it) : std::next(it);
  }
  expected["Fresh"] = "new";
  // A rename keeps the bytes, so "Uno" still holds the pattern made for "One". The copy has to
  // come before the erase.
  expected["Uno"] = expected["One"];
  expected.erase("One");
  EXPECT_EQ(Olefile("edit.cfb"), Listing(expected));
}

TEST_F(StorageTest, ReadOnlyOpensRefuseChanges) {
  // The result is dropped, which closes the file at once and leaves an empty compound file behind.
  Create("ro.cfb");
  ComPtr<IStorage> root = Open("ro.cfb", kOpenRead);
  ComPtr<IStream> stream;
  // The mode asked for the new stream allows writing, but that of the root it is created in
  // decides.
  EXPECT_EQ(root->CreateStream(L"New", kCreate, 0, 0, stream.Put()), STG_E_ACCESSDENIED);
  EXPECT_EQ(root->SetClass(CLSID{}), STG_E_ACCESSDENIED);
}

TEST_F(StorageTest, StorageFilesAreToldFromOthers) {
  Create("real.cfb");
  // 600 bytes are more than the 512 of a header, so the answer comes from the content and not from
  // a file that is too short.
  kelvo::test::WriteFileBytes(folder_ / "plain.txt", std::string(600, 'x'));
  EXPECT_EQ(StgIsStorageFile(Wide(File("real.cfb")).c_str()), S_OK);
  EXPECT_EQ(StgIsStorageFile(Wide(File("plain.txt")).c_str()), S_FALSE);
  EXPECT_EQ(StgIsStorageFile(Wide(File("missing")).c_str()), STG_E_FILENOTFOUND);
  Open("plain.txt", kOpenRead, STG_E_FILEALREADYEXISTS);
  Open("missing", kOpenRead, STG_E_FILENOTFOUND);
  ComPtr<IStorage> again;
  // Without STGM_CREATE an existing file is kept and the call fails.
  EXPECT_EQ(StgCreateDocfile(Wide(File("real.cfb")).c_str(), STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, again.Put()),
            STG_E_FILEALREADYEXISTS);
}

TEST_F(StorageTest, CopyToCarriesEveryElementAndTheClass) {
  const CLSID kClass = {0x12345678, 0x1234, 0x5678, {1, 2, 3, 4, 5, 6, 7, 8}};
  {
    ComPtr<IStorage> root = Create("source.cfb");
    WriteTree(root.Get(), SampleTree());
    ASSERT_EQ(WriteClassStg(root.Get(), kClass), S_OK);
    // Through a temporary file, as a file is rewritten in place.
    ComPtr<IStorage> temporary;
    // A null name asks for a temporary file, and the flag has it deleted when the storage is
    // released.
    ASSERT_EQ(StgCreateDocfile(nullptr, kCreate | STGM_DELETEONRELEASE, 0, temporary.Put()), S_OK);
    // The zero count and null pointers exclude nothing from the copy.
    ASSERT_EQ(root->CopyTo(0, nullptr, nullptr, temporary.Get()), S_OK);
    ComPtr<IStorage> copy = Create("copy.cfb");
    ASSERT_EQ(temporary->CopyTo(0, nullptr, nullptr, copy.Get()), S_OK);
  }
  EXPECT_EQ(Olefile("copy.cfb"), Listing(SampleTree()));
  STATSTG stat{};
  // The class is not part of a Listing, so it is checked on its own. Asking for no name leaves no
  // string to free.
  ASSERT_EQ(Open("copy.cfb", kOpenRead)->Stat(&stat, STATFLAG_NONAME), S_OK);
  EXPECT_EQ(stat.clsid, kClass);
}

TEST_F(StorageTest, ACompoundFileInGlobalMemory) {
  ComPtr<ILockBytes> bytes;
  // A null handle makes the object allocate its own memory, and TRUE has it freed with the object.
  ASSERT_EQ(CreateILockBytesOnHGlobal(nullptr, TRUE, bytes.Put()), S_OK);
  const Tree tree = PatternTree({{"Selection", 20000}, {"Small", 10}, {"Inner", -1}, {"Inner/Data", 5000}});
  {
    ComPtr<IStorage> root;
    ASSERT_EQ(StgCreateDocfileOnILockBytes(bytes.Get(), kCreate, 0, root.Put()), S_OK);
    WriteTree(root.Get(), tree);
    // Commit brings the bytes up to date; they outlive the root, which ends with this block.
    ASSERT_EQ(root->Commit(STGC_DEFAULT), S_OK);
  }
  STATSTG stat{};
  ASSERT_EQ(bytes->Stat(&stat, STATFLAG_NONAME), S_OK);
  std::string content(stat.cbSize.QuadPart, '\0');
  ULONG got = 0;
  ASSERT_EQ(bytes->ReadAt(ULARGE_INTEGER{}, content.data(), static_cast<ULONG>(content.size()), &got), S_OK);
  // Saved to disk because olefile reads files: the bytes in memory must already be a complete
  // compound file.
  kelvo::test::WriteFileBytes(folder_ / "memory.cfb", content);
  EXPECT_EQ(Olefile("memory.cfb"), Listing(tree));
  ComPtr<IStorage> reopened;
  ASSERT_EQ(StgOpenStorageOnILockBytes(bytes.Get(), nullptr, kOpenRead, nullptr, 0, reopened.Put()), S_OK);
  Tree read;
  ReadTree(reopened.Get(), "", read);
  EXPECT_EQ(read, tree);
}

namespace {

// Copies the bytes, as the offset need not be aligned for a 32-bit read. The caller must keep at +
// 4 within the string.
uint32_t Get32(const std::string& bytes, size_t at) {
  uint32_t value = 0;
  std::memcpy(&value, bytes.data() + at, 4);
  return value;
}

void Set32(std::string& bytes, size_t at, uint32_t value) { std::memcpy(bytes.data() + at, &value, 4); }

}  // namespace

TEST_F(StorageTest, DamagedFilesAreRefusedWithoutReadingOutsideThem) {
  {
    ComPtr<IStorage> root = Create("good.cfb");
    WriteTree(root.Get(), PatternTree({{"Large", 70000}, {"Small", 10}}));
  }
  const std::string good = kelvo::test::ReadFileBytes(folder_ / "good.cfb");
  // Sector n starts at (n + 1) * 512, because the header takes the first 512 bytes. Offset 48 of
  // the header names the first directory sector and offset 76 the first table sector.
  const size_t directory = (Get32(good, 48) + 1) * 512;
  const size_t fat = (Get32(good, 76) + 1) * 512;
  // Entries: 0 the root, 1 "Large", 2 "Small"; the root's tree has "Small" on top.
  const auto entry = [&](int id, size_t field) { return directory + 128 * id + field; };
  // Table entries are 4 bytes per sector, so the entry for sector s lies at fat + 4 * s. The chain
  // cases count on the first sectors of "Large" lying in a row.
  const uint32_t large_start = Get32(good, entry(1, 116));
  struct Case {
    const char* damage;
    std::function<void(std::string&)> apply;
  };
  // Each case breaks one link. In the first, the fourth sector of "Large" points back to its
  // second; in the next, the chain ends after 4 sectors although 70000 bytes need 137. "Small" has
  // "Large" below it, so linking "Large" to entry 2 closes a loop in the tree.
  const std::vector<Case> cases = {
      {"a chain that loops", [&](std::string& f) { Set32(f, fat + 4 * (large_start + 3), large_start + 1); }},
      {"a chain that ends early", [&](std::string& f) { Set32(f, fat + 4 * (large_start + 3), 0xFFFFFFFE); }},
      {"a tree that loops", [&](std::string& f) { Set32(f, entry(1, 72), 2); }},
      {"a tree link outside the directory", [&](std::string& f) { Set32(f, entry(2, 68), 4000); }},
      {"a tree reaching the root", [&](std::string& f) { Set32(f, entry(2, 72), 0); }},
      {"a start sector past the end", [&](std::string& f) { Set32(f, entry(1, 116), 0x00FFFFF0); }},
      {"a size beyond the file", [&](std::string& f) { Set32(f, entry(1, 120), 0x7FFFFFFF); }},
      {"a mini stream past the end", [&](std::string& f) { Set32(f, entry(0, 116), 0x00FFFFF0); }},
      {"more table sectors than the file has", [&](std::string& f) { Set32(f, 44, 0x00FFFFFF); }},
      {"a table sector past the end", [&](std::string& f) { Set32(f, 76, 0x00FFFFFF); }},
      {"a directory past the end", [&](std::string& f) { Set32(f, 48, 0x00FFFFF0); }},
      {"a root that is a stream", [&](std::string& f) { f[entry(0, 66)] = 2; }},
  };
  for (const auto& c : cases) {
    // Starts from the intact bytes again, so the cases do not add up.
    std::string damaged = good;
    c.apply(damaged);
    kelvo::test::WriteFileBytes(folder_ / "damaged.cfb", damaged);
    ComPtr<IStorage> storage;
    EXPECT_EQ(StgOpenStorage(Wide(File("damaged.cfb")).c_str(), nullptr, kOpenRead, nullptr, 0, storage.Put()),
              STG_E_DOCFILECORRUPT)
        << c.damage;
  }
  std::string header = good;
  // The sector size is stored as a power of two, and 2 to the 12th is 4096. This is refused as an
  // invalid header, not as a corrupt file.
  header[30] = 12;  // 4096-byte sectors
  kelvo::test::WriteFileBytes(folder_ / "damaged.cfb", header);
  Open("damaged.cfb", kOpenRead, STG_E_INVALIDHEADER);
  // The intact file still opens and gives its two streams. The first open lasts until the
  // statement ends, so both readers hold the file together, which their mode allows.
  EXPECT_EQ(Open("good.cfb", kOpenRead) ? ReadBack("good.cfb").size() : 0u, 2u);
}

TEST_F(StorageTest, AFileLibgsfWroteTakesNewStreamsInPlace) {
  // "Bitmaps/" precedes its two streams, as the helper needs it.
  WriteWithGsf("update.cfb", {"Keep=5000", "Bitmaps/", "Bitmaps/0001=300", "Bitmaps/0002=9000"});
  Tree expected = PatternTree({{"Keep", 5000}, {"Bitmaps", -1}, {"Bitmaps/0001", 300}, {"Bitmaps/0002", 9000}});
  {
    ComPtr<IStorage> root = Open("update.cfb");
    ComPtr<IStorage> bitmaps;
    // Changes go through the nested storage, while the commit below is made on the root.
    ASSERT_EQ(root->OpenStorage(L"Bitmaps", nullptr, kOpenWrite, nullptr, 0, bitmaps.Put()), S_OK);
    // Each image goes into the open file as it comes.
    for (const char* name : {"0003", "0004"}) {
      ComPtr<IStream> image;
      ASSERT_EQ(bitmaps->CreateStream(Wide(name).c_str(), kCreate, 0, 0, image.Put()), S_OK);
      const std::string bytes = Pattern(std::string("Bitmaps/") + name, 6000);
      Put(image.Get(), bytes);
      expected[std::string("Bitmaps/") + name] = bytes;
    }
    // Removes an element that libgsf wrote, so its tree is changed by taking out as well as by
    // adding.
    ASSERT_EQ(bitmaps->DestroyElement(L"0001"), S_OK);
    expected.erase("Bitmaps/0001");
    ASSERT_EQ(root->Commit(STGC_ONLYIFCURRENT), S_OK);
  }
  EXPECT_EQ(Olefile("update.cfb"), Listing(expected));
  // Read by a second program too, so a file begun by one writer and continued by another has to
  // satisfy both readers.
  EXPECT_EQ(Gsf("update.cfb"), expected);
}
