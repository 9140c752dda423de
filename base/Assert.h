#pragma once

#include <cstdio>
#include <cstdlib>

/// Checks a precondition the code itself guarantees. A failure is a programmer error: it prints
/// the place and the message and aborts in every build, so a broken invariant never runs on.
#define BUMPER_ASSERT(cond, msg)                                                                 \
    do {                                                                                         \
        if (!(cond)) {                                                                           \
            std::fprintf(stderr, "%s:%d: assertion failed: %s: %s\n", __FILE__, __LINE__, #cond, \
                         msg);                                                                   \
            std::abort();                                                                        \
        }                                                                                        \
    } while (false)
