// SPDX-License-Identifier: GPL-3.0-or-later
// The engine's data object: a packet stream set into it is also answered as one file, by
// descriptor and contents and as a real file on the disk, and the object keeps to its
// ownership and enumeration rules.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "kba/drag_drop.h"
#include "kba/vector_clipboard.h"
#include "platform/com/unknown.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/queue.h"
#include "platform/ui/user.h"
#include "platform/win/global_memory.h"
#include "platform/win/process.h"
#include "platform/win/text.h"
#include "tests/support/page_streams.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using kelvo::test::PageStream;
using kelvo::test::SetGlobal;

// Registering a name that is already registered returns the same id, so repeated calls within the
// tests all name one format.
UINT StreamFormat() { return RegisterClipboardFormatW(kKvdClipboardFormatName); }

// An index of -1 asks for the data as a whole. Only the file contents are also asked for by a file
// number, 0 being the first file.
FORMATETC GlobalFormat(UINT format, LONG index = -1) {
  return FORMATETC{static_cast<CLIPFORMAT>(format), nullptr, DVASPECT_CONTENT, index, TYMED_HGLOBAL};
}

// The bytes the object answers for the format, or its error.
HRESULT Get(IDataObject* data, UINT format, Bytes* bytes, LONG index = -1) {
  // On an error the function returns before touching the output, so the caller's vector still
  // holds what an earlier call put there. Check the result before reading the bytes.
  FORMATETC etc = GlobalFormat(format, index);
  STGMEDIUM medium{};
  const HRESULT hr = data->GetData(&etc, &medium);
  if (hr != S_OK) return hr;
  const auto* memory = static_cast<const uint8_t*>(GlobalLock(medium.hGlobal));
  // The copy has to be made before the unlock and the release, after which the pointer is dead.
  // The length is whatever GlobalSize reports, and the tests compare whole vectors, so they depend
  // on that being the exact length with no rounding up.
  bytes->assign(memory, memory + GlobalSize(medium.hGlobal));
  GlobalUnlock(medium.hGlobal);
  ReleaseStgMedium(&medium);
  return S_OK;
}

kp::ComPtr<IDataObject> NewObject() {
  kp::ComPtr<IDataObject> data;
  // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and cannot stand
  // in a function that returns something.
  EXPECT_EQ(KvdCreateDataObject(data.Put()), S_OK);
  return data;
}

