// SPDX-License-Identifier: GPL-3.0-or-later
// The suite's data objects, their values, wide file drops, and drags with their images.
#include "kba/drag_drop.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "kba/kim.h"
#include "kba/kim_formats.h"
#include "kba/kim_saving.h"
#include "kba/media/clipboard_formats.h"
#include "kba/media/drag_image.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/metafile.h"
#include "platform/gdi/objects.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/host_null.h"
#include "platform/ui/message_log.h"
#include "platform/ui/tests/copy_drop_target.h"
#include "platform/ui/user.h"
#include "platform/win/global_memory.h"
#include "platform/win/text.h"
#include "tests/support/started_media.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

// The pointer returned holds the only reference, which lets a test check counts: one more AddRef
// answers 2.
kp::ComPtr<IDataObject> NewDataObject() {
  kp::ComPtr<IDataObject> data;
  EXPECT_EQ(Kda::CreateDataObject(data.Put()), S_OK);
  return data;
}

// Copies the bytes into a moveable block, which has an address only while locked. The caller owns
// the block until SetData accepts it.
HGLOBAL BlockOf(const void* bytes, size_t size) {
  const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
  std::memcpy(GlobalLock(block), bytes, size);
  GlobalUnlock(block);
  return block;
}

// The block kept under the format in global memory or as another medium that comes in a block.
HRESULT Put(IDataObject* data, UINT format, HGLOBAL block, LONG index = -1, DWORD tymed = TYMED_HGLOBAL) {
  FORMATETC etc{static_cast<CLIPFORMAT>(format), nullptr, DVASPECT_CONTENT, index, tymed};
  STGMEDIUM medium{};
  medium.tymed = tymed;
  medium.hGlobal = block;
  // TRUE hands the block over, so after success the caller must neither free nor change it. A
  // picture medium can pass through here as well because its handle shares the union with hGlobal.
  return data->SetData(&etc, &medium, TRUE);
}

// A CF_HDROP block of wide names.
std::vector<uint8_t> DropBlock(const std::vector<std::wstring>& names) {
  std::wstring list;
  for (const std::wstring& name : names) list += name + L'\0';
  // Each name has its own terminator and the list has one more: two names are stored as name,
  // zero, name, zero, zero. Names stops at that last one.
  list += L'\0';
  std::vector<uint8_t> bytes(sizeof(DROPFILES) + list.size() * sizeof(wchar_t));
  // The first field is the byte offset of the list from the start of the header, and the last one
  // marks the names as wide.
  const DROPFILES header{sizeof(DROPFILES), {0, 0}, FALSE, TRUE};
  std::memcpy(bytes.data(), &header, sizeof header);
  std::memcpy(bytes.data() + sizeof header, list.data(), list.size() * sizeof(wchar_t));
  return bytes;
}

// Counts the entries by fetching them, at most 8; an object with more would still answer 8.
int FormatCount(IDataObject* data) {
  kp::ComPtr<IEnumFORMATETC> formats;
  EXPECT_EQ(data->EnumFormatEtc(DATADIR_GET, formats.Put()), S_OK);
  FORMATETC records[8];
  ULONG fetched = 0;
  // The return value is not checked, since fewer than 8 entries give S_FALSE, which is the normal
  // case here.
  formats->Next(8, records, &fetched);
  return static_cast<int>(fetched);
}

// Follows the header's offset and stops at the first empty name, so the block must hold the double
// terminator. The names are copied, and the block may be unlocked afterwards.
std::vector<std::wstring> Names(const DROPFILES* drop) {
  std::vector<std::wstring> names;
  const auto* name = reinterpret_cast<const wchar_t*>(reinterpret_cast<const BYTE*>(drop) + drop->pFiles);
  for (; *name; name += std::wcslen(name) + 1) names.emplace_back(name);
  return names;
}

}  // namespace

