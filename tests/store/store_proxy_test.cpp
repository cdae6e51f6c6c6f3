// The store exchange behind the proxy the environment names: tunnelled HTTPS still
// verified end to end, plain GETs forwarded, no_proxy honoured, a refusing proxy a
// failed exchange (never a direct connection instead).

#include <gtest/gtest.h>

#include <chrono>
#include <optional>

#include "support/refusing_port.h"
#include "store/store_request.h"
#include "support/demo_store.h"
#include "support/loopback_proxy.h"
#include "support/proxy_environment.h"

namespace {

using qk::test::LoopbackProxy;

const std::string kCatalogBody =
    "action=catalog&vendorid=tovrin&version=2.11&qk=2&channel=0&productid=";

// The demo catalog, whole: its first record and its last product.
bool isCatalog(const std::string& reply)
{
    return reply.starts_with("tovrin") && reply.find("tov-1001") != std::string::npos;
}

class ProxiedExchange : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(store.ok()) << store.error();
        deployment = store.deployment();
        store.clearRequests();
    }

    qk::StoreRequest catalogRequest(const qk::Deployment& where)
    {
        qk::StoreRequest request(where);
        request.setUrl(where.storeUrl("/vnpurchase1.asp"));
        request.secure = 1;
        request.body = kCatalogBody;
        request.giveUpSeconds = 5;
        return request;
    }

    std::string httpsAuthority() const { return "127.0.0.1:" + std::to_string(store.httpsPort()); }

    qk::test::ProxyEnvironment environment;
    qk::test::DemoStore store;
    qk::Deployment deployment;
};

TEST_F(ProxiedExchange, EveryProxyVariableLibcurlReadsCarriesTheStoreScriptsThroughATunnel)
{
    for (const char* variable : {"https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) {
        SCOPED_TRACE(variable);
        LoopbackProxy proxy;
        ASSERT_TRUE(proxy.ok());
        environment.use({{variable, proxy.url()}});
        store.clearRequests();

        qk::StoreRequest request = catalogRequest(deployment);
        EXPECT_EQ(request.send(), qk::StoreRequest::kSent);
        EXPECT_TRUE(isCatalog(request.reply)) << request.reply.substr(0, 80);

        const auto seen = proxy.seen();
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].method, "CONNECT");
        EXPECT_EQ(seen[0].target, httpsAuthority());
        const auto logged = store.requests();
        ASSERT_EQ(logged.size(), 1u);
        EXPECT_EQ(logged[0].method, "POST");
        EXPECT_EQ(logged[0].body, kCatalogBody) << "the body passes the tunnel unchanged";
    }
}

TEST_F(ProxiedExchange, PlainGetsAreForwardedByHttpProxyWithTheirBody)
{
    LoopbackProxy proxy;
    ASSERT_TRUE(proxy.ok());
    environment.use({{"http_proxy", proxy.url()}});
    const std::string origin = "http://127.0.0.1:" + std::to_string(store.httpPort());

    qk::StoreRequest picture(deployment);
    picture.setUrl(deployment.storeUrl("/vendors/tovrin/logo_s.png"));
    picture.secure = 0;
    EXPECT_EQ(picture.send(), qk::StoreRequest::kSent);
    EXPECT_TRUE(picture.reply.starts_with("\x89PNG")) << picture.reply.substr(0, 40);

    qk::StoreRequest notification(deployment);
    notification.setUrl(deployment.storeUrl("/vnpurchase1.asp"));
    notification.secure = 0;
    notification.body = "qk=2&action=qknotify&vendorid=tovrin";
    notification.send();
    EXPECT_TRUE(notification.reply.starts_with("      1001")) << notification.reply;

    const auto seen = proxy.seen();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].method, "GET");
    EXPECT_EQ(seen[0].target, origin + "/vendors/tovrin/logo_s.png");
    EXPECT_EQ(seen[1].method, "GET");
    EXPECT_EQ(seen[1].target, origin + "/vnpurchase1.asp");
    const auto logged = store.requests();
    ASSERT_EQ(logged.size(), 2u);
    EXPECT_EQ(logged[1].body, "qk=2&action=qknotify&vendorid=tovrin");

    // http_proxy is for plain requests only: the store scripts go direct without https_proxy.
    qk::StoreRequest script = catalogRequest(deployment);
    script.send();
    EXPECT_TRUE(isCatalog(script.reply));
    EXPECT_EQ(proxy.seen().size(), 2u);
}

TEST_F(ProxiedExchange, CredentialsInTheProxyUrlAnswerTheProxysQuestion)
{
    LoopbackProxy proxy(LoopbackProxy::Answer::AskCredentials, "pilot:s3cret");
    ASSERT_TRUE(proxy.ok());
    const std::string withCredentials = "http://pilot:s3cret@127.0.0.1:" + std::to_string(proxy.port());
    environment.use({{"https_proxy", withCredentials}, {"http_proxy", withCredentials}});

    qk::StoreRequest request = catalogRequest(deployment);
    request.send();
    EXPECT_TRUE(isCatalog(request.reply)) << request.reply.substr(0, 80);
    qk::StoreRequest picture(deployment);
    picture.setUrl(deployment.storeUrl("/vendors/tovrin/logo_s.png"));
    picture.secure = 0;
    picture.send();
    EXPECT_TRUE(picture.reply.starts_with("\x89PNG")) << picture.reply.substr(0, 80);
    EXPECT_EQ(proxy.tunnels(), 1);
    EXPECT_EQ(proxy.forwarded(), 1);
    EXPECT_EQ(store.requests().size(), 2u);
}

