// bumper-load netsim: two in-process clients (RoomClient, NetworkObjects and NetworkTransform on
// two engines stepped together at 60 frames a second of real time) in a room of an in-process
// room server, each through a LinkRelay. One drives a car-like body along a scripted path by
// forces; the other records where it shows that car every frame, against the owner's own path
// at the time the copy shows. bumper-load link-relay: the same relay by hand.
#include "apps/bumper-load/NetSim.h"

#include <signal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "apps/bumper-load/RangeList.h"
#include "apps/bumper-load/RangedOption.h"
#include "base/Log.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/di/DiContainer.h"
#include "platform/di/SceneContext.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/Collision2D.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/resources/Resources.h"
#include "platform/rooms/BindRoomClient.h"
#include "platform/rooms/LinkRelay.h"
#include "platform/rooms/NetworkObjects.h"
#include "platform/rooms/NetworkScene.h"
#include "platform/rooms/NetworkTransform.h"
#include "platform/rooms/NetworkView.h"
#include "platform/rooms/RoomClient.h"
#include "platform/rooms/RoomSystem.h"
#include "services/rooms/RoomServer.h"

namespace {

using namespace Platform;
using namespace Platform::Rooms;
using Clock = std::chrono::steady_clock;

// Measures how closely one client's copy of a car follows the owner's. RunNetSim starts one server
// and one relay for the whole run, and RunCase builds two fresh clients for each link case.
// RunFrames steps both clients in turn on the calling thread while the car's PathRecorder fills
// each client's Records. RunCase then interpolates the owner's path at each shown time and turns
// the differences into one JSON line. RunLinkRelay runs the relay alone until a time limit or a
// signal.
constexpr float CarLength = 2.5f;
constexpr float CarWidth = 1.2f;
constexpr float ArenaHalf = 30.f;  // world units from the middle to each wall
constexpr float Frame = 1.f / 60.f;
constexpr float CorrectionJump = 0.5f;  // world units in one frame beyond the car's own motion
constexpr const char* CarPath = "Prefabs/SimCar";

// Set by the signal handler and polled by the frame loop, the case loop and the relay loop, which
// then end by themselves so that destructors still run.
std::atomic<bool> interrupted{false};

// ---- the car and what the two clients note ---------------------------------------------------

struct Pose {
    double Time;  // owner's clock: the time of the pose, or the time a copy shows
    Vec2 Position;
};

// Each client has its own. The car's recorder fills Owner on the driver and Shown on the watcher,
// while Crashes fills on both, as each engine reports its own collisions.
struct Records {
    std::vector<Pose> Owner;  // the driver's own path, one pose per physics step
    std::vector<Pose> Shown;  // the watcher's copy, one pose per frame, as drawn
    std::vector<float> Crashes;
};

// A figure of eight of straights and turns both ways, then a straight run into the top wall;
// after each crash the car backs off before it steers for the next point.
constexpr Vec2 Course[] = {{0, 15},   {-15, 15}, {-15, 0}, {0, 0},   {15, 0},
                           {15, -15}, {0, -15},  {0, 40},  {-15, 15}};
constexpr float Reached = 3.f;  // world units from a point of the course
constexpr float Force = 10.f;   // top speed about 10 world units a second
constexpr double BackOffSeconds = 1.2;

// Drives the owner's car along the course by forces, as a car's driving component does.
class SimDriver final : public Component {
public:
    // The template puts this component on both clients' cars, so the IsMine check is what leaves
    // the watcher's copy free of driving forces.
    void FixedUpdate() override {
        const NetworkView* view = GetComponent<NetworkView>();
        auto* body = GetComponent<Rigidbody2D>();
        if (!view || !view->IsMine() || !body)
            return;
        const float step = GetEngine().GetTime().FixedDeltaTime;
        const Vec2 at = body->Position();
        const Vec2 target = Course[_next];
        if (Vec2::Distance(at, target) < Reached)
            _next = (_next + 1) % std::size(Course);
        const float heading = body->Rotation() + 90.f;  // forward is +y at rotation 0
        const Vec2 to = Course[_next] - at;
        // A positive error turns towards larger angles. With heading 90 and the target straight to
        // the left at 180, the error is 90: gas drops to 0.6 and steer, 90 / 30 = 3, is clamped to
        // 1.
        const float error = DeltaDegrees(heading, std::atan2(to.y, to.x) * Rad2Deg);
        // Stuck against something for a second counts as a crash too.
        _slow = body->Velocity().Length() < 0.5f ? _slow + step : 0.f;
        // Crashed sets _backOff, so the reversing below already starts in this step and overrides
        // the gas and steer just worked out.
        if (_slow > 1.f)
            Crashed();
        float gas = std::abs(error) < 60.f ? 1.f : 0.6f;
        float steer = std::clamp(error / 30.f, -1.f, 1.f);
        if (_backOff > 0) {
            _backOff -= step;
            gas = -0.7f;
            steer = 0.f;
        }
        body->AddRelativeForce({0.f, gas * Force});
        body->AddTorque(steer * 6.f);
        // Tyres: most sideways sliding is taken off.
        const float angle = body->Rotation() * Deg2Rad;
        // The car's own +x axis in world space: (1, 0) at rotation 0, where forward is +y.
        const Vec2 right{std::cos(angle), std::sin(angle)};
        const Vec2 v = body->Velocity();
        const float lateral = v.x * right.x + v.y * right.y;
        // Scaled by mass, so the slide fades at the same rate for any car: 2 units a second
        // sideways at mass 1 gives a force of 16 the other way.
        body->AddForce(right * (-lateral * 8.f * body->Mass()));
    }
    void OnCollisionEnter2D(const Collision2D&) override { Crashed(); }

private:
    void Crashed() {
        // A point beyond a wall was there to make the crash; the course goes on from it.
        const Vec2 target = Course[_next];
        // Only {0, 40} lies outside the walls at 30. The car is stopped more than 10 units short
        // of it, so FixedUpdate never counts it as reached and this is the one place that moves on
        // from it. A crash on the way to another point keeps that target.
        if (std::abs(target.x) > ArenaHalf || std::abs(target.y) > ArenaHalf)
            _next = (_next + 1) % std::size(Course);
        _backOff = BackOffSeconds;
        _slow = 0;
    }

