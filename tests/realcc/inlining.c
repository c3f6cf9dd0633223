/* Code as an optimiser reshapes it: helpers inlined into several callers
   and kept out of line too, a function split into a hot and a cold part,
   file-scope and function-scope statics, lexical blocks with locals of
   their own, a variable kept only as a constant and one dropped, a function
   nothing calls (for --gc-sections to discard), and main, which GCC places
   in .text.startup. The entry of the module calls the other units too. */
#include "kinds.h"

void _start(void);
int main(void);
int walk_links(void);
int checked_sum(const int *values, int count);
int nested_blocks(int seed);
int limited(int v);
unsigned next_ticket(void);
int never_called(int x);

static int s_faults;                     /* file-scope statics */
static unsigned s_history[4];
static const short s_weights[4] = {3, 1, 4, 1};
static const int s_ceiling = 40;         /* used for its value only */

static inline int scale(int v, int by)
{
    int product = v * by;
    return product > 1000 ? 1000 : product;
}

static inline unsigned mix(unsigned a, unsigned b)
{
    unsigned t = a ^ (b << 3);
    return t + (t >> 5);
}

/* Its address is taken: an out-of-line copy beside the inlined ones. */
int (*volatile g_scale_hook)(int, int) = scale;

__attribute__((cold, noinline)) static void report_fault(int code)
{
    s_faults += code;
    s_history[s_faults & 3] = (unsigned)code;
}

/* The rarely taken path moves to a cold part of its own. */
__attribute__((noinline)) int checked_sum(const int *values, int count)
{
    int total = 0;
    int i;
    for (i = 0; i < count; i++) {
        if (__builtin_expect(values[i] < 0, 0)) {
            report_fault(values[i]);
            return -1;
        }
        total += scale(values[i], s_weights[i & 3]);
    }
    return total;
}

unsigned next_ticket(void)
{
    static unsigned counter = 100;       /* a static local */
    counter = mix(counter, 7u);
    s_history[counter & 3] = mix(counter, s_history[0]);
    return counter;
}

__attribute__((noinline)) int nested_blocks(int seed)
{
    int result = seed;
    {
        volatile int inner = seed * 3;
        result += inner;
        {
            volatile int deeper = inner - 1;
            result ^= deeper;
        }
    }
    return result;
}

int limited(int v)
{
    const int ceiling = s_ceiling;       /* only a constant when optimised */
    int dropped = v * 7;                 /* optimised away */
    (void)dropped;
    return v > ceiling ? ceiling : scale(v, 2);
}

/* Nothing calls it: --gc-sections drops it. */
int never_called(int x)
{
    return scale(x, 3) + (int)mix((unsigned)x, 1u);
}

/* Samples the optimiser cannot see through. */
int g_samples[5] = {4, 8, 15, -16, 23};

int main(void)
{
    static int rounds;                   /* a static local of main */
    int total = checked_sum(g_samples, 5);
    total += nested_blocks(total) + limited(total) + (int)next_ticket();
    total += g_scale_hook(total, 2);
    total += walk_links();
    rounds += total;
    return rounds;
}

volatile long g_sink;

void _start(void)
{
    struct point here = {3, -4};
    g_sink += sum_list(&list_head);
    g_sink += point_distance(here, shapes[1].origin);
    g_sink += dispatch(shared_counter & 1, 1, 2, 3, 4, 5, 6);
    touch_statics();
    for (;;)
        g_sink += main();
}
