/*
 * Runs the real host loop offscreen and checks that queued SDL events arrive in the open edit box.
 * The frame hook scripts the run: frame 2 opens the box and queues text and a backspace, frame 4
 * reads the text and queues Return, frame 6 reads the editing state. The gaps between those frames
 * let the loop take the events off the queue.
 */
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstring>
#include <string>

#include "engine/Director.h"
#include "engine/EditBox.h"
#include "engine/Layer.h"
#include "engine/host/SdlHost.h"

using namespace engine;

namespace {

struct BoxApp : Application {
    EditBox* box = nullptr;
    std::string finalText;
    bool applicationDidFinishLaunching() override {
        Scene* s = Scene::create();
        box = EditBox::create(Size(300, 60));
        box->setPosition(160, 120);
        s->addChild(box);
        Director::instance().runWithScene(s);
        return true;
    }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
};

void pushText(const char* text) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    // The event was zeroed and one byte is held back, so a longer text is cut but stays
    // null-terminated.
    std::strncpy(e.text.text, text, sizeof(e.text.text) - 1);
    SDL_PushEvent(&e);
}

void pushKey(SDL_Keycode k) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = k;
    SDL_PushEvent(&e);
}

TEST(EditBoxWindow, TypedTextBackspaceAndReturnReachTheOpenBox) {
    Director::instance().reset();
    Director::instance().setClock(nullptr);
    HostOptions o;
    o.offscreen = true;
    o.width = 320;
    o.height = 240;
    // Must stay above 6, or the last hook step never runs.
    o.frameLimit = 8;
    o.paced = false;
    SdlHost host(o);
    BoxApp app;
    // Starts as true so that the test fails if frame 6 is never reached.
    bool editingAfterReturn = true;
    host.setFrameHook([&](unsigned frame) {
        if (frame == 2) {
            app.box->openKeyboard();
            pushText("ab");
            pushText("\xe4\xb8\xad");
            // Removes the whole 3-byte character queued just before it, which leaves "ab".
            pushKey(SDLK_BACKSPACE);
        } else if (frame == 4) {
            app.finalText = app.box->getText();
            pushKey(SDLK_RETURN);
        } else if (frame == 6) {
            editingAfterReturn = app.box->isEditing();
        }
    });
    ASSERT_EQ(host.run(app), 0) << host.error();
    EXPECT_EQ(app.finalText, "ab");
    EXPECT_FALSE(editingAfterReturn);
}

}  // namespace
