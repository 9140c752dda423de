/*
 * Backs the assertion macros: a fatal failure goes straight to stderr, without the log or its
 * lock, while a survivable one becomes one error line in the log.
 */
#include "base/Assert.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/Log.h"

namespace Base::Detail {

void AssertFailed(const char* file, int line, const char* cond, const char* msg) {
    std::fprintf(stderr, "%s:%d: assertion failed: %s: %s\n", file, line, cond, msg);
    std::abort();
}

bool CheckFailed(const char* file, int line, const char* cond, const char* msg) {
    Log::Error(std::string(file) + ":" + std::to_string(line) + ": check failed: " + cond + ": " +
               msg);
    return false;
}

}  // namespace Base::Detail
