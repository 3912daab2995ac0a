// The model's short lists: the first item in place, more on the heap.
#include <gtest/gtest.h>

#include <vector>

#include "basic/SmallList.h"

namespace {

std::vector<int*> Items(const SmallList<int*>& list) { return std::vector<int*>(list.begin(), list.end()); }

// Through the move from the list itself to the heap and on, every item
// stays in order; copies and assignments are independent of the original.
TEST(SmallListTest, KeepsOrderFromOneItemToMany) {
    int values[20];
    SmallList<int*> list;
    std::vector<int*> expected;
    EXPECT_TRUE(list.empty());
    for (int* value = values; value != values + 20; ++value) {
        list.push_back(value);
        expected.push_back(value);
        ASSERT_EQ(Items(list), expected);
        EXPECT_EQ(list.front(), values);
        EXPECT_EQ(list.back(), value);
    }
    EXPECT_TRUE(list == expected);

    SmallList<int*> copy = list;
    copy.push_back(nullptr);
    EXPECT_EQ(Items(list), expected);
    EXPECT_EQ(copy.size(), 21u);
    copy = list;
    EXPECT_TRUE(copy == list);
    copy = std::vector<int*>{values + 3};
    EXPECT_EQ(Items(copy), std::vector<int*>{values + 3});
    copy.clear();
    EXPECT_TRUE(copy.empty());
}

TEST(SmallListTest, EraseKeepsTheRestInOrder) {
    int values[4];
    for (size_t position = 0; position < 4; ++position) {
        SmallList<int*> list{values, values + 1, values + 2, values + 3};
        std::vector<int*> expected(list.begin(), list.end());
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(position));
        expected.erase(expected.begin() + static_cast<std::ptrdiff_t>(position));
        EXPECT_EQ(Items(list), expected) << "erasing item " << position;
    }
    SmallList<int*> single{values};
    single.erase(single.begin());
    EXPECT_TRUE(single.empty());
    single.push_back(values + 1);
    EXPECT_EQ(Items(single), std::vector<int*>{values + 1});
}

}  // namespace
