/*
 * Checks how a tagged JSON document becomes a DataHolder with typed records and how it is written
 * back. The helpers build documents as text, ParseOk reads them, and the tests then look records
 * up by class or compare the written text with the expected one. The type tag decides which class
 * an element gets, and ConfigRegistry is where the record classes are created by name. Further
 * tests fix the error messages, the defaults of absent fields and the price rules of ShopItem.
 */
#include "game/player/configs/DataHolder.h"

#include <gtest/gtest.h>

#include <string>

#include "game/player/configs/AdsConfig.h"
#include "game/player/configs/AttributesList.h"
#include "game/player/configs/ConfigRegistry.h"
#include "game/player/configs/ConnectionConfig.h"
#include "game/player/configs/LevelConfig.h"
#include "game/player/configs/NetworkConfig.h"
#include "game/player/configs/PlayerConfig.h"
#include "game/player/configs/PurchaseList.h"
#include "game/player/configs/SkillsKindList.h"
#include "game/player/configs/StaticDataHolder.h"
#include "game/util/SerializeHelper.h"

using namespace CoreEngine::Scripts::Configs;
using CoreEngine::Scripts::Modules::Game::Configs::NetworkConfig;
using CoreEngine::Scripts::Modules::Shop::ShopItem;
using CoreEngine::Scripts::Utils::SerializeHelper;

namespace {

// Wraps elements that are already joined by commas. An empty string gives a holder with an empty
// list.
std::string Holder(const std::string& elements) {
    return R"({"_type":"CoreEngine.Scripts.Configs.DataHolder, BumperRally","_list":[)" + elements +
           "]}";
}

// The members text must be empty or start with its own comma, as none is added here. Tagged("X",
// R"(,"N":1)") gives {"_type":"X, BumperRally","N":1}.
std::string Tagged(const std::string& className, const std::string& members) {
    return R"({"_type":")" + className + R"(, BumperRally")" + members + "}";
}

// For input that is expected to be valid. A failed parse is recorded with its error and an empty
// holder is returned, so the caller can use the result without a null check; lookups on it then
// find nothing.
std::shared_ptr<DataHolder> ParseOk(const std::string& text) {
    auto parsed = SerializeHelper::Parse<DataHolder>(text);
    EXPECT_TRUE(parsed.Ok()) << (parsed.Ok() ? "" : parsed.ErrorText());
    return parsed.Ok() ? parsed.Value() : std::make_shared<DataHolder>();
}

}  // namespace

TEST(DataHolder, GetConfigFindsTheFirstRecordOfAClassOrNothing) {
    // The two LevelConfig records differ only in MaxLevel, so the value 3 shows that the earlier
    // one was found. The record between them shows that the search goes by class and not by
    // position.
    auto holder =
        ParseOk(Holder(Tagged("CoreEngine.Scripts.Configs.LevelConfig", R"(,"MaxLevel":3)") + "," +
                       Tagged("CoreEngine.Scripts.Configs.ConnectionConfig", "") + "," +
                       Tagged("CoreEngine.Scripts.Configs.LevelConfig", R"(,"MaxLevel":9)")));
    ASSERT_EQ(holder->_list.size(), 3u);
    ASSERT_NE(holder->GetConfig<LevelConfig>(), nullptr);
    EXPECT_EQ(holder->GetConfig<LevelConfig>()->MaxLevel, 3);
    // Equal pointers mean that a lookup hands out the stored record and not a fresh copy.
    EXPECT_EQ(holder->GetConfig<LevelConfig>(), holder->GetConfig<LevelConfig>());
    EXPECT_EQ(holder->GetConfig<AdsConfig>(), nullptr);
    EXPECT_EQ(holder->GetConfig<NetworkConfig>(), nullptr);
}

TEST(DataHolder, TaggedElementChoosesItsClassAndIgnoresMembersThatNameNoField) {
    // Region and Version2 match no field and are dropped when the holder is written back. Version2
    // also shows that a field name must match in full and that a nested value can be skipped.
    auto holder = ParseOk(Holder(Tagged("CoreEngine.Scripts.Modules.Game.Configs.NetworkConfig",
                                        R"(,"Version":"7","Region":"eu","Version2":{"a":[1]})")));
    auto network = holder->GetConfig<NetworkConfig>();
    ASSERT_NE(network, nullptr);
    EXPECT_EQ(network->Version, "7");
    EXPECT_EQ(SerializeHelper::ToString(*holder),
              Holder(Tagged("CoreEngine.Scripts.Modules.Game.Configs.NetworkConfig",
                            R"(,"Version":"7")")));
}

