/* Executions of each instruction between the first two executions of a marker address, from
 * QEMU's log of -d in_asm,exec,nochain on standard input (as counter.c reads it): each translated
 * block is listed ("IN:" and one line per instruction) before its first execution, and every
 * execution of a block is one "Trace" line. Prints "address executions" for every instruction in
 * [start, end) that ran; addr2line then gives each its source line.
 * Usage: linecount MARK START END */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#define SLOTS (1 << 16)
#define INSTRUCTIONS (1 << 20)

struct Block {
    char key[64];
    unsigned long pc;
    int first; /* its instructions in address[] */
    int count;
};

static struct Block blocks[SLOTS];
static unsigned long address[INSTRUCTIONS];
static unsigned long long executions[INSTRUCTIONS];
static int listed;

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
    unsigned long mark, start, end;
    int marks = 0, listing = 0, first = 0, count = 0, k;

    if (argc != 4) {
        fprintf(stderr, "usage: linecount MARK START END\n");
        return 2;
    }
    mark = strtoul(argv[1], NULL, 16);
    start = strtoul(argv[2], NULL, 16);
    end = strtoul(argv[3], NULL, 16);
    while (fgets(line, sizeof line, stdin) != NULL) {
        if (strncmp(line, "IN:", 3) == 0) {
            listing = 1;
            first = listed;
            count = 0;
        } else if (listing && strncmp(line, "0x", 2) == 0 && strstr(line, ":  ") != NULL) {
            if (listed == INSTRUCTIONS) {
                fprintf(stderr, "linecount: more than %d instructions listed\n", INSTRUCTIONS);
                return 1;
            }
            address[listed++] = strtoul(line, NULL, 16);
            ++count;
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
            if (block == NULL) {
                fprintf(stderr, "linecount: block %s ran before it was listed\n", key);
                return 1;
            }
            if (listing) {
                block->pc = strtoul(strchr(key, '/') + 1, NULL, 16);
                block->first = first;
                block->count = count;
                listing = 0;
            }
            if (block->pc == mark) {
                if (++marks == 2)
                    break;
                continue;
            }
            if (marks == 1) {
                for (k = 0; k < block->count; ++k)
                    ++executions[block->first + k];
            }
        }
    }
    if (marks < 2) {
        fprintf(stderr, "linecount: the marker ran %d times\n", marks);
        return 1;
    }
    for (k = 0; k < listed; ++k) {
        if (executions[k] != 0 && address[k] >= start && address[k] < end)
            printf("%lx %llu\n", address[k], executions[k]);
    }
    return 0;
}
