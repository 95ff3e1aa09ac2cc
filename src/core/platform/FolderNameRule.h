#pragma once

// The application support folder's naming rule, free of any toolkit so that the Windows host's
// build can use it too. Texts are UTF-16.

#include <optional>
#include <string>
#include <string_view>

namespace pemu {

// The nine characters < > : " / \ | ? * become "_", trailing white space and then trailing dots
// are removed, the result is cut to 255 units without splitting a surrogate pair; an empty
// result is nothing.
std::optional<std::u16string> cleanFolderNameText(std::u16string_view name);

// base "/" company "/" product, each name cleaned; a missing product name becomes programBaseName
// (the program's file name without extension), a missing company name drops its level. Empty
// when base is empty.
std::u16string composeSupportFolderText(std::u16string_view base, std::u16string_view companyName,
    std::u16string_view productName, std::u16string_view programBaseName);

}  // namespace pemu
