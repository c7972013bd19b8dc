// The desktop notice panel's page fetch, kept apart so that the HTTP client
// stays the only thing it needs.
#include "app/DesktopHost.h"

#include "engine/HttpRequest.h"

using namespace engine;

PageFetcher defaultPageFetcher() {
    return [](const std::string& url, std::function<void(bool, const std::string&)> done) {
        HttpRequest* req = HttpRequest::create();
        req->setUrl(url);
        req->setRequestType(HttpRequest::Type::Get);
        req->setConnectTimeout(15);
        req->setReadTimeout(15);
        req->setResponseCallback([done](HttpResponse* r) {
            bool ok = r && r->isSucceed() && r->getResponseCode() >= 200 && r->getResponseCode() < 300;
            done(ok, ok ? r->getResponseData() : std::string());
        });
        HttpRequester::instance().send(req);
    };
}
