/*
 * Reports a publish request in the log by its key and the size of the serialised text in bytes.
 * SendConfig is virtual, so a derived component can replace the log line with a transfer.
 */
#include "game/tools/AdminUploadConfig.h"

#include "base/Log.h"

namespace CoreEngine::Scripts::AdminPanel {

void AdminUploadConfig::SendConfig(const std::string& key, const std::string& data,
                                   const std::function<void()>& /*onSuccess*/,
                                   const std::function<void(const std::string&)>& /*OnError*/) {
    Platform::Log::Info("AdminUploadConfig: publishing '" + key + "' (" +
                        std::to_string(data.size()) +
                        " bytes) needs the backend's server interface to be enabled; nothing "
                        "was sent (use bumper-admin title-data set)");
}

}  // namespace CoreEngine::Scripts::AdminPanel
