/*
 * Checks when a NotifiableValue calls its subscribers and what they see. Setting an equal value
 * calls nobody; a change stores the new value, then calls the plain subscribers, then the typed
 * ones with the value as an argument. A subscription lasts as long as its Subscription object, so
 * the tests keep these in variables or in a Recorder. The later tests change subscriptions or the
 * value itself, two of them while a notification is running.
 */
#include "game/util/NotifiableValue.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "game/util/TeamEnum.h"

using CoreEngine::Scripts::GameTeam::TeamEnum;
using CoreEngine::Scripts::Utils::NotifiableValue;
using Text = std::optional<std::string>;

namespace {

// Records every notification of a value as "plain" or "typed:<value>".
template <typename T>
struct Recorder {
    // Both callbacks capture this, so a Recorder must stay where it was built. The subscriptions
    // are declared after Calls and are therefore destroyed first, so no callback can reach a list
    // that is already gone.
    explicit Recorder(NotifiableValue<T>& value) {
        _plain = value.OnValueChange([this] { Calls.push_back("plain"); });
        _typed = value.OnValueChangeType([this](const T& v) { Calls.push_back(Describe(v)); });
    }
    static std::string Describe(const T& v) {
        if constexpr (std::is_same_v<T, Text>) {
            return "typed:" + v.value_or("<absent>");
        } else {
            // The cast to double lets one to_string call serve numbers, bool and the enum, which
            // has no conversion of its own. An int 3 thus reads "typed:3.000000".
            return "typed:" + std::to_string(static_cast<double>(v));
        }
    }
    std::vector<std::string> Calls;
    Platform::Subscription _plain, _typed;
};

// Takes the two equal values separately, so that a caller can pass text that is equal but was
// built in another way.
template <typename T>
void ExpectEqualSetNotifiesNobody(T start, T same) {
    NotifiableValue<T> value(start);
    Recorder<T> recorder(value);
    value.SetValue(same);
    EXPECT_TRUE(recorder.Calls.empty());
    EXPECT_EQ(value.Value(), start);
}

}  // namespace

TEST(NotifiableValue, EqualValueNotifiesNobodyForEveryValueType) {
    ExpectEqualSetNotifiesNobody<float>(10.0f, 10.0f);
    ExpectEqualSetNotifiesNobody<int>(3, 3);
    ExpectEqualSetNotifiesNobody<bool>(true, true);
    ExpectEqualSetNotifiesNobody<TeamEnum>(TeamEnum::Red, TeamEnum::Red);
    ExpectEqualSetNotifiesNobody<Text>(std::nullopt, std::nullopt);
    // Equal characters built from other pieces are the same text.
    std::string pieces = "Pla";
    pieces += "yer";
    ExpectEqualSetNotifiesNobody<Text>(std::string("Player"), pieces);
}

TEST(NotifiableValue, ChangeCallsPlainSubscribersInOrderThenTypedWithNewValue) {
    NotifiableValue<float> xp(10.0f);
    std::vector<std::string> calls;
    // Typed subscribers are registered first and last on purpose: the expected order shows that
    // kind comes before order of subscription, which only counts within a kind. plain2 reads the
    // value back and gets 15, so it is stored before anyone is called.
    auto a = xp.OnValueChangeType([&](float v) { calls.push_back("typed1:" + std::to_string(v)); });
    auto b = xp.OnValueChange([&] { calls.push_back("plain1"); });
    auto c = xp.OnValueChange([&] { calls.push_back("plain2:" + std::to_string(xp.Value())); });
    auto d = xp.OnValueChangeType([&](float v) { calls.push_back("typed2:" + std::to_string(v)); });

    xp.SetValue(15.0f);
    xp.SetValue(15.0f);  // the second equal set notifies nobody

    const std::vector<std::string> expected = {"plain1", "plain2:15.000000", "typed1:15.000000",
                                               "typed2:15.000000"};
    EXPECT_EQ(calls, expected);
}

TEST(NotifiableValue, AbsentTextNeverEqualsPresentText) {
    NotifiableValue<Text> nick;
    Recorder<Text> recorder(nick);
    nick.SetValue(std::string("Player"));
    nick.SetValue(std::string(""));  // empty is present, not absent
    nick.SetValue(std::nullopt);
    // Three real changes with two calls each: absent to "Player", to the empty text, and back to
    // absent.
    const std::vector<std::string> expected = {"plain",  "typed:Player", "plain",
                                               "typed:", "plain",        "typed:<absent>"};
    EXPECT_EQ(recorder.Calls, expected);
}

TEST(NotifiableValue, ConstructorsAndSubscribingNotifyNobody) {
    NotifiableValue<int> defaulted;
    NotifiableValue<TeamEnum> team;
    NotifiableValue<Text> text;
    EXPECT_EQ(defaulted.Value(), 0);
    EXPECT_EQ(team.Value(), TeamEnum::None);
    EXPECT_FALSE(text.Value().has_value());

    NotifiableValue<int> coins(7);
    Recorder<int> recorder(coins);
    EXPECT_TRUE(recorder.Calls.empty());
}

TEST(NotifiableValue, SubscriberMayUnsubscribeItselfWhileNotified) {
    NotifiableValue<int> value;
    int first = 0, second = 0, typed = 0;
    // Declared ahead of the assignment because the callback captures it by reference and resets it
    // from inside its own call. The others must still be reached in that same round, which is why
    // they count 2 and this one 1.
    Platform::Subscription self;
    self = value.OnValueChange([&] {
        ++first;
        self.Reset();
    });
    auto other = value.OnValueChange([&] { ++second; });
    auto typedSub = value.OnValueChangeType([&](int) { ++typed; });

    value.SetValue(1);
    value.SetValue(2);

    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
    EXPECT_EQ(typed, 2);
    EXPECT_EQ(value.SubscriberCount(), 2u);
}

TEST(NotifiableValue, DroppedSubscriptionIsNeverCalled) {
    NotifiableValue<bool> flag;
    int calls = 0;
    {
        // Both subscriptions end with this inner scope, before the value is set.
        auto sub = flag.OnValueChange([&] { ++calls; });
        auto typedSub = flag.OnValueChangeType([&](bool) { ++calls; });
    }
    flag.SetValue(true);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(flag.SubscriberCount(), 0u);
}

TEST(NotifiableValue, TypedSubscribersSeeTheValueAPlainSubscriberSetMeanwhile) {
    NotifiableValue<int> value;
    std::vector<int> seen;
    // Setting 50 calls this first, and it sets 10 from within the notification. That nested set
    // passes 10 to the typed subscriber, and when the outer round continues it must pass the
    // current 10, not the 50 it began with. How often the typed subscriber is called is left open.
    auto clamp = value.OnValueChange([&] {
        if (value.Value() > 10)
            value.SetValue(10);
    });
    auto typed = value.OnValueChangeType([&](int v) { seen.push_back(v); });
    value.SetValue(50);
    EXPECT_EQ(value.Value(), 10);
    ASSERT_FALSE(seen.empty());
    for (int v : seen)
        EXPECT_EQ(v, 10);
}