Bytes FileBytes(const fs::path& path) {
  // Binary mode keeps the bytes as they are. A file that cannot be opened yields an empty vector,
  // so a missing file shows up as a failed comparison and not as an exception.
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// The one path of a CF_HDROP block of wide names.
fs::path DroppedPath(const Bytes& block) {
  // pFiles counts bytes from the start of the block to the first name, so it is added to the byte
  // pointer before the cast to wide characters. Reading stops at the first null; names after it
  // would go unnoticed.
  DROPFILES header{};
  std::memcpy(&header, block.data(), sizeof header);
  EXPECT_TRUE(header.fWide);
  const auto* name = reinterpret_cast<const wchar_t*>(block.data() + header.pFiles);
  return kp::WideToUtf8(name);
}

// One row of the table. The block set into the object is size bytes long while its header states
// total bytes; the file must have total bytes. A non-zero symbol leads to the extension .kvs in
// place of .kvd.
struct FileCase {
  const char* what;
  size_t size;
  uint32_t total;
  uint32_t symbol;
  std::string text;        // the object's CF_TEXT; empty: none
  std::string base_name;   // the descriptor's name before the extension; empty: a GUID
  const char* extension;
  std::string disk_name;   // the written file's name; empty: the descriptor's
};

// Every row gets its own object. The text goes in first, then the stream, and the three derived
// formats are read back one after another before the object is let go.
TEST(EngineDataObject, AStreamIsAlsoAnsweredAsOneFile) {
  const std::string long_text(300, 'x');
  std::string two_byte_text;
  for (int i = 0; i < 200; ++i) two_byte_text += "\xc3\xa9";  // 200 characters, 400 bytes
  // The long names show two limits. The descriptor's field has 260 wide characters: 255 of the
  // name, 4 of the extension and the null. On the disk the limit is 255 bytes: 251 + 4 for the
  // plain name. For the two-byte characters 251 bytes would split one, so the cut falls at 250
  // bytes, which is 125 whole characters, while the descriptor still carries all 200.
  const FileCase cases[] = {
      {"a document named by its text", 400, 400, 0, "Page one", "Page one", ".kvd"},
      {"a symbol", 300, 300, 1, "Star", "Star", ".kvs"},
      {"a longer block than the stream", 500, 200, 0, "Page", "Page", ".kvd"},
      {"no text: a GUID", 120, 120, 0, "", "", ".kvd"},
      {"a name too long for the field and the disk", 100, 100, 0, long_text, long_text.substr(0, 255), ".kvd",
       long_text.substr(0, 251) + ".kvd"},
      {"a folder separator in the name", 100, 100, 1, "a/b", "a/b", ".kvs", "a_b.kvs"},
      {"a long name of two-byte characters", 100, 100, 0, two_byte_text, two_byte_text, ".kvd",
       two_byte_text.substr(0, 250) + ".kvd"},
  };
  const UINT contents = Kda::GetCF_FILECONTENTS();
  const UINT descriptor = Kda::GetCF_FILEDESCRIPTOR();
  for (const FileCase& c : cases) {
    SCOPED_TRACE(c.what);
    kp::ComPtr<IDataObject> data = NewObject();
    FORMATETC asked = GlobalFormat(contents);
    // Asked before anything is set, so the S_OK further down can only come from setting the
    // stream.
    EXPECT_EQ(data->QueryGetData(&asked), S_FALSE);
    // The size counts the terminating null. The row without text sets no CF_TEXT at all, which is
    // different from setting an empty one.
    if (!c.text.empty()) ASSERT_EQ(SetGlobal(data.Get(), CF_TEXT, c.text.c_str(), c.text.size() + 1), S_OK);
    const Bytes stream = PageStream(c.size, c.total, c.symbol);
    ASSERT_EQ(SetGlobal(data.Get(), StreamFormat(), stream.data(), stream.size()), S_OK);
    // None of these three was set by the test; the object derives them from the stream. The braces
    // around CF_HDROP give the list a single element type, without which it would not compile.
    for (const UINT format : {contents, descriptor, UINT{CF_HDROP}}) {
      FORMATETC etc = GlobalFormat(format);
      EXPECT_EQ(data->QueryGetData(&etc), S_OK) << format;
    }
    // Needs total to be no larger than size, which holds for each row. With 500 and 200 the last
    // 300 bytes of the block must not reach the file.
    const Bytes expected(stream.begin(), stream.begin() + c.total);
    Bytes got;
    ASSERT_EQ(Get(data.Get(), contents, &got, 0), S_OK);  // a drop target asks for file 0
    EXPECT_EQ(got, expected);

    ASSERT_EQ(Get(data.Get(), descriptor, &got), S_OK);
    FILEGROUPDESCRIPTORW group{};
    // The structure already has room for one descriptor, so a single file needs exactly its size.
    // The check also keeps the copy below within the block.
    ASSERT_EQ(got.size(), sizeof group);
    std::memcpy(&group, got.data(), sizeof group);
    EXPECT_EQ(group.cItems, 1u);
    // Equality, not a bit test: the size is the only optional field the descriptor may declare as
    // filled in.
    EXPECT_EQ(group.fgd[0].dwFlags, FD_FILESIZE);
    EXPECT_EQ(group.fgd[0].nFileSizeLow, c.total);
    EXPECT_EQ(group.fgd[0].nFileSizeHigh, 0u);
    const std::string name = kp::WideToUtf8(group.fgd[0].cFileName);
    if (c.base_name.empty()) {
      // The GUID differs from run to run, so only its shape is checked: upper-case hex in braces.
      // The extension can be fixed here because the one row without text is a document.
      EXPECT_TRUE(std::regex_match(name, std::regex(R"(\{[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\}\.kvd)"))) << name;
    } else {
      EXPECT_EQ(name, c.base_name + c.extension);
    }

    ASSERT_EQ(Get(data.Get(), CF_HDROP, &got), S_OK);
    const fs::path file = DroppedPath(got);
    EXPECT_EQ(FileBytes(file), expected);
    EXPECT_EQ(file.extension().string(), c.extension);
    if (!c.base_name.empty()) EXPECT_EQ(file.filename().string(), c.disk_name.empty() ? name : c.disk_name);
    // The file lies two levels down, in a folder of its own directly under the temporary
    // directory.
    EXPECT_EQ(file.parent_path().parent_path(), fs::temp_directory_path());
    struct stat folder {};
    ASSERT_EQ(stat(file.parent_path().c_str(), &folder), 0);
    // The mask drops the file-type bits of st_mode. What remains must grant the owner everything
    // and nobody else anything.
    EXPECT_EQ(folder.st_mode & 0777, 0700u);
    EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), {}), 1);
    ASSERT_EQ(Get(data.Get(), CF_HDROP, &got), S_OK);
    EXPECT_EQ(DroppedPath(got), file);  // written once

    // Letting go of the last reference must take away the folder as well as the file. The path is
    // the test's own copy and outlives the object.
    data = nullptr;
    EXPECT_FALSE(fs::exists(file.parent_path()));
  }
}

