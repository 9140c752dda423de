#pragma once

#include <memory>
#include <vector>

#include "game/gameplay/hud/RadarItem.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"

namespace CoreEngine::Scripts::Radar {

/// The objects the radar tracks, each with its marker, shared by the radar panel and every
/// tracked object of the game scene (one bound per scene). Main thread only.
class RadarModel {
public:
    struct Entry {
        std::shared_ptr<const RadarItem> Item;
        Platform::Ref<Platform::GameObject> Marker;
    };

    /// The pairs in the order they were added.
    const std::vector<Entry>& Objects() const { return _objects; }

    /// Adds the pair; adding an item twice is the caller's error.
    void Add(std::shared_ptr<const RadarItem> item, Platform::Ref<Platform::GameObject> marker);
    /// Removes the pair of this item; an absent item is ignored.
    void Remove(const RadarItem* item);
    /// The marker of this item; empty when the item is not tracked.
    Platform::Ref<Platform::GameObject> MarkerOf(const RadarItem* item) const;

private:
    std::vector<Entry> _objects;
};

}  // namespace CoreEngine::Scripts::Radar
