#pragma once
// The drag of a seated pet in the formation editor: onto another seat (swap or move), back
// into the bag (remove), or anywhere else (nothing changes). Claims every touch without
// swallowing it, so the seat cells and the bag still see their own.
#include <array>

#include "engine/Layer.h"

namespace engine {
class Armature;
}
class FormationLayer;

class FormationDrag : public engine::Layer {
public:
    static FormationDrag* create(FormationLayer* owner);
    bool init(FormationLayer* owner);
    using engine::Layer::init;
    const char* typeName() const override { return "FormationDrag"; }

    void registerWithTouchDispatcher() override;
    bool touchBegan(engine::Touch* touch) override;
    void touchMoved(engine::Touch* touch) override;
    void touchEnded(engine::Touch* touch) override;
    void touchCancelled(engine::Touch* touch) override;

    int draggedSeat() const { return seat_; }   // 0..5 into the working seats, -1 when idle
    engine::Node* floatingCopy() const { return floating_; }

private:
    // The seat layer under a world point, -1 for none.
    int seatLayerAt(const engine::Vec2& world) const;
    void finish();

    FormationLayer* owner_ = nullptr;
    std::array<engine::Rect, 6> seatRects_;
    engine::Rect bagArea_;
    bool dragging_ = false;
    engine::Armature* body_ = nullptr;
    engine::Node* floating_ = nullptr;
    engine::Vec2 bodyStart_;
    int seat_ = -1;
};
