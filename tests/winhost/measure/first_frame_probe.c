/* Preloaded into the Linux host for the start-up measurement: the first time the window's pixels
 * go to the X server (Qt's backing store flush), writes the wall-clock time in nanoseconds to the
 * file named by PEMU_FIRST_FRAME_FILE and ends the process. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

typedef struct { unsigned int sequence; } cookie_t;

static void first_frame(void)
{
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    const char* path = getenv("PEMU_FIRST_FRAME_FILE");
    if (path) {
        FILE* file = fopen(path, "w");
        if (file) {
            fprintf(file, "%lld\n", (long long)now.tv_sec * 1000000000LL + now.tv_nsec);
            fclose(file);
        }
    }
    _exit(0);
}

/* The frame is on its way once the flush is asked for; nothing after it is measured. */
cookie_t xcb_shm_put_image(void* c, uint32_t drawable, uint32_t gc, uint16_t total_width, uint16_t total_height,
    uint16_t src_x, uint16_t src_y, uint16_t src_width, uint16_t src_height, int16_t dst_x, int16_t dst_y,
    uint8_t depth, uint8_t format, uint8_t send_event, uint32_t shmseg, uint32_t offset)
{
    (void)c; (void)drawable; (void)gc; (void)total_width; (void)total_height; (void)src_x; (void)src_y;
    (void)src_width; (void)src_height; (void)dst_x; (void)dst_y; (void)depth; (void)format; (void)send_event;
    (void)shmseg; (void)offset;
    first_frame();
    return (cookie_t){0};
}

cookie_t xcb_copy_area(void* c, uint32_t src, uint32_t dst, uint32_t gc, int16_t src_x, int16_t src_y, int16_t dst_x,
    int16_t dst_y, uint16_t width, uint16_t height)
{
    (void)c; (void)src; (void)dst; (void)gc; (void)src_x; (void)src_y; (void)dst_x; (void)dst_y; (void)width; (void)height;
    first_frame();
    return (cookie_t){0};
}
