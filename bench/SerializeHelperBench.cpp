// The game state is written on every save and the configuration read at every start and
// reconnection: how long both take.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "game/player/PlayerGamestate.h"
#include "game/player/configs/AttributesList.h"
#include "game/player/configs/DataHolder.h"
#include "game/player/configs/LevelConfig.h"
#include "game/player/configs/PurchaseList.h"
#include "game/util/SerializeHelper.h"

namespace {

using namespace CoreEngine::Scripts::Configs;
using CoreEngine::Scripts::Modules::BasePlayerGamestate::PlayerGamestate;
using CoreEngine::Scripts::Utils::SerializeHelper;

// Sets values of different kinds (text, fractions, whole numbers, lists of numbers and flags), so
// that writing and reading go through the handling of each.
void FillState(PlayerGamestate& state) {
    state.Nick.SetValue(std::string("Player48213"));
    state.Life.SetValue(17.2f);
    state.Xp.SetValue(12345.5f);
    state.Skin.SetValue(2);
    state.AttributesLevel = {3, 7, 1, 10};
    state.SkinBlock = {false, true, false, true};
}

// About the size of the shipped document, with a filled shop.
DataHolder MakeHolder() {
    DataHolder holder;
    auto level = std::make_shared<LevelConfig>();
    level->MaxLevel = 30;
    // Thresholds grow with the square of the level: 50 for i = 0, 150 for i = 1 and 23250 for i =
    // 29. The loop's 30 entries match MaxLevel and have to be changed along with it.
    for (int i = 0; i < 30; ++i)
        level->XpToLevel.push_back(25.0f * (i + 1) * (i + 2));
    auto attributes = std::make_shared<AttributesList>();
    for (const char* type : {"Health", "Defence", "Attack", "Speed"}) {
        attributes->Attributes.push_back({type, 10, {100, 150, 220, 320, 450, 620, 840, 1120}});
    }
    auto shop = std::make_shared<PurchaseList>();
    for (int i = 0; i < 6; ++i) {
        CoreEngine::Scripts::Modules::Shop::ShopItem item;
        // Prices run from 199 to 699 in steps of 100. The key is the same code as mainCurrency, so
        // the main currency has a price to be looked up.
        item.Price = {{"RM", 199u + 100u * i}};
        item.mainCurrency = "RM";
        item.Sku = "coins_pack_" + std::to_string(i);
        shop->Items.push_back(item);
    }
    // Parts of three different types go into one list, so the parse benchmark covers more than one
    // kind of entry.
    holder._list = {level, attributes, shop};
    return holder;
}

void BM_GamestateToString(benchmark::State& bench) {
    PlayerGamestate state;
    FillState(state);
    for (auto _ : bench)
        benchmark::DoNotOptimize(SerializeHelper::ToString(state));
}
BENCHMARK(BM_GamestateToString);

// The text comes from ToString itself and is made before the loop, so the input has the form the
// writer produces and the writing is not timed.
void BM_GamestateParse(benchmark::State& bench) {
    PlayerGamestate state;
    FillState(state);
    const std::string text = SerializeHelper::ToString(state);
    for (auto _ : bench)
        benchmark::DoNotOptimize(SerializeHelper::Parse<PlayerGamestate>(text));
}
BENCHMARK(BM_GamestateParse);

void BM_DataHolderParse(benchmark::State& bench) {
    // The holder is a temporary that is gone after this line; the loop needs just the text.
    const std::string text = SerializeHelper::ToString(MakeHolder());
    for (auto _ : bench)
        benchmark::DoNotOptimize(SerializeHelper::Parse<DataHolder>(text));
    // Lets the library report bytes per second: 1000 iterations over a text of 5000 bytes count as
    // 5,000,000 bytes.
    bench.SetBytesProcessed(static_cast<int64_t>(bench.iterations() * text.size()));
}
BENCHMARK(BM_DataHolderParse);

}  // namespace
