// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/tie/version_info.h"

#include <algorithm>

#include "platform/com/hresult.h"

// ---- STIESourceVersions ----

RECT STIESourceVersions::Area() const {
  // Right and bottom are inclusive, as MarkInvalid expects: 100 x 50 at (10, 20) gives 10, 20,
  // 109, 69.
  return RECT{position.x, position.y, position.x + width - 1, position.y + height - 1};
}

bool STIESourceVersions::Allocate() {
  // Rounds up so that a partial tile at the edge gets a stamp: a width of 130 makes 3 columns of
  // 64. Existing stamps are kept as they are, so a caller that changes the size must call Free
  // first.
  columns = (width + kTIETileSide - 1) / kTIETileSide;
  rows = (height + kTIETileSide - 1) / kTIETileSide;
  if (!stamps) stamps.reset(new (std::nothrow) uint32_t[static_cast<size_t>(columns) * rows]());
  return stamps != nullptr;
}

void STIESourceVersions::Restamp(ITIETiled* source) {
  if (!stamps) return;
  for (int ty = 0; ty < rows; ++ty) {
    for (int tx = 0; tx < columns; ++tx) {
      stamps[static_cast<size_t>(ty) * columns + tx] = source->GetTileContentStamp(tx, ty);
    }
  }
}

// ---- CTIEDocumentBlenderVersionInfo ----

CTIEDocumentBlenderVersionInfo::CTIEDocumentBlenderVersionInfo(int width, int height)
    : CTIEReferenceable(nullptr, 0), width_(width), height_(height) {
  // SetSize only fixes the grids; the record arrays of the 32 slots take no memory until an update
  // or MarkInvalid allocates them.
  tiles_.SetSize(width, height);
  for (int i = 0; i < kSlots; ++i) {
    colour_[i].SetSize(width, height);
    alpha_[i].SetSize(width, height);
  }
}

int CTIEDocumentBlenderVersionInfo::SetSublayerCount(int count) {
  count = std::clamp(count, 0, kSlots);
  if (count == count_) return 0;
  // Only slots below the old count can hold records, because UpdateSublayer rejects the others.
  // The input stamps in sublayers_ survive, but the next UpdateSublayer allocates zeroed records,
  // so every tile of the slot reads as invalid anyway.
  for (int i = 0; i < count_; ++i) {
    colour_[i].Free();
    alpha_[i].Free();
  }
  count_ = count;
  return 1;
}

// Compares the selection with what the last call recorded. A new size or position invalidates the
// output under both the old and the new area; otherwise just the tiles under the update rectangle
// whose stamp differs are marked.
HRESULT CTIEDocumentBlenderVersionInfo::UpdateSelection(ITIETiled* selection, POINT position, const RECT& update) {
  tiles_.Allocate();  // before the run: the workers only read and write records
  STIESourceVersions& entry = selection_;
  if (!selection) {
    if (entry.valid) tiles_.MarkInvalid(entry.Area());
    entry = STIESourceVersions{};
    return S_OK;
  }
  bool changed = false;
  if (!entry.valid || entry.width != selection->GetWidth() || entry.height != selection->GetHeight() ||
      entry.position.x != position.x || entry.position.y != position.y) {
    // Must come before the entry is overwritten: Area() is computed from the stored size and
    // position, and the output there still shows the old selection.
    if (entry.valid) tiles_.MarkInvalid(entry.Area());
    entry.Free();
    entry.width = selection->GetWidth();
    entry.height = selection->GetHeight();
    entry.position = position;
    changed = true;
  }
  // Allocate stands left of the || so that it runs even when changed is already true. If it fails
  // on an otherwise unchanged entry, changed stays false and Refresh, finding no stamps, marks the
  // whole area.
  if (!entry.stamps) changed = entry.Allocate() || changed;
  entry.valid = true;
  if (!changed) {
    // Changed tiles outside the update rectangle keep their old stamp, so a later call that covers
    // them still detects the change.
    entry.Refresh(selection, update, tiles_);
    return S_OK;
  }
  tiles_.MarkInvalid(entry.Area());
  // The whole area has just been marked, so all stamps can be brought up to date without losing a
  // change.
  entry.Restamp(selection);
  return S_OK;
}

