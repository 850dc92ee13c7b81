// SPDX-License-Identifier: GPL-3.0-or-later
// The on-disc layout of Photo CD image packs: the information sector and attributes, the
// three stored base images, the sector arithmetic of interleaved packs, the Huffman tables of
// the residual levels, and the image pack extension (a folder of further residual levels).
// Everything is read only; all numbers are big-endian.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "kba/formats/older_forms.h"

// Results of the access engine: 0 or one of these.
constexpr uint16_t kPcdOk = 0;
constexpr uint16_t kPcdDamaged = 3000;
constexpr uint16_t kPcdBadArgument = 3001;
constexpr uint16_t kPcdUnsupported = 3002;
constexpr uint16_t kPcdShortRead = 3007;
constexpr uint16_t kPcdSeekFailed = 3009;
constexpr uint16_t kPcdCannotOpen = 3010;
constexpr uint16_t kPcdBadAttribute = 3015;
constexpr uint16_t kPcdNoMemory = 3016;

// Raised inside the engine with its result code; the engine's exported operations catch it.
struct PcdFailure {
  uint16_t code;
};
[[noreturn]] inline void PcdFail(uint16_t code) { throw PcdFailure{code}; }

constexpr int64_t kPcdSector = 2048;
constexpr int kPcdHighestLevel = 6;

// Luma size of a level, landscape (level 0 is 96 x 64, each next one twice as large).
constexpr int PcdLevelWidth(int level) { return 96 << level; }
constexpr int PcdLevelHeight(int level) { return 64 << level; }

// Where the stored base images lie: levels 1 (Base/16), 2 (Base/4) and 3 (Base).
int64_t PcdBaseImageOffset(int level);
// Where the stored image of level 0 to 3 ends (level 0 is taken from level 1's).
int64_t PcdBaseImageEnd(int level);

// The data sector at which the pack's residuals of the levels above Base begin.
constexpr int64_t kPcdFourBaseStartSector = 384;

// Reads exactly `size` bytes at `offset`; 3009 when the seek fails, 3007 for a short read.
void PcdReadAt(FILE* file, int64_t offset, void* buffer, size_t size);

// The image pack's information sector and attributes, as the engine keeps them.
struct PcdPackHeader {
  uint16_t version = 0;
  int storedOrientation = 0;   // 0, 4, 3 or 7 for rotation bits 0 to 3
  int highestLevel = 3;        // 3, 4 or 5
  int attributeBits = 0;       // bits 5-6 of the attribute byte, read and kept
  uint16_t sixteenBaseSector = 0;   // V
  uint16_t sixteenBaseStored = 0;   // U: nonzero when 16Base data exist
  int interleaveImage = 0;     // A
  int interleaveOther = 0;     // B
  std::vector<uint8_t> sector; // the whole information sector
};

// Reads and checks the information sector (signature 3000, version below 5 or resolution
// bits 3: 3002) and the attributes.
PcdPackHeader PcdReadPackHeader(FILE* file);

// Sector numbers of interleaved packs; identities without interleaving.
int64_t PcdDataToPhysical(int64_t sector, int image, int other);
int64_t PcdPhysicalToData(int64_t sector, int image, int other);

// The 360-byte pack information record: the first fields in native order, then a copy of the
// sector from offset 21 whose 30-byte text is trimmed and lower-cased.
struct PcdPackInfo {
  uint16_t version;
  uint16_t field9;
  uint16_t field11;
  uint16_t unused;
  uint32_t field13;
  uint32_t field17;
  uint8_t copied[341];
  uint8_t tail[3];
};
static_assert(sizeof(PcdPackInfo) == 360);
PcdPackInfo PcdMakePackInfo(const PcdPackHeader& header);

// A Huffman table of signed residuals, decoded by one lookup of `bits` bits: entry i holds the
// value and length of the code that is a prefix of i.
struct PcdHuffman {
  int bits = 0;
  std::vector<int8_t> values;
  std::vector<uint8_t> lengths;   // 0 where no code matches
};

// Parses a table (entry count minus one, then length minus one, BE16 left-aligned code and
// value per entry) from `bytes`, which must hold it (3000 otherwise); `lookup_bits` 0 sizes the
// lookup by the longest code, 16 gives the extension's full-width lookup. `used` gets its size.
PcdHuffman PcdParseHuffman(const uint8_t* bytes, size_t size, int lookup_bits, size_t* used);

// ---- Image pack extension -------------------------------------------------------------------

// A component of an extension level: one plane's residuals in tiles.
struct PcdComponent {
  int plane = 0;            // 0 luma, 1 first chroma, 2 second chroma
  int coding = 0;
  int width = 0;
  int height = 0;
  int column = 0;           // origin in the plane's own samples
  int row = 0;
  int tileWidth = 0;
  uint32_t tileTable = 0;   // offsets in INFO.IC
  uint32_t huffmanTable = 0;
};

// One extension level's component file ("INFO.IC") with what was read of it.
struct PcdExtensionLevel {
  std::filesystem::path folder;
  std::vector<uint8_t> file;            // the whole component file
  std::vector<PcdComponent> components;
  std::vector<std::string> dataFiles;   // lower-case names
};

// The extension of a pack: its folder, name case, level mask and the levels read so far.
struct PcdExtension {
  std::filesystem::path folder;
  bool upperCase = true;
  int levelMask = 0;                    // bit k: level k + 1 has data
  std::unique_ptr<PcdExtensionLevel> levels[kPcdHighestLevel + 3];
  bool Has(int level) const { return level >= 1 && level <= 8 && (levelMask >> (level - 1) & 1) != 0; }
};

// The extension folder of the pack at `path`, or an empty path when it has none.
std::filesystem::path PcdLocateExtension(const std::filesystem::path& path);

// Reads INFO.IPE of the folder (3010 when it cannot be opened, 3007 when it is too short for
// the level mask).
std::unique_ptr<PcdExtension> PcdReadExtension(const std::filesystem::path& folder);

// The component file of a level, read on first use (3010, 3007, 3000 for a refused writer,
// 3015 for an unknown attribute kind, 3001 for a component coded 0 or 2).
const PcdExtensionLevel& PcdExtensionLevelOf(PcdExtension& extension, int level);

// Opens a file of the extension by its plain name, else by its ";1" form.
KimOwnedFile PcdOpenExtensionFile(const std::filesystem::path& folder, const std::string& name);

// The name of a file of the folder in the folder's case.
std::string PcdExtensionName(const PcdExtension& extension, std::string upper);
