/* Entry of the module; uses what the other units define so that nothing is
   dropped at any optimisation level. */
#include "kinds.h"

static int s_calls;                      /* same name in another unit */
static struct node s_spare = {9, &list_head};

void _start(void);

static void use(volatile long *sink, long value)
{
    *sink += value;
}

void _start(void)
{
    volatile long sink = 0;
    struct point here = {3, -4};
    struct point there = shapes[1].origin;
    use(&sink, sum_list(&s_spare));
    use(&sink, point_distance(here, there));
    use(&sink, dispatch(shared_counter & 1, 1, 2, 3, 4, 5, 6));
    use(&sink, clamp_int((int)sink, -10, 10));
    touch_statics();
    s_calls++;
    for (;;)
        use(&sink, s_calls);
}
