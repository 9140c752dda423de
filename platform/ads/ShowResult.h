#pragma once

#include <string_view>

namespace Platform::Ads {

/// How a shown ad ended.
enum class ShowResult { Failed, Skipped, Finished };

/// "Failed", "Skipped" or "Finished".
constexpr std::string_view ShowResultName(ShowResult result) {
    switch (result) {
        case ShowResult::Skipped:
            return "Skipped";
        case ShowResult::Finished:
            return "Finished";
        case ShowResult::Failed:
            break;
    }
    return "Failed";
}

}  // namespace Platform::Ads
