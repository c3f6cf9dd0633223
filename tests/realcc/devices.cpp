// The classes' out-of-line parts: Motor::start, the static data member,
// Valve's key function (and with it its vtable) and Sensor's constructor.
#include "devices.h"

int Motor::limit = 3000;

Motor motor = {{1, 2}, {0x51}, 100, Mode::idle};

int Motor::start(int rpm)
{
    if (rpm > limit)
        rpm = limit;
    speed = rpm;
    mode = Mode::run;
    return speed + id;
}

int Valve::open(int turns)
{
    position += turns;
    return position;
}

Sensor::Sensor(int channel) : channel(channel), last(0) {}

int Sensor::sample()
{
    last += channel;
    samples.push(last);
    return last;
}

namespace ns {
int count = 11;
int overloaded(int v) { return v + count; }
int overloaded(int v, int w) { return v * w + count; }
}  // namespace ns
