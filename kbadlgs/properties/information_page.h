// SPDX-License-Identifier: GPL-3.0-or-later
// The image properties dialog's information page: the photo's dates, medium, exposure, position
// and camera and file values as a list under group headings. The capture dates and five
// exposure values can be corrected in the list's editors; the corrections are written when the
// dialog saves the photo.
#pragma once

#include <initializer_list>
#include <vector>

#include "kbadlgs/properties/information_page_list.h"

class CInformationPP : public CInformationListPage {
 public:
  CInformationPP();

  int SaveData(IKdaItem* item) override;
  int IsModified() override;
  void LoadData(IKdaItem* item) override;

 protected:
  BOOL OnInitDialog() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  // A corrected value: whether it changed since the last load, and the value.
  template <typename T>
  struct Edited {
    bool changed = false;
    T value{};
  };
  struct Rational {
    uint32_t numerator, denominator;
  };

  BOOL AcceptText(MetadataEditResult& edit);
  BOOL AcceptDate(MetadataEditResult& edit);
  // A heading and the rows of its items that the photo has or may be given: the editable items
  // with the edit kind, then the read-only ones; no heading when no row was added.
  void AddGroup(IKdaItem* item, UINT headingId, int editKind, std::initializer_list<uint32_t> editable,
                const std::vector<uint32_t>& fixed);

  Edited<int32_t> iso;
  Edited<float> fNumber;
  Edited<float> focalLength35;
  Edited<float> focalLength;
  Edited<Rational> exposureTime;
  Edited<FILETIME> taken;
  Edited<FILETIME> digitized;
};
