// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/metadata/xmp_packet.h"

#include <exempi/xmp.h>
#include <exempi/xmpconsts.h>

#include <mutex>
#include <new>

namespace {

// The XMP library wants one initialisation per process before any other call; it stays
// initialised until the process ends.
bool InitXmp() {
  static std::once_flag once;
  static bool ready = false;
  std::call_once(once, [] { ready = xmp_init(); });
  return ready;
}

struct XmpStringDeleter {
  void operator()(_XmpString* text) const { xmp_string_free(text); }
};

}  // namespace

void KimXMPData::TreeDeleter::operator()(_Xmp* tree) const { xmp_free(tree); }

KimXMPData::KimXMPData(const KimXMPData& other) : packet(other.packet) {
  if (other.tree_) {
    tree_.reset(xmp_copy(other.tree_.get()));
    if (!tree_) throw std::bad_alloc();
  }
}

KimXMPData& KimXMPData::operator=(const KimXMPData& other) {
  if (this != &other) {
    KimXMPData copy(other);
    packet = std::move(copy.packet);
    tree_ = std::move(copy.tree_);
  }
  return *this;
}

KimXMPData::~KimXMPData() = default;

std::unique_ptr<KimXMPData> KimXMPData::Create(const BYTE* bytes, int32_t length) {
  if (length < 0 || (length > 0 && !bytes)) return nullptr;
  try {
    auto data = std::make_unique<KimXMPData>();
    data->packet.assign(bytes, bytes + length);
    return data;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

bool KimXMPData::Parse() {
  if (!InitXmp()) return false;
  if (!tree_) {
    tree_.reset(packet.empty() ? nullptr : xmp_new(reinterpret_cast<const char*>(packet.data()), packet.size()));
    if (!tree_) tree_.reset(xmp_new_empty());
    if (!tree_) return false;
  }
  // The pixels are written as they are shown, so a stated orientation becomes "normal".
  if (xmp_has_property(tree_.get(), NS_TIFF, "Orientation")) xmp_set_property(tree_.get(), NS_TIFF, "Orientation", "1", 0);
  return true;
}

int KimXMPData::Serialize(std::vector<BYTE>& bytes, uint32_t limit) const {
  try {
    if (!tree_) {
      if (packet.size() > limit) return 0;
      bytes = packet;
      return 1;
    }
    std::unique_ptr<_XmpString, XmpStringDeleter> text(xmp_string_new());
    if (!text || !xmp_serialize(tree_.get(), text.get(), 0, 0)) return 0;
    const size_t length = xmp_string_len(text.get());
    if (length > limit) return 0;
    const auto* start = reinterpret_cast<const BYTE*>(xmp_string_cstr(text.get()));
    bytes.assign(start, start + length);
    return 1;
  } catch (const std::bad_alloc&) {
    return 0;
  }
}
