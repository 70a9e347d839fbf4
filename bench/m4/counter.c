/* Counts the instructions a program executes between the first two executions of a marker
 * address, from QEMU's log of -d in_asm,exec,nochain on standard input: each translated block is
 * listed ("IN:" and one line per instruction) just before its first execution, and every
 * execution of a block is one "Trace" line naming the block by [cs_base/pc/flags/cflags]. With
 * chaining off every execution is logged, so the count is exact. Prints the instructions of all
 * blocks and of the blocks that start in [font start, font end). With a PHASE address, each
 * execution of it between the markers moves the counting from one pair of sums to the other and
 * back, and a second line gives the other pair.
 * Usage: counter MARK FONT-START FONT-END [PHASE] */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#define SLOTS (1 << 16)

struct Block {
    char key[64];
    unsigned long pc;
    unsigned long count;
};

static struct Block blocks[SLOTS];

static unsigned long hash(const char *key)
{
    unsigned long h = 5381;
    while (*key)
        h = h * 33 + (unsigned char)*key++;
    return h;
}

static struct Block *find(const char *key, int create)
{
    unsigned long slot = hash(key) & (SLOTS - 1);
    while (blocks[slot].key[0] != 0 && strcmp(blocks[slot].key, key) != 0)
        slot = (slot + 1) & (SLOTS - 1);
    if (blocks[slot].key[0] == 0) {
        if (!create)
            return NULL;
        strcpy(blocks[slot].key, key);
    }
    return &blocks[slot];
}

int main(int argc, char **argv)
{
    static char line[1024];
    unsigned long mark, start, end, phase = 0, all[2] = { 0, 0 }, inFont[2] = { 0, 0 };
    unsigned long pending = 0;
    int bucket = 0;
    int marks = 0, listing = 0;

    if (argc != 4 && argc != 5) {
        fprintf(stderr, "usage: counter MARK FONT-START FONT-END [PHASE]\n");
        return 2;
    }
    mark = strtoul(argv[1], NULL, 16);
    start = strtoul(argv[2], NULL, 16);
    end = strtoul(argv[3], NULL, 16);
    if (argc == 5)
        phase = strtoul(argv[4], NULL, 16);
    while (fgets(line, sizeof line, stdin) != NULL) {
        if (strncmp(line, "IN:", 3) == 0) {
            listing = 1;
            pending = 0;
        } else if (listing && strncmp(line, "0x", 2) == 0 && strstr(line, ":  ") != NULL) {
            ++pending;
        } else if (strncmp(line, "Trace ", 6) == 0) {
            const char *open = strchr(line, '[');
            const char *close = open != NULL ? strchr(open, ']') : NULL;
            char key[64];
            struct Block *block;
            if (close == NULL || close - open >= (long)sizeof key)
                continue;
            memcpy(key, open + 1, (size_t)(close - open - 1));
            key[close - open - 1] = 0;
            block = find(key, listing);
            if (listing) {
                block->pc = strtoul(strchr(key, '/') + 1, NULL, 16);
                block->count = pending;
                listing = 0;
            }
            if (block == NULL) {
                fprintf(stderr, "counter: block %s ran before it was listed\n", key);
                return 1;
            }
            if (block->pc == mark) {
                if (++marks == 2)
                    break;
                continue;
            }
            if (marks == 1 && phase != 0 && block->pc == phase) {
                bucket = !bucket;
                continue;
            }
            if (marks == 1) {
                all[bucket] += block->count;
                if (block->pc >= start && block->pc < end)
                    inFont[bucket] += block->count;
            }
        }
    }
    if (marks < 2) {
        fprintf(stderr, "counter: the marker ran %d times\n", marks);
        return 1;
    }
    printf("%lu %lu\n", all[0], inFont[0]);
    if (phase != 0)
        printf("%lu %lu\n", all[1], inFont[1]);
    return 0;
}