TEST(DataHolder, UntaggedElementIsABareRecordThatNoLookupFinds) {
    // MaxLevel and XpToLevel are LevelConfig's fields, but the class is not guessed from them.
    // Without a tag the element becomes a BaseConfig and both values are lost.
    auto holder = ParseOk(Holder(R"({"MaxLevel":3,"XpToLevel":[1]})"));
    ASSERT_EQ(holder->_list.size(), 1u);
    EXPECT_EQ(holder->_list[0]->ClassName(), "CoreEngine.Scripts.Configs.BaseConfig");
    EXPECT_EQ(holder->GetConfig<LevelConfig>(), nullptr);
    // Written back it keeps being a bare record.
    const std::string text = SerializeHelper::ToString(*holder);
    EXPECT_EQ(text, Holder(Tagged("CoreEngine.Scripts.Configs.BaseConfig", "")));
    EXPECT_EQ(ParseOk(text)->_list.size(), 1u);
}

TEST(DataHolder, UnknownOrWrongTagFailsTheWholeReadNamingIt) {
    // Each message is searched for within the error text, so a case may give only the part that
    // matters to it. A path such as $._list[1] counts elements from 0, and one bad element fails
    // the read even when the others are good.
    const struct {
        std::string Input;
        std::string Message;
    } cases[] = {
        {Holder(Tagged("CoreEngine.Scripts.Configs.LevelConfig", "") + "," +
                Tagged("CoreEngine.Scripts.Configs.NoSuchConfig", "")),
         "$._list[1]: unknown type tag 'CoreEngine.Scripts.Configs.NoSuchConfig, BumperRally'"},
        // A class that is no record class, and a record class of another module.
        {Holder(Tagged("CoreEngine.Scripts.Modules.Shop.ShopItem", "")),
         "$._list[0]: unknown type tag 'CoreEngine.Scripts.Modules.Shop.ShopItem, BumperRally'"},
        {Holder(R"({"_type":"CoreEngine.Scripts.Configs.LevelConfig, Elsewhere"})"),
         "unknown type tag 'CoreEngine.Scripts.Configs.LevelConfig, Elsewhere'"},
        {Holder(R"({"_type":"CoreEngine.Scripts.Configs.LevelConfig"})"), "unknown type tag"},
        {Holder(R"(null)"), "$._list[0]: expected an object, got null"},
        {Holder(Tagged(
             "CoreEngine.Scripts.Configs.AttributesList",
             R"(,"Attributes":[{"_type":"CoreEngine.Scripts.Configs.Data.SkillBaseData, BumperRally"}])")),
         "$._list[0].Attributes[0]: type tag 'CoreEngine.Scripts.Configs.Data.SkillBaseData, "
         "BumperRally' does not name CoreEngine.Scripts.Configs.Data.AttributeData"},
        {Holder(Tagged("CoreEngine.Scripts.Configs.PurchaseList",
                       R"(,"Items":[{"Price":{"C0":-1}}])")),
         "$._list[0].Items[0].Price.C0: expected a whole number from 0 to 4294967295"},
        {Holder(Tagged("CoreEngine.Scripts.Configs.ConnectionConfig",
                       R"(,"DelaySendPlayerGamestate":"5")")),
         "$._list[0].DelaySendPlayerGamestate: expected a number, got a string"},
        {R"({"_type":"CoreEngine.Scripts.Configs.StaticDataHolder, BumperRally","_list":[]})",
         "$: type tag 'CoreEngine.Scripts.Configs.StaticDataHolder, BumperRally' does not name "
         "CoreEngine.Scripts.Configs.DataHolder"},
    };
    for (const auto& c : cases) {
        auto parsed = SerializeHelper::Parse<DataHolder>(c.Input);
        // Fatal because ErrorText is read below and only a failed parse has an error to show.
        ASSERT_FALSE(parsed.Ok()) << c.Input;
        EXPECT_NE(parsed.ErrorText().find(c.Message), std::string::npos)
            << "input: " << c.Input << "\nerror: " << parsed.ErrorText();
    }
}