    // Index into Course. It wraps round, so the course repeats for as long as the case runs.
    std::size_t _next = 0;
    double _backOff = 0;
    float _slow = 0;
};

// The owner notes its car's pose of each physics step against its own clock; the watcher
// notes where the copy is drawn each frame against the owner's time that it shows.
class PathRecorder final : public Component {
public:
    // Keeps a reference to the client's Noted, so that object has to outlive the engine that holds
    // this component.
    explicit PathRecorder(Records& records) : _records(records) {}
    void LateUpdate() override {
        const auto* transform = GetComponent<NetworkTransform>();
        const auto* view = GetComponent<NetworkView>();
        if (!transform || !view || view->ViewId() == 0)
            return;
        const Time& time = GetEngine().GetTime();
        if (view->IsMine()) {
            // A frame without a new physics step adds nothing. Times therefore strictly increase,
            // which OwnerAt needs for its binary search and for its division by the gap between
            // two poses.
            if (_records.Owner.empty() || _records.Owner.back().Time < time.FixedTime)
                _records.Owner.push_back({time.FixedTime, GetTransform().Position().XY()});
            return;
        }
        const StateInterpolator* interpolator = transform->Interpolator();
        // Until a first state has arrived there is no owner time to set the drawn position
        // against.
        if (!interpolator || interpolator->Buffered() == 0)
            return;
        // Drawn a fraction of a step past the previous pose, towards the current one.
        const double drawnAt = time.FixedTime - (1.0 - time.FixedFraction) * time.FixedDeltaTime;
        // The two engines keep separate clocks, so RenderTime is what makes this pose comparable
        // with the owner's path. With FixedTime 10.00, a step of 0.02 and a fraction of 0.25,
        // drawnAt is 10.00 - 0.75 * 0.02 = 9.985.
        _records.Shown.push_back(
            {interpolator->RenderTime(drawnAt), GetTransform().DrawnPosition().XY()});
    }
    void OnCollisionEnter2D(const Collision2D& collision) override {
        _records.Crashes.push_back(collision.RelativeVelocity.Length());
    }

private:
    Records& _records;
};

// ---- one client --------------------------------------------------------------------------------

struct SimClient {
    // Builds the whole client: engine, services, car template and the walled scene. The template
    // and the scene callback capture this, so the object has to stay where it was built.
    explicit SimClient(const std::string& name) {
        EngineDef def;
        // Time moves by what Step is given, so both clients advance by the same 1/60 s a frame
        // whatever the machine's speed.
        def.ManualClock = true;
        Engine = std::make_unique<Platform::Engine>(def);
        Root = DiContainer::CreateRoot(Engine.get());
        Templates->RegisterTemplate(CarPath, [this](GameObject& root) {
            Rigidbody2DDef body;
            // Mass and drag of 1 are what make Force settle at about 10 / (1 * 1) = 10 units a
            // second. Changing either changes the speed and with it the errors measured.
            body.Mass = 1.f;
            body.LinearDrag = 1.f;
            body.AngularDrag = 4.f;
            root.AddComponent<Rigidbody2D>(body);
            BoxCollider2DDef box;
            box.Size = {CarWidth, CarLength};  // forward is +y
            root.AddComponent<BoxCollider2D>(box);
            root.AddComponent<NetworkTransform>();
            root.AddComponent<SimDriver>();
            root.AddComponent<PathRecorder>(Noted);
        });
        Objects = BindRoomClient(*Root, Client, RoomClientSettings{}, Templates);
        Engine->AddSystem(std::make_shared<RoomSystem>(Client));
        Engine->Scenes().Register("Game", [this](Scene& scene) {
            // The scene is seen from above, so gravity would pull the car towards the bottom wall.
            PhysicsSystem::Of(*Engine).WorldOf(scene).SetGravity({0.f, 0.f});
            SceneContext::Install(scene, *Root);
            scene.CreateObject("Network").AddComponent<NetworkScene>();
            const struct {
                Vec2 At, Size;
            } walls[] = {{{0, ArenaHalf}, {2 * ArenaHalf, 1}},
                         {{0, -ArenaHalf}, {2 * ArenaHalf, 1}},
                         {{ArenaHalf, 0}, {1, 2 * ArenaHalf}},
                         {{-ArenaHalf, 0}, {1, 2 * ArenaHalf}}};
            // Each wall is 1 unit thick and centred on its edge, so the inner faces are at 29.5
            // rather than 30.
            for (const auto& wall : walls) {
                GameObject& o = scene.CreateObject("wall");
                o.GetTransform().SetPosition({wall.At.x, wall.At.y, 0.f});
                BoxCollider2DDef box;
                box.Size = wall.Size;
                o.AddComponent<BoxCollider2D>(box);
            }
        });
        Engine->Start("Game");
        Engine->Step(Frame);
        Client->SetNickName(name);
    }
    // Engine is declared first, so without the explicit reset it would be destroyed last, after
    // Objects, Client and Root.
    ~SimClient() {
        Client->Disconnect();
        Engine.reset();  // scenes go before the services they were injected with
    }

