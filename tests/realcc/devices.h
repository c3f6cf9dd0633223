// Classes, namespaces and templates shared by the C++ units of the real
// modules (devices.cpp, registry.cpp, boot.cpp). Freestanding: no library header, no exceptions, no run-time type
// information, no destructor, nothing that needs the C++ run-time library.
#ifndef REALCC_DEVICES_H
#define REALCC_DEVICES_H

enum class Mode : unsigned char { off, idle, run = 7 };  // an underlying type

struct Frame {                  // a base with data
    int id;
    short flags;
};

struct Tagged {                 // a second base, after Frame
    unsigned tag;
};

class Motor : public Frame, public Tagged {  // two bases: Tagged at offset 8
public:
    int start(int rpm);         // defined out of line, in devices.cpp
    int read() const { return speed; }
    int speed;
    Mode mode;
    static int limit;           // a static data member
};

// A vtable pointer first, then its base. Its key function open() is defined
// in devices.cpp, so that only that unit describes the class in full.
class Valve : public Frame {
public:
    constexpr Valve(int id, int position) : Frame{id, 0}, position(position) {}
    virtual int open(int turns);
    virtual int close() { return position = 0; }
    int position;
};

// Its constructor is out of line, in devices.cpp: the class can only be
// made where that constructor is called.
class Sensor {
public:
    explicit Sensor(int channel);
    int sample();
    int channel;
    int last;
};

struct Binding {                // reference members
    int &target;
    const Motor &motor;
};

template <typename T, unsigned N>
struct ring {
    T items[N];
    unsigned head;
    void push(const T &value);
};

template <typename T, unsigned N>
void ring<T, N>::push(const T &value)
{
    items[head] = value;
    if (++head == N)
        head = 0;
}

template <typename T>
T larger(T a, T b)
{
    return a < b ? b : a;
}

namespace ns {
extern int count;
int overloaded(int v);
int overloaded(int v, int w);
}  // namespace ns

namespace other {
extern int count;               // the same name in another namespace
long overloaded(long v);
}  // namespace other

namespace outer {
namespace inner {
extern short depth;
int f(int v);
}  // namespace inner
}  // namespace outer

extern Motor motor;
extern Sensor probe;
extern ring<int, 8> samples;
extern ring<short, 4> levels;
int bind(int &slot, const Motor &m);
int consume(int &&v);
int registry_walk();

#endif