TEST(DataHolder, DocumentTextInAnErrorIsEscapedAndShortened) {
    // The \n in the raw string is a JSON escape, so the parsed tag holds a real line break. The
    // message must show it as \x0a, which keeps the error on one line and stops document text from
    // looking like a log entry of its own.
    auto parsed = SerializeHelper::Parse<DataHolder>(
        Holder(R"({"_type":"Forged\nERROR: line)" + std::string(400, 'x') + R"(, BumperRally"})"));
    ASSERT_FALSE(parsed.Ok());
    EXPECT_NE(parsed.ErrorText().find("unknown type tag 'Forged\\x0aERROR: linexxx"),
              std::string::npos)
        << parsed.ErrorText();
    EXPECT_EQ(parsed.ErrorText().find('\n'), std::string::npos);
    // The tag alone is over 400 characters long, so a total below 220 shows that it was cut.
    EXPECT_LT(parsed.ErrorText().size(), 220u);
}

TEST(DataHolder, EveryRecordClassRoundTripsInDeclarationOrder) {
    // Fields that are not set here, such as ShouldUpdateToNewVersion, DisplayName and TypeA, still
    // appear in the expected text with their defaults. Writing leaves no field out.
    DataHolder holder;
    auto level = std::make_shared<LevelConfig>();
    level->MaxLevel = 2;
    // The three values cover a whole number written without a fraction, a fraction, and a negative
    // zero, which has to keep its sign as -0.0.
    level->XpToLevel = {50, 150.5f, -0.0f};
    auto connection = std::make_shared<ConnectionConfig>();
    connection->ConnectUsingSettings = "1.0";
    connection->DelaySendPlayerGamestate = 5;
    connection->ShopVersion = "shop";
    auto purchases = std::make_shared<PurchaseList>();
    ShopItem item;
    // RM comes before C1 on purpose of the check: a container sorted by key would write C1 first
    // and fail the comparison.
    item.Price = {{"RM", 199}, {"C1", 20}};
    item.mainCurrency = "RM";
    item.mainPrize = 199;
    item.valueAdd = 1000;
    item.addCurrency = "C0";
    item.bonus = 10;
    item.Sku = "coins_pack_0";
    item.Comsumable = true;
    purchases->Items = {item};
    auto attributes = std::make_shared<AttributesList>();
    // Aggregate values are given in the order of the fields, here Type, MaxLevel and Cost, so
    // moving a field in the struct changes what these lines mean.
    attributes->Attributes = {{"health", 2, {100, 200}}};
    auto skills = std::make_shared<SkillsKindList>();
    skills->TypeB = {{"root", 3, 1}};
    auto ads = std::make_shared<AdsConfig>();
    ads->Enabled = true;
    ads->ShowAfter = 4;
    auto network = std::make_shared<NetworkConfig>();
    network->Version = "1";
    // The records are written in the order of this list, which the expected text below follows.
    holder._list = {level, connection, purchases, attributes, skills, ads, network};

    const std::string text = SerializeHelper::ToString(holder);
    // The whole text is compared, so renaming or moving a field, or adding one, in any of these
    // classes must be matched here.
    EXPECT_EQ(
        text,
        Holder(
            Tagged("CoreEngine.Scripts.Configs.LevelConfig",
                   R"(,"MaxLevel":2,"XpToLevel":[50,150.5,-0.0])") +
            "," +
            Tagged("CoreEngine.Scripts.Configs.ConnectionConfig",
                   R"(,"ConnectUsingSettings":"1.0","ShouldUpdateToNewVersion":false,)"
                   R"("DelaySendPlayerGamestate":5,"ShopVersion":"shop")") +
            "," +
            Tagged("CoreEngine.Scripts.Configs.PurchaseList",
                   R"(,"Items":[)" +
                       Tagged("CoreEngine.Scripts.Modules.Shop.ShopItem",
                              R"(,"Price":{"RM":199,"C1":20},"mainCurrency":"RM",)"
                              R"("mainPrize":199,"valueAdd":1000,"addCurrency":"C0",)"
                              R"("bonus":10,"DisplayName":"","Sku":"coins_pack_0",)"
                              R"("Comsumable":true)") +
                       "]") +
            "," +
            Tagged("CoreEngine.Scripts.Configs.AttributesList",
                   R"(,"Attributes":[)" +
                       Tagged("CoreEngine.Scripts.Configs.Data.AttributeData",
                              R"(,"Type":"health","MaxLevel":2,"Cost":[100,200])") +
                       "]") +
            "," +
            Tagged("CoreEngine.Scripts.Configs.SkillsKindList",
                   R"(,"TypeA":[],"TypeB":[)" +
                       Tagged("CoreEngine.Scripts.Configs.Data.SkillBaseData",
                              R"(,"Type":"root","MaxLevel":3,"UnlockLevel":1)") +
                       R"(],"TypeC":[])") +
            "," +
            Tagged("CoreEngine.Scripts.Configs.AdsConfig", R"(,"Enabled":true,"ShowAfter":4)") +
            "," +
            Tagged("CoreEngine.Scripts.Modules.Game.Configs.NetworkConfig", R"(,"Version":"1")")));

    auto parsed = ParseOk(text);
    // Writing the parsed holder again must give the same text, which covers each written field
    // without a separate check for it.
    EXPECT_EQ(SerializeHelper::ToString(*parsed), text);
    ASSERT_NE(parsed->GetConfig<PurchaseList>(), nullptr);
    // The reference points into a record owned by parsed, which therefore has to stay alive while
    // back is used.
    const ShopItem& back = parsed->GetConfig<PurchaseList>()->Items.at(0);
    EXPECT_TRUE(back.RealMoney());
    EXPECT_EQ(back.Price.front().first, "RM");
}

