#include "platform/core/CallbackList.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using Platform::CallbackList;
using Platform::Subscription;

namespace {

struct Journal {
    std::vector<std::string> Calls;
    std::function<void(int)> Note(std::string name) {
        return [this, name](int) { Calls.push_back(name); };
    }
};

}  // namespace

TEST(CallbackList, CallsInOrderAndASubscriptionRemovesExactlyItsOwnEntry) {
    CallbackList<int> list;
    Journal journal;
    Subscription a = list.Add(journal.Note("a"));
    Subscription b = list.Add(journal.Note("b"));
    Subscription c = list.Add(journal.Note("c"));
    Subscription b2 = list.Add(journal.Note("b"));  // the same handler twice
    list.Invoke(1);
    EXPECT_EQ(journal.Calls, (std::vector<std::string>{"a", "b", "c", "b"}));

    journal.Calls.clear();
    b.Reset();
    b.Reset();  // a second reset takes nothing else with it
    EXPECT_EQ(list.Count(), 3u);
    Subscription d = list.Add(journal.Note("d"));  // appended after the older ones
    list.Invoke(2);
    EXPECT_EQ(journal.Calls, (std::vector<std::string>{"a", "c", "b", "d"}));

    Subscription moved = std::move(c);
    c.Reset();  // the moved-from one owns nothing
    EXPECT_EQ(list.Count(), 4u);
    moved.Reset();
    EXPECT_EQ(list.Count(), 3u);
}

TEST(CallbackList, HandlersChangingTheListWhileItIsInvoked) {
    CallbackList<int> list;
    Journal journal;
    std::vector<Subscription> subs(4);
    // 0 removes itself and 2, adds a new one; the new one waits for the next call.
    subs[0] = list.Add([&](int) {
        journal.Calls.push_back("0");
        subs[0].Reset();
        subs[2].Reset();
        subs[3] = list.Add(journal.Note("new"));
    });
    subs[1] = list.Add([&](int depth) {
        journal.Calls.push_back("1@" + std::to_string(depth));
        if (depth == 0)
            list.Invoke(1);  // a nested call sees the list as it is now
    });
    subs[2] = list.Add(journal.Note("2"));
    list.Invoke(0);
    EXPECT_EQ(journal.Calls, (std::vector<std::string>{"0", "1@0", "1@1", "new"}));
    EXPECT_EQ(list.Count(), 2u);

    journal.Calls.clear();
    list.Invoke(1);
    EXPECT_EQ(journal.Calls, (std::vector<std::string>{"1@1", "new"}));

    // Clear inside a call stops the rest of it; a later add works as on a fresh list.
    Subscription clearer = list.Add([&](int) { list.Clear(); });
    Subscription after = list.Add(journal.Note("after"));
    journal.Calls.clear();
    list.Invoke(1);
    EXPECT_EQ(journal.Calls, (std::vector<std::string>{"1@1", "new"}));
    EXPECT_TRUE(list.Empty());
    Subscription fresh = list.Add(journal.Note("fresh"));
    journal.Calls.clear();
    list.Invoke(1);
    EXPECT_EQ(journal.Calls, (std::vector<std::string>{"fresh"}));
}

TEST(CallbackList, OutlivedByItsSubscriptionsOrDestroyedByAHandler) {
    Subscription kept;
    {
        CallbackList<int> list;
        kept = list.Add([](int) {});
    }
    kept.Reset();  // the list is gone: nothing to remove, no crash
    EXPECT_FALSE(kept.Connected());

    auto owned = std::make_unique<CallbackList<int>>();
    int calls = 0;
    Subscription destroyer = owned->Add([&](int) { owned.reset(); });
    Subscription later = owned->Add([&](int) { ++calls; });
    owned->Invoke(0);  // the handler's list dies under it; the call finishes safely
    EXPECT_EQ(owned, nullptr);
    EXPECT_EQ(calls, 1);
}
