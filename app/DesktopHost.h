#pragma once
// The desktop stand-in for the phone's host activity, and the game's host methods.
#include <functional>
#include <memory>
#include <string>

#include "engine/HostBridge.h"

// Where the desktop host fetches a notice page: calls done(ok, body) once, on
// the main thread. The default goes through the engine's HTTP requester.
using PageFetcher = std::function<void(const std::string& url, std::function<void(bool, const std::string&)> done)>;
PageFetcher defaultPageFetcher();
// The words of an HTML page, as the desktop notice panel shows them.
std::string noticePageText(const std::string& html);

// - "Sdk_Login" logs in at once: "getSid" then answers the platform id, read
//   from the setting "host_platform_id" (default "desktop").
// - "set_sid" resets the login; "Zelk_login" keeps the login key.
// - "get_id_state" answers 1 once after switchAccount(); "set_id_state" clears it.
// - "logout" logs out; "exit_game" ends the director.
// - "returnActivity" hands back the activity; on it "FunShowNoticeUrlInfo"
//   (x, y, w, h, url) shows the page's text in a panel over that rectangle of
//   the window (pixels, (x, y) the lower-left corner counted up from the
//   window's lower-left, as the phone's activity takes them), and
//   "ToRemoveNoticeUrl" removes the panel.
class DesktopHost : public engine::Host {
public:
    explicit DesktopHost(PageFetcher fetcher = defaultPageFetcher());
    ~DesktopHost() override;
    bool hasMethod(const std::string& name) const override;
    engine::HostValue call(const std::string& name, const engine::HostArgs& args) override;

    void switchAccount() { idState_ = 1; }        // simulates the platform switching accounts
    const std::string& loginKey() const { return loginKey_; }
    bool isNoticeShown() const;
    static constexpr int kNoticeTag = 0x6e6f7469;  // the panel's tag in the running scene

private:
    void showNotice(int x, int y, int w, int h, const std::string& url);
    void removeNotice();

    PageFetcher fetcher_;
    bool loggedIn_ = false;
    std::string loginKey_;
    int idState_ = 0;
    unsigned noticeSerial_ = 0;   // late pages for a removed panel are dropped
    std::shared_ptr<bool> alive_;
};

// A test host that has every method the game calls, answering none
// (getSid: "", get_id_state: 0, returnActivity: the activity).
std::unique_ptr<engine::FakeHost> fakeHostWithGameMethods();
