/* Functions with parameters and locals in registers and on the stack,
   lexical blocks, and a static function. */
#include "kinds.h"

static int s_calls;                      /* same name in another unit */

int sum_list(const struct node *n)
{
    int total = 0;
    while (n) {
        total += n->value;
        n = n->next;
    }
    s_calls++;
    return total;
}

int point_distance(struct point a, struct point b)
{
    int dx = a.x - b.x;
    int dy = a.y - b.y;
    if (dx < 0) {
        int flip = -dx;                  /* a local of a lexical block */
        dx = flip;
    }
    if (dy < 0) {
        int flip = -dy;
        dy = flip;
    }
    return clamp_int(dx + dy, 0, 1000);
}

static long weigh(long x, long y)
{
    volatile long scratch[6];            /* on the stack at any level */
    long acc = 0;
    int i;
    for (i = 0; i < 6; i++)
        scratch[i] = x * i + y;
    for (i = 0; i < 6; i++)
        acc += scratch[i];
    return acc;
}

/* More arguments than most targets pass in registers. */
long dispatch(int which, long a, long b, long c, long d, long e, long f)
{
    long result;
    switch (which) {
    case 0:
        result = a + b;
        break;
    case 1: {
        long inner = weigh(c, d);
        result = inner - e;
        break;
    }
    default:
        result = f;
        break;
    }
    s_calls++;
    return result;
}
