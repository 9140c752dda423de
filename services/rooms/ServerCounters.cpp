/*
 * Renders the shared counters as text, one load at a time while other threads may go on counting.
 * Lines of one text can therefore disagree slightly, for example a player counted before its room.
 */
#include "services/rooms/ServerCounters.h"

namespace Services::Rooms {

std::string ServerCounters::ToText() const {
    std::string text;
    // Takes the value by reference because an atomic cannot be copied, and generically because
    // some counters are signed and others unsigned. A Ccu of 3 becomes "bumper_rooms_ccu 3" and a
    // newline.
    const auto line = [&text](const char* name, const auto& value) {
        text += "bumper_rooms_";
        text += name;
        text += ' ';
        text += std::to_string(value.load(std::memory_order_relaxed));
        text += '\n';
    };
    line("ccu", Ccu);
    line("rooms", Rooms);
    line("players", Players);
    line("connections_total", Connections);
    line("ccu_refused_total", CcuRefused);
    line("address_refused_total", AddressRefused);
    line("idle_dropped_total", IdleDropped);
    line("messages_in_total", MessagesIn);
    line("messages_out_total", MessagesOut);
    line("bytes_in_total", BytesIn);
    line("events_relayed_total", EventsRelayed);
    line("malformed_total", Malformed);
    line("oversized_total", Oversized);
    line("refused_total", Refused);
    line("rate_limit_disconnects_total", RateLimitDisconnects);
    line("unreliable_thinned_total", UnreliableThinned);
    line("joins_failed_total", JoinsFailed);
    line("tickets_expired_total", TicketsExpired);
    line("timeouts_total", Timeouts);
    line("bot_seats_taken_total", BotSeatsTaken);
    return text;
}

}  // namespace Services::Rooms
