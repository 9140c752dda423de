/*
 * Keeps one shared preferences store and saves or loads the local document and its flag through
 * it.
 */
#include "game/util/LocalSaveHelper.h"

#include "base/Assert.h"
#include "platform/prefs/Preferences.h"

namespace CoreEngine::Scripts::Utils {

std::shared_ptr<Platform::Preferences> LocalSaveHelper::_store;

// Must run before the other calls. The shared pointer keeps the store alive, and passing null
// returns to the unset state.
void LocalSaveHelper::SetStore(std::shared_ptr<Platform::Preferences> preferences) {
    _store = std::move(preferences);
}

// The single access point, so each load and save passes the same check.
Platform::Preferences& LocalSaveHelper::Store() {
    BUMPER_ASSERT(_store, "LocalSaveHelper used before the preferences were handed over");
    return *_store;
}

void LocalSaveHelper::SaveLocal(const std::string& value) {
    Store().SetString(LocalKey, value);
}

std::string LocalSaveHelper::LoadLocal() {
    return Store().GetString(LocalKey);
}

void LocalSaveHelper::SetShouldLoadLocal(bool value) {
    Store().SetBool(ShouldLocalKey, value);
}

bool LocalSaveHelper::GetShouldLoadLocal() {
    return Store().GetBool(ShouldLocalKey);
}

}  // namespace CoreEngine::Scripts::Utils
