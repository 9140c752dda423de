// The per-message cost a worker pays to check and relay one event.
#include <benchmark/benchmark.h>

#include "protocol/rooms/Reader.h"
#include "protocol/rooms/Writer.h"

namespace {

using namespace Protocol::Rooms;

// The fields go in the order CheckAndRelayEvent reads them: code, list, payload.
std::vector<std::uint8_t> GameEvent() {
    Writer event(MessageId::RaiseEvent);
    event.Int(0).IntList({}).AnyValue(
        Value(ValueArray{Value(Float3{12.5f, -3, 0}), Value(std::int32_t{3})}));
    return event.Bytes();
}

void CheckAndRelayEvent(benchmark::State& state) {
    const auto packet = GameEvent();
    for (auto _ : state) {
        Reader in(packet, Sender::Client, Channel::Reliable);
        const std::int32_t code = in.Int();
        // The list is not used, but it has to be read to bring the reader to the payload.
        in.IntList();
        Writer out(MessageId::Event);
        // Raw hands the payload over as bytes, so relaying skips the decoding that
        // DecodeEventPayload measures.
        out.Int(code).Int(2).Raw(in.Raw(), FieldKind::Value);
        benchmark::DoNotOptimize(out.Bytes().data());
    }
}
BENCHMARK(CheckAndRelayEvent);

void DecodeEventPayload(benchmark::State& state) {
    Writer event(MessageId::Event);
    // An Event carries two numbers before its payload, where RaiseEvent has a number and a list;
    // both Int reads below are needed to reach the value.
    event.Int(0).Int(2).AnyValue(
        Value(ValueArray{Value(Float3{12.5f, -3, 0}), Value(std::int32_t{3})}));
    const auto packet = event.Bytes();
    for (auto _ : state) {
        Reader in(packet, Sender::Server, Channel::Reliable);
        in.Int();
        in.Int();
        benchmark::DoNotOptimize(in.AnyValue());
    }
}
BENCHMARK(DecodeEventPayload);

}  // namespace
