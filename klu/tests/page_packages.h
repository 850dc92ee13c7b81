// SPDX-License-Identifier: GPL-3.0-or-later
// The page engine inside a window program, which makes the page packages the running program
// opens (a red rectangle, a table or a star) and reads back what it saved, and the program's own
// folders with such a package.
#pragma once

#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "kba/components.h"
#include "kba/object_packers.h"
#include "kba/orv_document.h"
#include "kba/orv_global.h"
#include "kba/orv_object.h"
#include "kba/orv_selection.h"
#include "kba/orv_transport.h"
#include "kba/runtime.h"
#include "kba/style_create.h"
#include "kba/styles.h"
#include "kba/table_data.h"
#include "kba/text_data.h"
#include "klu/tests/child_program.h"
#include "platform/com/bstr.h"
#include "platform/com/com.h"
#include "tests/support/started_page_engine.h"

namespace page_packages {

namespace fs = std::filesystem;

// The fill of the package's rectangle.
constexpr COLORREF kRectangleColour = RGB(220, 0, 0);
// The table document's cells, and the part of the page the table covers (hundredths of the
// page's width and height): the lower right quarter, off the page's middle row and column.
constexpr uint32_t kTableRows = 3, kTableColumns = 3;
constexpr RECT kTableArea{60, 62, 90, 80};
// The star document's star: its fill, its frame (hundredths of the page) and its number of arms.
// Its arm runs from a tip on the frame's ellipse to a dip at 0.4 of the radius and on to the next
// tip, so that its frame needs no normalising.
constexpr COLORREF kStarColour = RGB(0, 90, 200);
constexpr RECT kStarArea{20, 20, 50, 40};
constexpr uint32_t kStarArms = 5;

// A star as its record (type 52) holds it: the frame's corners in document units, the number of
// arms and the bytes of its profile (the point count, the points and their kinds), and the page
// it is on.
struct Star {
  POINT corners[4]{};
  uint32_t arms = 0;
  std::vector<uint8_t> profile;
  RECT page{};
};

// The engine started with its plug-ins for as long as the object lives.

class Engine {
 public:
  Engine() {
    KbaInit();
    if (FAILED(engine_.Start(kelvo::test::StartedPageEngine::Global::kMade))) return;
    global_ = engine_.global();
    global_->LoadToolPlugins("KdaToolPlugin");
  }
  ~Engine() {
    engine_.Stop();
    KbaDone();
  }
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;
  // The engine's globals object; null when the engine did not start.
  IOrvGlobal* global() const { return global_; }

  // A one-page document with a small red rectangle near the page's top left corner, saved at
  // each path.
  bool MakeDocument(const std::vector<fs::path>& paths) {
    return MakeDocumentWith(paths, [](IOrvDocument* document, IOrvTransportCore* core, void* channel, const RECT& page) {
      uint32_t fill = 0;
      return styleCreateSolidFill(&fill, document, kRectangleColour, kRecordFill, 0) == S_OK &&
             objTransportRectangleSimple(core, channel, 0, kNoStyle, fill, kNoStyle, kNoStyle, page.left + 10000,
                                         page.top + 10000, page.left + 40000, page.top + 30000, 0, 0.0f) == S_OK;
    });
  }

