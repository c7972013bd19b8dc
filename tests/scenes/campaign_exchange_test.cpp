// The star-reward exchange: its tiers from the big chapter's thresholds, each tier's state from
// the player's record by the tier's own number (as the panel's highlight reads it), a take sent
// and the window rebuilt from the server's answer, and the item tips.
#include <array>

#include "campaign_support.h"
#include "net/ResultObjects.h"
#include "ui/ItemBaseTips.h"
#include "ui/ItemLayer.h"
#include "ui/PetBaseTips.h"

using namespace campaigntest;
using engine::Payload;

namespace {

// Sets up big chapter 1 in the shared tables and the player's record, then checks what the
// Exchange window makes of them. Thresholds decide which tiers are listed, the chestTaken flags
// decide which are taken, and the stars decide which can be taken now. A tier has both a place in
// the list, counted from 0, and its own number, counted from 1, and the two drift apart once a
// threshold is zero. Some tests build the window alone; others open it from the ExploreLayer
// panel, whose highlight depends on the same record.
class CampaignExchange : public CampaignTest {
protected:
    // Writes straight into the shared table row. A zero means that the tier is not offered.
    void setThresholds(const std::array<int, 6>& t) {
        tagBigChapterData& row = dataDispatcher.bigChapterTable[1];
        row.ExchangeStar1 = t[0];
        row.ExchangeStar2 = t[1];
        row.ExchangeStar3 = t[2];
        row.ExchangeStar4 = t[3];
        row.ExchangeStar5 = t[4];
        row.ExchangeStar6 = t[5];
    }
    // The flags go in by tier number less one, so the fourth tier's flag is at index 3 even when
    // the third is not offered. The id is set because the lookup creates the record if there was
    // none.
    static void setTaken(const std::array<int, 6>& taken) {
        tagUserBigChapter& r = userLocalData.mapUserBigChapter[1];
        r.id = 1;
        std::copy(taken.begin(), taken.end(), r.chestTaken);
    }
    // The panel of big chapter 1 (101 and 102 cleared: six stars) and its exchange window.
    Exchange* openExchange() {
        // Enters the map only if it is not showing yet. The chapter records are then cleared, so
        // that the stars come from 101 and 102 alone.
        if (!find<LevelScene>() && !enterMap()) return nullptr;
        userLocalData.mapUserChapter.clear();
        record(101);
        record(102);
        ExploreLayer* panel = newPanel(1, 2);
        if (!panel) return nullptr;
        press(panel->button(ExploreLayer::kExchange));
        auto* exchange = engine::test::findByType<Exchange>(panel);
        if (exchange) { EXPECT_EQ(exchange->getParent(), panel); }
        return exchange;
    }
    static std::vector<int> tierNumbers(const std::vector<exchangItem>& tiers) {
        std::vector<int> out;
        for (const auto& t : tiers) out.push_back(t.tier);
        return out;
    }
    static std::vector<int> needs(const std::vector<exchangItem>& tiers) {
        std::vector<int> out;
        for (const auto& t : tiers) out.push_back(t.starNum);
        return out;
    }
    // The first tier the window offers to take, by its number; -1 when none.
    static int firstOffered(const Exchange* e) {
        // Walks the list by place but returns the tier's own number: with thresholds 10, 20, 0, 40
        // the entry at place 2 is tier 4.
        for (size_t i = 0; i < e->tiers().size(); ++i)
            if (!e->isTaken(static_cast<int>(i))) return e->tiers()[i].tier;
        return -1;
    }
};

}  // namespace

TEST_F(CampaignExchange, TiersAreTheThresholdsThatAreSet) {
    struct Case {
        std::array<int, 6> thresholds;
        std::vector<int> tiers;
        std::vector<int> needs;
    };
    const Case cases[] = {
        {{6, 12, 18, 24, 30, 36}, {1, 2, 3, 4, 5, 6}, {6, 12, 18, 24, 30, 36}},
        {{10, 20, 0, 40, 0, 0}, {1, 2, 4}, {10, 20, 40}},
        {{0, 0, 0, 0, 0, 0}, {}, {}},
    };
    for (const Case& c : cases) {
        setThresholds(c.thresholds);
        const auto tiers = Exchange::getData(1);
        EXPECT_EQ(tierNumbers(tiers), c.tiers);
        EXPECT_EQ(needs(tiers), c.needs);
    }
    setThresholds({6, 12, 18, 24, 30, 36});
    const auto tiers = Exchange::getData(1);
    const tagBigChapterData* row = dataDispatcher.GetBigChapterData(1);
    const tagItemData* item = dataDispatcher.GetItems(row->ExchangeItem6);
    ASSERT_NE(item, nullptr);
    // With all six thresholds set, place 5 holds the sixth tier, so its item must be
    // ExchangeItem6.
    EXPECT_EQ(tiers[5].itemId, row->ExchangeItem6);
    EXPECT_EQ(tiers[5].name, item->Name);
    EXPECT_EQ(tiers[5].icon, item->Icon);
    EXPECT_EQ(tiers[5].itemType, item->Type);
    EXPECT_TRUE(Exchange::getData(999).empty());
}

