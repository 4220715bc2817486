#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/ListenerList.h"

namespace engine::test {
namespace {

using ::testing::ElementsAre;

// Changes made by listeners while the list runs: a removed one (itself or a later one) is not called
// again, an added one waits for the next run, and one that runs the list again is not re-entered.
TEST(ListenerList, ChangesDuringARunTakeEffectSafely) {
    ListenerList<int> list;
    std::vector<std::string> calls;
    ListenerList<int>::Id self = 0, later = 0;
    list.add([&](int n) {
        calls.push_back("first " + std::to_string(n));
        if (n == 1) {
            list.remove(later);
            list.add([&](int m) { calls.push_back("added " + std::to_string(m)); });
            list.invoke(2);
        }
    });
    self = list.add([&](int n) {
        calls.push_back("self " + std::to_string(n));
        list.remove(self);
    });
    later = list.add([&](int n) { calls.push_back("later " + std::to_string(n)); });

    list.invoke(1);
    EXPECT_THAT(calls, ElementsAre("first 1", "self 2", "added 2"))
        << "the nested run skips the running first listener; self removed itself in it; later never ran";
    calls.clear();
    list.invoke(3);
    EXPECT_THAT(calls, ElementsAre("first 3", "added 3"));
    EXPECT_EQ(list.size(), 2u);

    list.clear();
    list.invoke(4);
    EXPECT_TRUE(list.empty());
    EXPECT_THAT(calls, ElementsAre("first 3", "added 3"));
}

// Ids stay valid for removal after earlier listeners went and the list compacted.
TEST(ListenerList, ManyListenersComeAndGo) {
    ListenerList<> list;
    std::vector<ListenerList<>::Id> ids;
    int calls = 0;
    for (int i = 0; i < 1000; ++i) ids.push_back(list.add([&] { ++calls; }));
    for (int i = 0; i < 1000; i += 2) list.remove(ids[static_cast<size_t>(i)]);
    list.remove(ids[0]);  // twice: nothing
    for (int i = 1; i < 900; i += 2) list.remove(ids[static_cast<size_t>(i)]);
    list.invoke();
    EXPECT_EQ(calls, 50);
    EXPECT_EQ(list.size(), 50u);
}

}  // namespace
}  // namespace engine::test
