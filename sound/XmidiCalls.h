// The six XMIDI calls the sound service makes, as a table so that tests can
// put a recording double in place of the library.
#pragma once

struct XmidiCalls {
    int (*open)();
    int (*close)();
    int (*play)(const char* path);
    int (*stop)();
    int (*setVolume)(int volume);
    long (*getMillisecond)();
};

// The calls in use; SetXmidiCalls(nullptr) restores the library.
const XmidiCalls& Xmidi();
void SetXmidiCalls(const XmidiCalls* calls);
