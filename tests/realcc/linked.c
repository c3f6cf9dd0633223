/* Structures whose members a debugger shows under the right parent: a list
   node whose pointer back to its own type is not its last member, a
   structure type used twice side by side, two structures that point at each
   other, and a tree whose child pointers go through a typedef. */
#include "kinds.h"

struct link_node {
    int val;
    struct link_node *next;      /* back to its own type, members follow */
    int tail;
};

struct corner {
    int x, y;
};

struct box {                     /* one type used twice side by side */
    struct corner lo, hi;
};

struct pong;
struct ping {                    /* two types that point at each other */
    struct pong *pb;
    int ax;
};
struct pong {
    struct ping *pa;
    int bx;
};

typedef struct tree tree_t;
struct tree {                    /* child pointers through a typedef */
    tree_t *left, *right;
    int key;
};

struct link_node g_link_last = {3, 0, 30};
struct link_node g_link_first = {1, &g_link_last, 10};
struct box g_box = {{1, 2}, {3, 4}};
struct box g_boxes[2];
struct pong g_pong;
struct ping g_ping = {&g_pong, 5};
struct tree g_tree_leaf = {0, 0, 2};
struct tree g_tree_root = {&g_tree_leaf, 0, 1};

int walk_links(void)
{
    int total = 0;
    const struct link_node *n;
    for (n = &g_link_first; n; n = n->next)
        total += n->val + n->tail;
    g_pong.pa = &g_ping;
    g_pong.bx = g_ping.ax;
    g_boxes[1] = g_box;
    total += g_boxes[1].hi.x + g_ping.pb->bx;
    total += g_tree_root.left->key + g_tree_root.key;
    return total;
}