TEST_F(CampaignExchange, ATiersStateAndTheHighlightReadTheSameFlag) {
    struct Case {
        const char* what;
        std::array<int, 6> thresholds;
        std::array<int, 6> taken;
        bool record;
        int stars;
        std::vector<bool> shownTaken;    // per listed tier
        std::vector<bool> takeEnabled;   // per listed tier not taken
        int offered;                     // by tier number
    };
    // In the first case the list is tiers 1, 2 and 4. Tier 4 sits at place 2, but its flag is at
    // index 3, which is 1; reading index 2 would give 0 and offer a taken tier again.
    const Case cases[] = {
        {"a zero in the middle: the fourth tier's own flag", {10, 20, 0, 40, 0, 0}, {1, 1, 0, 1, 0, 0}, true, 40,
         {true, true, true}, {}, -1},
        {"a zero in the middle, the fourth tier left", {10, 20, 0, 40, 0, 0}, {1, 1, 0, 0, 0, 0}, true, 40,
         {true, true, false}, {true}, 4},
        {"no record: nothing taken", {6, 12, 18, 24, 30, 36}, {}, false, 6, {false, false, false, false, false, false},
         {true, false, false, false, false, false}, 1},
        {"stars exactly at a threshold", {6, 12, 18, 24, 30, 36}, {1, 0, 0, 0, 0, 0}, true, 12,
         {true, false, false, false, false, false}, {true, false, false, false, false}, 2},
        {"one star short", {6, 12, 18, 24, 30, 36}, {1, 0, 0, 0, 0, 0}, true, 11,
         {true, false, false, false, false, false}, {false, false, false, false, false}, 2},
    };
    ASSERT_NE(enterMap(), nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setThresholds(c.thresholds);
        // Clears the record the case before left, so that a case without one really has none.
        userLocalData.mapUserBigChapter.erase(1);
        if (c.record) setTaken(c.taken);
        userLocalData.mapUserChapter.clear();
        record(101, c.stars);   // the stars of the big chapter
        // The window is never added to a parent here, so the RefPtr is what holds it while it is
        // examined.
        engine::RefPtr<Exchange> e(Exchange::createExchange(1));
        ASSERT_TRUE(e);
        EXPECT_EQ(e->stars(), c.stars);
        std::vector<bool> shown, enabled;
        for (size_t i = 0; i < e->tiers().size(); ++i) {
            shown.push_back(e->isTaken(static_cast<int>(i)));
            StretchButton* take = e->takeButton(static_cast<int>(i));
            // A taken tier has no take button at all, so the enabled list is shorter than the
            // shown one: one tier taken out of six leaves five entries.
            EXPECT_EQ(take == nullptr, e->isTaken(static_cast<int>(i))) << i;
            if (take) enabled.push_back(take->GetEnabled() && !take->isGray());
        }
        EXPECT_EQ(shown, c.shownTaken);
        EXPECT_EQ(enabled, c.takeEnabled);
        // Offered means the first tier not taken, whether or not the stars reach it. With 11 stars
        // tier 2 still needs 12 and its button is off, yet the answer is 2.
        EXPECT_EQ(firstOffered(e.get()), c.offered);
        // Without a record the panel's lookup gives -1, although the window itself offers tier 1.
        EXPECT_EQ(ExploreLayer::GetBigChapterConvertId(1), c.record ? c.offered : -1);
        EXPECT_EQ(e->starLabel()->getString(), FormatText("%d/%d", c.stars, dataDispatcher.getBigChapterStarCount(1)));
    }
}

