#pragma once

#include <memory>
#include <string>

#include "platform/store/ConfigurationBuilder.h"
#include "platform/store/IStoreListener.h"

namespace Platform::Store {

/// The platform's in-app store.
class IStore {
public:
    virtual ~IStore() = default;
    /// Starts the initialisation with these products; the listener (held weakly) hears
    /// OnInitialized or OnInitializeFailed in a later frame. A second call starts over.
    virtual void Initialize(std::weak_ptr<IStoreListener> listener,
                            const ConfigurationBuilder& builder) = 0;
};

}  // namespace Platform::Store
