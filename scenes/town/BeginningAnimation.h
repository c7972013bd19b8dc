#pragma once
// The opening picture story of a new player's first visit: two story pictures with their
// captions on black, then the help speaker panel.
#include "engine/Layer.h"
#include "engine/Sprite.h"

class BeginningAnimation : public engine::Layer {
public:
    static constexpr float kPictureStays = 2;

    static BeginningAnimation* create();
    bool init() override;
    const char* typeName() const override { return "BeginningAnimation"; }

    void PlayAnimation();

    // A story picture's caption bar that reveals left to right, then goes (also the guide pet's).
    static void addCaption(engine::Sprite* picture, const std::string& caption, float wait, float reveal);

private:
    void playPicture(int index);
    void pictureDone(int index);
    engine::Size win_;
    engine::Sprite* pictures_[2] = {nullptr, nullptr};
};
