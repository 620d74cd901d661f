#pragma once
// Reads the length of a RIFF/WAVE sound from its header. Sound files come from the assets and
// may be damaged or truncated, so nothing in the header is trusted past the bytes there are.
#include <istream>
#include <optional>

namespace pf {

// Length in seconds, or nullopt when the stream is not a RIFF/WAVE file with a format chunk
// before its data. A data chunk that claims more bytes than the stream holds (a cut file, or
// the streaming writers' 0xFFFFFFFF) counts the bytes that are there.
std::optional<float> wavLengthSec(std::istream& in);

}  // namespace pf