TEST(DataObject, KeepsOneEntryPerFormatMediumAspectAndIndex) {
  const auto data = NewDataObject();
  const UINT format = Kda::GetCF_PASTESUCCEEDED();
  // The third argument is the answer for a missing entry, and a null object is treated the same
  // way.
  EXPECT_EQ(Kda::DataObj_GetDWORD(data.Get(), format, 42), 42u);
  EXPECT_EQ(Kda::DataObj_GetDWORD(nullptr, format, 7), 7u);
  EXPECT_EQ(Kda::DataObj_SetDWORD(data.Get(), format, 1), S_OK);
  // Same format, medium, aspect and index as the call before, so the value is replaced and the
  // count stays at 1.
  EXPECT_EQ(Kda::DataObj_SetDWORD(data.Get(), format, 2), S_OK);
  EXPECT_EQ(FormatCount(data.Get()), 1);
  EXPECT_EQ(Kda::DataObj_GetDWORD(data.Get(), format, 0), 2u);
  const DWORD value = 3;
  EXPECT_EQ(Put(data.Get(), format, BlockOf(&value, 4), 0), S_OK);  // another index
  EXPECT_EQ(FormatCount(data.Get()), 2);
  EXPECT_TRUE(Kda::DataObj_QueryGet(data.Get(), format, TYMED_HGLOBAL));
  EXPECT_FALSE(Kda::DataObj_QueryGet(data.Get(), format, TYMED_ISTREAM));

  // The object always takes the medium: a caller that keeps it is refused.
  FORMATETC etc{static_cast<CLIPFORMAT>(format), nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
  STGMEDIUM medium{};
  medium.tymed = TYMED_HGLOBAL;
  medium.hGlobal = BlockOf(&value, 4);
  EXPECT_EQ(data->SetData(&etc, &medium, FALSE), E_FAIL);
  // The refused call did not take the block, so it is still the caller's to free.
  GlobalFree(medium.hGlobal);
  EXPECT_EQ(data->SetData(nullptr, nullptr, TRUE), S_OK);  // clears everything
  EXPECT_EQ(FormatCount(data.Get()), 0);
  EXPECT_EQ(data->QueryGetData(&etc), DV_E_FORMATETC);
}

// The entries are read in the order 2, 0, 1, so an answer by position instead of by index would
// give a wrong value.
TEST(DataObject, EntriesOfOneFormatAreAnsweredByTheirIndex) {
  const auto data = NewDataObject();
  const UINT contents = Kda::GetCF_FILECONTENTS();
  for (const DWORD index : {0u, 1u, 2u}) {
    const DWORD value = 100 + index;
    ASSERT_EQ(Put(data.Get(), contents, BlockOf(&value, 4), static_cast<LONG>(index)), S_OK);
  }
  for (const LONG index : {2, 0, 1}) {
    FORMATETC etc{static_cast<CLIPFORMAT>(contents), nullptr, DVASPECT_CONTENT, index, TYMED_HGLOBAL};
    STGMEDIUM medium{};
    ASSERT_EQ(data->GetData(&etc, &medium), S_OK);
    EXPECT_EQ(*static_cast<const DWORD*>(GlobalLock(medium.hGlobal)), static_cast<DWORD>(100 + index));
    GlobalUnlock(medium.hGlobal);
    ReleaseStgMedium(&medium);
  }
  // An index that was never stored is not replaced by another entry of the same format.
  FORMATETC missing{static_cast<CLIPFORMAT>(contents), nullptr, DVASPECT_CONTENT, 3, TYMED_HGLOBAL};
  EXPECT_EQ(data->QueryGetData(&missing), DV_E_FORMATETC);
  EXPECT_EQ(Kda::DataObj_GetDWORD(data.Get(), contents, 0), 100u) << "-1 asks for the first";
}

TEST(DataObject, FileDropsGoOutAsCopiesOtherMediaAsStored) {
  const auto data = NewDataObject();
  const std::vector<uint8_t> drop = DropBlock({L"/photos/a.jpg"});
  ASSERT_EQ(Put(data.Get(), CF_HDROP, BlockOf(drop.data(), drop.size())), S_OK);
  // The caller accepts either medium; the entry is kept in global memory, and that is how it comes
  // back.
  FORMATETC etc{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL | TYMED_ISTREAM};
  STGMEDIUM first{};
  STGMEDIUM second{};
  ASSERT_EQ(data->GetData(&etc, &first), S_OK);
  ASSERT_EQ(data->GetData(&etc, &second), S_OK);
  EXPECT_NE(first.hGlobal, second.hGlobal);
  // With no object to release, ReleaseStgMedium frees the block itself. That is right only because
  // each reader got a copy of its own; the stored block would be lost to the object.
  EXPECT_EQ(first.pUnkForRelease, nullptr);
  EXPECT_EQ(GlobalSize(first.hGlobal), drop.size());
  ReleaseStgMedium(&first);  // frees the copy; the entry stays
  ReleaseStgMedium(&second);
  EXPECT_EQ(data->QueryGetData(&etc), S_OK);

  // A stream comes back as stored, with a reference to it and to the object.
  IStream* stream = SHCreateMemStream(reinterpret_cast<const BYTE*>("abc"), 3);
  FORMATETC stream_etc{static_cast<CLIPFORMAT>(Kda::GetCF_FILECONTENTS()), nullptr, DVASPECT_CONTENT, 0,
                       TYMED_ISTREAM};
  STGMEDIUM stored{};
  stored.tymed = TYMED_ISTREAM;
  stored.pstm = stream;
  // The stream's single reference goes to the object here, so the test does not release it later.
  ASSERT_EQ(data->SetData(&stream_etc, &stored, TRUE), S_OK);
  STGMEDIUM out{};
  ASSERT_EQ(data->GetData(&stream_etc, &out), S_OK);
  EXPECT_EQ(out.pstm, stream);
  // The receiver also holds the data object, which cannot go away while the stream is lent out.
  EXPECT_EQ(out.pUnkForRelease, static_cast<IUnknown*>(data.Get()));
  // AddRef returns the new count, which makes it a way to read it. The Release that follows takes
  // this extra reference back.
  EXPECT_EQ(stream->AddRef(), 3u);  // the object's, the receiver's, this one
  stream->Release();
  ReleaseStgMedium(&out);
  // ReleaseStgMedium dropped the receiver's reference to the object, so only the one in data and
  // this new one are counted.
  EXPECT_EQ(data->AddRef(), 2u);
  data->Release();

  // GetDataHere copies the stream into the caller's.
  kp::ComPtr<IStream> target;
  *target.Put() = SHCreateMemStream(nullptr, 0);
  STGMEDIUM here{};
  here.tymed = TYMED_ISTREAM;
  here.pstm = target.Get();
  EXPECT_EQ(data->GetDataHere(&stream_etc, &here), S_OK);
  STATSTG stat{};
  target->Stat(&stat, STATFLAG_NONAME);
  EXPECT_EQ(stat.cbSize.QuadPart, 3u);
  FORMATETC global_etc = etc;
  global_etc.tymed = TYMED_HGLOBAL;
  // GetData serves this format in global memory, but GetDataHere refuses it: the file drop cannot
  // be filled into the caller's medium.
  EXPECT_EQ(data->GetDataHere(&global_etc, &here), DV_E_FORMATETC);
}

// A metafile picture the object keeps is lent to each reader and freed, metafile and block,
// when the entry goes.
TEST(DataObject, KeptMetafilePictureIsFreedWithItsEntry) {
  const auto data = NewDataObject();
  // A null name keeps the metafile in memory, so no file is left behind.
  HDC recorder = CreateMetaFileW(nullptr);
  Rectangle(recorder, 0, 0, 10, 10);
  const HMETAFILE metafile = CloseMetaFile(recorder);
  ASSERT_NE(metafile, nullptr);
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, sizeof(METAFILEPICT));
  *static_cast<METAFILEPICT*>(GlobalLock(block)) = METAFILEPICT{MM_ANISOTROPIC, 100, 100, metafile};
  GlobalUnlock(block);
  constexpr CLIPFORMAT kMetafilePicture = 3;
  ASSERT_EQ(Put(data.Get(), kMetafilePicture, block, -1, TYMED_MFPICT), S_OK);
  FORMATETC etc{kMetafilePicture, nullptr, DVASPECT_CONTENT, -1, TYMED_MFPICT};
  STGMEDIUM lent{};
  ASSERT_EQ(data->GetData(&etc, &lent), S_OK);
  // The same handle comes back, not a copy. The reader must give it up through ReleaseStgMedium
  // and must not free it directly.
  EXPECT_EQ(lent.hGlobal, block);
  ReleaseStgMedium(&lent);
  // Called without a buffer, this returns the size needed, and 0 for a handle that no longer names
  // a metafile. It serves as a test of whether the metafile still exists, before and after the
  // entry is cleared.
  EXPECT_NE(GetMetaFileBitsEx(metafile, 0, nullptr), 0u) << "a reader's release leaves the entry's picture";
  EXPECT_EQ(data->SetData(nullptr, nullptr, TRUE), S_OK);
  EXPECT_EQ(GetMetaFileBitsEx(metafile, 0, nullptr), 0u) << "the picture's metafile";
  EXPECT_EQ(GlobalSize(block), 0u) << "the picture's block";
}

