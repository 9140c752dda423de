/*
 * Checks the reader of room messages against the writer and against packets built by hand. A
 * packet is one id byte followed by a MessagePack array of fields, which the reader hands out one
 * after another. It takes the sending side and the channel along with the bytes, since a message
 * can be refused for either. A failure sets a flag that stays set, and from then on reads give
 * empty values, so callers can read several fields and check once.
 */
#include "protocol/rooms/Reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

#include "protocol/rooms/ValueMsgpack.h"
#include "protocol/rooms/Writer.h"

namespace Protocol::Rooms {
namespace {

// Builds a packet without the Writer, so that a body can break rules on purpose: the id byte
// first, then whatever the callback packs.
std::vector<std::uint8_t> Raw(MessageId id, const std::function<void(Packer&)>& body) {
    ByteBuffer buffer;
    buffer.Bytes.push_back(static_cast<std::uint8_t>(id));
    Packer packer(buffer);
    body(packer);
    return buffer.Bytes;
}

// MessagePack strings take two calls, the header with the length and then the bytes; leaving out
// the second would make the packet malformed in a way the case did not intend.
void PackString(Packer& packer, std::string_view text) {
    packer.pack_str(static_cast<std::uint32_t>(text.size()));
    packer.pack_str_body(text.data(), static_cast<std::uint32_t>(text.size()));
}

TEST(Reader, ReadsBackWhatTheWriterWrote) {
    // Mixes the value kinds, among them a nested map and a null, so that one comparison covers the
    // type tags as well as the contents.
    const Value payload(ValueArray{Value(Float3{1.5f, -2, 0}), Value(std::int32_t{7}),
                                   Value(std::uint8_t{2}), Value("nick"), Value(true), Value(0.25f),
                                   Value(ValueMap{{"RT", Value(std::int32_t{-3})}}), Value()});
    Writer writer(MessageId::RaiseEvent);
    const std::int32_t targets[] = {2, 4};
    // The writer's calls set the field order, and the reads below have to follow it.
    writer.Int(200).IntList(targets).AnyValue(payload);

    Reader reader(writer.Bytes(), Sender::Client, Channel::Reliable);
    ASSERT_TRUE(reader.Ok()) << reader.Error();
    EXPECT_EQ(reader.Id(), MessageId::RaiseEvent);
    EXPECT_EQ(reader.Int(), 200);
    EXPECT_EQ(reader.IntList(), (std::vector<std::int32_t>{2, 4}));
    const Value back = reader.AnyValue();
    EXPECT_EQ(back, payload) << back.ToString();
    // a byte and an integer stay distinct types across the wire
    EXPECT_TRUE((*back.Get<ValueArray>())[2].Is<std::uint8_t>());
    EXPECT_TRUE((*back.Get<ValueArray>())[1].Is<std::int32_t>());
    EXPECT_TRUE(reader.Ok());
}

TEST(Reader, RelaysARawFieldUnchanged) {
    Writer sent(MessageId::RaiseEvent);
    sent.Int(1).IntList({}).AnyValue(Value(ValueArray{Value(Float3{1, 2, 3})}));
    Reader in(sent.Bytes(), Sender::Client, Channel::Reliable);
    const int code = in.Int();
    // Fields are read by position, so the target list has to be passed over before the payload
    // comes up.
    in.IntList();
    Writer relay(MessageId::Event);
    // The payload's bytes go from one message into the other without being decoded; the field kind
    // tells the writer what they stand for.
    relay.Int(code).Int(3).Raw(in.Raw(), FieldKind::Value);
    Reader out(relay.Bytes(), Sender::Server, Channel::Reliable);
    ASSERT_TRUE(out.Ok()) << out.Error();
    EXPECT_EQ(out.Int(), 1);
    EXPECT_EQ(out.Int(), 3);
    EXPECT_EQ(out.AnyValue(), Value(ValueArray{Value(Float3{1, 2, 3})}));
}

TEST(Reader, AWholeValuedFloatStaysAFloatAcrossTheWire) {
    // Whole values are where a float could pass for an integer; 3e9 does not even fit 32 bits.
    for (const float f : {0.f, -0.f, 1.f, -2.f, 100.f, 3e9f, -5e10f, 0.5f}) {
        Writer writer(MessageId::SetRoomProperties);
        writer.Table({{"f", Value(f)}});
        Reader reader(writer.Bytes(), Sender::Client, Channel::Reliable);
        ASSERT_TRUE(reader.Ok()) << f << ": " << reader.Error();
        const Value back = reader.Table().at("f");
        // The type is checked before the value, since Get would have no float to give if the
        // number had come back as an integer.
        ASSERT_TRUE(back.Is<float>()) << f << " came back as " << back.ToString();
        EXPECT_EQ(*back.Get<float>(), f);

        // and as the server relays an event payload, without decoding it
        Writer sent(MessageId::RaiseEvent);
        // Wrapped in an array, so that the float is checked as a nested element too.
        sent.Int(1).IntList({}).AnyValue(Value(ValueArray{Value(f)}));
        Reader in(sent.Bytes(), Sender::Client, Channel::Reliable);
        in.Int();
        in.IntList();
        Writer relay(MessageId::Event);
        relay.Int(1).Int(2).Raw(in.Raw(), FieldKind::Value);
        Reader out(relay.Bytes(), Sender::Server, Channel::Reliable);
        out.Int();
        out.Int();
        EXPECT_EQ(out.AnyValue(), Value(ValueArray{Value(f)})) << f << " relayed";
        EXPECT_TRUE(out.Ok()) << f << ": " << out.Error();
    }
}

// A packet that must be refused. The defaults describe a client on the reliable channel, so a row
// names the side or channel just where that is what is wrong.
struct BadCase {
    const char* Name;
    std::vector<std::uint8_t> Packet;
    Sender From = Sender::Client;
    Channel On = Channel::Reliable;
};

// Collects the malformed packets. Most start from an otherwise well-formed message and spoil one
// thing, so that a refusal points at the rule the case is named after.
std::vector<BadCase> BadCases() {
    std::vector<BadCase> cases;
    // A Hello with the right shape of two fields, so that a case can vary the version or the text
    // alone.
    auto hello = [](std::int64_t version, std::string game) {
        return Raw(MessageId::Hello, [=](Packer& p) {
            p.pack_array(2);
            p.pack_int64(version);
            PackString(p, game);
        });
    };
    cases.push_back({"empty", {}});
    // Count comes as an id that no message has; 0x90 is an empty MessagePack array, so the body
    // itself parses.
    cases.push_back({"unknown id", {static_cast<std::uint8_t>(MessageId::Count), 0x90}});
    cases.push_back({"id 255", {255, 0x90}});
    // 0x93 announces three elements, but a single one follows.
    cases.push_back({"truncated body", {static_cast<std::uint8_t>(MessageId::Hello), 0x93, 0x01}});
    // MessagePack leaves the byte 0xc1 unused, so no valid body can start with it.
    cases.push_back({"garbage body", {static_cast<std::uint8_t>(MessageId::Hello), 0xc1, 0xc1}});
    cases.push_back({"trailing bytes", [&] {
                         // Takes a valid packet and adds one byte: a body that parses must also
                         // end where the packet ends.
                         auto p = hello(1, "v1");
                         p.push_back(0);
                         return p;
                     }()});
    cases.push_back({"body not an array", Raw(MessageId::Hello, [](Packer& p) { p.pack_int(1); })});
    cases.push_back({"too few fields", Raw(MessageId::Hello, [](Packer& p) {
                         p.pack_array(1);
                         p.pack_int(1);
                     })});
    cases.push_back({"int out of range", hello(-1, "v1")});
    // One more than the 64 characters that the edge test below accepts.
    cases.push_back({"string too long", hello(1, std::string(65, 'v'))});
    cases.push_back({"string too short", hello(1, "")});
    cases.push_back({"wrong kind", Raw(MessageId::Hello, [](Packer& p) {
                         p.pack_array(2);
                         // The text "1" where an integer is due: it is not converted.
                         PackString(p, "1");
                         PackString(p, "v");
                     })});
    // The bytes of this case and the next are a valid Hello; just the side or the channel makes
    // them wrong.
    cases.push_back({"from the wrong side", hello(1, "v1"), Sender::Server});
    cases.push_back({"on the wrong channel", hello(1, "v1"), Sender::Client, Channel::Unreliable});
    // A RaiseEvent with code 1 and no targets, so that the payload is the one part left to go
    // wrong.
    auto event = [](const std::function<void(Packer&)>& payload) {
        return Raw(MessageId::RaiseEvent, [=](Packer& p) {
            p.pack_array(3);
            p.pack_int(1);
            p.pack_array(0);
            payload(p);
        });
    };
    cases.push_back(
        {"payload integer past 32 bits", event([](Packer& p) { p.pack_int64(1LL << 40); })});
    cases.push_back({"payload binary", event([](Packer& p) {
                         p.pack_bin(1);
                         p.pack_bin_body("x", 1);
                     })});
    cases.push_back({"payload unknown extension", event([](Packer& p) {
                         p.pack_ext(1, 9);
                         p.pack_ext_body("x", 1);
                     })});
    // Type and length are right for a Float3, three floats of 4 bytes, so the refusal has to come
    // from looking at the numbers.
    cases.push_back({"payload vector of NaN", event([](Packer& p) {
                         const float nan = std::nanf("");
                         char data[12];
                         for (int i = 0; i < 3; ++i)
                             std::memcpy(data + 4 * i, &nan, 4);
                         p.pack_ext(12, Float3ExtType);
                         p.pack_ext_body(data, 12);
                     })});
    cases.push_back({"payload nested too deep", event([](Packer& p) {
                         // One level more than the limit: each array holds the next, and the
                         // innermost holds nil.
                         for (int i = 0; i < MaxValueDepth + 1; ++i)
                             p.pack_array(1);
                         p.pack_nil();
                     })});
    cases.push_back({"payload map with integer key", event([](Packer& p) {
                         p.pack_map(1);
                         p.pack_int(1);
                         p.pack_int(1);
                     })});
    cases.push_back({"target actor 0", Raw(MessageId::RaiseEvent, [](Packer& p) {
                         p.pack_array(3);
                         p.pack_int(1);
                         p.pack_array(1);
                         p.pack_int(0);
                         p.pack_nil();
                     })});
    cases.push_back({"event code 256", Raw(MessageId::RaiseEvent, [](Packer& p) {
                         p.pack_array(3);
                         // 256 is the first code that no longer fits a byte.
                         p.pack_int(256);
                         p.pack_array(0);
                         p.pack_nil();
                     })});
    cases.push_back(
        {"view id outside every actor's range", Raw(MessageId::DestroyObject, [](Packer& p) {
             p.pack_array(1);
             p.pack_int(5);
         })});
    // 0xdd starts an array with a 32-bit count, here 0x7fffffff or 2,147,483,647 elements, with
    // one byte behind it. Reserving memory by the claimed count would ask for far more than the
    // packet could fill.
    cases.push_back({"array claims more elements than sent",
                     {static_cast<std::uint8_t>(MessageId::Hello), 0xdd, 0x7f, 0xff, 0xff, 0xff}});
    return cases;
}

TEST(Reader, RefusesEveryMalformedMessageAndStaysRefused) {
    // The case's name goes with each check, as one loop covers all the packets.
    for (const auto& c : BadCases()) {
        Reader reader(c.Packet, c.From, c.On);
        EXPECT_FALSE(reader.Ok()) << c.Name;
        EXPECT_FALSE(reader.Error().empty()) << c.Name;
        // the flag is sticky: reads give empty values and never clear it
        EXPECT_EQ(reader.Int(), 0) << c.Name;
        EXPECT_EQ(reader.String(), "") << c.Name;
        EXPECT_TRUE(reader.AnyValue().IsNull()) << c.Name;
        EXPECT_FALSE(reader.Ok()) << c.Name;
    }
}

TEST(Reader, ReadingAcrossFieldsSetsTheStickyFlag) {
    Writer writer(MessageId::Hello);
    writer.Int(ProtocolVersion).String("v1");
    Reader reader(writer.Bytes(), Sender::Client, Channel::Reliable);
    ASSERT_TRUE(reader.Ok());
    // A read of the wrong kind gives an empty value instead of throwing, and sets the flag.
    EXPECT_EQ(reader.String(), "");  // field 0 is an Int
    EXPECT_FALSE(reader.Ok());
    // This field does hold an integer, but after the failed read the result is 0 and no longer the
    // version that was sent.
    EXPECT_EQ(reader.Int(), 0);
    EXPECT_FALSE(reader.Ok());
}

// The counterpart of the refused cases: the smallest and largest values that must still pass, such
// as a version of 0 next to the refused -1 and a text of 64 characters next to the refused 65.
TEST(Reader, AcceptsTheEdgesOfEachRange) {
    Writer low(MessageId::Hello);
    low.Int(0).String("v");
    EXPECT_TRUE(Reader(low.Bytes(), Sender::Client, Channel::Reliable).Ok());
    Writer high(MessageId::Hello);
    high.Int(INT32_MAX).String(std::string(64, 'v'));
    Writer join(MessageId::JoinOrCreate);
    join.String(std::string(128, 'r')).Int(255).Bool(true).String(std::string(64, 'n')).Bool(false);
    EXPECT_TRUE(Reader(join.Bytes(), Sender::Client, Channel::Reliable).Ok());
    EXPECT_TRUE(Reader(high.Bytes(), Sender::Client, Channel::Reliable).Ok());
    Writer view(MessageId::DestroyObject);
    // The last id of the highest actor: ids come in blocks of ViewIdsPerActor, so the next block's
    // start less one. The product is taken in 64 bits so that it cannot overflow an int.
    view.Int(std::int64_t{MaxActorNumber + 1} * ViewIdsPerActor - 1);
    EXPECT_TRUE(Reader(view.Bytes(), Sender::Client, Channel::Reliable).Ok());
}

}  // namespace
}  // namespace Protocol::Rooms
