/*
 * Holds the table of room messages: for each id its name, which side sends it and the fields it
 * carries with their limits. Common fields are defined once and put together into field lists,
 * which the rows of Catalog refer to. The table is indexed directly by message id, so the rows
 * must follow the id order, and a compile-time check enforces that. FindMessage serves ids that
 * arrive as raw bytes, Describe those already held as a MessageId.
 */
#include "protocol/rooms/MessageCatalog.h"

#include <array>
#include <limits>

namespace Protocol::Rooms {

namespace {

constexpr std::int64_t Int32Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t Int32Max = std::numeric_limits<std::int32_t>::max();
// The last view id in the block of the highest actor. Blocks are ViewIdsPerActor wide: if that
// were 1000, actor 3 would have 3000 to 3999. The widening to 64 bits comes before the
// multiplication, so the product is not computed in a narrower type.
constexpr std::int64_t MaxViewId = std::int64_t{MaxActorNumber + 1} * ViewIdsPerActor - 1;

using K = FieldKind;
// These shared specs are copied into several lists below, so a changed limit applies to every
// message that uses the field.
constexpr FieldSpec Actor{"Actor", K::Int, 1, MaxActorNumber};
// A second actor field under its own name, so that a message can carry both the player concerned
// and the one who acted.
constexpr FieldSpec SenderActor{"Sender", K::Int, 1, MaxActorNumber};
constexpr FieldSpec RoomName{"RoomName", K::String, 1, 128};
constexpr FieldSpec NickName{"NickName", K::String, 0, 64};
constexpr FieldSpec Ticket{"Ticket", K::String, 32, 32};
constexpr FieldSpec MaxPlayers{"MaxPlayers", K::Int, 0, 255};
constexpr FieldSpec Props{"Properties", K::Properties, 0, 0, MaxTableEntries};
// Starts one past ViewIdsPerActor, so ids below actor 1's block, and the first id of that block,
// are out of range.
constexpr FieldSpec ViewId{"ViewId", K::Int, ViewIdsPerActor + 1, MaxViewId};
constexpr FieldSpec Position{"Position", K::Vector};
constexpr FieldSpec Rotation{"Rotation", K::Vector};
constexpr FieldSpec Velocity{"Velocity", K::Vector};
constexpr FieldSpec Time{"Time", K::Int, 0, Int32Max};
constexpr FieldSpec Path{"Path", K::String, 1, 128};
constexpr FieldSpec Code{"Code", K::Int, 0, 255};
constexpr FieldSpec Payload{"Payload", K::Value};

constexpr FieldSpec HelloFields[] = {{"ProtocolVersion", K::Int, 0, Int32Max},
                                     {"GameVersion", K::String, 1, 64}};
// IsBot: the joiner is a bot, whose seat a player who finds the room full may take.
constexpr FieldSpec JoinOrCreateFields[] = {
    RoomName, MaxPlayers, {"IsOpen", K::Bool}, NickName, {"IsBot", K::Bool}};
// The port starts at 1 here, while Endpoint::Parse also takes 0. The host may be empty.
constexpr FieldSpec JoinRedirectFields[] = {
    {"Host", K::String, 0, 255}, {"Port", K::Int, 1, 65535}, Ticket};
constexpr FieldSpec JoinFailedFields[] = {{"Code", K::Int, Int32Min, Int32Max},
                                          {"Message", K::String, 0, 256}};
constexpr FieldSpec EnterFields[] = {Ticket};
constexpr FieldSpec RoomStateFields[] = {RoomName, MaxPlayers, Props};
// Used by both PlayerPresent and PlayerEntered, so a new field here reaches both messages.
constexpr FieldSpec PlayerFields[] = {Actor, NickName, Props};
constexpr FieldSpec JoinedFields[] = {{"LocalActor", K::Int, 1, MaxActorNumber},
                                      {"MasterActor", K::Int, 1, MaxActorNumber}};
constexpr FieldSpec ActorFields[] = {Actor};
// The client names its targets; the matching Event from the server carries the sender in their
// place, with the same code and payload.
constexpr FieldSpec RaiseEventFields[] = {
    Code, {"Targets", K::IntList, 1, MaxActorNumber, 255}, Payload};
constexpr FieldSpec EventFields[] = {Code, SenderActor, Payload};
constexpr FieldSpec SetRoomPropertiesFields[] = {Props};
constexpr FieldSpec RoomPropertiesChangedFields[] = {SenderActor, Props};
constexpr FieldSpec SetPlayerPropertiesFields[] = {Actor, Props};
// Actor is the player whose properties changed, SenderActor the one who changed them; the two may
// differ.
constexpr FieldSpec PlayerPropertiesChangedFields[] = {Actor, SenderActor, Props};
constexpr FieldSpec InstantiateFields[] = {ViewId, Path, Position, Rotation};
// Instantiate with the owner added, since the receivers did not make the request themselves.
constexpr FieldSpec InstantiatedFields[] = {
    ViewId, {"Owner", K::Int, 1, MaxActorNumber}, Path, Position, Rotation};
constexpr FieldSpec ViewIdFields[] = {ViewId};
// SendState and ObjectState share this list, so what a client sends and what the server passes on
// have the same shape.
constexpr FieldSpec StateFields[] = {ViewId, Time, Position, Rotation, Velocity};

using S = Sender;
// The array size comes from MessageId::Count, so one row too many does not compile. A row's field
// list must match its message's sender side: requests from clients and the server's answers mostly
// have separate lists. Welcome has an empty list because it carries no fields.
constexpr std::array<MessageSpec, static_cast<std::size_t>(MessageId::Count)> Catalog{{
    {MessageId::Hello, "Hello", S::Client, true, false, HelloFields},
    {MessageId::JoinOrCreate, "JoinOrCreate", S::Client, true, false, JoinOrCreateFields},
    {MessageId::Welcome, "Welcome", S::Server, true, false, {}},
    {MessageId::JoinRedirect, "JoinRedirect", S::Server, true, false, JoinRedirectFields},
    {MessageId::JoinFailed, "JoinFailed", S::Server, true, false, JoinFailedFields},
    {MessageId::Enter, "Enter", S::Client, true, false, EnterFields},
    {MessageId::RoomState, "RoomState", S::Server, true, false, RoomStateFields},
    {MessageId::PlayerPresent, "PlayerPresent", S::Server, true, false, PlayerFields},
    {MessageId::Joined, "Joined", S::Server, true, false, JoinedFields},
    {MessageId::PlayerEntered, "PlayerEntered", S::Server, true, false, PlayerFields},
    {MessageId::PlayerLeft, "PlayerLeft", S::Server, true, false, ActorFields},
    {MessageId::MasterSwitched, "MasterSwitched", S::Server, true, false, ActorFields},
    {MessageId::RaiseEvent, "RaiseEvent", S::Client, true, true, RaiseEventFields},
    {MessageId::Event, "Event", S::Server, true, true, EventFields},
    {MessageId::SetRoomProperties, "SetRoomProperties", S::Client, true, false,
     SetRoomPropertiesFields},
    {MessageId::RoomPropertiesChanged, "RoomPropertiesChanged", S::Server, true, false,
     RoomPropertiesChangedFields},
    {MessageId::SetPlayerProperties, "SetPlayerProperties", S::Client, true, false,
     SetPlayerPropertiesFields},
    {MessageId::PlayerPropertiesChanged, "PlayerPropertiesChanged", S::Server, true, false,
     PlayerPropertiesChangedFields},
    {MessageId::Instantiate, "Instantiate", S::Client, true, false, InstantiateFields},
    {MessageId::Instantiated, "Instantiated", S::Server, true, false, InstantiatedFields},
    {MessageId::DestroyObject, "DestroyObject", S::Client, true, false, ViewIdFields},
    {MessageId::ObjectDestroyed, "ObjectDestroyed", S::Server, true, false, ViewIdFields},
    {MessageId::SendState, "SendState", S::Client, false, true, StateFields},
    {MessageId::ObjectState, "ObjectState", S::Server, false, true, StateFields},
}};

// Compares each row's id with its index. If JoinRedirect and JoinFailed changed places, Catalog[3]
// would hold id 4 and the build would stop, where otherwise lookups would quietly return the wrong
// spec.
constexpr bool CatalogInOrder() {
    for (std::size_t i = 0; i < Catalog.size(); ++i) {
        if (static_cast<std::size_t>(Catalog[i].Id) != i)
            return false;
    }
    return true;
}
static_assert(CatalogInOrder(), "every message id has its row, in id order");

}  // namespace

// For ids not yet checked: one past the end of the table gives null, which the caller must test
// for. The pointer leads into the constant table and stays valid for the whole program.
const MessageSpec* FindMessage(std::uint8_t id) {
    return id < Catalog.size() ? &Catalog[id] : nullptr;
}

// Does no range check, so `id` must be a real message and not MessageId::Count; a raw byte belongs
// in FindMessage.
const MessageSpec& Describe(MessageId id) {
    return Catalog[static_cast<std::size_t>(id)];
}

}  // namespace Protocol::Rooms
