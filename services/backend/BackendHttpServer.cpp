#include "services/backend/BackendHttpServer.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include "base/ThreadName.h"
#include "protocol/backend/Messages.h"
#include "protocol/backend/MessagesJson.h"
#include "services/backend/BackendService.h"
#include "services/backend/RequestWorkerPool.h"
#include "services/backend/ServerLog.h"

namespace Services::Backend {

namespace P = Protocol::Backend;
namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = net::ip::tcp;
using Clock = std::chrono::steady_clock;

namespace {

// Connections refused at the caps still get their 503; past this many at once they are just
// closed, so a flood cannot pile up refusals either.
constexpr std::size_t kMaxRefusing = 1024;
constexpr std::size_t kFirstRead = 4096;
// Buffers of idle kept connections past this are given back.
constexpr std::size_t kKeptBuffer = 16 * 1024;
constexpr auto kDrainTime = std::chrono::seconds(1);
constexpr std::size_t kMaxEcho = 200;

struct Reply {
    int Status = 200;
    std::string ContentType = "application/json";
    std::string Body;
    std::int64_t RetryAfterSeconds = 0;  // 0: none, or 1 s for a 503
};

Reply ErrorReply(const P::ErrorReport& error) {
    return Reply{P::Describe(error.Code).HttpStatus, "application/json", P::ErrorBody(error),
                 error.RetryAfterSeconds};
}

/// A call's body and the peer's address, for the calls limited per address.
using CallHandler = std::function<Reply(const std::string& body, const std::string& address)>;

// Reads answer from the readers at once; writes wait for the writer's commit.
enum class CallKind { Read, Write };
struct CallRoute {
    CallHandler Run;
    CallKind Kind;
};

class Session;

// Everything the sessions share. Lives until every session is gone (Serve returns only then).
struct Core {
    Core(BackendService& service, BackendHttpServerOptions options, BackendMetrics& metrics)
        : Service(service),
          Options(std::move(options)),
          Metrics(metrics),
          Workers(Options.WorkerThreads == 0 ? 1 : Options.WorkerThreads),
          Pool(Workers, Options.MaxQueuedRequests) {
        const std::size_t threads = Options.IoThreads == 0 ? 1 : Options.IoThreads;
        for (std::size_t i = 0; i < threads; ++i) {
            Contexts.push_back(std::make_unique<net::io_context>(1));
            KeepRunning.push_back(net::make_work_guard(*Contexts.back()));
        }
    }

    struct Listener {
        explicit Listener(net::io_context& io, bool forOperator)
            : Acceptor(io), Retry(io), Operator(forOperator) {}
        tcp::acceptor Acceptor;
        net::steady_timer Retry;  // after an accept failure such as running out of descriptors
        bool Operator;
    };

    Reply Handle(bool forOperator, const std::string& address, http::verb method,
                 std::string_view target, const std::string& body);
    bool Waits(bool forOperator, std::string_view target) const;
    net::io_context& Io() { return *Contexts[0]; }  // the listeners' and the stop's
    bool ReadsInline(const net::io_context& io) const { return &io != Contexts[0].get(); }
    void Accept(Listener& listener);
    void Admit(tcp::socket socket, bool forOperator, net::io_context& io);
    void Leave(Session* session, const std::string& address, bool counted);
    void StopAll();

    BackendService& Service;
    BackendHttpServerOptions Options;
    BackendMetrics& Metrics;
    // One context per I/O thread, run by that thread alone: a socket's completions run on the
    // thread that polled it (a context shared by all threads wakes a second one for nearly every
    // handler it runs). The first accepts and stops; connections are dealt out to the others in
    // turn, which run the calls that only read themselves. With one thread it does everything
    // and leaves every call to the pool.
    std::vector<std::unique_ptr<net::io_context>> Contexts;
    std::vector<net::executor_work_guard<net::io_context::executor_type>> KeepRunning;  // to Stop
    std::atomic<std::size_t> NextContext{0};
    std::vector<std::unique_ptr<Listener>> Listeners;
    std::unordered_map<std::string, CallRoute> Calls;  // by path
    std::size_t Workers;
    std::atomic<bool> Stopping{false};

    std::mutex Mutex;  // guards what follows
    std::unordered_map<std::string, std::size_t> PerAddress;
    std::size_t Open = 0;
    std::size_t Refusing = 0;
    std::unordered_map<Session*, std::weak_ptr<Session>> Sessions;

