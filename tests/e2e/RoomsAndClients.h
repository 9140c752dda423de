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

/// A `bumper-rooms` program of one worker and headless `bumper` clients that press Play against
/// it, each of its own profile in a data folder of the test, with its log on the pipe.
class RoomsAndClients : public ::testing::Test {
protected:
    explicit RoomsAndClients(const std::string& folderName)
        : dataDir(std::filesystem::temp_directory_path() /
                  (folderName + "-" + std::to_string(::getpid()))) {}

    void SetUp() override {
        std::filesystem::create_directories(dataDir);
        auto server =
            ServerProgram::Start("bumper-rooms", {"--listen", "127.0.0.1:0", "--workers", "1"});
        rooms = std::move(server.Process);
        address = server.Address;
        ASSERT_FALSE(address.empty()) << "bumper-rooms printed no address";
    }
    void TearDown() override {
        clients.clear();
        rooms.reset();
        std::filesystem::remove_all(dataDir);
    }

    ChildProcess& Client(const std::string& profile, const std::vector<std::string>& extra) {
        std::vector<std::string> args{std::string(BUMPER_BINARY_DIR) + "/bin/bumper",
                                      "--headless",
                                      "--data-dir",
                                      dataDir.string(),
                                      "--profile",
                                      profile,
                                      "--rooms",
                                      address,
                                      "--play"};
        args.insert(args.end(), extra.begin(), extra.end());
        clients.push_back(std::make_unique<ChildProcess>(
            args, ChildProcess::Options().Pipe(ChildProcess::Stream::Stderr,
                                               ChildProcess::Other::DevNull)));
        return *clients.back();
    }

    std::filesystem::path dataDir;
    std::unique_ptr<ChildProcess> rooms;
    std::string address;
    std::vector<std::unique_ptr<ChildProcess>> clients;
};

}  // namespace TestSupport
