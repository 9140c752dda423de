#include "services/backend/PostgresConnection.h"

#include <charconv>

namespace Services::Backend {

namespace {

std::string ErrorOf(const PGresult* result, PGconn* conn) {
    std::string message = result ? PQresultErrorMessage(result) : PQerrorMessage(conn);
    while (!message.empty() && (message.back() == '\n' || message.back() == ' '))
        message.pop_back();
    return message;
}

void Check(PGresult* result, PGconn* conn) {
    const auto status = PQresultStatus(result);
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK)
        return;
    const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    PostgresError error(state ? state : "", ErrorOf(result, conn));
    PQclear(result);
    throw error;
}

}  // namespace

std::string RedactPostgresUrl(const std::string& url) {
    std::string out = url;
    // postgresql://user:secret@host/db
    if (const auto scheme = out.find("://"); scheme != std::string::npos) {
        const auto start = scheme + 3;
        const auto end = out.find_first_of("/?", start);
        const auto at = out.rfind('@', end == std::string::npos ? out.size() : end);
        if (at != std::string::npos && at > start) {
            const auto colon = out.find(':', start);
            if (colon != std::string::npos && colon < at)
                out.replace(colon + 1, at - colon - 1, "***");
        }
    }
    // ?password=secret&... and password=secret in key-value form
    for (std::size_t from = 0;;) {
        const auto key = out.find("password=", from);
        if (key == std::string::npos)
            break;
        const auto value = key + 9;
        const auto end = out.find_first_of("& ", value);
        out.replace(value, (end == std::string::npos ? out.size() : end) - value, "***");
        from = value + 3;
    }
    return out;
}

void PostgresParams::Push(std::optional<std::string> value, int format) {
    _values.push_back(std::move(value));
    _formats.push_back(format);
}

const char* const* PostgresParams::Values() const {
    _pointers.clear();
    for (const auto& v : _values)
        _pointers.push_back(v ? v->data() : nullptr);
    return _pointers.data();
}

const int* PostgresParams::Lengths() const {
    _lengths.clear();
    for (const auto& v : _values)
        _lengths.push_back(v ? static_cast<int>(v->size()) : 0);
    return _lengths.data();
}

PostgresParams& PostgresParams::Add(std::int64_t value) {
    Push(std::to_string(value), 0);
    return *this;
}

namespace {

// The server reads text parameters up to their first NUL, so one inside is refused here rather
// than cut short there.
void RefuseNul(std::string_view text) {
    if (text.find('\0') != std::string_view::npos)
        throw PostgresError("22021", "text with a NUL character");
}

}  // namespace

PostgresParams& PostgresParams::Add(std::string_view text) {
    RefuseNul(text);
    Push(std::string(text), 0);
    return *this;
}

PostgresParams& PostgresParams::Add(std::optional<std::int64_t> value) {
    Push(value ? std::optional(std::to_string(*value)) : std::nullopt, 0);
    return *this;
}

PostgresParams& PostgresParams::AddBytes(std::string_view bytes) {
    Push(std::string(bytes), 1);
    return *this;
}

PostgresParams& PostgresParams::AddTextArray(const std::vector<std::string>& texts) {
    // An array literal with every element quoted and escaped.
    std::string literal = "{";
    for (std::size_t i = 0; i < texts.size(); ++i) {
        RefuseNul(texts[i]);
        if (i > 0)
            literal += ',';
        literal += '"';
        for (char c : texts[i]) {
            if (c == '"' || c == '\\')
                literal += '\\';
            literal += c;
        }
        literal += '"';
    }
    literal += '}';
    Push(std::move(literal), 0);
    return *this;
}

PostgresParams& PostgresParams::AddIntArray(const std::vector<std::int64_t>& values) {
    std::string literal = "{";
    for (std::size_t i = 0; i < values.size(); ++i)
        literal += (i > 0 ? "," : "") + std::to_string(values[i]);
    literal += '}';
    Push(std::move(literal), 0);
    return *this;
}

std::int64_t PostgresResult::Int(int row, int column) const {
    const char* text = PQgetvalue(_result.get(), row, column);
    std::int64_t value = 0;
    const char* end = text + PQgetlength(_result.get(), row, column);
    if (std::from_chars(text, end, value).ec != std::errc())
        throw PostgresError("", std::string("not an integer: ") + text);
    return value;
}