    // Last, so it is joined first: a worker may still drop the last hold of a session, whose
    // leaving needs everything above.
    RequestWorkerPool Pool;
};

// The answer as it goes on the wire: one buffer, so that it usually leaves in one send.
std::string Format(const Reply& reply, bool keepAlive) {
    const auto status = static_cast<http::status>(reply.Status);
    const auto reason = http::obsolete_reason(status);
    std::string out;
    out.reserve(reply.Body.size() + 160);
    out.append("HTTP/1.1 ").append(std::to_string(reply.Status)).append(" ");
    out.append(reason.data(), reason.size());
    out.append("\r\nContent-Type: ").append(reply.ContentType);
    if (reply.RetryAfterSeconds > 0)
        out.append("\r\nRetry-After: ").append(std::to_string(reply.RetryAfterSeconds));
    else if (reply.Status == 503)
        out.append("\r\nRetry-After: 1");
    if (!keepAlive)
        out.append("\r\nConnection: close");
    out.append("\r\nContent-Length: ").append(std::to_string(reply.Body.size()));
    out.append("\r\n\r\n").append(reply.Body);
    return out;
}

// One connection. Its steps run on the connection's strand, except the end of a call: the pool
// worker that ran it writes the answer and starts the next read itself, which spares a wake-up of
// an I/O thread per request. While a call runs no operation of the connection is pending, so the
// worker is alone on it but for a stop, which `_finishing` keeps out.
class Session : public std::enable_shared_from_this<Session> {
public:
    Session(Core& core, net::io_context& io, tcp::socket socket, std::string address,
            bool forOperator, bool counted)
        : _core(core),
          _io(io),
          _stream(std::move(socket)),
          _buffer(core.Options.MaxHeaderBytes + 64 * 1024),
          _address(std::move(address)),
          _operator(forOperator),
          _counted(counted) {}
    ~Session() { _core.Leave(this, _address, _counted); }

    void Start() {
        net::dispatch(_stream.get_executor(), [self = shared_from_this()] {
            if (self->_counted)
                self->WaitForRequest(true);
            else
                self->Refuse(P::MakeError(P::ErrorCode::ServerBusy, "too many connections"));
        });
    }

    net::any_io_executor Executor() { return _stream.get_executor(); }

    // Closes the connection unless a request is under way; that one is answered, then closed.
    void StopIfIdle() {
        net::dispatch(_stream.get_executor(), [self = shared_from_this()] {
            std::lock_guard lock(self->_finishing);
            if (self->_state == State::Idle || self->_state == State::Header)
                self->_stream.cancel();
        });
    }

private:
    enum class State { Idle, Header, Body, Handling, Writing, Closing };

    std::chrono::seconds Seconds(int s) const { return std::chrono::seconds(s < 1 ? 1 : s); }

    void WaitForRequest(bool fresh) {
        _state = State::Idle;
        if (_core.Stopping)
            return Close();
        if (_buffer.size() > 0) {
            BeginRequest();  // the next request came with the last one
            return Feed();
        }
        if (_buffer.capacity() > kKeptBuffer)
            _buffer.shrink_to_fit();
        // A fresh connection has the header time to start; a kept one may idle longer.
        _stream.expires_after(Seconds(fresh ? _core.Options.HeaderTimeoutSeconds
                                            : _core.Options.KeepAliveTimeoutSeconds));
        _stream.async_read_some(_buffer.prepare(kFirstRead),
                                [self = shared_from_this()](beast::error_code ec, std::size_t n) {
                                    if (ec)
                                        return self->Close();
                                    self->_buffer.commit(n);
                                    self->BeginRequest();
                                    self->Feed();
                                });
    }

    // The first byte of a request is in: its deadlines start.
    void BeginRequest() {
        _state = State::Header;
        _continued = false;
        const auto now = Clock::now();
        _headerDeadline = now + Seconds(_core.Options.HeaderTimeoutSeconds);
        _requestDeadline = now + Seconds(_core.Options.RequestTimeoutSeconds);
        _parser.emplace();
        _parser->header_limit(static_cast<std::uint32_t>(_core.Options.MaxHeaderBytes));
        _parser->body_limit(_core.Options.MaxBodyBytes);
    }

