/*
 * Counts the elements of Values held in memory, so that a table can be measured before it is
 * packed.
 */
#include "protocol/rooms/ValueCodec.h"

#include "protocol/rooms/MessageCatalog.h"

namespace Protocol::Rooms {

std::uint32_t ValueCodec::CountNodes(const Value& value) {
    std::uint32_t nodes = 1;
    if (const auto* array = value.Get<ValueArray>()) {
        for (const auto& element : *array)
            nodes += CountNodes(element);
    } else if (const auto* map = value.Get<ValueMap>()) {
        for (const auto& [key, element] : *map)
            nodes += CountNodes(element);
    }
    return nodes;
}

// The table itself is one node and keys are not counted: {a: [1, 2]} makes 1 + 1 + 2 = 4.
bool ValueCodec::FitsTable(const Properties& table) {
    if (table.size() > MaxTableEntries)
        return false;
    std::uint32_t nodes = 1;
    for (const auto& [key, element] : table)
        nodes += CountNodes(element);
    return nodes <= MaxValueNodes;
}

}  // namespace Protocol::Rooms
