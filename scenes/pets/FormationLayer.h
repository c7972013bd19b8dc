#pragma once
// The formation editor: which owned pets stand on the six war seats. Two columns of three seat
// cells with the seated pets' figures and detail plates, and a two-column bag of the pets that
// are not seated. Pets move by dragging: bag to seat (place or replace), seat to seat (swap or
// move), seat to bag (remove). The window edits a working copy of the seats and sends it once,
// at the end of its closing, only when it differs from the stored seats. During the newbie
// guide an accepted drop lays out the guide's formation instead.
#include <set>
#include <string>
#include <vector>

#include "data/UserRecords.h"
#include "ui/Delegates.h"
#include "ui/GridView.h"
#include "ui/TouchDispatcherLayer.h"

class FormationDetail;
class FormationDrag;
class FormationGuideBook;
class ItemLayer;
class TipsPPLayer;

class FormationLayer : public TouchDispatcherLayer, public StretchButtonDelgate, public GridViewDelgate {
public:
    static constexpr int TAG_ITEM_PET = 1000;
    static constexpr int TAG_ARMATURE_PET = 1001;
    static constexpr int TAG_BTN_CLOSE = 1002;
    static constexpr int TAG_BTN_GUIDE = 1003;
    static constexpr int kDetailTag = 1004;   // the detail check box
    static constexpr int kSeatCount = 6;
    static constexpr int kGuideAutoCover = 125050051;
    static constexpr int kGuideCloseCover = 1250501;
    static constexpr const char* kGuidePetArmature = "qingyechong";

    // The working seats, index 0..5 = seat 1..6 (0 = empty); copied from the player's state
    // when a window is built.
    static int32_t ms_userWarSeat[kSeatCount];

    static FormationLayer* create();
    bool init() override;
    const char* typeName() const override { return "FormationLayer"; }
    void onEnter() override;
    void onExit() override;

    void touchMoved(engine::Touch* touch) override;
    void touchEnded(engine::Touch* touch) override;
    void touchCancelled(engine::Touch* touch) override { touchEnded(touch); }
    void keyBackClicked() override;

    void NGDriverAfterShowUI() override;
    void _RemoveAndClean() override;

    void StrectButtonTouchBegin(int, engine::Node*) override {}
    void StrectButtonDoubleTouch(int, engine::Node*) override {}
    void StrectButtonTouchEnded(int tag, engine::Node* button) override;

    void ActiveAtIndex(void* grid, engine::Layer* cell, int index) override;
    void DragAtIndex(void* grid, engine::Layer* cell, int index) override;
    void TouchAtIndex(void* grid, engine::Layer* cell, int index) override;

    void menuShowDetailCallback();
    void CommitToServer();
    void ShowPetTips(tagUserPet* pet);
    void ShowPetOnFormation();
    void ShowPetOntoWarSeat(unsigned petUid, int seat, std::set<std::string>& names);
    void ResetFormation();
    void ResetPetBag();
    void ForcedFormation();
    void callFuncForEnforcedFormation(engine::Ref* object);

    // The bag order: higher grade, then higher level, pet id, star.
    static bool Comp(const tagUserPet* a, const tagUserPet* b);
    // How many pets may stand on the seats at a player level.
    static int maxSeatedFor(int level);
    // The window's refusal toast (seats full, same kind, last pet).
    void warn(int textId, const char* font);

    // ---- for the seat drag, the seat cells and the detail plates
    engine::Node* seatsLayer() const { return seats_; }
    TipsPPLayer* seatLayer(int j) const;
    const engine::Rect& bagArea() const { return bagArea_; }
    tagUserPet* heldPet(unsigned uid) const;   // null when the player does not hold it
    void markInconsistent() { inconsistent_ = true; }
    int seatedCount() const { return static_cast<int>(allPets_.size() - bag_.size()); }
    // Seat pet drag outcomes.
    void returnSeatToBag(int seatIndex);
    void swapSeats(int fromIndex, int toIndex);

    // For tests and the scripted player.
    bool isInconsistent() const { return inconsistent_; }
    int maxSeated() const { return maxSeated_; }
    const std::vector<tagUserPet*>& bag() const { return bag_; }
    GridView* bagGrid() const { return grid_; }
    FormationDetail* detail() const { return detail_; }
    bool isDetailShown() const { return detailShown_; }
    FormationGuideBook* guideBook() const { return book_; }
    const std::set<std::string>& loadedArmatures() const { return loaded_; }
    engine::Node* floatingIcon() const { return floating_; }
    engine::Node* closeButton() const { return closeButton_; }
    engine::Node* detailBox() const { return detailBox_; }

private:
    void buildWindow();
    void buildSeats();
    void buildBag();
    void dropFromBag(engine::Touch* touch);
    void endBagDrag(bool moved);
    void setSourceOpacity(int opacity);
    int bagRows() const;
    void freeArmatures();

    std::vector<tagUserPet*> allPets_;
    std::vector<tagUserPet*> bag_;
    std::vector<TipsPPLayer*> seatLayers_;
    int maxSeated_ = 2;
    bool detailShown_ = true;
    bool inconsistent_ = false;
    bool bagDragging_ = false;
    ItemLayer* dragSource_ = nullptr;
    unsigned sourceUid_ = 0;
    engine::Node* floating_ = nullptr;
    engine::Rect bagArea_;
    std::set<std::string> loaded_;
    std::vector<std::string> freeList_;
    engine::Node* window_ = nullptr;
    engine::Node* seats_ = nullptr;
    engine::Node* bagFrame_ = nullptr;
    FormationDetail* detail_ = nullptr;
    GridView* grid_ = nullptr;
    engine::Node* check_ = nullptr;
    engine::Node* closeButton_ = nullptr;
    engine::Node* detailBox_ = nullptr;
    FormationGuideBook* book_ = nullptr;
    FormationDrag* drag_ = nullptr;
    bool closing_ = false;
};