    // Parses what is buffered; reads more only when the request is not whole yet, so that a
    // request that came in one read costs no further wait.
    void Feed() {
        while (_buffer.size() > 0 && !_parser->is_done()) {
            beast::error_code ec;
            const std::size_t used = _parser->put(_buffer.data(), ec);
            _buffer.consume(used);
            if (ec == http::error::need_more)
                break;
            if (ec)
                return ReadFailed(ec);
            if (used == 0)
                break;
        }
        if (_state == State::Header && _parser->is_header_done()) {
            _state = State::Body;
            const auto expect = _parser->get()[http::field::expect];
            if (!_parser->is_done() && !_continued && beast::iequals(expect, "100-continue")) {
                _continued = true;
                return Continue();
            }
        }
        if (_parser->is_done())
            return Dispatch();
        ReadMore();
    }

    void ReadMore() {
        // The body shares one deadline with the headers: a slow sender cannot stretch it.
        _stream.expires_at(_state == State::Header ? std::min(_headerDeadline, _requestDeadline)
                                                   : _requestDeadline);
        const std::size_t room = _buffer.max_size() - _buffer.size();
        _stream.async_read_some(_buffer.prepare(std::min<std::size_t>(room, 64 * 1024)),
                                [self = shared_from_this()](beast::error_code ec, std::size_t n) {
                                    if (ec)
                                        return self->ReadFailed(ec);
                                    self->_buffer.commit(n);
                                    self->Feed();
                                });
    }

    void Continue() {
        static constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
        net::async_write(_stream, net::buffer(kContinue.data(), kContinue.size()),
                         [self = shared_from_this()](beast::error_code ec, std::size_t) {
                             if (ec)
                                 return self->Close();
                             self->Feed();
                         });
    }

    void ReadFailed(beast::error_code ec) {
        if (ec == http::error::body_limit)
            return Refuse(
                P::MakeError(P::ErrorCode::BodyTooLarge,
                             "limit " + std::to_string(_core.Options.MaxBodyBytes) + " bytes"));
        if (ec == http::error::header_limit)
            return Refuse(P::MakeError(
                P::ErrorCode::InvalidRequest,
                "headers over " + std::to_string(_core.Options.MaxHeaderBytes) + " bytes"));
        // Timeouts, closed or reset connections, a stop: nobody is left to answer.
        if (ec == beast::error::timeout || ec == http::error::end_of_stream ||
            ec == http::error::partial_message || ec == net::error::eof ||
            ec == net::error::operation_aborted || ec == net::error::connection_reset ||
            ec.category() == net::error::get_system_category())
            return Close();
        Refuse(
            P::MakeError(P::ErrorCode::InvalidRequest, "malformed HTTP request: " + ec.message()));
    }

    void Dispatch() {
        _state = State::Handling;
        _keepAlive = _parser->get().keep_alive() && ++_served < _core.Options.KeepAliveMaxCount;
        // A call that does not wait for the writer runs on this I/O thread: no hand-over to wait
        // for. The rest go to the pool, whose workers may wait without holding up any socket.
        if (_core.ReadsInline(_io) && !_core.Waits(_operator, Target()))
            return Write(Call());
        auto task = [self = shared_from_this(), guard = net::make_work_guard(_io)] {
            Reply reply = self->Call();
            std::lock_guard lock(self->_finishing);
            self->Write(std::move(reply));
        };
        if (!_core.Pool.TrySubmit(std::move(task))) {
            _core.Metrics.RecordRejected(P::ErrorCode::ServerBusy);
            Write(ErrorReply(P::MakeError(P::ErrorCode::ServerBusy, "all workers busy")));
        }
    }

    std::string_view Target() const {
        const auto& request = _parser->get();
        const std::string_view target(request.target().data(), request.target().size());
        return target.substr(0, target.find('?'));
    }

    Reply Call() {
        auto& request = _parser->get();
        return _core.Handle(_operator, _address, request.method(), Target(), request.body());
    }

    // Answers and closes: what follows on the connection cannot be read as a request.
    void Refuse(const P::ErrorReport& error) {
        _core.Metrics.RecordRejected(error.Code);
        _keepAlive = false;
        Write(ErrorReply(error));
    }