TEST(EngineDataObject, AHeaderClaimingMoreThanTheBlockHoldsIsCutAtTheBlock) {
  kp::ComPtr<IDataObject> data = NewObject();
  // The header claims 1 GiB (0x40000000) while the block has 200 bytes. The smaller number has to
  // win in the contents, in the descriptor's size and in the file on the disk.
  const Bytes stream = PageStream(200, 0x40000000, 0);
  ASSERT_EQ(SetGlobal(data.Get(), StreamFormat(), stream.data(), stream.size()), S_OK);
  Bytes got;
  ASSERT_EQ(Get(data.Get(), Kda::GetCF_FILECONTENTS(), &got), S_OK);
  EXPECT_EQ(got, stream);
  ASSERT_EQ(Get(data.Get(), Kda::GetCF_FILEDESCRIPTOR(), &got), S_OK);
  EXPECT_EQ(reinterpret_cast<const FILEGROUPDESCRIPTORW*>(got.data())->fgd[0].nFileSizeLow, stream.size());
  ASSERT_EQ(Get(data.Get(), CF_HDROP, &got), S_OK);
  EXPECT_EQ(FileBytes(DroppedPath(got)), stream);

  // A block too short for a header is no stream.
  const Bytes cut(stream.begin(), stream.begin() + 60);
  // This replaces a good stream in the same object, so the failures below also show that nothing
  // derived from the earlier stream is still handed out.
  ASSERT_EQ(SetGlobal(data.Get(), StreamFormat(), cut.data(), cut.size()), S_OK);
  for (const UINT format : {Kda::GetCF_FILECONTENTS(), Kda::GetCF_FILEDESCRIPTOR(), UINT{CF_HDROP}}) {
    EXPECT_EQ(Get(data.Get(), format, &got), E_FAIL) << format;
  }
}

