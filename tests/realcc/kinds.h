/* Types shared by the units of the real-compiler modules. Freestanding: no
   library header, no library call. */
#ifndef REALCC_KINDS_H
#define REALCC_KINDS_H

typedef unsigned char u8;
typedef u8 byte_t;                /* a typedef of a typedef */
typedef byte_t octet_t;           /* and one more */
typedef signed short s16;
typedef unsigned int u32;
typedef const volatile u32 cv_u32;
typedef int row3_t[3];            /* an array type behind a typedef */

enum colour { RED, GREEN = 5, BLUE };
enum small_flag { SF_OFF = 0, SF_ON = 1 };
typedef enum colour colour_t;

struct point {
    short x;
    short y;
};

struct flags {
    unsigned int ready : 1;
    unsigned int mode : 3;
    int level : 5;
    unsigned int : 0;             /* unnamed: the next field starts a new unit */
    unsigned int wide : 17;
    unsigned char tail;
};

union word {
    u32 whole;
    u8 bytes[4];
    struct {                      /* anonymous structure member */
        unsigned short lo;
        unsigned short hi;
    };
};

struct shape {
    colour_t colour;
    struct point origin;          /* nested structure */
    struct point corners[2];
    union {                       /* anonymous union member */
        long radius;
        struct point size;
    };
    const char *label;
    void (*draw)(const struct shape *);
};

struct node {                     /* refers to itself */
    int value;
    struct node *next;
};

/* Defined in globals.c; declared here first, as real code does, so that the
   compiler writes a declaration and a definition that refers to it. */
extern int shared_counter;
extern struct node list_head;
extern const struct shape shapes[2];

int sum_list(const struct node *n);
int point_distance(struct point a, struct point b);
long dispatch(int which, long a, long b, long c, long d, long e, long f);
void touch_statics(void);

/* Code in a header: rows of its lines belong to this file. */
static inline int clamp_int(int v, int lo, int hi)
{
    if (v < lo)
        return lo;
    if (v > hi)
        return hi;
    return v;
}

#endif
