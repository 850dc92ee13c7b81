// SPDX-License-Identifier: GPL-3.0-or-later
// A photo's keywords as its metadata holds them (one value: each keyword ended by a zero
// character, one more zero at the end) and the change the keyword page makes to them: keywords
// removed, then keywords added at the end without doubling them. Kept free of windows and
// items, so that a photo's value, whatever it holds, can be fed to it directly.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// The keywords of a value of `length` characters, in order. A value cut off before its last
// zero still gives its last keyword; empty texts between zeros are not keywords.
std::vector<std::wstring> SplitKeywordList(const wchar_t* value, size_t length);
// The value for the keywords: each one and its zero, then one more zero. Empty for none.
std::vector<wchar_t> JoinKeywordList(const std::vector<std::wstring>& keywords);

// The photo's keywords after the change. With `removeAll` the photo's own keywords go first.
// Every keyword to remove takes away the first keyword of the photo equal to it (the whole
// text, case counts); every keyword to add takes away its first copy the same way and then
// comes at the end, so that it is never doubled.
std::vector<std::wstring> AssignKeywords(std::vector<std::wstring> photo, bool removeAll,
                                         const std::vector<std::wstring>& remove,
                                         const std::vector<std::wstring>& add);
