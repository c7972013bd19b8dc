// The arena history's sentences, and the rankings against the local game server: the three
// tabs, their 100 places, the 600 s between requests on the device's clock and the scrolling
// that stops at a list's last row.
#include "arena_support.h"
#include "engine/CharMapLabel.h"
#include "engine/TextureCache.h"
#include "ui/PopUpButton.h"

using namespace arenatest;

namespace {

class History : public ArenaTest {};
class Rankings : public ArenaTest {
protected:
    // Hidden labels are included, and the order is the one in which the search finds them. A
    // filled ranking row gives the name and then the value, such as "Mira" and "20".
    static std::vector<std::string> texts(engine::Node* cell) {
        std::vector<engine::Label*> labels;
        engine::test::findAllByType(cell, labels);
        std::vector<std::string> out;
        for (engine::Label* l : labels) out.push_back(l->getString());
        return out;
    }
    bool tapTab(RankLayer* w, int tab) {
        const auto& cards = w->tabs()->cards();
        // The sign is tested before the cast, because a negative tab would turn into a huge
        // size_t. A tab out of range is a failed tap, not a read past the cards.
        if (tab < 0 || size_t(tab) >= cards.size()) return false;
        const bool ok = engine::test::tap(cards[size_t(tab)].card);
        harness_.stepFrames(1);
        return ok;
    }
    bool closeRankings(RankLayer* w) {
        // The result is kept before the animation runs, and w is not touched afterwards, as the
        // window is closing by then.
        const bool ok = engine::test::tap(w->closeButton());
        animate();
        return ok;
    }
};

// A direction of 0 means the player challenged and 1 that he was challenged. An outcome of 0 is a
// win for the player and 1 a loss, whoever started the fight.
ArenaBattleUnit record(const char* name, int16_t direction, int16_t outcome) {
    ArenaBattleUnit r;
    r.name = name;
    r.value1 = direction;
    r.value2 = outcome;
    return r;
}

}  // namespace

TEST_F(History, EachFightIsOneSentenceInItsOwnPlace) {
    // The name stands between texts 10701 and 10702. A challenge puts 15024 in front of it, being
    // challenged puts 15023 after it, and the sentence ends with 15025 for a win or 15026 for a
    // loss.
    const std::string name = text(10701) + "Mira" + text(10702);
    struct Case { ArenaBattleUnit r; std::string line; const char* why; };
    // "Bad" stands in the middle on purpose: "Fen" after it has index 3 and must sit three steps
    // below the top, not two.
    const Case cases[] = {
        {record("Mira", 0, 0), text(15024) + name + text(15025), "the player challenged and won"},
        {record("Oak", 1, 1), text(10701) + "Oak" + text(10702) + text(15023) + text(15026), "was challenged and lost"},
        {record("Bad", 2, 0), "", "an unknown direction"},
        {record("Fen", 1, 0), text(10701) + "Fen" + text(10702) + text(15023) + text(15025), "was challenged and won"},
        {record("Odd", 0, 3), "", "an unknown outcome"},
    };
    userLocalData.vArenaBattle.clear();
    for (const Case& c : cases) userLocalData.vArenaBattle.push_back(c.r);
    harness_.run(PKnotes::scene());
    harness_.advance(0.3);
    PKnotes* w = find<PKnotes>();
    ASSERT_NE(w, nullptr);
    // The count covers the records and not the lines: five here, of which three have a sentence.
    ASSERT_EQ(w->recordCount(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(PKnotes::sentence(cases[i].r), cases[i].line) << cases[i].why;
        engine::Label* line = w->line(i);
        if (cases[i].line.empty()) {
            // The missing line is a null pointer, not an empty label, so the checks below must be
            // skipped for it.
            EXPECT_EQ(line, nullptr) << cases[i].why;
            continue;
        }
        ASSERT_NE(line, nullptr) << cases[i].why;
        EXPECT_EQ(line->getString(), cases[i].line);
        // A record without a sentence keeps its place: the lines below it stay where they were.
        EXPECT_FLOAT_EQ(line->getPositionY(), PKnotes::kLineTop - PKnotes::kLineStep * float(i)) << cases[i].why;
        EXPECT_FLOAT_EQ(line->getPositionX(), 30);
    }
    ASSERT_TRUE(engine::test::tap(engine::test::findByType<StretchButton>(w)));
    harness_.advance(0.3);
    EXPECT_EQ(find<PKnotes>(), nullptr);
}

TEST_F(History, AnEmptyHistoryShowsAnEmptyPanel) {
    userLocalData.vArenaBattle.clear();
    harness_.run(PKnotes::scene());
    harness_.advance(0.3);
    PKnotes* w = find<PKnotes>();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->recordCount(), 0u);
    // The panel stays without children, so no line is left over and no text stands in for the
    // missing fights.
    EXPECT_EQ(w->content()->getChildrenCount(), 0u);
}

