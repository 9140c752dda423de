#pragma once

namespace Platform::Rooms {

/// What the application core asks of the room client: holding back incoming messages while a
/// scene sets up, and leaving the service when the backend fails.
class IRoomSession {
public:
    virtual ~IRoomSession() = default;

    /// Holds back the dispatch of incoming messages at once; they queue in order.
    virtual void PauseDispatch() = 0;
    /// Delivers the queued messages and goes on dispatching.
    virtual void ResumeDispatch() = 0;
    virtual bool InRoom() const = 0;
    /// Leaves the current room (as an inactive player when asked); false when not in one.
    virtual bool LeaveRoom(bool becomeInactive) = 0;
    virtual void Disconnect() = 0;
    /// Seconds the connection is kept while the application is in the background; 0: none.
    virtual void SetBackgroundTimeout(double seconds) = 0;
};

}  // namespace Platform::Rooms
