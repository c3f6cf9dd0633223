/* Global and file-static variables of every kind the symbol file describes. */
#include "kinds.h"

/* Every base type. */
char g_char = 'k';
signed char g_schar = -3;
unsigned char g_uchar = 200;
short g_short = -1234;
unsigned short g_ushort = 54321;
int g_int = -123456;
unsigned int g_uint = 3000000000u;
long g_long = -7;
unsigned long g_ulong = 7ul;
long long g_llong = -1ll;
unsigned long long g_ullong = 1ull << 40;
float g_float = 1.5f;
double g_double = 2.25;
long double g_ldouble = 3.125L;
_Bool g_bool = 1;

/* Qualifiers. */
const int g_const_int = 42;
volatile unsigned short g_volatile_ushort;
const volatile u32 g_cv_reg = 0x5a5a;
cv_u32 g_cv_typedef = 1;

/* Pointers. */
int *g_int_ptr = &g_int;
int **g_int_ptr_ptr = &g_int_ptr;
const char *g_text = "kestrix";
void *g_void_ptr;
int (*g_func_ptr)(const struct node *) = sum_list;
volatile unsigned char *const g_port = (volatile unsigned char *)0x4000;

/* Arrays of one to three dimensions. */
int g_vector[8];
short g_matrix[3][4] = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}};
unsigned char g_cube[2][3][4];
row3_t g_rows[2];                 /* typedef of an array, in an array */
struct point g_points[5];
int *g_ptr_array[3];
char g_message[] = "hello";

/* Structures, bit fields, unions, nested and anonymous members. */
struct point g_origin = {1, 2};
struct flags g_flags = {1, 5, -3, 70000, 9};
union word g_word;
struct shape g_shape;
const struct shape shapes[2] = {{RED, {0, 0}, {{1, 1}, {2, 2}}, {3}, "one", 0},
                                {BLUE, {4, 4}, {{5, 5}, {6, 6}}, {7}, "two", 0}};

/* Enumerations and typedef chains. */
enum colour g_colour = GREEN;
colour_t g_colour_t = BLUE;
enum small_flag g_small_flag = SF_ON;
octet_t g_octet = 0x7f;
s16 g_s16 = -2;

/* A list of nodes that refer to each other. */
struct node list_tail = {3, 0};
struct node list_middle = {2, &list_tail};
struct node list_head = {1, &list_middle};

int shared_counter;

/* File statics, initialised and not. */
static int s_count = 5;
static unsigned long s_total;
static struct point s_cursor = {7, 8};
static double s_scale = 0.5;
static const char s_table[4] = {1, 2, 4, 8};
static union word s_latch;

void touch_statics(void)
{
    s_count += g_int;
    s_total += (unsigned long)s_count;
    s_cursor.x = (short)(s_cursor.x + s_table[s_count & 3]);
    s_latch.whole = s_total;
    g_double = s_scale;
    g_word.lo = s_latch.hi;
    shared_counter++;
}
