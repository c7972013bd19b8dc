#pragma once
// Fixture of the message-family tests: hand-written frames fed to a dispatcher, with table
// rows and texts that live for one test.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "data/DataDispatcher.h"
#include "data/UserLocalData.h"
#include "engine/NotificationCenter.h"
#include "engine/testing/TestSupport.h"
#include "hand_frames.h"
#include "net/NetDispatcher.h"

namespace msgtest {

using nettest::Msg;

// The end of a reply to request.
inline Msg endOfReply(int request) { return Msg(20082, 4).i16(2, request); }

class MessageTest : public nettest::HandFedTest {
public:
    void SetUp() override {
        net = std::make_unique<NetDispatcher>();
        net->initData();
        net->collectGains = 0;
        start = net->GetWritePoint();
    }
    void TearDown() override {
        engine::NotificationCenter::instance().removeAllObservers(this);
        net.reset();
        userLocalData.initData();
        userLocalData.taskLayerShown = false;   // a screen flag and the gains of an item use:
        userLocalData.mapBagItem.clear();        // the reset leaves them alone
        userLocalData.mapBagEquip.clear();
        userLocalData.mapBagPet.clear();
        for (int id : addedItems) dataDispatcher.itemTable.erase(id);
        for (int id : addedPets) dataDispatcher.petTable.erase(id);
        for (int id : addedChapters) dataDispatcher.chapterTable.erase(id);
        for (auto& [id, text] : savedTexts) {
            if (text.first) dataDispatcher.stringTable[id] = text.second;
            else dataDispatcher.stringTable.erase(id);
        }
    }

    // Posts as (name, integer) pairs, in order, leaving out the touch-lock ones.
    std::vector<std::pair<std::string, int64_t>> posted() const {
        std::vector<std::pair<std::string, int64_t>> out;
        for (const auto& p : rec.posts())
            if (p.name != "NOTIFICATIONCANNOTTOUCH" && p.name != "NOTIFICATIONCANTOUCH") out.push_back({p.name, p.integer});
        return out;
    }
    std::vector<std::string> postedNames() const {
        std::vector<std::string> out;
        for (const auto& p : posted()) out.push_back(p.first);
        return out;
    }

    // Table rows that live only for one test.
    void addItemRow(int id, const char* name, int type) {
        tagItemData row;
        row.ID = id;
        row.Name = name;
        row.Type = type;
        dataDispatcher.itemTable[id] = row;
        addedItems.push_back(id);
    }
    void addPetRow(int id, const char* name) {
        tagPetData row;
        row.ID = id;
        row.Name = name;
        dataDispatcher.petTable[id] = row;
        addedPets.push_back(id);
    }
    void addChapterRow(int id, int bigMap, int group, int difficulty, int level) {
        tagChapterData row;
        row.ID = id;
        row.BigMapID = bigMap;
        row.ChapterGroup = group;
        row.DifficultyType = difficulty;
        row.Level = level;
        dataDispatcher.chapterTable[id] = row;
        addedChapters.push_back(id);
    }
    void setText(int id, const char* text) {
        auto it = dataDispatcher.stringTable.find(id);
        if (!savedTexts.count(id))
            savedTexts[id] = {it != dataDispatcher.stringTable.end(), it != dataDispatcher.stringTable.end() ? it->second : ""};
        dataDispatcher.stringTable[id] = text;
    }

    engine::test::NotificationRecorder rec;
    std::vector<int> addedItems, addedPets, addedChapters;
    std::map<int, std::pair<bool, std::string>> savedTexts;
};

}  // namespace msgtest
