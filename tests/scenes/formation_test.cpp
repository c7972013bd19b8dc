// The formation editor: drags from the bag, between seats and back, the seat cap by level, the
// same-name refusal, the guide's forced layout, and the single commit at close.
#include "pets_support.h"

#include <array>

#include "engine/Armature.h"
#include "net/RefString.h"
#include "scenes/battle/PetSprite.h"
#include "scenes/pets/FormationDetail.h"
#include "scenes/pets/FormationGuideBook.h"
#include "scenes/pets/FormationLayer.h"
#include "scenes/pets/TipsPPLayer.h"
#include "scenes/town/NGLayer.h"
#include "ui/GridView.h"
#include "ui/PetBaseTips.h"
#include "ui/StretchButton.h"

namespace {

using Seats = std::array<int32_t, 6>;
using engine::Vec2;

// Pets by unique id; 14 shares pet row 1 (and so its name) with 11.
struct OwnedPet {
    // Seats and drags name a pet by uid; petId is its row in the pet table.
    int uid, petId, level;
};
constexpr OwnedPet kPets[] = {{11, 1, 20}, {12, 2, 20}, {13, 3, 20}, {14, 1, 19}, {15, 4, 20}, {16, 5, 20}, {17, 6, 20}};

// Plays the formation editor with touches. A test logs in, sets the player with setPlayer, opens
// the window and drags between the centres of bag cells and seats. The result is read from the
// window's working seats, its bag list and the nodes on show, and, where closing matters, from the
// requests the server received.
class FormationTest : public petstest::PetWindowTest {
protected:
    void SetUp() override {
        PetWindowTest::SetUp();
        // The guide test moves this static to 3; the others need it at 10 so that the guide does
        // not take part.
        NGLayer::ms_node = 10;
    }
    void TearDown() override {
        // Done here and not at the end of the guide test, because a failed ASSERT leaves that test
        // early and the static would carry over into the next one.
        NGLayer::ms_node = 10;
        PetWindowTest::TearDown();
    }

    // The player's pets, seats and level, as the server had sent them.
    static void setPlayer(int level, const Seats& seats, std::initializer_list<int> uids = {11, 12, 13, 14, 15, 16, 17}) {
        userLocalData.level = level;
        userLocalData.vUserPet.clear();
        // Pets are added in the order of uids, and a uid that kPets lacks adds nothing and raises
        // no failure.
        for (int uid : uids)
            for (const OwnedPet& p : kPets)
                if (p.uid == uid) {
                    tagUserPet pet;
                    pet.id = p.uid;
                    pet.petId = p.petId;
                    pet.level = p.level;
                    pet.star = 1;
                    userLocalData.vUserPet.push_back(pet);
                }
        // The seats are copied without being matched to the pets, so a test can seat a pet the
        // player does not hold. Call this before opening the window, which takes its seats from
        // here.
        std::copy(seats.begin(), seats.end(), userLocalData.warSeat.seat);
    }

    // A copy of the editor's static working seats, with seat 1 at index 0. Being a copy, it can be
    // kept and compared after the window has closed.
    static Seats working() {
        Seats s;
        std::copy(FormationLayer::ms_userWarSeat, FormationLayer::ms_userWarSeat + 6, s.begin());
        return s;
    }

    // Finds a cell by the pet's unique id, which the cell's layer carries as decimal text in its
    // user object. Cells without such text are passed over, and null means that the grid does not
    // show the pet.
    static engine::Node* bagCellOf(FormationLayer* f, int uid) {
        for (const tagGridLayer& g : f->bagGrid()->cells()) {
            auto* s = dynamic_cast<RefString*>(g.layer->getUserObject());
            if (s && s->getString() == std::to_string(uid)) return g.layer;
        }
        return nullptr;
    }
    // Seat s (1..6) is shown by seat layer 6 - s.
    static Vec2 seatCentre(FormationLayer* f, int seat) { return engine::test::centreOf(f->seatLayer(6 - seat)); }
    static Vec2 bagCentre(FormationLayer* f) { return engine::test::centreOf(f->bagGrid()); }
    // Asks the bag's list and not its grid, so it can tell a pet missing from the data from one
    // whose cell was not drawn; bagCellOf answers the second question.
    static bool inBag(FormationLayer* f, int uid) {
        return std::any_of(f->bag().begin(), f->bag().end(), [uid](const tagUserPet* p) { return p->id == uid; });
    }

