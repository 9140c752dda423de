/*
 * Sets up the servers, clients and shared folder for tests that run whole programs against each
 * other. SetUp starts the servers and keeps the addresses they report; Client then puts those
 * addresses on the command line of each program it launches, so it is of use only after SetUp.
 * Tests drive the returned process through its log, while the fixture keeps ownership until
 * TearDown.
 */
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "support/ChildProcess.h"
#include "support/ServerProgram.h"

namespace TestSupport {

/// A `bumper-rooms` program of one worker, with a `bumper-backend` on a database in the data
/// folder if asked, and headless `bumper` clients against them, each of its own profile in that
/// folder, with its log on the pipe.
class RoomsAndClients : public ::testing::Test {
protected:
    // With Embedded no backend program is started and clients get no --backend argument.
    enum class Backend { Embedded, Program };

    explicit RoomsAndClients(const std::string& folderName, Backend backend = Backend::Embedded)
        : dataDir(std::filesystem::temp_directory_path() /
                  (folderName + "-" + std::to_string(::getpid()))),
          _backend(backend) {}

    void SetUp() override {
        std::filesystem::create_directories(dataDir);
        if (_backend == Backend::Program) {
            // Port 0 lets the system pick a free port, so parallel tests do not collide; the
            // address actually bound comes back in db.Address.
            auto db = ServerProgram::Start(
                "bumper-backend",
                {"--listen", "127.0.0.1:0", "--db", BackendDb().string(), "--seed",
                 std::string(BUMPER_SOURCE_DIR) + "/assets/backend", "--quiet"});
            backend = std::move(db.Process);
            backendAddress = db.Address;
            // A fatal failure in SetUp makes gtest skip the test body, but TearDown still runs and
            // cleans up.
            ASSERT_FALSE(backendAddress.empty()) << "bumper-backend printed no address";
        }
        auto server =
            ServerProgram::Start("bumper-rooms", {"--listen", "127.0.0.1:0", "--workers", "1"});
        rooms = std::move(server.Process);
        address = server.Address;
        ASSERT_FALSE(address.empty()) << "bumper-rooms printed no address";
    }
    void TearDown() override {
        // Clients go before the servers they talk to, and the folder goes last, when the processes
        // holding files in it have been released.
        clients.clear();
        rooms.reset();
        backend.reset();
        std::filesystem::remove_all(dataDir);
    }

    /// A client that takes `role` (--play: presses Play as a player would; --bot: plays as a bot).
    ChildProcess& Client(const std::string& profile, const std::vector<std::string>& extra,
                         const std::string& role = "--play") {
        std::vector<std::string> args{std::string(BUMPER_BINARY_DIR) + "/bin/bumper",
                                      "--headless",
                                      "--data-dir",
                                      dataDir.string(),
                                      "--profile",
                                      profile,
                                      "--rooms",
                                      address,
                                      role};
        if (backend) {
            args.push_back("--backend");
            args.push_back("http://" + backendAddress);
        }
        args.insert(args.end(), extra.begin(), extra.end());
        // Held by pointer, so references handed out earlier stay valid when the vector grows with
        // later clients.
        clients.push_back(std::make_unique<ChildProcess>(
            args, ChildProcess::Options().Pipe(ChildProcess::Stream::Stderr,
                                               ChildProcess::Other::DevNull)));
        return *clients.back();
    }

    // Also used by tests that point bumper-admin at the same database.
    std::filesystem::path BackendDb() const { return dataDir / "backend.db"; }

    std::filesystem::path dataDir;
    std::unique_ptr<ChildProcess> rooms;
    std::string address;
    std::vector<std::unique_ptr<ChildProcess>> clients;
    std::unique_ptr<ChildProcess> backend;  // with Backend::Program
    std::string backendAddress;

private:
    Backend _backend;
};

}  // namespace TestSupport