    std::unique_ptr<Platform::Engine> Engine;
    std::shared_ptr<DiContainer> Root;
    // Client and Templates get their values here, before the constructor body runs, because the
    // body already registers the template and binds the client.
    std::shared_ptr<RoomClient> Client = std::make_shared<RoomClient>();
    std::shared_ptr<Resources> Templates = std::make_shared<Resources>("");
    std::shared_ptr<NetworkObjects> Objects;
    Records Noted;
};

// ---- measuring -------------------------------------------------------------------------------

struct Case {
    std::string Name;
    LinkImpairment Link;  // each way
};

// The values here are the command's defaults; RegisterNetSim binds its options straight to these
// fields.
struct NetSimOptions {
    double Seconds = 60;
    double Warmup = 3;
    std::vector<std::string> Cases{"perfect", "delay", "lossy"};
    double DelayMs = 50;   // one way: 100 ms round trip
    double JitterMs = 20;  // each way
    double Loss = 0.05;    // each way
    std::uint32_t Seed = 1;
};

// Steps both engines one frame each 1/60 s of real time until `done` or `seconds` pass.
bool RunFrames(std::vector<SimClient*> clients, double seconds,
               const std::function<bool()>& done = {}) {
    const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    auto next = Clock::now();
    while (Clock::now() < deadline && !interrupted) {
        // Both clients are stepped even while only one is being waited for, so the other's
        // connection is kept going as well.
        for (SimClient* c : clients)
            c->Engine->Step(Frame);
        if (done && done())
            return true;
        // Counted from the planned time and not from now, so a late wake-up shortens the next
        // sleep and the average stays at 60 frames a second.
        next += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(Frame));
        if (Clock::now() > next + std::chrono::milliseconds(100))
            next = Clock::now();  // fell behind (a slow machine): do not race to catch up
        std::this_thread::sleep_until(next);
    }
    // With a condition, getting here means time ran out or a signal came, so the result is false.
    // Without one it is true even after a signal, which RunNetSim checks for itself.
    return !done;
}

