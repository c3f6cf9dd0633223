// Objects of every C++ kind: in namespaces (with names that other
// namespaces use too), in an unnamed namespace, of template instances, of
// the classes that devices.cpp completes, behind references and pointers to
// members.
#include "devices.h"

namespace other {
int count = 22;
long overloaded(long v) { return v - count; }
}  // namespace other

namespace outer {
namespace inner {
short depth = 3;
int f(int v) { return v + depth; }
}  // namespace inner
}  // namespace outer

namespace {
short table[4] = {1, 2, 4, 8};
int scale(int v) { return v * table[v & 3]; }
}  // namespace

ring<int, 8> samples;
ring<short, 4> levels;
void (ring<short, 4>::*level_push)(const short &) = &ring<short, 4>::push;

Valve valve{4, 10};             // its class is completed in devices.cpp
Sensor probe{2};                // made by devices.cpp's constructor, at start-up

Mode mode = Mode::run;
int &count_ref = ns::count;
Binding binding = {other::count, motor};
int Motor::*speed_field = &Motor::speed;
int (Motor::*start_method)(int) = &Motor::start;
decltype(nullptr) nothing = nullptr;

int bind(int &slot, const Motor &m)
{
    slot = m.read();
    return slot;
}

int consume(int &&v)
{
    int taken = v;
    v = 0;
    return taken + scale(taken);
}

static short depth_of(int v)
{
    return static_cast<short>(v & 0x7f);
}

int registry_walk()
{
    Valve *v = &valve;
    int total = v->open(2) + v->close();
    samples.push(total);
    (levels.*level_push)(static_cast<short>(outer::inner::f(total)));
    total += motor.*speed_field + (motor.*start_method)(50);
    total += bind(binding.target, binding.motor);
    total += consume(static_cast<int &&>(count_ref));
    total += static_cast<int>(other::overloaded(3L)) + ns::overloaded(1) + ns::overloaded(2, 3);
    total += larger(total, 7) + larger<short>(depth_of(total), 2);
    return total + probe.sample() + (mode == Mode::run) + (nothing == nullptr);
}