  // A one-page document with a table of kTableRows x kTableColumns cells drawn with a black pen
  // over kTableArea of the page, saved at the path.
  bool MakeTableDocument(const fs::path& path) {
    return MakeDocumentWith({path}, [](IOrvDocument* document, IOrvTransportCore* core, void* channel, const RECT& page) {
      uint32_t pen = 0;
      if (styleCreateSimpleSolidPen(&pen, document, 0, RGB(0, 0, 0), 0) != S_OK) return false;
      const auto at = [&](int x, int y) { return At(page, x, y); };
      const RECT& area = kTableArea;
      // The corners: the table's start, the end of its first row, the far corner, the end of its
      // first column.
      const POINT corners[4] = {at(area.left, area.top), at(area.right, area.top), at(area.right, area.bottom),
                                at(area.left, area.bottom)};
      const uint32_t block = tableSizeOfTableData(kTableRows, kTableColumns);
      constexpr uint32_t kHeader = sizeof(tagORVTRANSPORTHEADER_RT), kBlockAt = kHeader + 40, kPenRole = 2;
      std::vector<uint8_t> bytes(kBlockAt + block + 8);
      auto* record = reinterpret_cast<tagORVTRANSPORTHEADER_RT*>(bytes.data());
      record->size = static_cast<uint32_t>(bytes.size());
      record->type = kRecordHasStyleData | kRecordTable;
      record->count = 1;
      record->ids = kBlockAt + block;
      record->slots = record->ids + 4;
      record->id = 0xFFFFFFFF;  // a new object
      const int32_t size[2] = {corners[1].x - corners[0].x, corners[3].y - corners[0].y};
      std::memcpy(bytes.data() + kHeader, size, sizeof size);
      std::memcpy(bytes.data() + kHeader + 8, corners, sizeof corners);
      std::memcpy(bytes.data() + record->ids, &pen, 4);
      std::memcpy(bytes.data() + record->slots, &kPenRole, 4);
      auto* table = reinterpret_cast<tagTABLEDATA_RT*>(bytes.data() + kBlockAt);
      tableAlloc_Init(table, kTableRows, kTableColumns);
      for (uint32_t i = 0; i < kTableRows + kTableColumns; ++i) table->entries[i] = {i < kTableRows ? 0u : 1u, pen, 1.0f};
      for (uint32_t i = 0; i < kTableRows * kTableColumns; ++i) table->cells[i] = {0, kNoStyle, kNoStyle, pen, pen};
      return core->SendRecord(record, 0, channel) == S_OK;
    });
  }

  // A one-page document with a star of kStarArms arms, filled with kStarColour and drawn with a
  // black pen, in the frame kStarArea of the page, saved at the path.
  bool MakeStarDocument(const fs::path& path) {
    return MakeDocumentWith({path}, [](IOrvDocument* document, IOrvTransportCore* core, void* channel, const RECT& page) {
      uint32_t pen = 0, fill = 0;
      if (styleCreateSimpleSolidPen(&pen, document, 0, RGB(0, 0, 0), 0) != S_OK ||
          styleCreateSolidFill(&fill, document, kStarColour, kRecordFill, 0) != S_OK) {
        return false;
      }
      const RECT& area = kStarArea;
      const POINT corners[4] = {At(page, area.left, area.top), At(page, area.right, area.top),
                                At(page, area.right, area.bottom), At(page, area.left, area.bottom)};
      constexpr uint32_t kPoints = 3, kPointsAt = 100, kKindsAt = kPointsAt + 8 * kPoints;
      constexpr uint32_t kIdsAt = kKindsAt + 4 * kPoints, kStyles = 2;
      const float points[2 * kPoints] = {0.0f, 1.0f, 0.5f, 0.4f, 1.0f, 1.0f};
      const int32_t kinds[kPoints] = {1, 1, 100};
      const uint32_t ids[kStyles] = {pen, fill}, roles[kStyles] = {2, 1};
      std::vector<uint8_t> bytes(kIdsAt + 8 * kStyles);
      auto* record = reinterpret_cast<tagORVTRANSPORTHEADER_RT*>(bytes.data());
      record->size = static_cast<uint32_t>(bytes.size());
      record->type = kRecordStar;
      record->count = kStyles;
      record->ids = kIdsAt;
      record->slots = kIdsAt + 4 * kStyles;
      record->id = 0xFFFFFFFF;  // a new object
      const int32_t size[2] = {corners[1].x - corners[0].x, corners[3].y - corners[0].y};
      const uint32_t counts[2] = {kStarArms, kPoints};
      const uint64_t offsets[2] = {kPointsAt, kKindsAt};
      std::memcpy(bytes.data() + sizeof(tagORVTRANSPORTHEADER_RT), size, sizeof size);
      std::memcpy(bytes.data() + kCornersAt, corners, sizeof corners);
      std::memcpy(bytes.data() + kArmsAt, counts, sizeof counts);
      std::memcpy(bytes.data() + kArmsAt + sizeof counts, offsets, sizeof offsets);
      std::memcpy(bytes.data() + kPointsAt, points, sizeof points);
      std::memcpy(bytes.data() + kKindsAt, kinds, sizeof kinds);
      std::memcpy(bytes.data() + record->ids, ids, sizeof ids);
      std::memcpy(bytes.data() + record->slots, roles, sizeof roles);
      return core->SendRecord(record, 0, channel) == S_OK;
    });
  }

