#include "services/backend/BackendHttpServer.h"

#include <chrono>
#include <thread>
#include <type_traits>

#include <httplib.h>
#include <sys/socket.h>

#include "protocol/backend/Messages.h"
#include "services/backend/BackendService.h"

namespace Services::Backend {

namespace P = Protocol::Backend;

namespace {

void Answer(httplib::Response& res, int status, const std::string& body) {
    res.status = status;
    res.set_content(body, "application/json");
}

void AnswerError(httplib::Response& res, const P::ErrorReport& error) {
    Answer(res, P::Describe(error.Code).HttpStatus, P::ErrorBody(error));
    if (error.RetryAfterSeconds > 0)
        res.set_header("Retry-After", std::to_string(error.RetryAfterSeconds));
}

template <typename Request, typename Method>
void Route(httplib::Server& server, BackendService& service, BackendMetrics& metrics,
           Method method) {
    const P::Call call = Request::kCall;
    server.Post(std::string(P::Describe(call).Path), [&service, &metrics, method, call](
                                                         const httplib::Request& req,
                                                         httplib::Response& res) {
        const auto start = std::chrono::steady_clock::now();
        std::optional<P::ErrorCode> failed;
        auto request = P::Parse<Request>(req.body);
        if (!request) {
            failed = request.Error().Code;
            AnswerError(res, request.Error());
        } else {
            auto outcome = [&] {
                // Calls limited per client address are given it.
                if constexpr (std::is_invocable_v<Method, BackendService&, const Request&,
                                                  const std::string&>)
                    return (service.*method)(request.Value(), req.remote_addr);
                else
                    return (service.*method)(request.Value());
            }();
            if (outcome) {
                Answer(res, 200,
                       P::ToJson(outcome.Value())
                           .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
            } else {
                failed = outcome.Error().Code;
                AnswerError(res, outcome.Error());
            }
        }
        metrics.Record(call, failed ? &*failed : nullptr, std::chrono::steady_clock::now() - start);
    });
}

}  // namespace

BackendHttpServer::BackendHttpServer(BackendService& service, BackendHttpServerOptions options)
    : _service(service),
      _options(std::move(options)),
      _server(std::make_unique<httplib::Server>()) {
    const std::size_t workers = _options.WorkerThreads == 0 ? 1 : _options.WorkerThreads;
    _server->new_task_queue = [workers] { return new httplib::ThreadPool(workers); };
    _server->set_tcp_nodelay(true);
    _server->set_keep_alive_max_count(_options.KeepAliveMaxCount);
    _server->set_keep_alive_timeout(_options.KeepAliveTimeoutSeconds);
    _server->set_read_timeout(_options.ReadTimeoutSeconds);
    _server->set_payload_max_length(_options.MaxBodyBytes);
    // The library listens with a backlog of 5, which drops connections when many clients connect
    // at once; keep the listening socket so Bind can raise it.
    _server->set_socket_options([this](socket_t sock) {
        int yes = 1;
        ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        _listenSocket = sock;
    });
    Routes();
}

BackendHttpServer::~BackendHttpServer() {
    Stop();
}

void BackendHttpServer::Routes() {
    auto& s = *_server;
    Route<P::LoginRequest>(s, _service, _metrics, &BackendService::Login);
    Route<P::GetUserInventoryRequest>(s, _service, _metrics, &BackendService::GetUserInventory);
    Route<P::GetUserDataRequest>(s, _service, _metrics, &BackendService::GetUserData);
    Route<P::UpdateUserDataRequest>(s, _service, _metrics, &BackendService::UpdateUserData);
    Route<P::SubtractCurrencyRequest>(s, _service, _metrics, &BackendService::SubtractCurrency);
    Route<P::AddCurrencyRequest>(s, _service, _metrics, &BackendService::AddCurrency);
    Route<P::GetTitleDataRequest>(s, _service, _metrics, &BackendService::GetTitleData);
    Route<P::GetCatalogItemsRequest>(s, _service, _metrics, &BackendService::GetCatalogItems);
    Route<P::PurchaseItemRequest>(s, _service, _metrics, &BackendService::PurchaseItem);
    Route<P::UpdateStatisticsRequest>(s, _service, _metrics, &BackendService::UpdateStatistics);
    Route<P::ValidateReceiptRequest>(s, _service, _metrics, &BackendService::ValidateReceipt);
    Route<P::WriteEventsRequest>(s, _service, _metrics, &BackendService::WriteEvents);
    Route<P::SetDisplayNameRequest>(s, _service, _metrics, &BackendService::SetDisplayName);
    Route<P::GetLeaderboardRequest>(s, _service, _metrics, &BackendService::GetLeaderboard);

    s.Get("/healthz", [this](const httplib::Request&, httplib::Response& res) {
        auto titles = _service.GetStore().ListTitles();
        if (titles) {
            Answer(res, 200,
                   nlohmann::json{{"status", "ok"}, {"titles", titles.Value().size()}}.dump());
        } else {
            Answer(res, 503,
                   nlohmann::json{{"status", "unavailable"}, {"error", titles.Error().Message}}
                       .dump());
        }
    });
    s.Get("/metrics", [this](const httplib::Request&, httplib::Response& res) {
        res.set_content(
            _metrics.Render(_options.ExtraMetrics ? _options.ExtraMetrics() : std::string()),
            "text/plain; version=0.0.4");
    });
    // Routing and size failures get the same JSON error bodies as the calls; answers that
    // already carry a body are left alone.
    s.set_error_handler(httplib::Server::HandlerWithResponse(
        [this](const httplib::Request& req, httplib::Response& res) {
            if (!res.body.empty())
                return httplib::Server::HandlerResponse::Unhandled;
            P::ErrorReport error;
            if (res.status == 413) {
                error = P::MakeError(P::ErrorCode::BodyTooLarge,
                                     "limit " + std::to_string(_options.MaxBodyBytes) + " bytes");
            } else if (res.status == 404 || res.status == 405) {
                error = P::MakeError(P::ErrorCode::UnknownCall, req.method + " " + req.path);
            } else {
                error = P::MakeError(P::ErrorCode::InvalidRequest,
                                     "HTTP status " + std::to_string(res.status));
            }
            _metrics.RecordRejected(error.Code);
            res.set_content(P::ErrorBody(error), "application/json");
            return httplib::Server::HandlerResponse::Handled;
        }));
    s.set_exception_handler(
        [](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
            AnswerError(res, P::MakeError(P::ErrorCode::Internal));
        });
}

P::Outcome<int> BackendHttpServer::Bind(const std::string& host, int port) {
    if (port == 0) {
        const int bound = _server->bind_to_any_port(host);
        if (bound <= 0)
            return P::MakeError(P::ErrorCode::Internal, "cannot bind " + host + ":0");
        _port = bound;
    } else {
        if (!_server->bind_to_port(host, port))
            return P::MakeError(P::ErrorCode::Internal,
                                "cannot bind " + host + ":" + std::to_string(port));
        _port = port;
    }
    if (_listenSocket >= 0)
        ::listen(_listenSocket, SOMAXCONN);
    return _port;
}

void BackendHttpServer::Start() {
    _loopEnded = false;
    _thread = std::thread([this] {
        _server->listen_after_bind();
        _loopEnded = true;
    });
    // A stop that comes before the loop runs would be lost and Stop would wait for ever.
    while (!_server->is_running() && !_loopEnded)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void BackendHttpServer::Serve() {
    _server->listen_after_bind();
}

void BackendHttpServer::Stop() {
    _server->stop();
    if (_thread.joinable())
        _thread.join();
}

}  // namespace Services::Backend
