/*
 * Saves the player state and three data tables before each test, sets up a fixed player, and puts
 * everything back afterwards. The base SetUp runs first, then the copy is taken, and the
 * overwriting comes last, so the copy holds the state from before the fixture's own changes. A
 * player field that a test alters is put back here only if Saved both copies and restores it. The
 * free helpers and requestsOf read what a test checks: integers in request bytes, the text of
 * visible labels, and the requests the local server received.
 */
#pragma once
// Fixture of the activity centre, its tier panels, the consumption ranking and the lucky cat:
// the reward windows' fixture (manual clock, device clock, local game server) with the player
// state these screens read put back after each test.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/Label.h"
#include "rewards_support.h"

namespace activitytest {

// The claim test reads at kPayload + 2, bytes 8 to 11, which skips the two bytes of the repeated
// type.
constexpr size_t kPayload = 6;   // the frame header before the repeated type

inline int32_t le32(const std::vector<uint8_t>& b, size_t at) {
    // A buffer that is too short gives -1, so a comparison with a positive id fails instead of
    // reading past the end. Four bytes of FF give -1 as well, so the result alone does not tell
    // the two apart.
    if (b.size() < at + 4) return -1;
    // Each byte is widened to unsigned before its shift, so a top byte of 80 or more does not
    // shift into an int's sign bit. Bytes 02 00 00 00 give 2.
    return static_cast<int32_t>(uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
                                uint32_t(b[at + 3]) << 24);
}

inline std::string text(int id) { return dataDispatcher.GetStringData(id); }

// A label on show under root with exactly that text.
inline bool showsText(engine::Node* root, const std::string& s) {
    std::vector<engine::Label*> labels;
    engine::test::findAllByType(root, labels);
    for (engine::Label* l : labels) {
        if (l->getString() != s) continue;
        bool visible = true;
        // The walk goes past root to the topmost parent, so a label inside a hidden window does
        // not count even if its own flag is set.
        for (const engine::Node* p = l; p; p = p->getParent()) visible = visible && p->isVisible();
        // A hidden match does not end the search, since a later label with the same text may be on
        // show.
        if (visible) return true;
    }
    return false;
}

class ActivityScreens : public rewardtest::RewardWindows {
protected:
    void SetUp() override {
        RewardWindows::SetUp();
        // The copy has to come before the assignments below, or TearDown would restore the
        // fixture's values.
        saved_.copy(userLocalData);
        activities_ = dataDispatcher.activityTable;
        tiers_ = dataDispatcher.activityParamTable;
        tries_ = dataDispatcher.numberOfTimesTable;
        userLocalData.level = 18;
        userLocalData.vip = 2;
        userLocalData.diamond = 5000;
        userLocalData.vActiveSwitch = {6, 7, 9, 12, 13, 14, 15, 16};
        // With these maps empty no amount has been reached and no tier taken, so each test adds
        // just the entries it is about.
        userLocalData.mapUserActivity.clear();
        userLocalData.mapEventActivity.clear();
        userLocalData.mapActivityAccumulate.clear();
        userLocalData.vActivityPetFood.clear();
        userLocalData.petFeedTime = 0;
        userLocalData.mapUserFriend.clear();
        userLocalData.mapUserLuckyCat.clear();
    }
    void TearDown() override {
        // The base fixture finishes first, so whatever it still changes in the saved fields is
        // overwritten by the restore.
        RewardWindows::TearDown();
        saved_.restore(userLocalData);
        dataDispatcher.activityTable = activities_;
        dataDispatcher.activityParamTable = tiers_;
        dataDispatcher.numberOfTimesTable = tries_;
    }

    std::vector<rewardtest::GameServerProcess::Request> requestsOf(int type) const {
        std::vector<rewardtest::GameServerProcess::Request> out;
        // Without a server the list is empty, so a test that expects requests fails on the count
        // and not on a null pointer.
        if (!server_) return out;
        for (const auto& r : server_->requests())
            if (r.type == type) out.push_back(r);
        return out;
    }

private:
    // The plain members hold no value until copy() has run, so restore() must not come before it.
    // A new field needs its declaration here and a line in both functions.
    struct Saved {
        int32_t level, vip, catLevel, catExperience;
        uint32_t diamond;
        int16_t catCount, sssPetCount;
        int64_t catTime, petFeedTime;
        int32_t sssPetId, sssPetPrice;
        int32_t serverLoginData[11];
        int32_t consumeRankValue[4];
        FixedText<50> consumeRankName[10];
        FixedText<50> nickname;
        std::vector<int16_t> switches;
        std::map<unsigned, tagUserActivity> tiers, events;
        std::map<unsigned, tagUserActivityAccumulate> sums;
        std::vector<tagActivityPetFood> food;
        std::map<unsigned, tagUserFriend> friends;
        std::map<unsigned, tagUserLuckyCat> cats;
        std::vector<tagProtocolActiveSWResult> records;
        void copy(const UserLocalData& u) {
            level = u.level, vip = u.vip, catLevel = u.catLevel, catExperience = u.catExperience;
            diamond = u.diamond, catCount = u.catCount, sssPetCount = u.sssPetCount;
            catTime = u.catTime, petFeedTime = u.petFeedTime, sssPetId = u.sssPetId, sssPetPrice = u.sssPetPrice;
            // The source sets the length of the copy, so this array must be at least as long as
            // the player's. The same holds for consumeRankValue, and in restore() the other way
            // round.
            std::copy(std::begin(u.serverLoginData), std::end(u.serverLoginData), serverLoginData);
            std::copy(std::begin(u.consumeRankValue), std::end(u.consumeRankValue), consumeRankValue);
            for (size_t i = 0; i < 10; ++i) consumeRankName[i] = u.consumeRankName[i];
            nickname = u.nickname;
            switches = u.vActiveSwitch, tiers = u.mapUserActivity, events = u.mapEventActivity;
            sums = u.mapActivityAccumulate, food = u.vActivityPetFood, friends = u.mapUserFriend;
            cats = u.mapUserLuckyCat, records = u.vActiveSWRecord;
        }
        void restore(UserLocalData& u) const {
            u.level = level, u.vip = vip, u.catLevel = catLevel, u.catExperience = catExperience;
            u.diamond = diamond, u.catCount = catCount, u.sssPetCount = sssPetCount;
            u.catTime = catTime, u.petFeedTime = petFeedTime, u.sssPetId = sssPetId, u.sssPetPrice = sssPetPrice;
            std::copy(std::begin(serverLoginData), std::end(serverLoginData), u.serverLoginData);
            std::copy(std::begin(consumeRankValue), std::end(consumeRankValue), u.consumeRankValue);
            for (size_t i = 0; i < 10; ++i) u.consumeRankName[i] = consumeRankName[i];
            u.nickname = nickname;
            u.vActiveSwitch = switches, u.mapUserActivity = tiers, u.mapEventActivity = events;
            u.mapActivityAccumulate = sums, u.vActivityPetFood = food, u.mapUserFriend = friends;
            u.mapUserLuckyCat = cats, u.vActiveSWRecord = records;
        }
    };
    Saved saved_;
    // The tables the tests change; the table load keeps rows already there.
    std::map<unsigned, tagActivityData> activities_;
    std::map<unsigned, tagActivityParamData> tiers_;
    std::map<unsigned, tagNumberOfTimesData> tries_;
};

}  // namespace activitytest