// Works like UpdateSelection, but keeps separate records for colour and alpha, so that an edit to
// the alpha alone leaves the colour tiles valid. Image and alpha share one size and position,
// which is why the image's Area() serves for both.
HRESULT CTIEDocumentBlenderVersionInfo::UpdateSublayer(int slot, ITIETiled* image, ITIETiled* alpha, POINT position,
                                                       const RECT& update) {
  if (!SlotInUse(slot)) return E_INVALIDARG;
  colour_[slot].Allocate();  // before the run: the workers only read and write records
  alpha_[slot].Allocate();
  Sublayer& entry = sublayers_[slot];
  // Reads the entry as it stands, so it has to run before the size, position or hasAlpha is
  // changed.
  const auto mark_old = [&] {
    colour_[slot].MarkInvalid(entry.image.Area());
    if (entry.hasAlpha) alpha_[slot].MarkInvalid(entry.image.Area());
  };
  if (!image) {
    if (entry.image.valid) mark_old();
    entry = Sublayer{};
    return S_OK;
  }
  if (alpha && (alpha->GetWidth() != image->GetWidth() || alpha->GetHeight() != image->GetHeight())) {
    return E_INVALIDARG;
  }
  bool changed = false, marked = false;
  // A size of its own, or an alpha that came or went, starts the entry anew.
  if (!entry.image.valid || entry.image.width != image->GetWidth() || entry.image.height != image->GetHeight() ||
      entry.hasAlpha != (alpha != nullptr)) {
    if (entry.image.valid) mark_old();
    // Tells the position step below that the old area is done. By then the entry holds the new
    // size with the old position, so Area() no longer describes what was covered before.
    marked = entry.image.valid;
    entry.image.Free();
    entry.alpha.Free();
    entry.image.width = entry.alpha.width = image->GetWidth();
    entry.image.height = entry.alpha.height = image->GetHeight();
    changed = true;
  }
  if (entry.image.position.x != position.x || entry.image.position.y != position.y) {
    if (!marked && entry.image.valid) mark_old();
    entry.image.position = entry.alpha.position = position;
    changed = true;
  }
  entry.hasAlpha = alpha != nullptr;
  if (!entry.image.stamps) changed = entry.image.Allocate() || changed;
  if (alpha && !entry.alpha.stamps) changed = entry.alpha.Allocate() || changed;
  entry.image.valid = true;
  if (!changed) {
    entry.image.Refresh(image, update, colour_[slot]);
    if (alpha) entry.alpha.Refresh(alpha, update, alpha_[slot]);
    return S_OK;
  }
  colour_[slot].MarkInvalid(entry.image.Area());
  // Marked even with no alpha left, so that coverage recorded with a former alpha does not stay
  // valid.
  alpha_[slot].MarkInvalid(entry.image.Area());
  entry.image.Restamp(image);
  if (alpha) entry.alpha.Restamp(alpha);
  return S_OK;
}

// A tile inside the grid without a record array reports needsBlend 1, so it is computed again; a
// tile outside the grid reports 0.
void CTIEDocumentBlenderVersionInfo::GetTileState(int tx, int ty, int* needsBlend, int* effectiveCoverage,
                                                  int* rawCoverage) {
  bool failed = false;
  const STileState* state = tiles_.At(tx, ty, &failed);
  *needsBlend = state ? state->valid == 0 : failed;
  *effectiveCoverage = state ? state->effectiveCoverage : 1;
  *rawCoverage = state ? state->rawCoverage : 0;
}

void CTIEDocumentBlenderVersionInfo::SetTileState(int tx, int ty, int validBits, int effectiveCoverage,
                                                  int rawCoverage) {
  if (STileState* state = tiles_.At(tx, ty)) {
    // Bits are only added here; MarkInvalid is what clears them. Passing 0 stores the coverages
    // without making an invalid tile valid.
    state->valid |= validBits;
    state->effectiveCoverage = effectiveCoverage;
    state->rawCoverage = rawCoverage;
  }
}

void CTIEDocumentBlenderVersionInfo::GetSublayerTileState(int slot, int tx, int ty, int* invalid, int* active,
                                                          uint32_t* blendMode, float* opacity) {
  // The outputs are not written for an unused slot, so callers have to initialise them.
  if (!SlotInUse(slot)) return;
  bool failed = false;
  const SSublayerState* state = colour_[slot].At(tx, ty, &failed);
  *invalid = state ? state->valid == 0 : failed;
  *active = state ? state->active : 0;
  *blendMode = state ? state->blendMode : 0;
  *opacity = state ? state->opacity : 0.0f;
}

// Keeps the parameters the tile was computed with; comparing them with the current ones is left to
// the caller of GetSublayerTileState.
void CTIEDocumentBlenderVersionInfo::SetSublayerTileState(int slot, int tx, int ty, int validBits, int active,
                                                          uint32_t blendMode, float opacity) {
  if (!SlotInUse(slot)) return;
  if (SSublayerState* state = colour_[slot].At(tx, ty)) {
    state->valid |= validBits;
    state->active = active;
    state->blendMode = blendMode;
    state->opacity = opacity;
  }
}

void CTIEDocumentBlenderVersionInfo::GetSublayerAlphaTileState(int slot, int tx, int ty, int* invalid,
                                                               int* coverage) {
  if (!SlotInUse(slot)) return;
  bool failed = false;
  const SAlphaState* state = alpha_[slot].At(tx, ty, &failed);
  *invalid = state ? state->valid == 0 : failed;
  *coverage = state ? state->coverage : 1;
}