TEST(EngineDataObject, ANewStreamReplacesTheFileOfTheOld) {
  kp::ComPtr<IDataObject> data = NewObject();
  const Bytes first = PageStream(150, 150, 0);
  ASSERT_EQ(SetGlobal(data.Get(), StreamFormat(), first.data(), first.size()), S_OK);
  Bytes got;
  ASSERT_EQ(Get(data.Get(), CF_HDROP, &got), S_OK);
  const fs::path old_file = DroppedPath(got);
  const Bytes second = PageStream(250, 250, 1);
  ASSERT_EQ(SetGlobal(data.Get(), StreamFormat(), second.data(), second.size()), S_OK);
  // The old folder is gone as soon as the new stream is set, before anyone asks for a new file.
  EXPECT_FALSE(fs::exists(old_file.parent_path()));
  ASSERT_EQ(Get(data.Get(), CF_HDROP, &got), S_OK);
  EXPECT_EQ(FileBytes(DroppedPath(got)), second);

  // The formats keep the order they came in, each once.
  kp::ComPtr<IEnumFORMATETC> formats;
  ASSERT_EQ(data->EnumFormatEtc(DATADIR_GET, formats.Put()), S_OK);
  // Room for one more than expected: Next then answers S_FALSE with a count of 4, which proves the
  // list ends there and that the second stream added no duplicates.
  FORMATETC listed[5];
  ULONG fetched = 0;
  EXPECT_EQ(formats->Next(5, listed, &fetched), S_FALSE);
  ASSERT_EQ(fetched, 4u);
  const UINT order[] = {StreamFormat(), Kda::GetCF_FILECONTENTS(), Kda::GetCF_FILEDESCRIPTOR(), CF_HDROP};
  for (ULONG i = 0; i < fetched; ++i) EXPECT_EQ(listed[i].cfFormat, order[i]) << i;

  const fs::path file = DroppedPath(got);
  ASSERT_EQ(data->SetData(nullptr, nullptr, TRUE), S_OK);  // empties the object
  EXPECT_FALSE(fs::exists(file.parent_path()));
  FORMATETC asked = GlobalFormat(CF_HDROP);
  EXPECT_EQ(data->QueryGetData(&asked), S_FALSE);
}

// A drag hands the desktop what the window layer reads out of the object, as a copy does.
TEST(EngineDataObject, ADragOffersTheStreamByNameAndItsFile) {
  kp::ComPtr<IDataObject> data = NewObject();
  // Block and stated length differ on purpose: the stream's own format keeps all 300 bytes, while
  // the contents and the file stop at 280.
  const Bytes stream = PageStream(300, 280, 0);
  ASSERT_EQ(SetGlobal(data.Get(), StreamFormat(), stream.data(), stream.size()), S_OK);
  const std::vector<kp::ui::ClipboardItem> items = kp::ui::DataObjectItems(data.Get());
  ASSERT_EQ(items.size(), 4u);
  EXPECT_EQ(items[0].name, kKvdClipboardFormatName);
  EXPECT_EQ(items[0].bytes, stream);
  EXPECT_EQ(items[1].name, L"FileContents");
  EXPECT_EQ(items[1].bytes, Bytes(stream.begin(), stream.begin() + 280));
  EXPECT_EQ(items[2].name, L"FileGroupDescriptorW");
  // CF_HDROP is a predefined format, so it is known by its number where the registered ones are
  // checked by name.
  ASSERT_EQ(items[3].format, UINT{CF_HDROP});
  EXPECT_EQ(FileBytes(DroppedPath(items[3].bytes)), items[1].bytes);
}

