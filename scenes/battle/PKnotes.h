#pragma once
// The arena history: the player's recent arena fights as sentences (who challenged whom and who
// won), from the history the server last sent. Opened by the arena window; sends nothing.
#include <string>
#include <vector>

#include "data/UserRecords.h"
#include "engine/Label.h"
#include "ui/Delegates.h"
#include "ui/TouchDispatcherLayer.h"

class PKnotes : public TouchDispatcherLayer, public StretchButtonDelgate {
public:
    enum Tag { kClose = 0 };
    static constexpr float kLineTop = 676.5f, kLineStep = 60;

    static PKnotes* create();
    // A scene holding one history window.
    static engine::Scene* scene();
    bool init() override;
    const char* typeName() const override { return "PKnotes"; }

    void onEnter() override;
    void onExit() override;
    void keyBackClicked() override;
    void StrectButtonTouchEnded(int tag, engine::Node* button) override;
    void show_fightinfo();

    // The sentence of a record; empty for a direction or outcome the history does not know.
    static std::string sentence(const ArenaBattleUnit& record);

    // What the window shows, for tests and the scripted player.
    engine::Node* content() const { return content_; }
    // The line of record i, or null when that record has none.
    engine::Label* line(size_t i) const { return i < lines_.size() ? lines_[i] : nullptr; }
    size_t recordCount() const { return lines_.size(); }

private:
    engine::Node* content_ = nullptr;
    std::vector<engine::Label*> lines_;
};