void CTIEDocumentBlenderVersionInfo::SetSublayerAlphaTileState(int slot, int tx, int ty, int validBits,
                                                               int coverage) {
  if (!SlotInUse(slot)) return;
  if (SAlphaState* state = alpha_[slot].At(tx, ty)) {
    state->valid |= validBits;
    state->coverage = coverage;
  }
}

// ---- CTIESublayersVersionInfo ----

CTIESublayersVersionInfo::CTIESublayersVersionInfo() : CTIEReferenceable(nullptr, 0) {}

// Records the current stamps once for all consumers and clears, for each consumer, the flags of
// tiles that changed. A consumer stays invalid for a tile until its own SetAllValid, however many
// updates pass in between.
HRESULT CTIESublayersVersionInfo::Update(int consumers, ITIETiled* image, ITIETiled* alpha) {
  if (!image || consumers < 0) return E_INVALIDARG;
  const int width = image->GetWidth(), height = image->GetHeight();
  if (alpha && (alpha->GetWidth() != width || alpha->GetHeight() != height)) return E_INVALIDARG;
  bool fresh = false;
  if (consumers != consumers_ || width != width_ || height != height_) {
    stamps_.reset();
    flags_.reset();
    consumers_ = consumers;
    width_ = width;
    height_ = height;
    columns_ = (width + kTIETileSide - 1) / kTIETileSide;
    rows_ = (height + kTIETileSide - 1) / kTIETileSide;
    fresh = true;
  }
  const size_t tiles = static_cast<size_t>(columns_) * rows_;
  if (!stamps_ || !flags_) {
    stamps_.reset(new (std::nothrow) uint32_t[2 * tiles]());
    flags_.reset(new (std::nothrow) std::unique_ptr<Flags[]>[static_cast<size_t>(consumers_)]);
    for (int c = 0; flags_ && c < consumers_; ++c) {
      flags_[c].reset(new (std::nothrow) Flags[tiles]());
      // Dropping the outer array also ends the loop through its condition, so either every
      // consumer has flags or none has. The next Update then tries again.
      if (!flags_[c]) flags_.reset();
    }
    if (!stamps_ || !flags_) return S_OK;  // without memory every tile stays invalid
    fresh = true;
  }
  for (size_t i = 0; i < tiles; ++i) {
    const int tx = static_cast<int>(i % columns_), ty = static_cast<int>(i / columns_);
    const uint32_t colour = image->GetTileContentStamp(tx, ty);
    // A missing alpha counts as stamp 0, so one that arrives with a nonzero stamp clears the alpha
    // flags.
    const uint32_t alpha_stamp = alpha ? alpha->GetTileContentStamp(tx, ty) : 0;
    // The comparison must precede the two stores below, which overwrite the recorded stamps. Fresh
    // flags are already zero and need no clearing.
    for (int c = 0; !fresh && c < consumers_; ++c) {
      if (colour != stamps_[2 * i]) flags_[c][i].colour = 0;
      if (alpha_stamp != stamps_[2 * i + 1]) flags_[c][i].alpha = 0;
    }
    stamps_[2 * i] = colour;
    stamps_[2 * i + 1] = alpha_stamp;
  }
  return S_OK;
}

// Answers 1 for an unknown consumer or missing arrays, so the caller recomputes. The rectangle is
// clamped to the grid, so one wholly outside tests the nearest edge tiles.
int CTIESublayersVersionInfo::IsRectInvalid(int consumer, const RECT& rect, int checkColour, int checkAlpha) {
  if (consumer < 0 || consumer >= consumers_ || !stamps_ || !flags_) return 1;
  const STIETileRange range = TIEClampedTileRange(rect, columns_, rows_);
  for (int ty = range.top; ty <= range.bottom; ++ty) {
    for (int tx = range.left; tx <= range.right; ++tx) {
      const Flags& flags = flags_[consumer][static_cast<size_t>(ty) * columns_ + tx];
      if ((checkColour && !flags.colour) || (checkAlpha && !flags.alpha)) return 1;
    }
  }
  return 0;
}

// Vouches for the stamps of the last Update, so call it once the consumer has computed its output
// from them. Passing 0 for colour or alpha leaves those flags as they were.
void CTIESublayersVersionInfo::SetAllValid(int consumer, int colourBits, int alphaBits) {
  if (consumer < 0 || consumer >= consumers_ || !flags_) return;
  for (size_t i = 0; i < static_cast<size_t>(columns_) * rows_; ++i) {
    flags_[consumer][i].colour |= colourBits;
    flags_[consumer][i].alpha |= alphaBits;
  }
}