TEST(EngineDataObject, KeepsToItsOwnershipAndEnumerationRules) {
  EXPECT_EQ(KvdCreateDataObject(nullptr), E_INVALIDARG);
  kp::ComPtr<IDataObject> data = NewObject();
  const Bytes stream = PageStream(100, 100, 0);
  STGMEDIUM medium{};
  medium.tymed = TYMED_HGLOBAL;
  medium.hGlobal = GlobalAlloc(GMEM_MOVEABLE, stream.size());
  FORMATETC etc = GlobalFormat(StreamFormat());
  // FALSE means the caller keeps the medium. The object refuses such a call, so the memory is
  // still the test's to free, and the query below shows that nothing was stored.
  EXPECT_EQ(data->SetData(&etc, &medium, FALSE), E_FAIL);
  GlobalFree(medium.hGlobal);
  EXPECT_EQ(data->QueryGetData(&etc), S_FALSE);
  EXPECT_EQ(data->QueryGetData(nullptr), S_FALSE);

  ASSERT_EQ(SetGlobal(data.Get(), StreamFormat(), stream.data(), stream.size()), S_OK);
  kp::ComPtr<IEnumFORMATETC> formats;
  EXPECT_EQ(data->EnumFormatEtc(DATADIR_SET, formats.Put()), E_FAIL);
  ASSERT_EQ(data->EnumFormatEtc(DATADIR_GET, formats.Put()), S_OK);
  FORMATETC listed{};
  // One stream makes four formats: itself and the three derived from it.
  EXPECT_EQ(formats->Skip(4), S_OK);  // exactly to the end
  EXPECT_EQ(formats->Next(1, &listed, nullptr), S_FALSE);
  EXPECT_EQ(formats->Reset(), S_OK);
  EXPECT_EQ(formats->Skip(5), S_FALSE);  // past the end: stays
  // Had the failed skip moved to the end, nothing would be left to fetch; getting the first format
  // shows that the position did not change. The count pointer may be null because a single element
  // is asked for.
  EXPECT_EQ(formats->Next(1, &listed, nullptr), S_OK);
  EXPECT_EQ(listed.cfFormat, StreamFormat());
}

// The release object of a medium, telling which thread let the medium go.
class ReleaseWitness final : public IUnknown {
 public:
  HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  // The counts are constants because the object lives on the test's stack and must never delete
  // itself.
  ULONG AddRef() override { return 2; }
  ULONG Release() override {
    thread = GetCurrentThreadId();
    return 1;
  }
  DWORD thread = 0;
};

TEST(EngineDataObject, CallsFromAnotherThreadRunOnTheThreadThatMadeIt) {
  kp::ComPtr<IDataObject> data = NewObject();
  ReleaseWitness witness;
  STGMEDIUM medium{};
  medium.tymed = TYMED_HGLOBAL;
  medium.hGlobal = GlobalAlloc(GMEM_MOVEABLE, 4);
  medium.pUnkForRelease = &witness;  // the medium is let go through it, not freed
  FORMATETC etc = GlobalFormat(CF_TEXT);
  ASSERT_EQ(data->SetData(&etc, &medium, TRUE), S_OK);
  // The async policy forces a real second thread; a deferred call would run inside get() on this
  // one and test nothing.
  std::future<HRESULT> cleared = std::async(std::launch::async, [&] { return data->SetData(nullptr, nullptr, TRUE); });
  // This thread reads its messages until the other thread's call has run (only a failure waits
  // the whole deadline).
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  // Simply waiting on the future would hang: the other thread's call is carried out through this
  // thread's message queue, so the messages must be dispatched meanwhile.
  while (cleared.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready &&
         std::chrono::steady_clock::now() < deadline) {
    MSG message{};
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
  }
  EXPECT_EQ(cleared.get(), S_OK);
  // Clearing the object releases the stored medium, so the thread noted by the witness is the one
  // on which the clearing ran.
  EXPECT_EQ(witness.thread, GetCurrentThreadId());
  // The medium was let go through the witness, which frees nothing, so the memory still belongs to
  // the test.
  GlobalFree(medium.hGlobal);

  // An object whose thread has ended answers as if it held nothing.
  std::async(std::launch::async, [&] { data = NewObject(); }).get();
  // With the owning thread gone each method reports failure in its own way: S_FALSE,
  // DV_E_FORMATETC, E_OUTOFMEMORY and E_FAIL. None of them may wait for the dead thread.
  EXPECT_EQ(data->QueryGetData(&etc), S_FALSE);
  Bytes got;
  EXPECT_EQ(Get(data.Get(), CF_TEXT, &got), DV_E_FORMATETC);
  EXPECT_EQ(SetGlobal(data.Get(), CF_TEXT, "a", 2), E_OUTOFMEMORY);
  kp::ComPtr<IEnumFORMATETC> formats;
  EXPECT_EQ(data->EnumFormatEtc(DATADIR_GET, formats.Put()), E_FAIL);
}

}  // namespace
