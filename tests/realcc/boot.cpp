// Entry of the C++ modules: runs the constructors of the objects that need
// one at start-up (the table that cxx_module.ld gathers), then uses what
// the other units define so that nothing is dropped at any level.
#include "devices.h"

typedef void (*constructor_t)();
extern "C" constructor_t __init_array_start[], __init_array_end[];
extern "C" void _start();

static volatile int sink;

extern "C" void _start()
{
    for (constructor_t *c = __init_array_start; c != __init_array_end; ++c)
        (*c)();
    for (;;)
        sink = sink + registry_walk() + motor.start(sink);
}