// The owner's position at owner time `t`, between its recorded steps; false outside them.
bool OwnerAt(const std::vector<Pose>& path, double t, Vec2& at) {
    const auto after = std::lower_bound(path.begin(), path.end(), t,
                                        [](const Pose& p, double time) { return p.Time < time; });
    // lower_bound gives the first pose at or after t. An empty path, a time at or before the first
    // pose and a time past the last one all end here, so nothing is extrapolated.
    if (after == path.begin() || after == path.end())
        return false;
    const Pose& a = *(after - 1);
    const Pose& b = *after;
    // For t = 2.005 between poses at 2.00 and 2.02 this is 0.25, a quarter of the way from a to b.
    const float f = static_cast<float>((t - a.Time) / (b.Time - a.Time));
    at = Vec2::Lerp(a.Position, b.Position, f);
    return true;
}

// Takes the list by value, so sorting leaves the caller's order alone.
double Percentile(std::vector<double> values, double share) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    // Nearest rank: for 150 values and a share of 0.99, ceil(148.5) - 1 = 148, the 149th smallest.
    // The result is always a measured value, never a mix of two.
    const auto index = static_cast<std::size_t>(std::ceil(share * values.size())) - 1;
    return values[std::min(index, values.size() - 1)];
}

// On failure it fills error and returns an empty JSON value, so the caller has to look at error
// before using the result. Both clients are destroyed on return, before the next case changes the
// link.
nlohmann::json RunCase(const Case& c, const NetSimOptions& options,
                       Services::Rooms::RoomServer& server, LinkRelay& relay, std::string& error) {
    // Set before anyone connects, so connecting and joining go through the impaired link too.
    relay.SetImpairment(c.Link, c.Link);
    SimClient driver("driver");
    SimClient watcher("watcher");
    std::vector<SimClient*> both{&driver, &watcher};
    RoomClientSettings settings;
    // The relay's host with the server's port: the relay listens on the same port numbers that it
    // forwards to.
    settings.Address = relay.Config().ListenHost + ":" + std::to_string(server.Address().Port);
    settings.ConnectTimeout = 10;
    const std::string room = "netsim_" + c.Name;
    // The driver gets into the room before the watcher starts to connect, so it is the driver that
    // creates it.
    for (SimClient* client : both) {
        client->Client->ConnectUsingSettings(settings, "netsim");
        if (!RunFrames(both, 20, [&] { return client->Client->IsConnectedAndReady(); })) {
            error = c.Name + ": " + client->Client->NickName() + " could not reach the server";
            return {};
        }
        client->Client->JoinOrCreateRoom(room, {2});
        if (!RunFrames(both, 20, [&] { return client->Client->InRoom(); })) {
            error = c.Name + ": " + client->Client->NickName() + " could not join " + room;
            return {};
        }
    }
    // The driver has to see the watcher too before the car is made.
    if (!RunFrames(both, 20, [&] { return driver.Client->Players().size() == 2; })) {
        error = c.Name + ": the two clients never met in " + room;
        return {};
    }
    // Instantiating through the driver's Objects makes the driver the owner, which decides the
    // role SimDriver and PathRecorder play on each side.
    auto car = driver.Objects->Instantiate(CarPath, {0, 0, 0}, 0.f);
    if (!car) {
        error = c.Name + ": " + car.ErrorText();
        return {};
    }
    // The view id is the same on both clients, so it is how the watcher's copy is found, here and
    // again for its interpolator.
    const int viewId = car.Value()->GetComponent<NetworkView>()->ViewId();
    if (!RunFrames(both, 20, [&] { return watcher.Objects->Find(viewId) != nullptr; })) {
        error = c.Name + ": the watcher never got the car";
        return {};
    }
    // Lets the car get up to speed and the copy's buffer fill. What was noted meanwhile is dropped
    // by emptying Noted in place, which keeps the recorders' references good.
    RunFrames(both, options.Warmup);

    // The measured stretch.
    for (SimClient* client : both)
        client->Noted = {};
    // The relay counts over all cases, so a case's traffic is the difference between two readings.
    const std::uint64_t bytesBefore = relay.Stats().BytesUp + relay.Stats().BytesDown;
    const auto started = Clock::now();
    std::cerr << "netsim: " << c.Name << ": measuring " << options.Seconds << " s" << std::endl;
    RunFrames(both, options.Seconds);
    // The time really taken, which a slow last frame or a signal can make differ from the seconds
    // asked for. The byte rate is based on it.
    const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
    const std::uint64_t bytes = relay.Stats().BytesUp + relay.Stats().BytesDown - bytesBefore;
    const auto quality = driver.Client->Quality();

    // No frame is stepped from here on, so both lists stay still and pointers into them remain
    // good.
    const std::vector<Pose>& path = driver.Noted.Owner;
    const std::vector<Pose>& shown = watcher.Noted.Shown;
    std::vector<double> errors;
    int corrections = 0;
    const Pose* previous = nullptr;
    Vec2 previousOwner;
    for (const Pose& pose : shown) {
        Vec2 owner;
        // The copy shows the past, so the first frames after the reset can show times before the
        // first recorded owner pose. They have no counterpart and count neither as errors nor as
        // frames.
        if (!OwnerAt(path, pose.Time, owner))
            continue;
        errors.push_back(Vec2::Distance(pose.Position, owner));
        if (previous) {
            // How far the car itself went in the time this frame shows, against how far its
            // copy was drawn to go.
            const float own = Vec2::Distance(owner, previousOwner);
            // At 10 units a second the car covers about 0.17 in a frame. A copy drawn 0.9 further
            // on exceeds that by 0.73, more than CorrectionJump, and counts as a correction. A
            // copy that moves less than the car never counts.
            const float moved = Vec2::Distance(pose.Position, previous->Position);
            if (moved - own > CorrectionJump)
                ++corrections;
        }
        previous = &pose;
        previousOwner = owner;
    }
    const StateInterpolator* interpolator =
        watcher.Objects->Find(viewId)->GetComponent<NetworkTransform>()->Interpolator();

    nlohmann::json line;
    line["case"] = c.Name;
    line["seconds"] = std::round(seconds * 100) / 100;
    line["max_error"] = errors.empty() ? 0 : *std::max_element(errors.begin(), errors.end());
    // The worst frame can be a single jump; this shows what 99 of 100 frames stay within.
    line["p99_error"] = Percentile(errors, 0.99);
    line["car_length"] = CarLength;
    line["corrections"] = corrections;
    // Halved because the relay carries both clients: 1,200,000 bytes in 60 s gives 10,000 a second
    // per client, up and down together.
    line["bytes_per_s"] = std::round(static_cast<double>(bytes) / 2 / seconds);
    line["frames"] = errors.size();
    line["snaps"] = interpolator ? interpolator->Snaps() : 0;
    line["owner_crashes"] = driver.Noted.Crashes.size();
    line["copy_crashes"] = watcher.Noted.Crashes.size();
    line["link"] = {
        {"delay_ms", c.Link.DelayMs}, {"jitter_ms", c.Link.JitterMs}, {"loss", c.Link.Loss}};
    // -1 stands for no measurement, so it cannot be taken for a round trip of 0 ms.
    line["round_trip_ms"] = quality ? quality->RoundTripMs : -1;
    // Read from default-built objects, which matches the car because its template adds
    // NetworkTransform without changing a setting.
    line["interpolation_delay_ms"] = InterpolationSettings{}.Delay * 1000;
    line["send_rate"] = NetworkTransform{}.SendRate;
    return line;
}