TEST_F(Rankings, EachTabAsksForItsRankingOnceAndShowsItsHundredPlaces) {
    PrimaryCity* hub = enterArenaHub();
    ASSERT_NE(hub, nullptr);
    // The limit between requests is counted on the device's clock, so the clock is set before the
    // board opens and sends its first request.
    setNow(static_cast<int64_t>(std::time(nullptr)));
    ASSERT_TRUE(tapBuilding(hub, PrimaryCity::kBoard));
    auto* w = dynamic_cast<RankLayer*>(window(hub, PrimaryCity::kBoard));
    ASSERT_NE(w, nullptr);
    animate();
    // The request count shows just that the question went out. The list's size shows that the
    // answer has arrived too.
    ASSERT_TRUE(stepUntil([&] { return sent(20600) == 1 && userLocalData.vLevelRank.size() == 2; }, 5));
    settle();
    // The table has 100 rows although the list holds two, so most places have no player.
    EXPECT_EQ(w->table()->getDataSource()->numberOfCellsInTableView(w->table()), 100u);

    struct Case { int tab; int request; const res::Path* title; std::vector<std::string> first; };
    // The level tab comes last because the window opens on it. The round through the other two
    // tabs makes it a return, and its request count must still be 1.
    const Case cases[] = {
        {RankLayer::kAtlasTab, 20603, &res::ui2_Rank_chrHandBookqie_png, {"Oak", "40"}},
        {RankLayer::kStarTab, 20606, &res::ui2_Rank_chrStarnumqie_png, {"Fen", "90"}},
        {RankLayer::kLevelTab, 20600, &res::ui2_Rank_chrPLevel_png, {"Mira", "20"}},
    };
    EXPECT_EQ(texts(w->table()->cellAtIndex(0)), (std::vector<std::string>{"Mira", "20"}));
    EXPECT_EQ(w->valueTitle()->getTexture(), engine::TextureCache::instance().addImage(res::ui2_Rank_chrPLevel_png));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tab);
        ASSERT_TRUE(tapTab(w, c.tab));
        EXPECT_EQ(w->currentTab(), c.tab);
        // The level tab was asked on opening; going back to it within 600 s asks nothing.
        ASSERT_TRUE(stepUntil([&] { return sent(c.request) == 1; }, 5));
        settle();
        EXPECT_EQ(w->valueTitle()->getTexture(), engine::TextureCache::instance().addImage(*c.title));
        EXPECT_EQ(texts(w->table()->cellAtIndex(0)), c.first);
    }
    // The loop could read its count before a late request came in, so this looks once more for a
    // second 20600.
    EXPECT_FALSE(arrives(20600, 1));

    // The places: the first three by picture, the others by number; a place past the list is empty.
    engine::TableViewCell* third = w->table()->cellAtIndex(2);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(engine::test::findByType<engine::CharMapLabel>(third), nullptr);
    // The list has two players, so the third row has no name and no value, and its place is a
    // picture and not digits.
    EXPECT_TRUE(texts(third).empty());
    engine::TableViewCell* fourth = w->table()->cellAtIndex(3);
    ASSERT_NE(fourth, nullptr);
    engine::CharMapLabel* place = engine::test::findByType<engine::CharMapLabel>(fourth);
    ASSERT_NE(place, nullptr);
    // Index 3 is shown as 4, since places count from one.
    EXPECT_EQ(place->getString(), "4");
}