  // The plain texts of the cells of the first object on the file's first page, a table, row by
  // row; empty when the file does not open or the object is no table. A cell without a text
  // reads as "(none)".
  std::vector<std::wstring> CellTexts(const fs::path& path) {
    std::vector<std::wstring> texts;
    WithFirstRecord(path, kRecordTable, [&](IOrvDocument* document, const std::vector<uint8_t>& record) {
      texts = TextsOfTableRecord(document, record);
    });
    return texts;
  }

  // The first object on the file's first page as a star's record holds it; no arms when the file
  // does not open or the object is no star.
  Star StarOf(const fs::path& path) {
    Star star;
    WithFirstRecord(path, kRecordStar, [&](IOrvDocument* document, const std::vector<uint8_t>& record) {
      uint32_t points = 0;
      if (record.size() < kArmsAt + 24) return;
      std::memcpy(&points, record.data() + kArmsAt + 4, 4);
      const size_t end = 100 + size_t{12} * points;
      if (end > record.size()) return;
      std::memcpy(star.corners, record.data() + kCornersAt, sizeof star.corners);
      std::memcpy(&star.arms, record.data() + kArmsAt, 4);
      star.profile.assign(record.begin() + kArmsAt + 4, record.begin() + static_cast<long>(end));
      document->GetPageRect(&star.page);
    });
    return star;
  }

  // The objects on the first page of the file; -1 when it does not open. With `again` the
  // document is saved there.
  int Objects(const fs::path& path, const fs::path& again = {}) {
    IUnknown* made = nullptr;
    if (global_ == nullptr || global_->LoadDocument(nullptr, path.wstring().c_str(), &made, 0, 0, 0, 0, 0) != S_OK) {
      return -1;
    }
    void* found = nullptr;
    made->QueryInterface(IID_IOrvDocument, &found);
    auto* document = static_cast<IOrvDocument*>(found);
    int count = 0;
    IOrvObjectEnum* objects = nullptr;
    if (document->CreateObjectEnum(1, 0, &objects) == S_OK) {
      while (objects->Next(nullptr) == S_OK) ++count;
      objects->Release();
    }
    if (!again.empty()) {
      document->QueryInterface(IID_IOrvTransportCore, &found);
      auto* core = static_cast<IOrvTransportCore*>(found);
      if (core->SaveDocument(again.wstring().c_str(), 0, nullptr, nullptr, 0) != S_OK) count = -1;
      core->Release();
    }
    document->Release();
    made->Release();
    return count;
  }

 private:
  // The cells' texts of a packed table record: its block lies behind the header and the frame,
  // its cells 36 bytes into the block.
  static std::vector<std::wstring> TextsOfTableRecord(IOrvDocument* document, const std::vector<uint8_t>& record) {
    constexpr size_t kBlockAt = sizeof(tagORVTRANSPORTHEADER_RT) + 40, kCellsAt = 36;
    std::vector<std::wstring> texts;
    if (record.size() < kBlockAt + sizeof(tagTABLEDATA_RT)) return texts;
    tagTABLEDATA_RT block{};
    std::memcpy(&block, record.data() + kBlockAt, sizeof block);
    const size_t cells = size_t{block.rows} * block.cols;
    if (kBlockAt + kCellsAt + cells * sizeof(tagTABLECELL_RT) > record.size()) return texts;
    for (size_t i = 0; i < cells; ++i) {
      tagTABLECELL_RT cell{};
      std::memcpy(&cell, record.data() + kBlockAt + kCellsAt + i * sizeof cell, sizeof cell);
      BSTR plain = cell.text == kNoStyle ? nullptr : textExtractPlainTextFromHSTYLE(document, cell.text, 1);
      texts.push_back(cell.text == kNoStyle ? L"(none)" : plain != nullptr ? plain : L"");
      SysFreeString(plain);
    }
    return texts;
  }

  // The star record's fields: the frame's corners, then the number of arms and the point count.
  static constexpr size_t kCornersAt = 44, kArmsAt = 76;
  static constexpr uint32_t kRecordStar = 52;