// Returns the exit code: 0 when all cases ran, 1 when something could not start or a case failed,
// 130 when a signal cut a case short.
int RunNetSim(const NetSimOptions& options) {
    Log::SetStderr(false);
    Services::Rooms::RoomServerConfig config;
    config.ListenHost = "127.0.0.1";
    // The host the server announces to clients has to be the one the relay listens on. Otherwise
    // clients sent on to a worker would reach it directly and skip the impaired link.
    config.PublicHost = "127.0.0.2";
    config.Workers = 1;
    Services::Rooms::RoomServer server(config);
    if (auto started = server.Start(); !started) {
        std::cerr << "netsim: cannot start the room server: " << started.ErrorText() << "\n";
        return 1;
    }
    LinkRelayConfig relayConfig;
    relayConfig.Seed = options.Seed;
    // Ports are read only after Start, once the server has its addresses. The workers' ports are
    // needed as well as the endpoint's.
    relayConfig.Ports.push_back(server.Address().Port);
    for (const auto& worker : server.WorkerAddresses())
        relayConfig.Ports.push_back(worker.Port);
    // Declared after the server, so it is destroyed first and never forwards to a server that is
    // gone.
    LinkRelay relay(relayConfig);
    if (auto started = relay.Start(); !started) {
        std::cerr << "netsim: " << started.ErrorText() << "\n";
        return 1;
    }
    for (const std::string& name : options.Cases) {
        Case c{name, {}};
        // "perfect" keeps the default link. "lossy" is "delay" with loss added, so comparing the
        // two shows what loss alone costs.
        if (name == "delay" || name == "lossy")
            c.Link = {options.DelayMs, options.JitterMs, name == "lossy" ? options.Loss : 0.0};
        std::string error;
        const nlohmann::json line = RunCase(c, options, server, relay, error);
        if (!error.empty()) {
            std::cerr << "netsim: " << error << "\n";
            return 1;
        }
        // Checked before printing, so a case cut short leaves no line that looks like a full
        // measurement.
        if (interrupted)
            return 130;
        std::cout << line.dump() << std::endl;
    }
    return 0;
}