TEST_F(ProxiedExchange, NoProxyNamesTheHostsThatGoDirect)
{
    LoopbackProxy proxy;
    ASSERT_TRUE(proxy.ok());
    for (const char* variable : {"no_proxy", "NO_PROXY"}) {
        SCOPED_TRACE(variable);
        for (const char* list : {"127.0.0.1", "example.com,127.0.0.1", "*"}) {
            SCOPED_TRACE(list);
            environment.use({{"https_proxy", proxy.url()}, {"http_proxy", proxy.url()}, {variable, list}});
            qk::StoreRequest request = catalogRequest(deployment);
            request.send();
            EXPECT_TRUE(isCatalog(request.reply));
            qk::StoreRequest picture(deployment);
            picture.setUrl(deployment.storeUrl("/vendors/tovrin/logo_s.png"));
            picture.secure = 0;
            picture.send();
            EXPECT_TRUE(picture.reply.starts_with("\x89PNG"));
        }
    }
    EXPECT_TRUE(proxy.seen().empty());

    // A list that names another host leaves the store behind the proxy.
    environment.use({{"https_proxy", proxy.url()}, {"no_proxy", "store.example.com"}});
    qk::StoreRequest request = catalogRequest(deployment);
    request.send();
    EXPECT_TRUE(isCatalog(request.reply));
    EXPECT_EQ(proxy.tunnels(), 1);
}

TEST_F(ProxiedExchange, TheTunnelStillVerifiesTheStoresCertificate)
{
    LoopbackProxy proxy;
    ASSERT_TRUE(proxy.ok());
    environment.use({{"https_proxy", proxy.url()}});

    qk::Deployment untrusted = deployment;
    untrusted.caFile.clear();
    qk::StoreRequest request = catalogRequest(untrusted);
    EXPECT_EQ(request.send(), qk::StoreRequest::kSent);
    EXPECT_EQ(request.replyBytes, 0);
    EXPECT_EQ(request.hasReply, 0);
    EXPECT_TRUE(request.reply.empty());
    EXPECT_EQ(proxy.tunnels(), 1) << "the tunnel was opened; the handshake inside it failed";
    EXPECT_TRUE(store.requests().empty()) << "nothing reached the script";
}

TEST_F(ProxiedExchange, AProxyThatRefusesIsAFailedConnectionNeverADirectOne)
{
    struct Case {
        const char* name;
        std::optional<LoopbackProxy::Answer> answer;  // none: nobody listens on the proxy's port
        bool plainToo;                                // the plain GET is refused as well
    };
    const Case cases[] = {
        {"closed port", std::nullopt, true},
        {"403 to CONNECT", LoopbackProxy::Answer::Forbid, false},
        {"407", LoopbackProxy::Answer::AskCredentials, true},
    };
    for (const Case& fault : cases) {
        SCOPED_TRACE(fault.name);
        std::optional<LoopbackProxy> proxy;
        const qk::test::RefusingPort refusing;
        std::string proxyUrl = "http://127.0.0.1:" + std::to_string(refusing.port());
        if (fault.answer) {
            proxy.emplace(*fault.answer);
            ASSERT_TRUE(proxy->ok());
            proxyUrl = proxy->url();
        }
        environment.use({{"https_proxy", proxyUrl}, {"http_proxy", proxyUrl}});
        store.clearRequests();

        // A give-up far beyond what a refusal takes, so the time below tells "refused at
        // once" from "waited for the give-up" however slow the machine.
        constexpr int kGiveUpSeconds = 30;
        const auto started = std::chrono::steady_clock::now();
        qk::StoreRequest request = catalogRequest(deployment);
        request.giveUpSeconds = kGiveUpSeconds;
        EXPECT_EQ(request.send(), qk::StoreRequest::kSent);
        EXPECT_EQ(request.replyBytes, 0);
        EXPECT_EQ(request.hasReply, 0);
        EXPECT_TRUE(request.reply.empty()) << "the proxy's own page is no store reply: " << request.reply;

        if (fault.plainToo) {
            qk::StoreRequest notification(deployment);
            notification.setUrl(deployment.storeUrl("/vnpurchase1.asp"));
            notification.secure = 0;
            notification.body = "qk=2&action=qknotify&vendorid=tovrin";
            notification.giveUpSeconds = kGiveUpSeconds;
            EXPECT_EQ(notification.send(), qk::StoreRequest::kSent);
            EXPECT_EQ(notification.replyBytes, 0);
            EXPECT_TRUE(notification.reply.empty()) << notification.reply;
        }
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(kGiveUpSeconds / 2)) << "no waiting";
        EXPECT_TRUE(store.requests().empty()) << "no direct connection instead of the proxy";
        if (proxy) {
            EXPECT_GE(proxy->seen().size(), 1u);
        }
    }
}

}  // namespace