std::string PostgresResult::Text(int row, int column) const {
    return std::string(PQgetvalue(_result.get(), row, column),
                       static_cast<std::size_t>(PQgetlength(_result.get(), row, column)));
}

bool PostgresResult::IsNull(int row, int column) const {
    return PQgetisnull(_result.get(), row, column) != 0;
}

std::int64_t PostgresResult::Changed() const {
    const char* text = PQcmdTuples(_result.get());
    return *text ? std::stoll(text) : 0;
}

PostgresConnection::PostgresConnection(const std::string& url) {
    _conn = PQconnectdb(url.c_str());
    if (PQstatus(_conn) != CONNECTION_OK) {
        std::string message = ErrorOf(nullptr, _conn);
        PQfinish(_conn);
        _conn = nullptr;
        throw PostgresError("", "cannot connect to " + RedactPostgresUrl(url) + ": " + message);
    }
    // Notices ("already exists, skipping") are no errors and would only fill the log.
    PQsetNoticeProcessor(
        _conn, [](void*, const char*) {}, nullptr);
    // Money is answered only once its commit is on disk, whatever the server's default; writes
    // that may be lost in a crash of the database server ask for less themselves. A lock held
    // by a stalled peer, or a statement that runs away, fails its call instead of holding it.
    Exec(
        "SET synchronous_commit = on; SET lock_timeout = '10s'; SET statement_timeout = '30s'; "
        "SET idle_in_transaction_session_timeout = '60s'; SET application_name = "
        "'bumper-backend'");
}

PostgresConnection::~PostgresConnection() {
    if (_conn)
        PQfinish(_conn);
}

PostgresResult PostgresConnection::Query(const char* sql, const PostgresParams& params) {
    auto it = _prepared.find(sql);
    if (it == _prepared.end()) {
        std::string name = "s" + std::to_string(_prepared.size());
        PGresult* prepared = PQprepare(_conn, name.c_str(), sql, 0, nullptr);
        Check(prepared, _conn);
        PQclear(prepared);
        it = _prepared.emplace(sql, std::move(name)).first;
    }
    PGresult* result = PQexecPrepared(_conn, it->second.c_str(), params.Count(), params.Values(),
                                      params.Lengths(), params.Formats(), 0);
    Check(result, _conn);
    return PostgresResult(result);
}

void PostgresConnection::Exec(const char* sql) {
    PGresult* result = PQexec(_conn, sql);
    Check(result, _conn);
    PQclear(result);
}

bool PostgresConnection::Healthy() const {
    return PQstatus(_conn) == CONNECTION_OK && PQtransactionStatus(_conn) == PQTRANS_IDLE;
}

PostgresPool::PostgresPool(std::string url, std::size_t size)
    : _url(std::move(url)), _size(size == 0 ? 1 : size) {}

PostgresPool::Lease PostgresPool::Acquire() {
    {
        std::unique_lock lock(_mutex);
        _freed.wait(lock, [this] { return !_idle.empty() || _open < _size; });
        if (!_idle.empty()) {
            auto connection = std::move(_idle.back());
            _idle.pop_back();
            return Lease(*this, std::move(connection));
        }
        ++_open;
    }
    try {
        return Lease(*this, std::make_unique<PostgresConnection>(_url));
    } catch (...) {
        {
            std::lock_guard lock(_mutex);
            --_open;
        }
        _freed.notify_one();
        throw;
    }
}

void PostgresPool::DropIdle() {
    std::vector<std::unique_ptr<PostgresConnection>> dropped;
    {
        std::lock_guard lock(_mutex);
        _open -= _idle.size();
        dropped.swap(_idle);
    }
    _freed.notify_all();
}

void PostgresPool::Release(std::unique_ptr<PostgresConnection> connection) {
    {
        std::lock_guard lock(_mutex);
        if (connection && connection->Healthy())
            _idle.push_back(std::move(connection));
        else
            --_open;
    }
    _freed.notify_one();
    // A broken one is dropped here, outside the lock.
}

}  // namespace Services::Backend