TEST(DataObject, EnumeratorFollowsTheContract) {
  const auto data = NewDataObject();
  for (UINT format : {Kda::GetCF_FILENAMEW(), Kda::GetCF_FILENAMEA(), Kda::GetCF_SHELLIDLIST()}) {
    Kda::DataObj_SetDWORD(data.Get(), format, 1);
  }
  kp::ComPtr<IEnumFORMATETC> formats;
  EXPECT_EQ(data->EnumFormatEtc(DATADIR_SET, formats.Put()), E_FAIL);
  ASSERT_EQ(data->EnumFormatEtc(DATADIR_GET, formats.Put()), S_OK);
  FORMATETC records[5];
  ULONG fetched = 0;
  // Five are asked for and three exist: the call delivers the three and says S_FALSE. They come in
  // the order in which they were stored.
  EXPECT_EQ(formats->Next(5, records, &fetched), S_FALSE);
  EXPECT_EQ(fetched, 3u);
  EXPECT_EQ(records[2].cfFormat, Kda::GetCF_SHELLIDLIST());
  // The count may be left out only when a single record is asked for, as the call on the clone
  // does.
  EXPECT_EQ(formats->Next(2, records, nullptr), E_POINTER);
  EXPECT_EQ(formats->Reset(), S_OK);
  EXPECT_EQ(formats->Skip(3), S_OK);
  // The three entries have been skipped already, so there is nothing left to pass over.
  EXPECT_EQ(formats->Skip(1), S_FALSE);
  formats->Reset();
  formats->Skip(1);
  kp::ComPtr<IEnumFORMATETC> clone;
  // The clone takes over the position as well: after one skipped entry its first record is the
  // second one stored.
  ASSERT_EQ(formats->Clone(clone.Put()), S_OK);
  EXPECT_EQ(clone->Next(1, records, nullptr), S_OK);
  EXPECT_EQ(records[0].cfFormat, Kda::GetCF_FILENAMEA());
}

