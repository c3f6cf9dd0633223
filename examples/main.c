/* A small program to try kestrix on: a global structure, a static
   variable, a function with parameters and a local. */
struct point {
    int x;
    int y;
};

struct point origin = {1, 2};
static volatile unsigned counter;

int add(int a, int b) {
    int sum = a + b;
    return sum;
}

void Reset_Handler(void) {
    for (;;) counter += (unsigned)add(origin.x, origin.y);
}

/* Cortex-M starts from this table at the start of flash: the initial
   stack pointer, then the reset handler. Other processors keep it as
   constant data. */
extern char _stack_top[];
__attribute__((section(".isr_vector"), used)) void (*const vector_table[])(void) = {
    (void (*)(void))_stack_top,
    Reset_Handler,
};
