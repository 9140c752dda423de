#pragma once

#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "support/ChildProcess.h"

namespace TestSupport {

/// A server program of the build (bumper-rooms, bumper-backend) started on ephemeral ports, and
/// the address it printed as "listening on HOST:PORT"; its output is drained from then on.
struct ServerProgram {
    std::unique_ptr<ChildProcess> Process;
    std::string Address;  // empty when it printed none within the deadline

    static ServerProgram Start(const std::string& program, std::vector<std::string> arguments,
                               double seconds = 30) {
        ServerProgram server;
        arguments.insert(arguments.begin(), std::string(BUMPER_BINARY_DIR) + "/bin/" + program);
        server.Process = std::make_unique<ChildProcess>(
            std::move(arguments), ChildProcess::Options().Pipe(ChildProcess::Stream::Stdout,
                                                               ChildProcess::Other::DevNull));
        const std::regex listening(R"(listening on (127\.0\.0\.1:\d+))");
        for (std::string line;
             server.Address.empty() && !(line = server.Process->ReadLine(seconds)).empty();) {
            std::smatch match;
            if (std::regex_search(line, match, listening))
                server.Address = match[1].str();
        }
        server.Process->KeepDrained();
        return server;
    }
};

}  // namespace TestSupport
