#pragma once

#include <string>
#include <vector>

namespace pemu {

// The process's command-line arguments less the program name, each as UTF-8; an argument that
// does not convert stays in its place as an empty text.
std::vector<std::string> CollectEntryArguments();

// UTF-8 of at most the first 32767 UTF-16 units; empty for no text and for any invalid input
// (an unpaired surrogate), never a replacement character.
std::string ToUtf8(const wchar_t* text);

}  // namespace pemu
