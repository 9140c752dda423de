/*
 * Keeps pairs of item and marker in a vector and finds them by the item's address, through one
 * shared predicate. Add refuses a null or repeated item, so Remove and MarkerOf meet at most one
 * match.
 */
#include "game/gameplay/hud/RadarModel.h"

#include <algorithm>

#include "base/Assert.h"

namespace CoreEngine::Scripts::Radar {

namespace {

// The entry shares ownership of its item, so the address of a tracked item cannot be reused by
// another one.
auto Finder(const RadarItem* item) {
    return [item](const RadarModel::Entry& entry) { return entry.Item.get() == item; };
}

}  // namespace

void RadarModel::Add(std::shared_ptr<const RadarItem> item,
                     Platform::Ref<Platform::GameObject> marker) {
    if (!BUMPER_CHECK(item, "a radar item to add") ||
        !BUMPER_CHECK(std::none_of(_objects.begin(), _objects.end(), Finder(item.get())),
                      "a radar item is added once"))
        return;
    _objects.push_back({std::move(item), std::move(marker)});
}

void RadarModel::Remove(const RadarItem* item) {
    std::erase_if(_objects, Finder(item));
}

Platform::Ref<Platform::GameObject> RadarModel::MarkerOf(const RadarItem* item) const {
    const auto found = std::find_if(_objects.begin(), _objects.end(), Finder(item));
    return found == _objects.end() ? Platform::Ref<Platform::GameObject>() : found->Marker;
}

}  // namespace CoreEngine::Scripts::Radar
