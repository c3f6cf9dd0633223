#include "fuzz/fuzz_converter.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Every input in both readings: the default one and the one of "-g".
    kestrix::fuzz::convert_once(kestrix::convert_elf, data, size, true);
    return 0;
}
