/*
 * Feeds each fuzzer input to the IEEE-695 converter, untraced and traced.
 */
#include "fuzz/fuzz_converter.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    kestrix::fuzz::convert_once(kestrix::convert_ieee695, data, size);
    return 0;
}
