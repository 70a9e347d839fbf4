/* Start-up of the Cortex-M4 benchmark on QEMU's mps2-an386: the vector table, copying the
 * initialised data and clearing the rest, then main(); output and exit go through semihosting. */
extern unsigned long __data_load[], __data_start[], __data_end[], __bss_start[], __bss_end[];
extern unsigned long __stack_top[];
int main(void);

static long semihost(long operation, const void *argument)
{
    register long r0 __asm__("r0") = operation;
    register const void *r1 __asm__("r1") = argument;
    __asm__ volatile("bkpt 0xab" : "+r"(r0) : "r"(r1) : "memory");
    return r0;
}

void bench_write(const char *text)
{
    semihost(0x04, text); /* SYS_WRITE0 */
}

void bench_exit(int status)
{
    /* SYS_EXIT with ADP_Stopped_ApplicationExit, or ADP_Stopped_RunTimeErrorUnknown */
    for (;;)
        semihost(0x18, (const void *)(status == 0 ? 0x20026UL : 0x20023UL));
}

void reset_handler(void)
{
    unsigned long *from = __data_load, *to = __data_start;
    while (to < __data_end)
        *to++ = *from++;
    for (to = __bss_start; to < __bss_end;)
        *to++ = 0;
    bench_exit(main());
}

static void fault_handler(void)
{
    bench_write("FAULT: hard fault\n");
    bench_exit(3);
}

__attribute__((section(".vectors"), used)) static void (*const vectors[16])(void) = {
    (void (*)(void))__stack_top, reset_handler, fault_handler, fault_handler, fault_handler,
    fault_handler, fault_handler, 0, 0, 0, 0, fault_handler, fault_handler, 0, fault_handler,
    fault_handler,
};