  // A point of the page, in hundredths of its width and height.
  static POINT At(const RECT& page, int x, int y) {
    return POINT{page.left + (page.right - page.left) * x / 100, page.top + (page.bottom - page.top) * y / 100};
  }

  // `use` (document, record) with the record of the type that the first object on the file's
  // first page packs; an empty record when it packs none. Nothing when the file does not open.
  template <typename Use>
  void WithFirstRecord(const fs::path& path, uint32_t type, Use use) {
    IUnknown* made = nullptr;
    if (global_ == nullptr || global_->LoadDocument(nullptr, path.wstring().c_str(), &made, 0, 0, 0, 0, 0) != S_OK) {
      return;
    }
    void* found = nullptr;
    IOrvSelection* selection = nullptr;
    IUnknown* item = nullptr;
    if (made->QueryInterface(IID_IOrvDocument, &found) == S_OK) {
      auto* document = static_cast<IOrvDocument*>(found);
      if (document->GetSelection(&selection) == S_OK && selection->SelectAll(1) == S_OK) {
        selection->GetObject(selection->GetFirst(), &item);
      }
      if (item != nullptr && item->QueryInterface(IID_IOrvObject, &found) == S_OK) {
        auto* object = static_cast<IOrvObject*>(found);
        uint32_t size = 0;
        std::vector<uint8_t> record;
        if (object->GetRecordSize(type, &size, 0) == S_OK) {
          record.resize(size);
          if (object->PackRecord(type, size, reinterpret_cast<tagORVTRANSPORTHEADER_RT*>(record.data()), 0) != S_OK) {
            record.clear();
          }
        }
        use(document, record);
        object->Release();
      }
      if (item != nullptr) item->Release();
      if (selection != nullptr) selection->Release();
      document->Release();
    }
    made->Release();
  }

  // A one-page document with what `draw` (document, transport core, the document's channel, the
  // page's rectangle) sends, saved at each path.
  template <typename Draw>
  bool MakeDocumentWith(const std::vector<fs::path>& paths, Draw draw) {
    IUnknown* made = nullptr;
    if (global_ == nullptr || global_->CreateDocument(&made, 0, 0) != S_OK) return false;
    void* found = nullptr;
    RECT page{};
    IOrvDocument* document = nullptr;
    IOrvTransportCore* core = nullptr;
    if (made->QueryInterface(IID_IOrvDocument, &found) == S_OK) document = static_cast<IOrvDocument*>(found);
    if (made->QueryInterface(IID_IOrvTransportCore, &found) == S_OK) core = static_cast<IOrvTransportCore*>(found);
    void* channel = nullptr;
    bool saved = document != nullptr && core != nullptr && document->GetPageRect(&page) == S_OK &&
                 core->OpenMappedDocumentChannel(&channel) == S_OK &&
                 objTransportActivePos(core, channel, 0, 1, 0) == S_OK && draw(document, core, channel, page);
    if (channel != nullptr) core->CloseChannel(channel, 0);
    for (const fs::path& path : paths) saved = saved && core->SaveDocument(path.wstring().c_str(), 0, nullptr, nullptr, 0) == S_OK;
    if (core != nullptr) core->Release();
    if (document != nullptr) document->Release();
    made->Release();
    return saved;
  }

  kelvo::test::StartedPageEngine engine_;
  IOrvGlobal* global_ = nullptr;
};

// The window program's own user folders under the stem, with the package "plan.kvp" made by the
// engine in their "files" folder, and the screenshot's folder made: the package's path, or an
// empty path with the failure noted.
inline fs::path PackageInOwnFolders(Engine& engine, const std::string& stem, const std::string& screenshot,
                                    std::vector<std::string>& failures) {
  const fs::path root = window_program::TakeOwnUserFolders(stem);
  if (root.empty()) {
    failures.push_back("no scratch folder");
    return {};
  }
  const fs::path files = root / "files";
  fs::create_directories(files);
  std::error_code ignored;
  fs::create_directories(fs::path(screenshot).parent_path(), ignored);
  const fs::path package = files / "plan.kvp";
  if (!engine.MakeDocument({package})) {
    failures.push_back("the page engine did not make the document");
    return {};
  }
  return package;
}

}  // namespace page_packages