// ---- the relay by hand -----------------------------------------------------------------------

std::optional<std::vector<std::uint16_t>> ParsePorts(const std::string& text) {
    // The last argument limits a range by last minus first: 5000-5255 has a span of 255 and holds
    // 256 ports. The upper bound of 65535 means the narrowing to 16 bits loses nothing.
    const auto numbers = BumperLoad::ParseRangeList(text, 1, 65535, 255);
    if (!numbers)
        return std::nullopt;
    return std::vector<std::uint16_t>(numbers->begin(), numbers->end());
}

// Takes the config by value and fills in its ports here. Returns 2 for a bad port list and 1 when
// the relay cannot start.
int RunLinkRelay(LinkRelayConfig config, const std::string& ports, double seconds) {
    const auto parsed = ParsePorts(ports);
    if (!parsed) {
        std::cerr << "link-relay: --ports wants PORT or FIRST-LAST, comma separated (at most 256 "
                     "in a range), got '"
                  << ports << "'\n";
        return 2;
    }
    config.Ports = *parsed;
    LinkRelay relay(config);
    if (auto started = relay.Start(); !started) {
        std::cerr << "link-relay: " << started.ErrorText() << "\n";
        return 1;
    }
    std::cerr << "link-relay: " << config.ListenHost << " -> " << config.TargetHost << " on "
              << ports << "; start bumper-rooms with --public-host " << config.ListenHost
              << "; Ctrl-C ends" << std::endl;
    const auto started = Clock::now();
    auto report = started;
    while (!interrupted &&
           (seconds <= 0 || Clock::now() - started < std::chrono::duration<double>(seconds))) {
        // Short sleeps bound how long Ctrl-C or the time limit can go unnoticed to about a tenth
        // of a second.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (Clock::now() - report >= std::chrono::seconds(5)) {
            report = Clock::now();
            std::cerr << "link-relay: " << relay.Stats().Forwarded << " forwarded, "
                      << relay.Stats().Dropped << " dropped, " << relay.Stats().Clients
                      << " client addresses" << std::endl;
        }
    }
    // Stopped before the totals are read, so the five numbers belong to the same final state.
    relay.Stop();
    const nlohmann::json line = {{"forwarded", relay.Stats().Forwarded.load()},
                                 {"dropped", relay.Stats().Dropped.load()},
                                 {"bytes_up", relay.Stats().BytesUp.load()},
                                 {"bytes_down", relay.Stats().BytesDown.load()},
                                 {"clients", relay.Stats().Clients.load()}};
    std::cout << line.dump() << std::endl;
    return 0;
}

// Does nothing but set the flag, since very little else is allowed inside a signal handler.
void OnSignal(int) {
    interrupted = true;
}