    // Sends at once from the calling thread: an answer nearly always fits the socket's buffer.
    // The rest, if any, waits for the socket on the strand.
    void Write(Reply reply) {
        _state = State::Writing;
        _parser.reset();
        _kept = _keepAlive && !_core.Stopping;
        _out = Format(reply, _kept);
        beast::error_code ec;
        std::size_t sent = _stream.socket().write_some(net::buffer(_out), ec);
        if (ec == net::error::would_block || ec == net::error::try_again) {
            sent = 0;
        } else if (ec) {
            return Close();
        }
        if (sent == _out.size())
            return Written();
        _stream.expires_after(Seconds(_core.Options.RequestTimeoutSeconds));
        net::async_write(_stream, net::buffer(_out.data() + sent, _out.size() - sent),
                         [self = shared_from_this()](beast::error_code ec, std::size_t) {
                             if (ec)
                                 return self->Close();
                             self->Written();
                         });
    }

    void Written() {
        if (!_kept)
            return Drain();
        if (_out.capacity() > kKeptBuffer)
            std::string().swap(_out);
        else
            _out.clear();
        WaitForRequest(false);
    }

    // Ends the sending side and reads off what the peer still sends for a moment, so that a
    // closing answer reaches a peer still writing (closing at once would reset it).
    void Drain() {
        _state = State::Closing;
        beast::error_code ignored;
        _stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
        _stream.expires_after(kDrainTime);
        DrainSome();
    }
    void DrainSome() {
        _stream.async_read_some(net::buffer(_drain),
                                [self = shared_from_this()](beast::error_code ec, std::size_t) {
                                    if (ec)
                                        return self->Close();
                                    self->DrainSome();
                                });
    }

    void Close() {
        _state = State::Closing;
        beast::error_code ignored;
        _stream.socket().shutdown(tcp::socket::shutdown_both, ignored);
        _stream.close();
    }

