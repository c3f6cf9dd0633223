/* The two library routines that compilers call for structure copies and
   clearing even in freestanding code. Byte accesses through volatile
   pointers keep them from being turned back into calls to themselves. */
void *memcpy(void *to, const void *from, __SIZE_TYPE__ count);
void *memset(void *to, int value, __SIZE_TYPE__ count);

void *memcpy(void *to, const void *from, __SIZE_TYPE__ count)
{
    volatile unsigned char *d = to;
    const volatile unsigned char *s = from;
    while (count--)
        *d++ = *s++;
    return to;
}

void *memset(void *to, int value, __SIZE_TYPE__ count)
{
    volatile unsigned char *d = to;
    while (count--)
        *d++ = (unsigned char)value;
    return to;
}
