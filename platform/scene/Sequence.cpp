#include "platform/scene/Sequence.h"

#include "platform/core/Log.h"

#include <exception>

namespace pf {

// An exception escaping a sequence ends that sequence only; the frame loop goes on.
void Sequence::promise_type::unhandled_exception() {
  try {
    std::rethrow_exception(std::current_exception());
  } catch (const std::exception& e) {
    log::error("timed sequence ended by an exception: {}", e.what());
  } catch (...) {
    log::error("timed sequence ended by an unknown exception");
  }
}

}  // namespace pf
