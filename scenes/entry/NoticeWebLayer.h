#pragma once
// The main notice page: a full-screen frame over which the host lays its web view.
#include <string>

#include "engine/ScrollView.h"
#include "engine/Types.h"
#include "ui/Delegates.h"
#include "ui/TouchDispatcherLayer.h"

// Where the host's web view goes and which page it shows; shared by both notice windows.
namespace noticepage {

enum class Window { Web, Pop };
enum class Case { A, B, C };

struct HostRect {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const HostRect& o) const { return x == o.x && y == o.y && w == o.w && h == o.h; }
};

// The page frame's position in its parent and its size, and the device view's frame size.
Case caseFor(const engine::Size& viewFrame);
HostRect rectFor(Window window, const engine::Vec2& framePosition, const engine::Size& frameSize,
                 const engine::Size& viewFrame);

std::string mainPageUrl();
// The notice's page text goes into the address as it is.
std::string pageUrl(const std::string& page);

// Through the host activity; a host without the methods makes these do nothing.
void show(const HostRect& rect, const std::string& url);
void remove();

}  // namespace noticepage

class TouchDispatcherLayer;

// The frame both notice windows draw (logical 1280 x 960): panel, name plate, title, close
// button (tag 0) and the two frames the window's content goes in.
namespace noticeframe {
constexpr int kCloseTag = 0;
struct Parts {
    engine::Node* panel = nullptr;
    engine::Node* outer = nullptr;   // the outer frame; content is centred in it
};
Parts build(engine::Node* window, StretchButtonDelgate* delegate);
}  // namespace noticeframe

class NoticeWebLayer : public TouchDispatcherLayer, public StretchButtonDelgate, public engine::ScrollViewDelegate {
public:
    static NoticeWebLayer* create();
    // Decodes the window's pictures on the texture cache's worker, so that opening it later
    // does not wait for them (they are the largest of the title).
    static void preloadPictures();
    static NoticeWebLayer* getInstance() { return instance_; }
    bool init() override;
    ~NoticeWebLayer() override;
    const char* typeName() const override { return "NoticeWebLayer"; }

    void onEnter() override;
    // Emptying the layer (its close button, a message box) also takes the host's page away.
    void removeAllChildren(bool cleanup = true) override;
    void onExit() override;

    void RemoveLoadEffect();
    void StrectButtonTouchEnded(int tag, engine::Node* button) override;

    engine::Node* getPageFrame() const { return pageFrame_; }
    bool isPageShown() const { return pageShown_; }

private:
    void closePage();

    engine::Node* shade_ = nullptr;
    engine::Node* panel_ = nullptr;
    engine::Node* contentBg_ = nullptr;
    engine::Node* pageFrame_ = nullptr;
    engine::Node* loadEffect_ = nullptr;
    bool pageShown_ = false;

    static NoticeWebLayer* instance_;
};
