// The compact sets and maps of the generators' per-unit tables answer as the
// standard containers do, through their growth, for keys that collide.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "basic/CompactTables.h"

namespace {

TEST(CompactTables, StringSetAnswersAsAStandardSetThroughGrowth) {
    StringSet set;
    std::set<std::string> reference;
    // Names as the generators make them, with repeats, an empty one and one
    // longer than a single length byte holds.
    std::vector<std::string> names = {"", "x", "X", std::string(300, 'a')};
    for (int k = 0; k < 5000; ++k)
        names.push_back("x" + std::to_string(k % 3001) + (k % 7 == 0 ? "_1" : ""));
    for (const std::string& name : names) {
        EXPECT_EQ(set.Insert(name), reference.insert(name).second) << name;
        EXPECT_TRUE(set.Contains(name)) << name;
    }
    EXPECT_EQ(set.Size(), reference.size());
    for (const std::string& probe : std::vector<std::string>{"x3001", "x0_1", "x1_1", "y", std::string(299, 'a')})
        EXPECT_EQ(set.Contains(probe), reference.count(probe) != 0) << probe;
}

TEST(CompactTables, PointerMapAndSetAnswerAsStandardOnesThroughGrowth) {
    // Neighbouring addresses, as objects of one arena have.
    std::vector<long> objects(4000);
    PointerMap<uint32_t> map;
    PointerSet set;
    std::map<const void*, uint32_t> referenceMap;
    for (size_t k = 0; k < objects.size(); k += 3) {
        const void* key = &objects[k];
        EXPECT_TRUE(map.Insert(key, static_cast<uint32_t>(k)));
        EXPECT_FALSE(map.Insert(key, 1));
        referenceMap[key] = static_cast<uint32_t>(k);
        EXPECT_TRUE(set.Insert(key));
        EXPECT_FALSE(set.Insert(key));
    }
    map[&objects[1]] += 5;
    referenceMap[&objects[1]] += 5;
    EXPECT_EQ(map.Size(), referenceMap.size());
    for (size_t k = 0; k < objects.size(); ++k) {
        const void* key = &objects[k];
        const auto found = referenceMap.find(key);
        const uint32_t* value = map.Find(key);
        ASSERT_EQ(value != nullptr, found != referenceMap.end()) << k;
        if (value) {
            EXPECT_EQ(*value, found->second) << k;
        }
        EXPECT_EQ(set.Contains(key), k % 3 == 0) << k;
    }
}

TEST(CompactTables, PointerMapAnswersAsAStandardOneThroughErasesAndInserts) {
    // Neighbouring addresses collide in runs; erasing in the middle of a run
    // must leave every key after it reachable.
    std::vector<long> objects(3000);
    PointerMap<uint32_t> map;
    std::map<const void*, uint32_t> reference;
    for (int round = 0; round < 4; ++round) {
        for (size_t k = round; k < objects.size(); k += 2) {
            const void* key = &objects[k];
            map[key] = static_cast<uint32_t>(k + round);
            reference[key] = static_cast<uint32_t>(k + round);
        }
        for (size_t k = 0; k < objects.size(); k += 3 + round) {
            const void* key = &objects[k];
            EXPECT_EQ(map.Erase(key), reference.erase(key) != 0) << round << " " << k;
        }
        ASSERT_EQ(map.Size(), reference.size()) << round;
        for (size_t k = 0; k < objects.size(); ++k) {
            const void* key = &objects[k];
            const auto found = reference.find(key);
            const uint32_t* value = map.Find(key);
            ASSERT_EQ(value != nullptr, found != reference.end()) << round << " " << k;
            if (value) {
                EXPECT_EQ(*value, found->second) << round << " " << k;
            }
        }
    }
    for (const auto& [key, value] : std::map<const void*, uint32_t>(reference))
        EXPECT_TRUE(map.Erase(key));
    EXPECT_TRUE(map.Empty());
    EXPECT_EQ(map.Find(&objects[0]), nullptr);
}

TEST(CompactTables, StablePointerMapKeepsItsRecordsInPlaceThroughGrowth) {
    std::vector<long> objects(4000);
    StablePointerMap<std::string> map;
    // A record taken first is still the same record after thousands of
    // inserts have grown the index many times.
    std::string& first = map[&objects[0]];
    first = "first";
    for (size_t k = 1; k < objects.size(); k += 2)
        map[&objects[k]] = std::to_string(k);
    EXPECT_EQ(&map[&objects[0]], &first);
    EXPECT_EQ(first, "first");
    EXPECT_EQ(map.Size(), 1 + objects.size() / 2);
    for (size_t k = 1; k < objects.size(); ++k) {
        const std::string* value = static_cast<const StablePointerMap<std::string>&>(map).Find(&objects[k]);
        ASSERT_EQ(value != nullptr, k % 2 == 1) << k;
        if (value) {
            EXPECT_EQ(*value, std::to_string(k));
        }
    }
    // The records come in the order their keys came.
    std::vector<const void*> order;
    for (const auto& [key, value] : map)
        order.push_back(key);
    ASSERT_EQ(order.size(), map.Size());
    EXPECT_EQ(order[0], &objects[0]);
    EXPECT_EQ(order[1], &objects[1]);
    EXPECT_EQ(order.back(), &objects[objects.size() - 1]);
    // Asked in a row, for one key, another absent and one to be added, each
    // answers for its own key.
    EXPECT_EQ(map.Find(&objects[1]), map.Find(&objects[1]));
    EXPECT_EQ(map.Find(&objects[2]), nullptr);
    EXPECT_EQ(*map.Find(&objects[3]), "3");
    map[&objects[2]] = "added";
    EXPECT_EQ(*map.Find(&objects[2]), "added");
    EXPECT_EQ(*map.Find(&objects[3]), "3");
}

TEST(CompactTables, PackedStringsKeepEveryTextByItsOffset) {
    PackedStrings strings;
    const std::vector<std::string> texts = {
        "a", "", std::string(127, 'b'), std::string(128, 'c'), std::string(20000, 'd'), "tail"};
    std::vector<uint32_t> offsets;
    for (const std::string& text : texts)
        offsets.push_back(strings.Add(text));
    for (size_t k = 0; k < texts.size(); ++k)
        EXPECT_EQ(strings.Get(offsets[k]), texts[k]) << k;
}

}  // namespace
