#pragma once

#include <cstdio>
#include <cstdlib>

// Checks for programmer errors. What comes from outside (files, packets, request bodies) is never
// asserted: it is refused through a Result or a reader's sticky error flag.
//
// BUMPER_ASSERT(cond, msg): going on would touch memory that is not there or hand out a value
// that does not exist (Result::Value on an error, a renderer without its frame surface). Prints
// the place and the message and aborts, in every build.
//
// BUMPER_CHECK(cond, msg): the caller has a safe way out (ignore the call, return an empty
// value) and takes it when the check yields false:
//     if (!BUMPER_CHECK(category < count, "unknown audio category"))
//         return;
// A debug build aborts there, so that a test meets the fault at once. A release build (NDEBUG)
// logs the place and the message as an error and yields false, so that one caller's mistake does
// not take a server's rooms or a player's game down with it.

#ifndef BUMPER_CHECK_ABORTS
#ifdef NDEBUG
#define BUMPER_CHECK_ABORTS 0
#else
#define BUMPER_CHECK_ABORTS 1
#endif
#endif

namespace Base::Detail {
[[noreturn]] void AssertFailed(const char* file, int line, const char* cond, const char* msg);
// Logs the failed check; false.
bool CheckFailed(const char* file, int line, const char* cond, const char* msg);
}  // namespace Base::Detail

#define BUMPER_ASSERT(cond, msg)                                          \
    do {                                                                  \
        if (!(cond))                                                      \
            ::Base::Detail::AssertFailed(__FILE__, __LINE__, #cond, msg); \
    } while (false)

#if BUMPER_CHECK_ABORTS
#define BUMPER_CHECK(cond, msg) \
    (static_cast<bool>(cond) || \
     (::Base::Detail::AssertFailed(__FILE__, __LINE__, #cond, msg), false))
#else
#define BUMPER_CHECK(cond, msg) \
    (static_cast<bool>(cond) || ::Base::Detail::CheckFailed(__FILE__, __LINE__, #cond, msg))
#endif