    Core& _core;
    net::io_context& _io;  // the connection's; kept running while a worker answers on it
    beast::tcp_stream _stream;
    beast::flat_buffer _buffer;
    std::optional<http::request_parser<http::string_body>> _parser;
    std::string _out;    // the answer being written
    bool _kept = false;  // whether the connection stays open after it
    std::mutex _finishing;
    std::array<char, 4096> _drain{};
    std::string _address;
    bool _operator;
    bool _counted;
    bool _keepAlive = false;
    std::size_t _served = 0;
    std::atomic<State> _state{State::Idle};
    Clock::time_point _headerDeadline;
    Clock::time_point _requestDeadline;
    bool _continued = false;
};

Reply Core::Handle(bool forOperator, const std::string& address, http::verb method,
                   std::string_view target, const std::string& body) {
    try {
        if (forOperator) {
            if (method == http::verb::get && target == "/healthz") {
                auto titles = Service.GetStore().ListTitles();
                if (titles)
                    return Reply{
                        200, "application/json",
                        nlohmann::json{{"status", "ok"}, {"titles", titles.Value().size()}}.dump()};
                return Reply{
                    503, "application/json",
                    nlohmann::json{{"status", "unavailable"}, {"error", titles.Error().Message}}
                        .dump()};
            }
            if (method == http::verb::get && target == "/metrics")
                return Reply{
                    200, "text/plain; version=0.0.4",
                    Metrics.Render(Options.ExtraMetrics ? Options.ExtraMetrics() : std::string())};
        } else if (method == http::verb::post) {
            if (auto call = Calls.find(std::string(target)); call != Calls.end())
                return call->second.Run(body, address);
        }
        auto error =
            P::MakeError(P::ErrorCode::UnknownCall, std::string(http::to_string(method)) + " " +
                                                        std::string(target.substr(0, kMaxEcho)));
        Metrics.RecordRejected(error.Code);
        return ErrorReply(error);
    } catch (const std::exception& e) {
        ServerLog::Error(std::string("request failed: ") + e.what());
        return ErrorReply(P::MakeError(P::ErrorCode::Internal));
    }
}

bool Core::Waits(bool forOperator, std::string_view target) const {
    if (forOperator)
        return false;
    const auto call = Calls.find(std::string(target));
    return call != Calls.end() && call->second.Kind == CallKind::Write;
}

void Core::Accept(Listener& listener) {
    const std::size_t serving = Contexts.size() - 1;
    auto& io = serving == 0 ? Io() : *Contexts[1 + NextContext.fetch_add(1) % serving];
    listener.Acceptor.async_accept(
        net::make_strand(io), [this, &listener, &io](beast::error_code ec, tcp::socket socket) {
            if (ec == net::error::operation_aborted || !listener.Acceptor.is_open() || Stopping)
                return;
            if (ec) {
                // Out of descriptors, most likely: try again shortly rather than spin.
                ServerLog::Error("accept failed: " + ec.message());
                listener.Retry.expires_after(std::chrono::milliseconds(50));
                listener.Retry.async_wait([this, &listener](beast::error_code waited) {
                    if (!waited && !Stopping)
                        Accept(listener);
                });
                return;
            }
            Admit(std::move(socket), listener.Operator, io);
            Accept(listener);
        });
}

void Core::Admit(tcp::socket socket, bool forOperator, net::io_context& io) {
    beast::error_code ec;
    const auto peer = socket.remote_endpoint(ec);
    if (ec)
        return;
    socket.set_option(tcp::no_delay(true), ec);
    socket.non_blocking(true, ec);  // answers are sent at once; a full socket must not block
    std::string address = peer.address().to_string();
    bool counted = false;
    {
        std::lock_guard lock(Mutex);
        auto& fromPeer = PerAddress[address];
        if (Open < Options.MaxConnections && fromPeer < Options.MaxConnectionsPerAddress) {
            ++Open;
            ++fromPeer;
            counted = true;
        } else {
            if (fromPeer == 0)
                PerAddress.erase(address);
            if (Refusing >= kMaxRefusing)
                return;  // the socket closes as it goes out of scope
            ++Refusing;
        }
    }
    auto session = std::make_shared<Session>(*this, io, std::move(socket), std::move(address),
                                             forOperator, counted);
    {
        std::lock_guard lock(Mutex);
        Sessions.emplace(session.get(), session);
    }
    session->Start();
}

void Core::Leave(Session* session, const std::string& address, bool counted) {
    std::lock_guard lock(Mutex);
    Sessions.erase(session);
    if (!counted) {
        --Refusing;
        return;
    }
    --Open;
    if (auto it = PerAddress.find(address); it != PerAddress.end() && --it->second == 0)
        PerAddress.erase(it);
}

void Core::StopAll() {
    Stopping = true;
    net::post(Io(), [this] {
        for (auto& listener : Listeners) {
            beast::error_code ignored;
            listener->Acceptor.close(ignored);
            listener->Retry.cancel();
        }
        std::vector<std::shared_ptr<Session>> open;
        {
            std::lock_guard lock(Mutex);
            for (auto& [raw, weak] : Sessions)
                if (auto session = weak.lock())
                    open.push_back(std::move(session));
        }
        for (auto& session : open)
            session->StopIfIdle();
        // Each context now ends once its connections are closed and its answers written.
        for (auto& running : KeepRunning)
            running.reset();
    });
}

template <typename Request, typename Method>
void Route(Core& core, CallKind kind, Method method) {
    const P::Call call = Request::kCall;
    core.Calls[std::string(P::Describe(call).Path)].Kind = kind;
    core.Calls[std::string(P::Describe(call).Path)].Run =
        [&core, method, call](const std::string& body, const std::string& address) {
            const auto start = Clock::now();
            std::optional<P::ErrorCode> failed;
            Reply reply;
            auto request = P::Parse<Request>(body);
            if (!request) {
                failed = request.Error().Code;
                reply = ErrorReply(request.Error());
            } else {
                auto outcome = [&] {
                    // Calls limited per client address are given it.
                    if constexpr (std::is_invocable_v<Method, BackendService&, const Request&,
                                                      const std::string&>)
                        return (core.Service.*method)(request.Value(), address);
                    else
                        return (core.Service.*method)(request.Value());
                }();
                if (outcome) {
                    reply.Body =
                        P::ToJson(outcome.Value())
                            .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
                } else {
                    failed = outcome.Error().Code;
                    reply = ErrorReply(outcome.Error());
                }
            }
            core.Metrics.Record(call, failed ? &*failed : nullptr, Clock::now() - start);
            return reply;
        };
}

void Routes(Core& core) {
    Route<P::LoginRequest>(core, CallKind::Write, &BackendService::Login);
    Route<P::GetUserInventoryRequest>(core, CallKind::Read, &BackendService::GetUserInventory);
    Route<P::GetUserDataRequest>(core, CallKind::Read, &BackendService::GetUserData);
    Route<P::UpdateUserDataRequest>(core, CallKind::Write, &BackendService::UpdateUserData);
    Route<P::SubtractCurrencyRequest>(core, CallKind::Write, &BackendService::SubtractCurrency);
    Route<P::AddCurrencyRequest>(core, CallKind::Write, &BackendService::AddCurrency);
    Route<P::GetTitleDataRequest>(core, CallKind::Read, &BackendService::GetTitleData);
    Route<P::GetCatalogItemsRequest>(core, CallKind::Read, &BackendService::GetCatalogItems);
    Route<P::PurchaseItemRequest>(core, CallKind::Write, &BackendService::PurchaseItem);
    Route<P::UpdateStatisticsRequest>(core, CallKind::Write, &BackendService::UpdateStatistics);
    Route<P::ValidateReceiptRequest>(core, CallKind::Write, &BackendService::ValidateReceipt);
    Route<P::WriteEventsRequest>(core, CallKind::Write, &BackendService::WriteEvents);
    Route<P::SetDisplayNameRequest>(core, CallKind::Write, &BackendService::SetDisplayName);
    Route<P::GetLeaderboardRequest>(core, CallKind::Read, &BackendService::GetLeaderboard);
}

}  // namespace

struct BackendHttpServer::Impl {
    Impl(BackendService& service, BackendHttpServerOptions options, BackendMetrics& metrics)
        : State(service, std::move(options), metrics) {}

