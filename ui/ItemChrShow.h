#pragma once
// The acquired-item notices: a transparent full-screen layer that shows the player's queued
// gains one line at a time (rise, brighten, stand, dim, squash: 2.4 s a line).
#include <map>

#include "engine/Layer.h"
#include "engine/NotificationCenter.h"

class ItemChrUnit;

class ItemChrShow : public engine::LayerColor {
public:
    static bool ms_bShowThis;                          // false: gains are not queued at all
    static constexpr const char* ICS_NOTIFICATION_SHOWNEXT = "ICS_NOTIFICATION_SHOWNEXT";
    static std::map<int, engine::Color3B> ms_mapColor; // item quality -> name colour

    static ItemChrShow* create();
    static void InitQueueWithClean();

    bool init() override;
    void onEnter() override;
    void onExit() override;
    void setOpacity(uint8_t o) override { engine::LayerColor::setOpacity(o); }
    const char* typeName() const override { return "ItemChrShow"; }

    virtual bool getCanShowNext() const { return canShowNext_; }
    virtual void setCanShowNext(bool v) { canShowNext_ = v; }
    virtual engine::Size getUnitSize() const { return unitSize_; }
    virtual void setUnitSize(const engine::Size& s) { unitSize_ = s; }
    virtual float getUnitDrift() const { return unitDrift_; }
    virtual void setUnitDrift(float d) { unitDrift_ = d; }
    virtual engine::Vec2 getOriginPos() const { return originPos_; }
    virtual void setOriginPos(const engine::Vec2& p) { originPos_ = p; }
    virtual ItemChrUnit* getCurUnit() const { return curUnit_; }
    virtual void setCurUnit(ItemChrUnit* u) { curUnit_ = u; }

    void callFuncForShowUnit(const engine::Payload&);
    void callFuncForItemAdd(const engine::Payload& p);
    void callFuncForPetAdd(const engine::Payload& p);
    void callFuncForGoldAdd(const engine::Payload& p);
    void callFuncForDiamondAdd(const engine::Payload& p);
    // value = opacity x 100 + tenths of a second (25505: to 255 over 0.5 s).
    void callFuncForChildFadeTo(int value);
    void callFuncForShowNext();
    void callFuncForRemoveUnit(ItemChrUnit* unit);

    static constexpr float kLineSeconds = 2.4f;

private:
    void queue(int id, int number, int type);

    bool canShowNext_ = true;
    engine::Size unitSize_{300, 40};
    float unitDrift_ = 120;
    engine::Vec2 originPos_;
    ItemChrUnit* curUnit_ = nullptr;
};
