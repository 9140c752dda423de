#include "services/rooms/Matchmaker.h"

#include <gtest/gtest.h>

#include <set>

namespace Services::Rooms {
namespace {

std::uint64_t FnvOf(std::string_view version, std::string_view room) {
    std::string key(version);
    key.push_back('\0');
    key += room;
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (unsigned char c : key)
        hash = (hash ^ c) * 0x100000001b3ull;
    return hash;
}

TEST(Matchmaker, PlacesARoomByAStableHashOfVersionAndName) {
    // FNV-1a 64 of "1.0", a zero byte and "room_1_0": fixed across runs and machines.
    EXPECT_EQ(Matchmaker::WorkerFor("1.0", "room_1_0", 1ull << 63),
              FnvOf("1.0", "room_1_0") % (1ull << 63));
    std::set<std::size_t> used;
    for (int i = 0; i < 64; ++i) {
        const std::size_t worker = Matchmaker::WorkerFor("1.0", "room_" + std::to_string(i), 4);
        ASSERT_LT(worker, 4u);
        used.insert(worker);
    }
    EXPECT_EQ(used.size(), 4u);  // rooms spread over every worker
    // The version is part of the key, and the separator keeps ("1", "0x") apart from ("10", "x").
    std::set<std::size_t> versions;
    for (const char* version : {"1", "2", "3", "4", "5", "6", "7", "8"}) {
        versions.insert(Matchmaker::WorkerFor(version, "room", 1u << 20));
    }
    EXPECT_EQ(versions.size(), 8u);
    EXPECT_NE(Matchmaker::WorkerFor("1", "0x", 1u << 20),
              Matchmaker::WorkerFor("10", "x", 1u << 20));
    EXPECT_EQ(Matchmaker::WorkerFor("1.0", "room", 0), 0u);
}

}  // namespace
}  // namespace Services::Rooms