TEST(DataObject, CutFilesAreHandedOverOnlyWhenTheyWereMoved) {
  // The callback captures nothing, so its results go to a static list. That list outlives the
  // test, hence the clear before use.
  static std::vector<std::wstring> pasted;
  pasted.clear();
  kp::ComPtr<IDataObject> data;
  EXPECT_EQ(Kda::CreateDataObject_FileCut(data.Put(), nullptr), E_INVALIDARG);
  ASSERT_EQ(Kda::CreateDataObject_FileCut(data.Put(),
                                          [](const wchar_t* files) {
                                            for (; *files; files += std::wcslen(files) + 1) pasted.emplace_back(files);
                                          }),
            S_OK);
  // The object states the preferred effect itself; the test has not set it.
  EXPECT_EQ(Kda::DataObj_GetDWORD(data.Get(), Kda::GetCF_PREFERREDDROPEFFECT(), 0), DROPEFFECT_MOVE);
  const std::vector<uint8_t> drop = DropBlock({L"/photos/a.jpg", L"/photos/b.jpg"});
  ASSERT_EQ(Put(data.Get(), CF_HDROP, BlockOf(drop.data(), drop.size())), S_OK);

  Kda::DataObj_SetDWORD(data.Get(), Kda::GetCF_PERFORMEDDROPEFFECT(), DROPEFFECT_COPY);
  // Success is announced while the performed effect is still a copy, so the files stay with their
  // owner and the callback is not run.
  Kda::DataObj_SetDWORD(data.Get(), Kda::GetCF_PASTESUCCEEDED(), DROPEFFECT_MOVE);
  EXPECT_TRUE(pasted.empty());
  // Changing the performed effect afterwards does not make up for it. A paste has to set this
  // value first and then announce its success, as the last step does.
  Kda::DataObj_SetDWORD(data.Get(), Kda::GetCF_PERFORMEDDROPEFFECT(), DROPEFFECT_MOVE);
  EXPECT_TRUE(pasted.empty());  // only the arrival of "Paste Succeeded" counts
  Kda::DataObj_SetDWORD(data.Get(), Kda::GetCF_PASTESUCCEEDED(), DROPEFFECT_MOVE);
  EXPECT_EQ(pasted, (std::vector<std::wstring>{L"/photos/a.jpg", L"/photos/b.jpg"}));
}

TEST(DataObject, ACutOnTheClipboardHearsOfAPasteFromItUntilTheClipboardChanges) {
  static std::vector<std::wstring> pasted;
  pasted.clear();
  kp::ComPtr<IDataObject> cut;
  ASSERT_EQ(Kda::CreateDataObject_FileCut(cut.Put(),
                                          [](const wchar_t* files) {
                                            for (; *files; files += std::wcslen(files) + 1) pasted.emplace_back(files);
                                          }),
            S_OK);
  const std::vector<uint8_t> drop = DropBlock({L"/photos/a.jpg"});
  ASSERT_EQ(Put(cut.Get(), CF_HDROP, BlockOf(drop.data(), drop.size())), S_OK);
  ASSERT_EQ(OleSetClipboard(cut.Get()), S_OK);
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_HDROP));
  // A paste reads the clipboard's object, moves the files and tells the object so.
  const auto paste = [] {
    kp::ComPtr<IDataObject> data;
    EXPECT_EQ(OleGetClipboard(data.Put()), S_OK);
    // The value was set on the cut itself, so reading it here shows that the clipboard's object
    // passes requests on to the cut.
    EXPECT_EQ(Kda::DataObj_GetDWORD(data.Get(), Kda::GetCF_PREFERREDDROPEFFECT(), 0), DROPEFFECT_MOVE);
    Kda::DataObj_SetDWORD(data.Get(), Kda::GetCF_PERFORMEDDROPEFFECT(), DROPEFFECT_MOVE);
    // Comes last, because the arrival of this value is what makes the cut look at the performed
    // effect and run its callback.
    Kda::DataObj_SetDWORD(data.Get(), Kda::GetCF_PASTESUCCEEDED(), DROPEFFECT_MOVE);
  };
  paste();
  EXPECT_EQ(pasted, (std::vector<std::wstring>{L"/photos/a.jpg"}));

  // Once the files are put on the clipboard again by anyone, the old cut hears nothing.
  ASSERT_TRUE(OpenClipboard(nullptr) && EmptyClipboard() &&
              SetClipboardData(CF_HDROP, BlockOf(drop.data(), drop.size())) && CloseClipboard());
  EXPECT_EQ(OleIsCurrentClipboard(cut.Get()), S_FALSE);
  // Forgets the first paste, so that the empty list below speaks only of the second one.
  pasted.clear();
  kp::ComPtr<IDataObject> copy;
  ASSERT_EQ(OleGetClipboard(copy.Put()), S_OK);
  Kda::DataObj_SetDWORD(copy.Get(), Kda::GetCF_PASTESUCCEEDED(), DROPEFFECT_MOVE);
  EXPECT_TRUE(pasted.empty());
  // Empties the clipboard, so that tests run later do not find this one's files.
  EXPECT_EQ(OleSetClipboard(nullptr), S_OK);
}

