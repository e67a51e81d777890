// Export control for dUtils06: the library is built with hidden visibility, and only what is marked
// DUTILS06_EXPORT is reachable from the program.
#pragma once

#define DUTILS06_EXPORT __attribute__((visibility("default")))
