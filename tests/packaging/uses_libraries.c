/* A C program that uses the installed libraries through their headers and
 * pkg-config files. Nothing is opened: the calls answer from the libraries'
 * initial state. */
#include <stdio.h>

#include <sekvo.h>
#include <xmidi.h>

int main(void) {
    int level = svGetVolumeLevel();          /* 100: the level starts at 1.0 */
    int refused = svSetVolumeLevel(150);     /* SV_ERR_RANGE */
    int track = svGetStatus(38);             /* -1: no such track */
    int song = svGetCurSong();               /* -1: nothing played yet */
    long position = XMIDIGetMillisecond();   /* -1: no song */
    printf("%d %d %d %d %ld\n", level, refused, track, song, position);
    return 0;
}