TEST(DataObject, DropDescriptionOnlyUnderTheDragImage) {
  const auto data = NewDataObject();
  const UINT description = RegisterClipboardFormatW(L"DropDescription");
  // Without the drag image marker the description is declined with S_FALSE, and nothing is stored.
  EXPECT_EQ(Kda::DataObj_SetDropDescription(data.Get(), DROPIMAGE_COPY, L"Copy to %1", L"Photos"), S_FALSE);
  EXPECT_FALSE(Kda::DataObj_QueryGet(data.Get(), description, TYMED_HGLOBAL));
  EXPECT_EQ(Kda::DataObj_SetDropDescription(data.Get(), DROPIMAGE_COPY, nullptr, L""), E_INVALIDARG);
  // A marker that is not zero is what turns descriptions on.
  Kda::DataObj_SetDWORD(data.Get(), KdaFormats().dragImageMarker, 1);
  const std::wstring longText(400, L'x');
  EXPECT_EQ(Kda::DataObj_SetDropDescription(data.Get(), DROPIMAGE_MOVE, longText.c_str(), L"Photos"), S_OK);
  FORMATETC etc{static_cast<CLIPFORMAT>(description), nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
  STGMEDIUM medium{};
  ASSERT_EQ(data->GetData(&etc, &medium), S_OK);
  const auto* stored = static_cast<const DROPDESCRIPTION*>(GlobalLock(medium.hGlobal));
  EXPECT_EQ(stored->type, DROPIMAGE_MOVE);
  // The message field holds 260 wide characters including the terminator, so the 400 given are cut
  // to 259.
  EXPECT_EQ(std::wcslen(stored->szMessage), 259u);
  EXPECT_STREQ(stored->szInsert, L"Photos");
  GlobalUnlock(medium.hGlobal);
  ReleaseStgMedium(&medium);

  EXPECT_EQ(Kda::DataObj_SetDropUpdatedJournalHint(data.Get(), 5), S_OK);
  EXPECT_EQ(Kda::DataObj_GetDropUpdatedJournalHint(data.Get()), 5u);
}

TEST(DropFiles, WideCopiesStayWithinTheBlock) {
  // Narrow (UTF-8) names become wide ones; the header is written fresh.
  const std::string narrow = std::string("/a/\xC3\xA9t\xC3\xA9.jpg") + '\0' + "/b.jpg" + '\0' + '\0';
  // The block has exactly the size of header and list, both terminators included, so a read beyond
  // the list leaves the block.
  std::vector<uint8_t> block(sizeof(DROPFILES) + narrow.size());
  const DROPFILES header{sizeof(DROPFILES), {3, 4}, TRUE, FALSE};
  std::memcpy(block.data(), &header, sizeof header);
  std::memcpy(block.data() + sizeof header, narrow.data(), narrow.size());
  // The result is an array allocation of DROPFILES, hence the array form of unique_ptr.
  std::unique_ptr<DROPFILES[]> wide(
      Kda::DuplicateDROPFILESInUnicode(reinterpret_cast<DROPFILES*>(block.data()), block.size()));
  ASSERT_TRUE(wide);
  EXPECT_EQ(wide[0].pFiles, sizeof(DROPFILES));
  // The header had the wide mark off and it is set now, while the drop point and fNC are carried
  // over. The list starts right behind the header.
  EXPECT_TRUE(wide[0].fWide);
  EXPECT_TRUE(wide[0].fNC);
  EXPECT_EQ(wide[0].pt.y, 4);
  EXPECT_EQ(Names(wide.get()), (std::vector<std::wstring>{L"/a/\u00e9t\u00e9.jpg", L"/b.jpg"}));

  // A foreign list without its double terminator ends at the block's end.
  std::vector<uint8_t> open = DropBlock({L"/a.jpg", L"/b.jpg"});
  open.resize(open.size() - 2 * sizeof(wchar_t));  // "/b.jpg" without its terminators
  // The block ends inside the "g": the list ends with "/b.jp".
  wide.reset(Kda::DuplicateDROPFILESInUnicode(reinterpret_cast<DROPFILES*>(open.data()), open.size() - 3));
  ASSERT_TRUE(wide);
  EXPECT_EQ(Names(wide.get()), (std::vector<std::wstring>{L"/a.jpg", L"/b.jp"}));

  // The list would begin at byte 5000, far beyond the block. That gives null, as do a block too
  // small for the header and a null pointer.
  DROPFILES outside{5000, {0, 0}, FALSE, TRUE};
  EXPECT_EQ(Kda::DuplicateDROPFILESInUnicode(&outside, sizeof outside), nullptr);
  EXPECT_EQ(Kda::DuplicateDROPFILESInUnicode(&outside, 10), nullptr);
  EXPECT_EQ(Kda::DuplicateDROPFILESInUnicode(nullptr, 100), nullptr);
}

namespace {

// A target window's drop target that takes copies and remembers the files it got.
class FileTarget : public CopyDropTarget {
 public:
  std::vector<std::wstring> files;

 protected:
  void Dropped(IDataObject* data) override {
    FORMATETC etc{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM medium{};
    // Without a file drop the list from an earlier drop stays as it is, which is why the test
    // clears it between drags.
    if (data->GetData(&etc, &medium) != S_OK) return;
    files = Names(static_cast<const DROPFILES*>(GlobalLock(medium.hGlobal)));
    GlobalUnlock(medium.hGlobal);
    ReleaseStgMedium(&medium);
  }
};

// Writes a smooth picture as a JPEG.
void WritePhoto(const fs::path& path, int width, int height, int seed) {
  const HIMAGE image = KIMCreateImage(width, height, 24);
  BYTE* bits = KIMGetBits(image);
  const int stride = KIMGetScanBytes(image);
  for (int y = 0; y < height; ++y) {
    // Rows are reached through the stride, which may include padding behind width * 3 bytes. The
    // bytes are blue, green and red. Seeds 0 to 6 stay within a byte: the largest blue value is
    // 180 + 49 = 229.
    for (int x = 0; x < width; ++x) {
      BYTE* pixel = bits + y * stride + x * 3;
      pixel[0] = static_cast<BYTE>(30 * seed + x * 50 / width);
      pixel[1] = static_cast<BYTE>(90 + y * 150 / height);
      pixel[2] = static_cast<BYTE>(220 - 25 * seed);
    }
  }
  const tagKbaFormatInfo settings{kKimFormatJPEG, 0, 90, 0, 0, 0, 0};
  ASSERT_TRUE(KimSaveImageToFileW(path.wstring().c_str(), image, &settings, nullptr, nullptr, nullptr));
  KIMDeleteImage(image);
}

// The drag image's pixels (0xAARRGGBB) and what it looks like over a grey page, saved as PNG.
std::vector<uint32_t> Look(const SHDRAGIMAGE& image, const fs::path& png) {
  const LONG width = image.sizeDragImage.cx;
  const LONG height = image.sizeDragImage.cy;
  BITMAPINFO info{};
  // The negative height asks for rows from the top down, so pixel (x, y) is at y * width + x in
  // the result.
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  std::vector<uint32_t> pixels(static_cast<size_t>(width * height));
  EXPECT_EQ(GetDIBits(nullptr, image.hbmpDragImage, 0, static_cast<UINT>(height), pixels.data(), &info,
                      DIB_RGB_COLORS),
            height);
  const HIMAGE page = KIMCreateImage(width, height, 24);
  BYTE* bits = KIMGetBits(page);
  const int stride = KIMGetScanBytes(page);
  for (LONG y = 0; y < height; ++y) {
    for (LONG x = 0; x < width; ++x) {
      const uint32_t pixel = pixels[static_cast<size_t>(y * width + x)];
      const uint32_t alpha = pixel >> 24;
      BYTE* out = bits + (height - 1 - y) * stride + x * 3;  // rows are kept bottom-up
      for (int channel = 0; channel < 3; ++channel) {
        const uint32_t value = (pixel >> (8 * channel)) & 0xFF;
        // Blends over a grey of 128: alpha 255 leaves the value, alpha 0 gives 128, and a value of
        // 255 at alpha 128 gives 191. The pixels returned are the ones before blending.
        out[channel] = static_cast<BYTE>((value * alpha + 128 * (255 - alpha)) / 255);
      }
    }
  }
  fs::create_directories(png.parent_path());
  const tagKbaFormatInfo settings{kKimFormatPNG, 0, 0, 0, 0, 0, 0};
  EXPECT_TRUE(KimSaveImageToFileW(png.wstring().c_str(), page, &settings, nullptr, nullptr, nullptr));
  KIMDeleteImage(page);
  return pixels;
}

class Drags : public StartedMedia {
 protected:
  const fs::path dir_ = kelvo::test::MakeTempDir("drags");
  // Lies beside the test directory and not in the temporary folder; Look creates it when needed.
  const fs::path screenshots_ = fs::path(KELVO_TEST_DIR).parent_path() / "screenshots";
};

}  // namespace

TEST_F(Drags, ScriptedMouseDragsFilesOntoATarget) {
  // Declared before the windows and the message log, so that it is still there when they are torn
  // down.
  kp::ui::null_host::Scope host;
  kp::ui::null_host::MessageLog log{L"KdaDragLog"};
  const HWND top = CreateWindowExW(0, log.ClassName().c_str(), nullptr, WS_POPUP | WS_VISIBLE, 0, 0, 400, 200,
                                   nullptr, nullptr, nullptr, nullptr);
  // Covers the right half of the window, x from 200 to 399. The press at (50, 50) is therefore
  // outside the target, and the moves to (250, 60) and (260, 60) are on it.
  const HWND target_window = CreateWindowExW(0, log.ClassName().c_str(), nullptr, WS_CHILD | WS_VISIBLE, 200, 0,
                                             200, 200, top, nullptr, nullptr, nullptr);
  FileTarget target;
  ASSERT_EQ(RegisterDragDrop(target_window, &target), S_OK);
  const auto data = NewDataObject();
  const std::vector<uint8_t> drop = DropBlock({L"/photos/a.jpg", L"/photos/b.jpg"});
  ASSERT_EQ(Put(data.Get(), CF_HDROP, BlockOf(drop.data(), drop.size())), S_OK);

  // Pressed on the left half, moved onto the target, released there.
  kp::ui::null_host::MouseDown({50, 50});
  // DoDragDrop does not return until the drag is over, so the mouse events have to be queued
  // before it is called. They are played in this order, first the move and then the release.
  kp::ui::null_host::WhenIdle([] { kp::ui::InjectMouseMove({250, 60}); });
  kp::ui::null_host::WhenIdle([] { kp::ui::InjectMouseButton(kp::ui::MouseButton::kLeft, false, {260, 60}); });
  DWORD effect = 0;
  EXPECT_EQ(Kda::DoDragDrop(context_, top, data.Get(), DROPEFFECT_COPY | DROPEFFECT_MOVE, &effect, TRUE, CLR_INVALID),
            DRAGDROP_S_DROP);
  // Both effects were allowed, but the target takes copies only.
  EXPECT_EQ(effect, DROPEFFECT_COPY);
  EXPECT_EQ(target.files, (std::vector<std::wstring>{L"/photos/a.jpg", L"/photos/b.jpg"}));
  // The shell's drag loop does not run here: the marker says so, and descriptions are not kept.
  EXPECT_EQ(Kda::DataObj_GetDWORD(data.Get(), KdaFormats().dragImageMarker, 9), 0u);

  // The right button cancels a drag of the left one.
  target.files.clear();
  kp::ui::null_host::MouseDown({50, 50});
  kp::ui::null_host::WhenIdle([] { kp::ui::InjectMouseMove({250, 60}); });
  kp::ui::null_host::WhenIdle(
      [] { kp::ui::InjectMouseButton(kp::ui::MouseButton::kRight, true, {250, 60}); });
  EXPECT_EQ(Kda::DoDragDrop(context_, top, data.Get(), DROPEFFECT_COPY, &effect, FALSE, 0), DRAGDROP_S_CANCEL);
  // The variable still held the copy of the first drag, so the cancelled drag has to overwrite it.
  EXPECT_EQ(effect, DROPEFFECT_NONE);
  EXPECT_TRUE(target.files.empty());
  // Lets go of both buttons; the next drag depends on none being down.
  kp::ui::null_host::MouseUp({250, 60}, kp::ui::MouseButton::kRight);
  kp::ui::null_host::MouseUp({250, 60});

  // With no button down the first question drops, here onto nothing.
  EXPECT_EQ(Kda::DoDragDrop(context_, top, data.Get(), DROPEFFECT_COPY, nullptr, FALSE, 0), DRAGDROP_S_DROP);
  // The window is unregistered while it still exists and before target, a local object, goes out
  // of scope.
  RevokeDragDrop(target_window);
  DestroyWindow(top);
}

TEST_F(Drags, SevenFilesShowFourCascadedThumbnailsAndTheirNumber) {
  std::vector<std::wstring> files;
  for (int i = 0; i < 7; ++i) {
    const fs::path photo = dir_ / ("photo" + std::to_string(i) + ".jpg");
    // Landscape and portrait photos alternate, so the file with index 3, the last one shown, is a
    // portrait. Its index also sets its colours.
    WritePhoto(photo, i % 2 ? 300 : 400, i % 2 ? 400 : 300, i);
    files.push_back(photo.wstring());
  }
  const auto data = NewDataObject();
  const std::vector<uint8_t> drop = DropBlock(files);
  ASSERT_EQ(Put(data.Get(), CF_HDROP, BlockOf(drop.data(), drop.size())), S_OK);
  SHDRAGIMAGE image{};
  ASSERT_TRUE(KdaMakeDragImage(context_, data.Get(), RGB(40, 110, 220), &image));
  EXPECT_EQ(image.sizeDragImage.cx, 128);
  EXPECT_EQ(image.sizeDragImage.cy, 128);
  EXPECT_EQ(image.ptOffset.x, 64);
  // The pointer holds the image at the middle, 5 pixels above the lower edge: 128 - 5 = 123.
  EXPECT_EQ(image.ptOffset.y, 123);
  EXPECT_EQ(image.crColorKey, CLR_INVALID);
  const std::vector<uint32_t> pixels = Look(image, screenshots_ / "drag_image_7_files.png");
  // The bitmap belongs to the caller. It can go now, because Look has copied the pixels.
  DeleteObject(image.hbmpDragImage);
  const auto at = [&](int x, int y) { return pixels[static_cast<size_t>(y * 128 + x)]; };
  // The badge in the middle: opaque dark blue, with white text on it.
  int badge = 0;
  int text = 0;
  // Searches 20 rows of 28 pixels around the centre, 560 in all. The numbers of blue and white
  // pixels are checked only against lower bounds, so the exact shape of the digits does not
  // matter.
  for (int y = 54; y < 74; ++y) {
    for (int x = 50; x < 78; ++x) {
      if ((at(x, y) & 0xFFFFFFu) == 0x0000B0u && (at(x, y) >> 24) == 255) ++badge;
      if ((at(x, y) & 0xFFFFFFu) == 0xFFFFFFu && (at(x, y) >> 24) == 255) ++text;
    }
  }
  EXPECT_GT(badge, 40);
  EXPECT_GT(text, 5);
  // Four frames 3 pixels apart: the first centred at (128 - 12 + 3) / 2 = 59, the last at 68.
  // That last one is the fourth file's, a portrait of 75 x 100 pixels: its light grey border
  // lies 3 pixels left of the picture, which is opaque; beside all frames the highlight shows
  // through, translucent.
  EXPECT_EQ(at(68 - 37 - 3, 68) & 0xFFFFFFu, 0xC0C0C0u);
  EXPECT_EQ(at(68 - 37 - 3, 68) >> 24, 255u);
  // The point (38, 28) lies inside the last picture, which reaches from x = 31 and from y = 18.
  EXPECT_EQ(at(68 - 30, 68 - 40) >> 24, 255u);
  // The first frame reaches furthest left: a landscape 100 pixels wide centred at 59, with 3
  // pixels of border, begins at 6. So x = 3 is outside all frames, and its alpha must be neither 0
  // nor 255.
  EXPECT_LT(at(3, 64) >> 24, 255u);
  EXPECT_GT(at(3, 64) >> 24, 0u);
}

TEST_F(Drags, AFileWithoutThumbnailShowsItsSystemIcon) {
  const fs::path notes = dir_ / "notes.txt";
  kelvo::test::WriteFileBytes(notes, "no picture here");
  const auto data = NewDataObject();
  const std::vector<uint8_t> drop = DropBlock({notes.wstring()});
  ASSERT_EQ(Put(data.Get(), CF_HDROP, BlockOf(drop.data(), drop.size())), S_OK);
  SHDRAGIMAGE image{};
  ASSERT_TRUE(KdaMakeDragImage(context_, data.Get(), RGB(40, 110, 220), &image));
  const std::vector<uint32_t> pixels = Look(image, screenshots_ / "drag_image_icon.png");
  DeleteObject(image.hbmpDragImage);
  const auto at = [&](int x, int y) { return pixels[static_cast<size_t>(y * 128 + x)]; };
  // The 48-pixel file icon centred at 64: its white sheet opaque, its clear corner translucent.
  EXPECT_EQ(at(64, 70), 0xFFFFFFFFu);
  // The icon covers 40 to 88 in both directions, so (41, 41) is just inside its corner, where the
  // file symbol has no pixels of its own.
  EXPECT_LT(at(41, 41) >> 24, 255u);
  EXPECT_LT(at(20, 64) >> 24, 255u) << "beside the icon the highlight shows through";
}

TEST_F(Drags, NineKeywordsShowEightLinesAndPoints) {
  std::wstring list;
  for (int i = 1; i <= 9; ++i) list += L"keyword " + std::to_wstring(i) + L'\0';
  list += L'\0';
  const auto data = NewDataObject();
  // Keywords go in as a bare double-terminated list without a header. The length of the string
  // counts the embedded zeros, so the whole list is copied.
  ASSERT_EQ(Put(data.Get(), Kda::GetCF_KEYWORD_DRAGDROP(), BlockOf(list.data(), list.size() * sizeof(wchar_t))), S_OK);
  SHDRAGIMAGE image{};
  ASSERT_TRUE(KdaMakeDragImage(context_, data.Get(), RGB(40, 110, 220), &image));
  SHDRAGIMAGE eight{};
  ASSERT_TRUE(KdaMakeTextDragImage({L"a", L"b", L"c", L"d", L"e", L"f", L"g", L"h"}, RGB(40, 110, 220), &eight));
  SHDRAGIMAGE one{};
  ASSERT_TRUE(KdaMakeTextDragImage({L"a"}, RGB(40, 110, 220), &one));
  // Nine lines of text: eight keywords and the points; one line more than eight keywords.
  const LONG line = eight.sizeDragImage.cy - one.sizeDragImage.cy;
  // Guards the next check, which would also hold as 0 = 0 if the text added no height at all.
  EXPECT_GT(line, 0);
  // Each height is 10 plus a number of equal lines, compared crosswise to avoid a division. With
  // lines of 16 pixels, eight take 138 and nine take 154: 144 * 8 and 128 * 9 are both 1152.
  EXPECT_EQ((image.sizeDragImage.cy - 10) * 8, (eight.sizeDragImage.cy - 10) * 9);
  EXPECT_EQ(image.ptOffset.x, image.sizeDragImage.cx / 2);
  EXPECT_EQ(image.ptOffset.y, image.sizeDragImage.cy - 5);
  Look(image, screenshots_ / "drag_image_9_keywords.png");
  // Each successful call made a bitmap of its own, and the test has to delete all three.
  for (SHDRAGIMAGE* made : {&image, &eight, &one}) DeleteObject(made->hbmpDragImage);
}
