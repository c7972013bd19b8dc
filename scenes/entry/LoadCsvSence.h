#pragma once
// Between the resource update and the title scene: shows the logo, loads every table
// and the account file, then opens the title scene.
#include "engine/NotificationCenter.h"
#include "ui/BaseLayer.h"

constexpr const char* kNotifyCsvLoadFinish = "NOTICATIONCSVLOADFINISH";  // no object

class LoadCsvSence : public BaseLayer {
public:
    static engine::Scene* scene();
    static LoadCsvSence* create();
    bool init() override;
    const char* typeName() const override { return "LoadCsvSence"; }
    void onEnter() override;
    void onExit() override;

    void loadCsvFunc(float dt);
    void loadFinishFunc(const engine::Payload& p);

    // Seconds before loading, so the logo is drawn at least once before the main thread blocks.
    static constexpr float kLoadDelay = 0.1f;
    static constexpr int kLogoTag = 10;  // 1 is the base layer's blocker
};
