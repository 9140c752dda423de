// libFuzzer target: the room protocol's Reader on any bytes from any side and channel (the
// first input byte picks them). A message must be refused with a reason or pass whole: every
// field then reads without error, writes back to a message that reads back to the same fields,
// and a relayed event payload reads on the other side as it was sent.
// Run: configure build-fuzz as fuzz/run.sh does, build room-message-fuzz, then
//   build-fuzz/bin/room-message-fuzz CORPUS_DIR -max_len=4096 -max_total_time=300
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "protocol/rooms/Reader.h"
#include "protocol/rooms/Writer.h"

namespace {

using namespace Protocol::Rooms;

struct Field {
    std::int32_t Int = 0;
    bool Bool = false;
    std::string String;
    Float3 Vector;
    std::vector<std::int32_t> IntList;
    Value Any;
    Properties Table;
    bool operator==(const Field&) const = default;
};

[[noreturn]] void Fail(const char* what, const std::string& detail) {
    std::fprintf(stderr, "%s: %s\n", what, detail.c_str());
    std::abort();
}

std::vector<Field> ReadAll(Reader& reader) {
    std::vector<Field> fields;
    for (const FieldSpec& spec : reader.Spec()->Fields) {
        Field field;
        switch (spec.Kind) {
            case FieldKind::Int:
                field.Int = reader.Int();
                break;
            case FieldKind::Bool:
                field.Bool = reader.Bool();
                break;
            case FieldKind::String:
                field.String = reader.String();
                break;
            case FieldKind::Vector:
                field.Vector = reader.Vector();
                break;
            case FieldKind::IntList:
                field.IntList = reader.IntList();
                break;
            case FieldKind::Value:
                field.Any = reader.AnyValue();
                break;
            case FieldKind::Properties:
                field.Table = reader.Table();
                break;
        }
        fields.push_back(std::move(field));
    }
    return fields;
}

std::vector<std::uint8_t> WriteAll(MessageId id, const std::vector<Field>& fields) {
    Writer writer(id);
    const auto& specs = Describe(id).Fields;
    for (std::size_t i = 0; i < specs.size(); ++i) {
        const Field& field = fields[i];
        switch (specs[i].Kind) {
            case FieldKind::Int:
                writer.Int(field.Int);
                break;
            case FieldKind::Bool:
                writer.Bool(field.Bool);
                break;
            case FieldKind::String:
                writer.String(field.String);
                break;
            case FieldKind::Vector:
                writer.Vector(field.Vector);
                break;
            case FieldKind::IntList:
                writer.IntList(field.IntList);
                break;
            case FieldKind::Value:
                writer.AnyValue(field.Any);
                break;
            case FieldKind::Properties:
                writer.Table(field.Table);
                break;
        }
    }
    return writer.Bytes();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    const Sender from = (data[0] & 1) ? Sender::Server : Sender::Client;
    const Channel channel = (data[0] & 2) ? Channel::Unreliable : Channel::Reliable;
    const std::span<const std::uint8_t> packet(data + 1, size - 1);

    Reader reader(packet, from, channel);
    if (!reader.Ok()) {
        if (reader.Error().empty())
            Fail("refused without a reason", "");
        return 0;
    }
    const std::vector<Field> fields = ReadAll(reader);
    if (!reader.Ok())
        Fail("a checked message failed while read", reader.Error());

    const std::vector<std::uint8_t> written = WriteAll(reader.Id(), fields);
    Reader again(written, from, channel);
    if (!again.Ok())
        Fail("written message does not read back", again.Error());
    if (ReadAll(again) != fields)
        Fail("written message reads back different", std::string(reader.Spec()->Name));

    if (reader.Id() == MessageId::RaiseEvent) {
        // What the server relays without decoding, the receiving client must accept.
        Reader in(packet, from, channel);
        const std::int32_t code = in.Int();
        in.IntList();
        Writer relay(MessageId::Event);
        relay.Int(code).Int(1).Raw(in.Raw(), FieldKind::Value);
        Reader out(relay.Bytes(), Sender::Server, channel);
        if (!out.Ok())
            Fail("relayed event refused", out.Error());
        out.Int();
        out.Int();
        if (!(out.AnyValue() == fields[2].Any))
            Fail("relayed event payload changed", fields[2].Any.ToString());
    }
    return 0;
}