    P::Outcome<int> Listen(const std::string& host, int port, bool forOperator) {
        const std::string where = host + ":" + std::to_string(port);
        try {
            tcp::resolver resolver(State.Io());
            const auto endpoints =
                resolver.resolve(host, std::to_string(port),
                                 tcp::resolver::passive | tcp::resolver::numeric_service);
            if (endpoints.empty())
                return P::MakeError(P::ErrorCode::Internal, "cannot resolve " + where);
            auto listener = std::make_unique<Core::Listener>(State.Io(), forOperator);
            const tcp::endpoint endpoint = *endpoints.begin();
            listener->Acceptor.open(endpoint.protocol());
            listener->Acceptor.set_option(net::socket_base::reuse_address(true));
            listener->Acceptor.bind(endpoint);
            listener->Acceptor.listen(net::socket_base::max_listen_connections);
            const int bound = listener->Acceptor.local_endpoint().port();
            State.Listeners.push_back(std::move(listener));
            return bound;
        } catch (const boost::system::system_error& e) {
            return P::MakeError(P::ErrorCode::Internal, "cannot bind " + where + ": " + e.what());
        }
    }

    Core State;
    std::mutex ServeMutex;  // one Serve at a time
};

BackendHttpServer::BackendHttpServer(BackendService& service, BackendHttpServerOptions options)
    : _impl(std::make_unique<Impl>(service, std::move(options), _metrics)) {
    Routes(_impl->State);
}

BackendHttpServer::~BackendHttpServer() {
    Stop();
}

P::Outcome<int> BackendHttpServer::Bind(const std::string& host, int port) {
    auto bound = _impl->Listen(host, port, false);
    if (bound)
        _port = bound.Value();
    return bound;
}

P::Outcome<int> BackendHttpServer::BindOperator(const std::string& host, int port) {
    auto bound = _impl->Listen(host, port, true);
    if (bound)
        _operatorPort = bound.Value();
    return bound;
}

void BackendHttpServer::Start() {
    _thread = std::thread([this] {
        Base::SetThreadName("backend-http");
        Serve();
    });
}

void BackendHttpServer::Serve() {
    std::lock_guard serving(_impl->ServeMutex);
    Core& core = _impl->State;
    // A Stop that came before this thread ran has posted the closing of the listeners: run it
    // too, or the port stays open and connections wait there unanswered.
    if (!core.Stopping)
        for (auto& listener : core.Listeners)
            core.Accept(*listener);
    std::vector<std::thread> more;
    for (std::size_t i = 1; i < core.Contexts.size(); ++i)
        more.emplace_back([&io = *core.Contexts[i]] {
            Base::SetThreadName("backend-http");
            io.run();
        });
    core.Io().run();
    for (auto& thread : more)
        thread.join();
}

void BackendHttpServer::Stop() {
    _impl->State.StopAll();
    if (_thread.joinable())
        _thread.join();
}

}  // namespace Services::Backend