// Called from the subcommands' callbacks and not at registration, so other subcommands keep the
// default reaction to Ctrl-C.
void CatchInterrupts() {
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

}  // namespace

// The callbacks run during parsing, after this function has returned. The options they use are
// therefore held by shared_ptr, and exitCode has to outlive the parse.
void RegisterNetSim(CLI::App& app, int& exitCode) {
    using BumperLoad::AddRangedOption;
    auto options = std::make_shared<NetSimOptions>();
    CLI::App* netsim = app.add_subcommand(
        "netsim",
        "Two in-process clients through a link relay to an in-process room server: one drives a "
        "car along a scripted path, the other shows it; one JSON line per link case");
    AddRangedOption(netsim, "--seconds", options->Seconds, "Measured seconds per case", 1.0,
                    3600.0);
    // The delimiter lets one argument name several cases, as in delay,lossy; they run in the order
    // given.
    netsim->add_option("--cases", options->Cases, "Cases to run: perfect, delay, lossy")
        ->check(CLI::IsMember({"perfect", "delay", "lossy"}))
        ->delimiter(',')
        ->capture_default_str();
    AddRangedOption(netsim, "--delay-ms", options->DelayMs, "One-way delay of delay and lossy", 0.0,
                    2000.0);
    AddRangedOption(netsim, "--jitter-ms", options->JitterMs, "Jitter each way (uniform, +-)", 0.0,
                    1000.0);
    AddRangedOption(netsim, "--loss", options->Loss, "Share of packets lost each way in lossy", 0.0,
                    0.5);
    netsim->add_option("--seed", options->Seed, "Seed of the relay's draws")->capture_default_str();
    netsim->callback([options, &exitCode] {
        CatchInterrupts();
        exitCode = RunNetSim(*options);
    });

    auto relay = std::make_shared<LinkRelayConfig>();
    // Kept as text and parsed in RunLinkRelay, which reports a bad list itself.
    auto ports = std::make_shared<std::string>("5055-5056");
    auto seconds = std::make_shared<double>(0);
    CLI::App* linkRelay = app.add_subcommand(
        "link-relay",
        "A bad link on one machine: forwards UDP from --listen-host to the same ports on "
        "--target-host with delay, jitter and loss each way. Put it in front of bumper-rooms "
        "(its endpoint and worker ports) started with --public-host set to --listen-host");
    linkRelay->add_option("--listen-host", relay->ListenHost, "IPv4 address clients connect to")
        ->capture_default_str();
    linkRelay->add_option("--target-host", relay->TargetHost, "IPv4 address of bumper-rooms")
        ->capture_default_str();
    linkRelay
        ->add_option("--ports", *ports, "The endpoint's and the workers' ports, e.g. 5055-5057")
        ->capture_default_str();
    // Builds a setter for one field of the link and writes it to both directions, so a delay of 50
    // adds 100 ms to a round trip.
    const auto both = [relay](double LinkImpairment::*field) {
        return [relay, field](double value) {
            relay->Up.*field = value;
            relay->Down.*field = value;
        };
    };
    linkRelay
        ->add_option_function<double>("--delay-ms", both(&LinkImpairment::DelayMs),
                                      "One-way delay, each way")
        ->check(CLI::Range(0.0, 5000.0));
    linkRelay
        ->add_option_function<double>("--jitter-ms", both(&LinkImpairment::JitterMs),
                                      "Jitter each way (uniform, +-)")
        ->check(CLI::Range(0.0, 5000.0));
    linkRelay
        ->add_option_function<double>("--loss", both(&LinkImpairment::Loss),
                                      "Share of packets lost each way, 0 to 1")
        ->check(CLI::Range(0.0, 1.0));
    linkRelay->add_option("--seconds", *seconds, "Stop after this long; 0 runs until Ctrl-C")
        ->check(CLI::Range(0.0, 1e7))
        ->capture_default_str();
    linkRelay->add_option("--seed", relay->Seed, "Seed of the loss and jitter draws")
        ->capture_default_str();
    // Copies the shared_ptrs, which keeps the bound values alive until the relay has finished.
    linkRelay->callback([relay, ports, seconds, &exitCode] {
        CatchInterrupts();
        exitCode = RunLinkRelay(*relay, *ports, *seconds);
    });
}
