#include <cstddef>
#include <cstdint>
#include <new>

#include "imaging/decode_error.h"
#include "imaging/im2bw.h"
#include "imaging/imread.h"

// Any bytes give a picture, a DecodeError or std::bad_alloc, and nothing else.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    stallscan::im2bw(stallscan::decode_image({data, size}));
  } catch (const stallscan::DecodeError&) {
  } catch (const std::bad_alloc&) {
  }
  return 0;
}