TEST_F(CampaignExchange, TakingATierSendsItsNumberAndTheWindowIsRebuilt) {
    Exchange* exchange = openExchange();
    ASSERT_NE(exchange, nullptr);
    ASSERT_EQ(exchange->stars(), 6);
    ExploreLayer* panel = find<ExploreLayer>();
    EXPECT_TRUE(panel->convertHighlight()->isVisible());
    StretchButton* take = exchange->takeButton(0);
    ASSERT_NE(take, nullptr);
    ASSERT_TRUE(take->GetEnabled());
    // A missing button counts as enabled here, so the check also fails if the second tier has no
    // button.
    ASSERT_EQ(exchange->takeButton(1) ? exchange->takeButton(1)->GetEnabled() : true, false);

    press(take);
    ASSERT_TRUE(waitSent(20420));
    const auto frame = requestsOf(20420)[0].bytes;
    // The request carries the tier's own number, 1, and not the place 0 that takeButton was asked
    // for.
    EXPECT_EQ(le32(frame, kPayload + 2), 1);
    EXPECT_EQ(le16(frame, kPayload + 6), 0);
    // The server's big-chapter record takes the tier, then the result rebuilds the window.
    ASSERT_TRUE(stepUntil([&] { return exchange->isTaken(0); }, 5));
    // The rebuilt window still lists all six tiers; the one just taken has only lost its button.
    EXPECT_EQ(exchange->takeButton(0), nullptr);
    EXPECT_EQ(exchange->tiers().size(), 6u);
    EXPECT_EQ(exchange->icons().size(), 6u);
    quiet();

    // Closed: the panel looks at its highlight again.
    std::vector<StretchButton*> buttons;
    engine::test::findAllByType<StretchButton>(exchange, buttons);
    StretchButton* close = nullptr;
    // The window holds several stretch buttons, so the closing one is found by its tag.
    for (StretchButton* b : buttons)
        if (b->getButtonTag() == Exchange::kCloseTag) close = b;
    ASSERT_NE(close, nullptr);
    press(close);
    EXPECT_EQ(engine::test::findByType<Exchange>(panel), nullptr);
    // The first tier is taken and six stars did not enable the second, so nothing is left to
    // highlight.
    EXPECT_FALSE(panel->convertHighlight()->isVisible());
}

TEST_F(CampaignExchange, ARefusedExchangeChangesNothing) {
    Exchange* exchange = openExchange();
    ASSERT_NE(exchange, nullptr);
    // Kept to compare pointers: the same button afterwards means that the window was not rebuilt.
    StretchButton* before = exchange->takeButton(0);
    ASSERT_NE(before, nullptr);
    engine::RefPtr<ExchangeResult> refused(new ExchangeResult());
    refused->autorelease();
    refused->result = 2;
    // If the refusal did rebuild the window, this flag would show the first tier as taken and
    // remove its button, so both checks below would fail.
    userLocalData.mapUserBigChapter[1].chestTaken[0] = 1;   // a record the window has not read
    engine::NotificationCenter::instance().post("NOTIFICATIONEXCHANGERESULT", Payload::object(refused.get()));
    EXPECT_EQ(exchange->takeButton(0), before);
    EXPECT_FALSE(exchange->isTaken(0));
    // An answer without a result object must leave the window as it was too.
    engine::NotificationCenter::instance().post("NOTIFICATIONEXCHANGERESULT", Payload());
    EXPECT_EQ(exchange->takeButton(0), before);
}

TEST_F(CampaignExchange, TouchingAnItemIconOpensItsTip) {
    Exchange* exchange = openExchange();
    ASSERT_NE(exchange, nullptr);
    ASSERT_FALSE(exchange->icons().empty());
    struct Case {
        size_t index;
        bool pet;
    };
    // The sixth tier gives a pet (item kind 4) in the sample tables.
    const tagItemData* sixth = dataDispatcher.GetItems(exchange->tiers()[5].itemId);
    ASSERT_NE(sixth, nullptr);
    // Whether the sixth item expects a pet tip is taken from its row, so the case follows the
    // tables if that item is of another kind.
    for (const Case& c : {Case{0, false}, Case{5, sixth->Type == 4}}) {
        SCOPED_TRACE(c.index);
        press(exchange->icons()[c.index]);
        engine::Node* tip = exchange->getChildByTag(Exchange::kTipTag);
        ASSERT_NE(tip, nullptr);
        EXPECT_EQ(dynamic_cast<PetBaseTips*>(tip) != nullptr, c.pet);
        EXPECT_EQ(dynamic_cast<ItemBaseTips*>(tip) != nullptr, !c.pet);
        // Both tips use the same tag, so the first has to go before the second icon is pressed, or
        // the lookup could find the old one.
        tip->removeFromParentAndCleanup(true);
    }
}
