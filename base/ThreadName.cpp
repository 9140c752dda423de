#include "base/ThreadName.h"

#include <pthread.h>

#include <algorithm>
#include <string>

namespace Base {

void SetThreadName(std::string_view name) {
    // pthread_setname_np refuses (ERANGE) a name past 15 bytes rather than cutting it.
    const std::string cut(name.substr(0, std::min<std::size_t>(name.size(), 15)));
    pthread_setname_np(pthread_self(), cut.c_str());
}

}  // namespace Base
