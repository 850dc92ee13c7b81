// SPDX-License-Identifier: GPL-3.0-or-later
// Items in the IPTC record: application record (2) datasets through the record's own text and
// date accessors, which keep its character set consistent (iptc_record.h).
#include "kba/metadata/info_items.h"
#include "kba/metadata/iptc_record.h"

bool InfoIptcHolds(const InfoItemSpec& item) { return item.iptc_dataset != 0; }

std::optional<InfoValue> InfoReadIptc(const InfoItemSpec& item, const PhotoInfo& iptc) {
  if (!InfoIptcHolds(item)) return std::nullopt;
  if (item.type == kInfoTypeFileTime) {
    FILETIME time;
    if (!iptc.GetDateTime(kIptcDateCreated, kIptcTimeCreated, time)) return std::nullopt;
    return InfoValue::Time(time);
  }
  std::vector<std::wstring> texts = iptc.GetTexts(item.iptc_dataset);
  if (texts.empty()) return std::nullopt;
  if (item.type == kInfoTypeTextList) return InfoValue::List(std::move(texts));
  // A text item of a repeated dataset (several bylines) reads as one text, as XMP sequences do.
  return InfoConvert(InfoValue::Text(InfoJoin(texts, kInfoMemberSeparator)), item.type);
}

bool InfoWriteIptc(const InfoItemSpec& item, PhotoInfo& iptc, const InfoValue* value) {
  if (!InfoIptcHolds(item)) return false;
  if (item.type == kInfoTypeFileTime) {
    if (value) return iptc.SetDateTime(kIptcDateCreated, kIptcTimeCreated, value->inline_value.time);
    iptc.Remove(kIptcDateCreated);
    iptc.Remove(kIptcTimeCreated);
    return true;
  }
  if (!value) {
    iptc.Remove(item.iptc_dataset);
    return true;
  }
  const std::optional<InfoValue> typed = InfoConvert(*value, item.type);
  if (!typed) return false;
  if (typed->type == kInfoTypeTextList) return iptc.SetTexts(item.iptc_dataset, typed->list);
  return iptc.SetText(item.iptc_dataset, typed->text);
}
