/*
 * Answers the game's calls to its phone host by name on the desktop, with small pieces of login
 * state and a text panel in place of a web view. A notice request clears the old panel, adds one
 * with a placeholder to the running scene, and starts the fetch; the page comes back later through
 * a callback, is reduced to plain words and put into the panel. The panel is found by its tag each
 * time and no pointer to it is kept, while a serial number and a shared alive flag decide whether
 * a late page may still be used.
 */
#include "app/DesktopHost.h"

#include <algorithm>

#include "engine/Director.h"
#include "engine/EditBox.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/UserDefault.h"

using namespace engine;

namespace {

// Both hasMethod() and the fake host read this list, but call() has its own chain of names. A new
// method needs an entry here and a branch there: with the entry alone it is reported as present
// and answers an empty value.
const char* const kDesktopMethods[] = {
    "Sdk_Login", "getSid", "set_sid", "Zelk_login", "get_id_state", "set_id_state",
    "logout", "exit_game", "returnActivity", "FunShowNoticeUrlInfo", "ToRemoveNoticeUrl",
};
constexpr int64_t kActivityHandle = 1;

// A missing argument reads as 0, so a notice call without its width or height gets no panel.
int argInt(const HostArgs& a, size_t i) { return i < a.size() ? static_cast<int>(a[i].asInt()) : 0; }
std::string argText(const HostArgs& a, size_t i) { return i < a.size() ? a[i].asString() : std::string(); }

// The page is HTML; the panel shows its words: tags dropped, block tags and
// <br> become line breaks, a few entities decoded, blank runs squeezed.
std::string pageText(const std::string& html) {
    // Two passes: the first turns markup into raw text, the second tidies the blanks it leaves.
    // "<p>Hi&nbsp; all</p><p>Bye</p>" becomes "\nHi  all\n\nBye\n" and then "Hi all\nBye".
    std::string out;
    size_t i = 0;
    auto lower = [](std::string s) {
        std::transform(s.begin(), s.end(), s.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        return s;
    };
    bool skipping = false;  // inside <script> or <style>
    while (i < html.size()) {
        char c = html[i];
        if (c == '<') {
            size_t end = html.find('>', i);
            // A '<' that is never closed ends the text there; what was gathered before it is kept.
            if (end == std::string::npos) break;
            std::string tag = lower(html.substr(i + 1, end - i - 1));
            // The search starts after a leading slash, so "/p" keeps its slash and differs from
            // "p", while "br/" and "p class=x" are cut down to "br" and "p".
            std::string name = tag.substr(0, tag.find_first_of(" \t\r\n/", tag[0] == '/' ? 1 : 0));
            if (name == "script" || name == "style") skipping = true;
            if (name == "/script" || name == "/style") skipping = false;
            if (name == "br" || name == "p" || name == "/p" || name == "div" || name == "/div" || name == "li" ||
                name == "tr" || name == "/h1" || name == "/h2" || name == "/h3")
                out += '\n';
            i = end + 1;
            continue;
        }
        if (skipping) { ++i; continue; }
        if (c == '&') {
            static const std::pair<const char*, const char*> entities[] = {
                {"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&nbsp;", " "}};
            bool done = false;
            for (const auto& e : entities) {
                size_t n = std::char_traits<char>::length(e.first);
                // Stepping over the whole entity decodes it once only: "&amp;lt;" gives "&lt;",
                // not "<". An '&' that starts none of the listed entities is copied as it stands.
                if (html.compare(i, n, e.first) == 0) { out += e.second; i += n; done = true; break; }
            }
            if (done) continue;
        }
        out += (c == '\r' || c == '\t') ? ' ' : c;
        ++i;
    }
    // Squeeze spaces and blank lines.
    std::string squeezed;
    for (char c : out) {
        if (c == ' ' && (squeezed.empty() || squeezed.back() == ' ' || squeezed.back() == '\n')) continue;
        // Blanks before a break are taken back first, so that a line holding only spaces counts as
        // empty and adds no second break.
        if (c == '\n') {
            while (!squeezed.empty() && squeezed.back() == ' ') squeezed.pop_back();
            if (squeezed.empty() || squeezed.back() == '\n') continue;
        }
        squeezed += c;
    }
    while (!squeezed.empty() && (squeezed.back() == '\n' || squeezed.back() == ' ')) squeezed.pop_back();
    return squeezed;
}

// The panel standing in for the web view: swallows the touches that fall on it.
class NoticePanel : public LayerColor {
public:
    static NoticePanel* create(const Rect& r) {
        return createWithInit<NoticePanel>([&](NoticePanel* p) {
            if (!p->initWithColor(Color4B(20, 20, 28, 230), r.size.width, r.size.height)) return false;
            p->ignoreAnchorPointForPosition(true);
            p->setPosition(r.origin);
            p->setTouchPriority(-200);
            p->setSwallowsTouches(true);
            p->setTouchMode(TouchMode::OneByOne);
            p->setTouchEnabled(true);
            return true;
        });
    }
    const char* typeName() const override { return "NoticePanel"; }
    bool touchBegan(Touch* t) override { return isVisible() && containsWorldPoint(t->getLocation()); }
    void setText(const std::string& text) {
        // A page is shown as far as the panel goes; a huge page must not become a huge texture.
        text_ = edittext::utf8Prefix(text, 4000);
        const Size s = getContentSize();
        // The label is made by the first call, which showNotice() makes with the placeholder; the
        // page's text then reuses it.
        if (!label_) {
            // Ten units of margin on each side; the lower bound of 1 keeps the size positive in a
            // panel narrower or lower than 20.
            label_ = Label::create(text_, "DroidSansFallback.ttf", 24,
                                   Size(std::max(1.f, s.width - 20), std::max(1.f, s.height - 20)),
                                   TextHAlignment::Left, TextVAlignment::Top);
            if (!label_) return;
            label_->setAnchorPoint(Vec2(0, 1));
            label_->setPosition(10, s.height - 10);
            addChild(label_);
        } else {
            label_->setString(text_);
        }
    }
    std::string describeText() const override { return text_; }

private:
    std::string text_;
    Label* label_ = nullptr;
};

}  // namespace

std::string noticePageText(const std::string& html) { return pageText(html); }

namespace {
Rect noticeRectInScene(int x, int y, int w, int h) {
    // Window pixels, lower-left corner, y up from the window's bottom edge (GL's way round,
    // which is how the phone's activity takes them); the scene works in design units.
    const View& view = Director::instance().view();
    // A scale that is not positive counts as 1, which keeps the divisions below defined. At scale
    // 2 a width of 400 pixels becomes 200 design units.
    const float sx = view.getScaleX() > 0 ? view.getScaleX() : 1, sy = view.getScaleY() > 0 ? view.getScaleY() : 1;
    // The height is turned round before the conversion: in a window 720 pixels high, y = 100 is
    // passed on as 620.
    const Vec2 corner = view.frameToDesign(float(x), view.getFrameSize().height - float(y));
    return Rect(corner.x, corner.y, float(w) / sx, float(h) / sy);
}
}  // namespace

DesktopHost::DesktopHost(PageFetcher fetcher) : fetcher_(std::move(fetcher)), alive_(std::make_shared<bool>(true)) {}

// A page may arrive after the host is gone; its callback checks this flag before it touches any
// member.
DesktopHost::~DesktopHost() { *alive_ = false; }

bool DesktopHost::hasMethod(const std::string& name) const {
    return std::find(std::begin(kDesktopMethods), std::end(kDesktopMethods), name) != std::end(kDesktopMethods);
}

HostValue DesktopHost::call(const std::string& name, const HostArgs& args) {
    if (name == "Sdk_Login") {
        loggedIn_ = true;
    } else if (name == "getSid") {
        if (!loggedIn_) return HostValue::string("");
        return HostValue::string(UserDefault::instance().getStringForKey("host_platform_id", "desktop"));
    } else if (name == "set_sid" || name == "logout") {
        loggedIn_ = false;
    } else if (name == "Zelk_login") {
        loginKey_ = argText(args, 0);
    } else if (name == "get_id_state") {
        // Reading leaves the state as it is, so 1 is answered until "set_id_state" puts it back to
        // 0, whatever arguments that call brings.
        return HostValue::integer(idState_);
    } else if (name == "set_id_state") {
        idState_ = 0;
    } else if (name == "exit_game") {
        // The panel goes while the running scene can still be asked for it, and the new serial
        // makes a page still loading count as late.
        removeNotice();
        Director::instance().end();
    } else if (name == "returnActivity") {
        return HostValue::object(kActivityHandle);
    } else if (name == "FunShowNoticeUrlInfo") {
        showNotice(argInt(args, 0), argInt(args, 1), argInt(args, 2), argInt(args, 3), argText(args, 4));
    } else if (name == "ToRemoveNoticeUrl") {
        removeNotice();
    }
    return {};
}

bool DesktopHost::isNoticeShown() const {
    Scene* scene = Director::instance().getRunningScene();
    return scene && scene->getChildByTag(kNoticeTag);
}

void DesktopHost::showNotice(int x, int y, int w, int h, const std::string& url) {
    // This comes before the checks below, so a request with an empty rectangle still takes the old
    // panel away.
    removeNotice();  // one web view at a time
    Scene* scene = Director::instance().getRunningScene();
    if (!scene || w <= 0 || h <= 0) return;
    NoticePanel* panel = NoticePanel::create(noticeRectInScene(x, y, w, h));
    if (!panel) return;
    scene->addChild(panel, 100000, kNoticeTag);
    panel->setText("...");
    // A first notice gets serial 2, as removeNotice() has already counted to 1; a second gets 4,
    // so the first one's page, still holding 2, is dropped.
    unsigned serial = ++noticeSerial_;
    if (!fetcher_) return;
    std::weak_ptr<bool> alive = alive_;
    fetcher_(url, [this, alive, serial](bool ok, const std::string& body) {
        auto a = alive.lock();
        if (!a || !*a || serial != noticeSerial_) return;   // panel replaced or removed meanwhile
        // The scene is looked up afresh because another may be running by now; without the panel
        // in it the page is discarded.
        Scene* s = Director::instance().getRunningScene();
        auto* p = s ? dynamic_cast<NoticePanel*>(s->getChildByTag(kNoticeTag)) : nullptr;
        if (!p) return;
        p->setText(ok ? pageText(body) : std::string("(notice page unavailable)"));
    });
}

void DesktopHost::removeNotice() {
    // Counted up even when no scene is running, so that a pending page is cancelled in that case
    // too.
    ++noticeSerial_;
    Scene* scene = Director::instance().getRunningScene();
    if (!scene) return;
    while (Node* n = scene->getChildByTag(kNoticeTag)) scene->removeChild(n, true);
}

std::unique_ptr<FakeHost> fakeHostWithGameMethods() {
    auto f = std::make_unique<FakeHost>();
    for (const char* m : kDesktopMethods) f->addMethod(m);
    // These three get set answers because the game reads their results; the empty id matches a
    // desktop host that is not logged in.
    f->setResult("getSid", HostValue::string(""));
    f->setResult("get_id_state", HostValue::integer(0));
    f->setResult("returnActivity", HostValue::object(kActivityHandle));
    return f;
}
