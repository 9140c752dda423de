/*
 * Gives a test a PostgreSQL database of its own on a shared server. The server's URL is read from
 * a file in the build tree; when that yields nothing, the constructor returns early, Url stays
 * empty and Available() tells the test to skip. Otherwise the database is created over a short
 * administrative connection, Url is derived from the server's URL, and the destructor drops the
 * database again.
 */
#pragma once

#include <libpq-fe.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

namespace BackendTest {

/// The URL of the run's throwaway PostgreSQL server, which ctest starts before the backend's
/// tests (scripts/postgres-test-server.sh); empty when there is none.
inline std::string PostgresTestUrl() {
    std::ifstream in(std::filesystem::path(BUMPER_BINARY_DIR) / "postgres-test" / "url");
    std::string url;
    std::getline(in, url);
    return url;
}

inline const char* kNoPostgres =
    "no PostgreSQL test server: ctest starts one, or run scripts/postgres-test-server.sh start "
    "BUILD_DIR/postgres-test";

/// A new empty database on the test server, dropped when done.
class PostgresTestDatabase {
public:
    PostgresTestDatabase() {
        const std::string server = PostgresTestUrl();
        if (server.empty())
            return;
        // The process id keeps test programs running side by side apart, and the counter keeps
        // databases of one process apart: test_4711_0, then test_4711_1.
        static std::atomic<int> counter{0};
        _name = "test_" + std::to_string(::getpid()) + "_" + std::to_string(counter++);
        Admin(server, "DROP DATABASE IF EXISTS " + _name);
        Admin(server, "CREATE DATABASE " + _name);
        // "/postgres" is 9 characters, so the second substr starts at the "?" and keeps the
        // parameters: ".../postgres?host=/tmp" becomes ".../test_4711_0?host=/tmp".
        const auto slash = server.find("/postgres?");
        Url = server.substr(0, slash) + "/" + _name + server.substr(slash + 9);
        _server = server;
    }
    ~PostgresTestDatabase() {
        if (!_server.empty()) {
            try {
                // FORCE ends connections still open to the database, which would otherwise make
                // the drop fail. An exception must not leave a destructor, hence the empty catch.
                Admin(_server, "DROP DATABASE IF EXISTS " + _name + " WITH (FORCE)");
            } catch (const std::exception&) {
            }
        }
    }
    PostgresTestDatabase(const PostgresTestDatabase&) = delete;
    PostgresTestDatabase& operator=(const PostgresTestDatabase&) = delete;

    bool Available() const { return !Url.empty(); }
    std::string Url;

    /// Runs one statement on the database (checks made from outside the store).
    std::string Scalar(const std::string& sql) const {
        PGconn* conn = PQconnectdb(Url.c_str());
        PGresult* result = PQexec(conn, sql.c_str());
        std::string value;
        const bool ok =
            PQresultStatus(result) == PGRES_TUPLES_OK || PQresultStatus(result) == PGRES_COMMAND_OK;
        if (ok && PQntuples(result) > 0)
            value = PQgetvalue(result, 0, 0);
        // The text belongs to the connection, so it is copied before PQfinish frees it.
        const std::string error = PQerrorMessage(conn);
        PQclear(result);
        PQfinish(conn);
        if (!ok)
            throw std::runtime_error(sql + ": " + error);
        return value;
    }

private:
    static void Admin(const std::string& url, const std::string& sql) {
        PGconn* conn = PQconnectdb(url.c_str());
        PQsetNoticeProcessor(conn, [](void*, const char*) {}, nullptr);
        if (PQstatus(conn) != CONNECTION_OK) {
            const std::string error = PQerrorMessage(conn);
            PQfinish(conn);
            throw std::runtime_error("test server: " + error);
        }
        PGresult* result = PQexec(conn, sql.c_str());
        const bool ok = PQresultStatus(result) == PGRES_COMMAND_OK;
        const std::string error = PQerrorMessage(conn);
        PQclear(result);
        PQfinish(conn);
        if (!ok)
            throw std::runtime_error(sql + ": " + error);
    }

    std::string _server;
    std::string _name;
};

}  // namespace BackendTest
