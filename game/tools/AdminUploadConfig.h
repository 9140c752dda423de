#pragma once

#include <functional>
#include <string>

#include "platform/core/Component.h"

namespace CoreEngine::Scripts::AdminPanel {

/// Publishes a configuration document to the backend's title data. The client holds no server
/// credentials, so it only says so in the log: operators publish with
/// `bumper-admin title-data set`.
class AdminUploadConfig : public Platform::Component {
public:
    /// Writes one log line; sends nothing and runs neither callback.
    virtual void SendConfig(const std::string& key, const std::string& data,
                            const std::function<void()>& onSuccess,
                            const std::function<void(const std::string&)>& OnError);

protected:
    bool RunsPerFrame() const override { return false; }
};

}  // namespace CoreEngine::Scripts::AdminPanel