    // A failed ASSERT here ends this helper but not the calling test, which then fails on its own
    // seat checks.
    void dragFromBag(FormationLayer* f, int uid, int seat) {
        engine::Node* cell = bagCellOf(f, uid);
        ASSERT_NE(cell, nullptr) << "pet " << uid << " not in the bag";
        engine::test::dragBetween(engine::test::centreOf(cell), seatCentre(f, seat), 6);
        harness_.stepFrames(2);
    }
    // Takes a point and not a seat number for the target, so that a seated pet can also be dropped
    // on the bag.
    void dragSeat(FormationLayer* f, int from, const Vec2& to) {
        engine::test::dragBetween(seatCentre(f, from), to, 6);
        harness_.stepFrames(2);
    }
    // Closes by the button, the way that commits the seats, and waits until the window has left
    // the scene. Tests that want no commit remove the window themselves.
    void close(FormationLayer* f) {
        engine::Node* button = f->closeButton();
        ASSERT_TRUE(engine::test::tap(button));
        harness_.advance(0.6);
        ASSERT_EQ(find<FormationLayer>(), nullptr);
    }
};

TEST_F(FormationTest, DragsMoveThePetsByTheSeatRules) {
    ASSERT_TRUE(logIn());
    enum From { Bag, Seat };
    struct Case {
        const char* what;
        int level;
        Seats before;
        From from;
        int source;          // bag: the pet's unique id; seat: the seat number
        // Also -1 for a bag pet let go outside the seats.
        int target;          // seat number, 0 = the bag
        Seats after;
        int refusal;         // text of the toast, 0 = none
    };
    // The cap explains the first cases: level 9 allows two pets, so a third is refused with 302,
    // while 13 in place of 12 keeps the count at two and passes. Level 35 allows five, so the
    // sixth seat is refused with 303. Pet 14 has the name of 11 and is refused with 332 even when
    // it would replace 13, since 11 stays seated. A seat dropped on an occupied one swaps the two:
    // 12 and 13 change places.
    const Case cases[] = {
        {"level 9, two seated: a third on an empty seat", 9, {11, 12, 0, 0, 0, 0}, Bag, 13, 3, {11, 12, 0, 0, 0, 0}, 302},
        {"level 9, two seated: replacing one", 9, {11, 12, 0, 0, 0, 0}, Bag, 13, 2, {11, 13, 0, 0, 0, 0}, 0},
        {"level 18: onto an empty seat", 18, {11, 12, 0, 0, 0, 0}, Bag, 13, 3, {11, 12, 13, 0, 0, 0}, 0},
        {"level 35, five seated: the sixth seat", 35, {11, 12, 13, 15, 16, 0}, Bag, 17, 6, {11, 12, 13, 15, 16, 0}, 303},
        {"a second pet of one name", 18, {11, 12, 0, 0, 0, 0}, Bag, 14, 3, {11, 12, 0, 0, 0, 0}, 332},
        {"a second pet of one name replacing a third", 18, {11, 12, 13, 0, 0, 0}, Bag, 14, 3, {11, 12, 13, 0, 0, 0}, 332},
        {"the only seated pet to the bag", 18, {11, 0, 0, 0, 0, 0}, Seat, 1, 0, {11, 0, 0, 0, 0, 0}, 301},
        {"one of two seated to the bag", 18, {11, 12, 0, 0, 0, 0}, Seat, 2, 0, {11, 0, 0, 0, 0, 0}, 0},
        {"seat 2 onto empty seat 5", 18, {11, 12, 0, 0, 0, 0}, Seat, 2, 5, {11, 0, 0, 0, 12, 0}, 0},
        {"seat 2 onto occupied seat 4", 18, {11, 12, 0, 13, 0, 0}, Seat, 2, 4, {11, 13, 0, 12, 0, 0}, 0},
        {"seat 2 onto itself", 18, {11, 12, 0, 0, 0, 0}, Seat, 2, 2, {11, 12, 0, 0, 0, 0}, 0},
        {"a bag pet dropped outside the seats", 18, {11, 0, 0, 0, 0, 0}, Bag, 12, -1, {11, 0, 0, 0, 0, 0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from its own seats and a new window, so a failure in one does not carry
        // over into the next.
        setPlayer(c.level, c.before);
        FormationLayer* f = open(FormationLayer::create());
        ASSERT_NE(f, nullptr);
        const size_t bagBefore = f->bag().size();
        if (c.from == Bag) {
            if (c.target < 0) {
                engine::Node* cell = bagCellOf(f, c.source);
                ASSERT_NE(cell, nullptr);
                // Target -1 has no seat centre to aim at, so a fixed point stands for "outside the
                // seats".
                engine::test::dragBetween(engine::test::centreOf(cell), Vec2(640, 900), 6);
                harness_.stepFrames(2);
            } else {
                dragFromBag(f, c.source, c.target);
            }
        } else {
            dragSeat(f, c.source, c.target == 0 ? bagCentre(f) : seatCentre(f, c.target));
        }
        EXPECT_EQ(working(), c.after);
        // A case without refusal expects an empty text, so a toast that should not appear fails as
        // well.
        EXPECT_EQ(petstest::PetWindowTest::toastOn(f), c.refusal ? text(c.refusal) : std::string());
        // The icon that follows the finger must be gone after the drop, whether it was accepted or
        // not.
        EXPECT_EQ(f->floatingIcon(), nullptr);
        // The bag holds every pet that is not seated, and the seat cells show the seats.
        const int seated = static_cast<int>(std::count_if(c.after.begin(), c.after.end(), [](int32_t s) { return s != 0; }));
        // With the seven pets of kPets and two seated, five are left in the bag.
        EXPECT_EQ(static_cast<int>(f->bag().size()), static_cast<int>(userLocalData.vUserPet.size()) - seated);
        if (c.refusal) {
            EXPECT_EQ(f->bag().size(), bagBefore);
        }
        for (int s = 1; s <= 6; ++s) {
            // Three numberings meet here: seat 1 is c.after[0] and seat layer 5, seat 6 is
            // c.after[5] and seat layer 0.
            EXPECT_EQ(static_cast<int32_t>(f->seatLayer(6 - s)->seatedUid()), c.after[s - 1]) << "seat " << s;
            // The pet's figure must be there exactly when the seat is taken, so a moved pet may
            // leave no figure behind on its old seat.
            EXPECT_EQ(f->seatLayer(6 - s)->getChildByTag(FormationLayer::TAG_ARMATURE_PET) != nullptr, c.after[s - 1] != 0)
                << "seat " << s;
            if (c.after[s - 1]) {
                EXPECT_FALSE(inBag(f, c.after[s - 1]));
            }
        }
        f->removeFromParentAndCleanup(true);   // no commit: only the close button's closing sends
        harness_.stepFrames(2);
    }
}

TEST_F(FormationTest, TheBagIsSortedByGradeThenLevel) {
    ASSERT_TRUE(logIn());
    setPlayer(18, {11, 12, 0, 0, 0, 0});
    FormationLayer* f = open(FormationLayer::create());
    ASSERT_NE(f, nullptr);
    // Comp(a, b) says that a belongs before b, so the order is broken when a pet belongs before
    // its left neighbour. Two pets that rank the same pass in either order.
    auto sorted = [&] {
        for (size_t i = 1; i < f->bag().size(); ++i)
            if (FormationLayer::Comp(f->bag()[i], f->bag()[i - 1])) return false;
        return true;
    };
    EXPECT_TRUE(sorted());
    // Pet 12 comes back into the bag at its place, not at the end, and the grid grows with it.
    dragSeat(f, 2, bagCentre(f));
    EXPECT_TRUE(inBag(f, 12));
    EXPECT_TRUE(sorted());
    EXPECT_NE(bagCellOf(f, 12), nullptr);
    f->removeFromParentAndCleanup(true);
}

TEST_F(FormationTest, TheSeatCapFollowsTheLevel) {
    struct Case {
        int level, seats;
    };
    // The levels lie on both sides of each step: 9 and 10, 24 and 25, 34 and 35. Level 99 shows
    // that the cap is still five there, one less than the seats.
    const Case cases[] = {{1, 2}, {9, 2}, {10, 3}, {24, 3}, {25, 4}, {34, 4}, {35, 5}, {99, 5}};
    for (const Case& c : cases) EXPECT_EQ(FormationLayer::maxSeatedFor(c.level), c.seats) << c.level;
}

TEST_F(FormationTest, ClosingSendsTheSeatsOnceAndOnlyWhenChanged) {
    ASSERT_TRUE(logIn());
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> moves;   // seat drags (from, to)
        bool sends;
    };
    // What counts is the difference from the seats at opening, not the number of drags: 2 to 5 and
    // back restores {11, 12, 0, 0, 0, 0} and sends nothing. The two moves of the last case end at
    // {0, 0, 0, 11, 12, 0} and still make one request.
    const Case cases[] = {
        {"no change", {}, false},
        {"changed and changed back", {{2, 5}, {5, 2}}, false},
        {"one move", {{2, 5}}, true},
        {"two moves", {{2, 5}, {1, 4}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setPlayer(18, {11, 12, 0, 0, 0, 0});
        // Marks where this case's requests begin, so that those of the login and of earlier cases
        // are not counted.
        const size_t before = server_->requests().size();
        FormationLayer* f = open(FormationLayer::create());
        ASSERT_NE(f, nullptr);
        for (const auto& [from, to] : c.moves) dragSeat(f, from, seatCentre(f, to));
        // Taken before closing, to be compared with what the closing sends.
        const Seats expected = working();
        close(f);
        // A case that sends nothing has no request to wait for, so the fence must pass before the
        // requests are counted.
        ASSERT_TRUE(fence(before));
        const auto sent = requestsOf(20142, before);
        ASSERT_EQ(sent.size(), c.sends ? 1u : 0u);
        if (!c.sends) continue;
        // Six 32-bit seat values start at byte 10 of the frame: seat 1 at 10, seat 2 at 14, seat 6
        // at 30.
        for (int s = 0; s < 6; ++s) EXPECT_EQ(le32(sent[0].bytes, 10 + 4 * s), expected[s]) << "seat " << s + 1;
        EXPECT_TRUE(quiet());
    }
}

TEST_F(FormationTest, ASeatNamingAPetNotHeldShowsEmptyAndSuppressesTheSend) {
    ASSERT_TRUE(logIn());
    // No pet in kPets has the id 99, so seat 2 names a pet that the player lacks.
    setPlayer(18, {11, 99, 0, 0, 0, 0});
    const size_t before = server_->requests().size();
    FormationLayer* f = open(FormationLayer::create());
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->isInconsistent());
    EXPECT_EQ(f->seatLayer(6 - 2)->seatedUid(), 0u);
    EXPECT_EQ(f->seatLayer(6 - 2)->getChildByTag(FormationLayer::TAG_ARMATURE_PET), nullptr);
    dragSeat(f, 1, seatCentre(f, 4));   // a real change
    // Index 3 is seat 4. The move has to be seen to work, because unchanged seats send nothing
    // anyway and the empty request list below would then prove nothing.
    EXPECT_EQ(working()[3], 11);
    close(f);
    ASSERT_TRUE(fence(before));
    EXPECT_TRUE(requestsOf(20142, before).empty());
}

TEST_F(FormationTest, TheGuideLaysOutItsFormationOnTheFirstAcceptedDrop) {
    ASSERT_TRUE(logIn());
    // Which of the two pets leads depends on the first pet's armature.
    const tagPetData* row1 = dataDispatcher.GetPetData(1);
    const tagModelData* model1 = row1 ? dataDispatcher.GetModelData(row1->ModelID) : nullptr;
    ASSERT_TRUE(model1);
    const bool firstLeads = model1->donghuawenjian == FormationLayer::kGuidePetArmature;
    // The guide's state is set before the window opens, together with a player who holds two pets
    // and has no one seated.
    NGLayer::ms_node = 3;
    userLocalData.guideNode = 3;
    NGLayerChild::ms_subID = 9;   // a sub-step without a hole: the guide's overlay leaves the window free
    setPlayer(18, {0, 0, 0, 0, 0, 0}, {11, 12});
    userLocalData.warSeat.seat[0] = 0;
    FormationLayer* f = open(FormationLayer::create());
    ASSERT_NE(f, nullptr);
    harness_.advance(0.6);   // the guide's blocker gives way to the step's overlay
    // Started after the opening has settled, so the count below covers the posts of the drop
    // alone.
    engine::test::NotificationRecorder notes;
    dragFromBag(f, 12, 4);
    // The drop aims at seat 4, yet both pets land on seats 1 and 2: the guide's layout overrides
    // the target and also seats the pet that was not dragged. Pet 11 is the one from row 1, so it
    // leads when that row's armature is the guide's; otherwise 12 does.
    const Seats expected = firstLeads ? Seats{11, 12, 0, 0, 0, 0} : Seats{12, 11, 0, 0, 0, 0};
    EXPECT_EQ(working(), expected);
    EXPECT_TRUE(f->bag().empty());
    EXPECT_EQ(notes.count(NGLayer::NG_NOTIFICATION_SHOW_FULLCOVER_AUTO), 1u);
    // Taps show no tips during the guide.
    engine::test::tapAt(seatCentre(f, 1));
    harness_.stepFrames(2);
    EXPECT_EQ(engine::test::findByType<PetBaseTips>(f), nullptr);
    userLocalData.guideNode = 10;
    f->removeFromParentAndCleanup(true);
}

TEST_F(FormationTest, TapsShowTipsAndTheDetailBoxTogglesThePlates) {
    ASSERT_TRUE(logIn());
    setPlayer(18, {11, 12, 0, 0, 0, 0});
    FormationLayer* f = open(FormationLayer::create());
    ASSERT_NE(f, nullptr);
    // Plates: shown for seated seats, level text coloured by grade.
    ASSERT_TRUE(f->detail() && f->detail()->isVisible());
    EXPECT_TRUE(f->detail()->cell(6 - 1)->isVisible());
    // Seat 3 is empty, so its plate is hidden. The plates are numbered like the seat layers, from
    // 6 down.
    EXPECT_FALSE(f->detail()->cell(6 - 3)->isVisible());
    EXPECT_EQ(f->detail()->levelLabel(6 - 1)->getString(), "lv  20");
    ASSERT_TRUE(engine::test::tap(f->detailBox()));
    harness_.stepFrames(2);
    EXPECT_FALSE(f->isDetailShown());
    EXPECT_FALSE(f->detail()->isVisible());

    engine::test::tapAt(seatCentre(f, 2));
    harness_.stepFrames(2);
    PetBaseTips* tip = engine::test::findByType<PetBaseTips>(f);
    ASSERT_NE(tip, nullptr);
    // Removed so that the search after the next tap can find only the tip of the bag cell.
    tip->removeFromParentAndCleanup(true);
    engine::Node* cell = bagCellOf(f, 13);
    ASSERT_TRUE(engine::test::tap(cell));
    harness_.stepFrames(2);
    EXPECT_NE(engine::test::findByType<PetBaseTips>(f), nullptr);
    f->removeFromParentAndCleanup(true);
}

TEST_F(FormationTest, TheGuideBookOpensFromItsButtonAndClosesOnATapOutside) {
    ASSERT_TRUE(logIn());
    setPlayer(18, {11, 0, 0, 0, 0, 0});
    FormationLayer* f = open(FormationLayer::create());
    ASSERT_TRUE(engine::test::tap(engine::test::findByTag(f, FormationLayer::TAG_BTN_GUIDE)));
    harness_.advance(0.5);
    FormationGuideBook* book = f->guideBook();
    ASSERT_NE(book, nullptr);
    // Full scale shows that the opening animation has ended, so the taps below meet the frame at
    // its final size.
    EXPECT_FLOAT_EQ(book->frame()->getScale(), 1.0f);
    EXPECT_EQ(book->table()->builtCellCount() > 0, true);
    engine::test::tapAt(engine::test::centreOf(book->frame()));   // inside: stays
    harness_.advance(0.5);
    // The same pointer as before: the book stayed open and was not closed and built anew.
    ASSERT_EQ(f->guideBook(), book);
    engine::test::tapAt(Vec2(1250, 30));                           // outside: closes
    harness_.advance(0.5);
    // Checks the window's own pointer to the book, while the next line checks that the node has
    // left the tree.
    EXPECT_EQ(f->guideBook(), nullptr);
    EXPECT_EQ(engine::test::findByType<FormationGuideBook>(f), nullptr);
    // The formation takes touches again.
    ASSERT_TRUE(engine::test::tap(f->detailBox()));
    harness_.stepFrames(2);
    EXPECT_FALSE(f->isDetailShown());
    f->removeFromParentAndCleanup(true);
}

}  // namespace
