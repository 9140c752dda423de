/*
 * Keeps a stack for each thread of what is being built and turns it into error text. Guards push
 * when constructed and pop when destroyed, so they must end in reverse order.
 */
#include "platform/di/ResolveChain.h"

#include "base/Log.h"
#include "platform/di/DiError.h"
#include "platform/di/TypeName.h"

namespace Platform {
namespace {

struct Entry {
    const std::type_info* Type;
    // Not owned; null when the entry has no object name.
    const std::string* ObjectName;
};

std::vector<Entry>& Chain() {
    thread_local std::vector<Entry> chain;
    return chain;
}

}  // namespace

ResolveChain::Guard::Guard(const std::type_info& type, const std::string* objectName) {
    Chain().push_back({&type, objectName});
}

ResolveChain::Guard::~Guard() {
    Chain().pop_back();
}

std::string ResolveChain::Describe(const std::string& what) {
    std::string text = what;
    const auto& chain = Chain();
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        text += " while building '" + TypeName::Of(*it->Type) + "'";
        if (it->ObjectName)
            text += " on '" + *it->ObjectName + "'";
    }
    return text;
}

void ResolveChain::Fail(const std::string& what) {
    // Formatted before the throw, because unwinding destroys the guards and empties the chain that
    // Describe reads.
    const std::string text = Describe(what);
    Log::Error("DiContainer: " + text);
    throw DiError(text);
}

std::size_t ResolveChain::Depth() {
    return Chain().size();
}

}  // namespace Platform