TEST_F(Rankings, WithinSixHundredSecondsTheKeptListIsShownWithoutAsking) {
    PrimaryCity* hub = enterArenaHub();
    ASSERT_NE(hub, nullptr);
    setNow(static_cast<int64_t>(std::time(nullptr)));
    RankLayer* w = openRankings(hub);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(stepUntil([&] { return sent(20600) == 1 && userLocalData.vLevelRank.size() == 2; }, 5));
    settle();
    // The static holds the moment from which asking is allowed again, not the moment of the last
    // request.
    EXPECT_EQ(RankLayer::ms_tRankLevelCD, testNow() + 600);
    ASSERT_TRUE(closeRankings(w));

    struct Case { int64_t later; size_t asked; const char* why; };
    // The two cases stand on either side of the limit, which itself already allows a request.
    const Case cases[] = {
        {599, 1, "a second before the limit: the kept list"},
        {600, 2, "at the limit: asked again"},
    };
    // Both cases count from this one moment, so the second is 600 s after the opening and not 599
    // + 600.
    const int64_t opened = testNow();
    for (const Case& c : cases) {
        testNow() = opened + c.later;
        // The server's time is not what counts: moving it changes nothing.
        userLocalData.serverTimeOffset += 100000;
        w = openRankings(hub);
        ASSERT_NE(w, nullptr) << c.why;
        // The result is not checked, because in the first case the condition already holds. An
        // unwanted request then has until the end of settle() to show up in the exact count below.
        stepUntil([&] { return sent(20600) >= c.asked; }, 1);
        settle();
        EXPECT_EQ(sent(20600), c.asked) << c.why;
        // The second answer has to replace the kept list. If it were appended, the size would be
        // 4.
        EXPECT_EQ(userLocalData.vLevelRank.size(), 2u) << c.why;
        EXPECT_EQ(texts(w->table()->cellAtIndex(1)), (std::vector<std::string>{"Wanderer", "18"})) << c.why;
        ASSERT_TRUE(closeRankings(w));
    }
    // A new login asks afresh.
    RankLayer::resetRequestLimits();
    ASSERT_NE(openRankings(hub), nullptr);
    EXPECT_TRUE(stepUntil([&] { return sent(20600) == 3; }, 5));
}

TEST_F(Rankings, ScrollingStopsAtTheLastRowOfTheList) {
    PrimaryCity* hub = enterArenaHub();
    ASSERT_NE(hub, nullptr);
    RankLayer* w = openRankings(hub);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(stepUntil([&] { return sent(20600) == 1; }, 5));
    // The server's answer has to be in before the loop, or it could replace the lists that the
    // test puts there.
    settle();
    engine::TableView* table = w->table();
    const float top = w->topOffset().y;
    // Eight rows fill the view, so 100 places leave 92 rows to scroll, and the whole way divided
    // by 92 is one row.
    const float step = (table->maxContainerOffset().y - top) / 92;
    EXPECT_FLOAT_EQ(step, RankLayer::kRowHeight);
    struct Case { size_t rows; float highest; const char* why; };
    // The highest offset is top plus one step for each row beyond the eighth: none for 5 or 8
    // rows, 12 for 20 rows and 92 for 100, which is the table's own maximum.
    const Case cases[] = {
        {5, top, "five rows cannot scroll"},
        {8, top, "eight rows fill the view"},
        {20, top + step * 12, "twenty rows scroll by twelve"},
        {100, table->maxContainerOffset().y, "a full list scrolls through every place"},
    };
    for (const Case& c : cases) {
        // The rows are blank, since the limit depends on how many there are and not on what they
        // say.
        userLocalData.vLevelRank.assign(c.rows, tagUserLevelRank());
        // The window is told of the new list as if an answer had come in, so it takes up the row
        // count without a request.
        w->callFuncForRankResult(engine::Payload());
        // The offset aims 50 units past the far end and, below, 50 short of the near one, so both
        // stops have to pull it back.
        table->setContentOffset(engine::Vec2(0, table->maxContainerOffset().y + 50), false);
        EXPECT_FLOAT_EQ(table->getContentOffset().y, c.highest) << c.why;
        table->setContentOffset(engine::Vec2(0, top - 50), false);
        EXPECT_FLOAT_EQ(table->getContentOffset().y, top) << c.why;
    }
}
