#pragma once
// The popup of the reward bag: a congratulation over a framed, scrolling view of everything the
// player just gained (items, then equipment, then pets, three a row), popping in piece by piece.
// Its OK button empties the collected gains and closes it.
#include <cstddef>
#include <vector>

#include "engine/ScrollView.h"
#include "ui/Delegates.h"
#include "ui/TouchDispatcherLayer.h"

class StretchButton;
class TreasureItem;

class TreasureBagShow : public TouchDispatcherLayer, public engine::ScrollViewDelegate, public StretchButtonDelgate {
public:
    enum Tag { kFloor = 0, kPet = 1, kNewItems = 2, kCongratulations = 3, kButtonChild = 5 };
    static constexpr int kOkButton = 1;
    static constexpr int kColumns = 3;
    static constexpr int kPoppedIcons = 6;            // the icons that pop in; later ones stand at once
    static constexpr float kViewWidth = 690;
    static constexpr float kViewHeight = 365;
    static constexpr float kRowHeight = 182.5f;
    static constexpr float kButtonY = 147;
    static constexpr float kHiddenScale = 0.001f;

    // Null when nothing was gained.
    static TreasureBagShow* create();
    bool init() override;
    const char* typeName() const override { return "TreasureBagShow"; }

    static size_t GetTreasureBagSize();   // entries of the three maps of gains
    static void Clean();                  // empties them
    static void ActionShow(engine::Node* node, int step);

    void onEnter() override;
    void Show();
    void StrectButtonTouchEnded(int tag, engine::Node* button) override;
    void scrollViewDidScroll(engine::ScrollView*) override {}
    void scrollViewDidZoom(engine::ScrollView*) override {}

    engine::ScrollView* scrollView() const { return scroll_; }
    engine::Node* container() const { return container_; }
    const std::vector<TreasureItem*>& items() const { return items_; }
    StretchButton* okButton() const { return ok_; }

private:
    void AddItems();

    engine::ScrollView* scroll_ = nullptr;
    engine::Node* container_ = nullptr;
    StretchButton* ok_ = nullptr;
    std::vector<TreasureItem*> items_;
    bool shown_ = false;
};