TEST(DataHolder, RecordFieldsWithoutMemberOrWithNullKeepTheirDefaults) {
    auto holder = ParseOk(
        Holder(Tagged("CoreEngine.Scripts.Configs.ConnectionConfig",
                      R"(,"ConnectUsingSettings":null,"ShopVersion":"v")") +
               "," + Tagged("CoreEngine.Scripts.Configs.LevelConfig", R"(,"XpToLevel":null)")));
    auto connection = holder->GetConfig<ConnectionConfig>();
    ASSERT_NE(connection, nullptr);
    // A null string member ends up empty, the same as if it had been left out.
    // DelaySendPlayerGamestate is missing altogether and stays 0.
    EXPECT_EQ(connection->ConnectUsingSettings, "");
    EXPECT_FALSE(connection->ShouldUpdateToNewVersion);
    EXPECT_EQ(connection->DelaySendPlayerGamestate, 0.0f);
    EXPECT_EQ(connection->ShopVersion, "v");
    EXPECT_TRUE(holder->GetConfig<LevelConfig>()->XpToLevel.empty());
}

TEST(ShopItem, RealMoneyWhenAnyPriceIsInRealMoneyAndPriceKeepsCatalogueOrder) {
    auto holder = ParseOk(Holder(
        Tagged("CoreEngine.Scripts.Configs.PurchaseList",
               R"(,"Items":[{"Price":{"C1":50,"C0":9,"C1":60}},{"Price":{"C0":1,"RM":499}},{}])")));
    // The list belongs to the record inside holder, so the reference outlives the temporary
    // pointer from GetConfig.
    const auto& items = holder->GetConfig<PurchaseList>()->Items;
    ASSERT_EQ(items.size(), 3u);
    // A repeated code keeps its first place and takes the later amount.
    using Price = std::vector<std::pair<std::string, std::uint32_t>>;
    // The input names C1 with 50, then C0, then C1 with 60. The result has two entries, with C1
    // still first but at 60.
    EXPECT_EQ(items[0].Price, (Price{{"C1", 60}, {"C0", 9}}));
    EXPECT_FALSE(items[0].RealMoney());
    // RM stands second in this price, so the first entry alone does not decide.
    EXPECT_TRUE(items[1].RealMoney());
    // The item was read from an empty object, so it has no price at all and does not count as real
    // money.
    EXPECT_FALSE(items[2].RealMoney());
}

TEST(ConfigRegistry, KnowsEveryRecordClassOfBothHolders) {
    // Each listed name must create a record that reports that same name; otherwise a record
    // written with its tag would come back as another class or not at all.
    for (auto name : ConfigRegistry::ClassNames()) {
        auto record = ConfigRegistry::Create(name);
        ASSERT_NE(record, nullptr) << name;
        EXPECT_EQ(record->ClassName(), name);
    }
    // A fixed count makes this test fail when a record class is added or removed, so the number
    // has to be changed along with the registry.
    EXPECT_EQ(ConfigRegistry::ClassNames().size(), 10u);
    EXPECT_NE(ConfigRegistry::Create(PlayerConfig::TypeName), nullptr);
    // A holder is not a record class, so the registry gives null for its name.
    EXPECT_EQ(ConfigRegistry::Create("CoreEngine.Scripts.Configs.DataHolder"), nullptr);
}
