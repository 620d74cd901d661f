#pragma once
// One shared, immutable copy of each distinct text, for the strings that thousands of objects
// repeat (every crowd member's parts carry the same names and tags). A text is stored once
// for the life of the process and handed out as a stable pointer, so an object pays 8 bytes
// for its name instead of a string and, for names past the short-string buffer, a heap block.
// Safe to call from any thread (test scenes run beside each other).
#include <string>
#include <string_view>

namespace pf {

// The shared copy of text; equal texts give the same pointer. Never null, never freed.
const std::string* sharedText(std::string_view text);

}  // namespace pf
