/*
 * Checks that calling a method the host lacks yields a neutral result, both with no host set and
 * with a host that knows another name.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/HostBridge.h"

using namespace engine;

namespace {

class HostBridgeTest : public ::testing::Test {
protected:
    // The bridge is a shared singleton, so a fake left in place would leak into later tests.
    void TearDown() override { HostBridge::instance().setHost(nullptr); }
    HostBridge& bridge = HostBridge::instance();
};

TEST_F(HostBridgeTest, MissingMethodDoesNothing) {
    EXPECT_FALSE(bridge.hasMethod("getSid"));   // no host at all
    EXPECT_TRUE(bridge.call("getSid").isNone());
    EXPECT_EQ(bridge.callString("getSid"), "");
    EXPECT_EQ(bridge.callInt("get_id_state", {}, -7), -7);

    auto fake = std::make_unique<FakeHost>();
    fake->addMethod("logout");
    // Taken before the move, because the unique_ptr is empty afterwards and the bridge owns the
    // fake.
    FakeHost* f = fake.get();
    bridge.setHost(std::move(fake));
    EXPECT_TRUE(bridge.hasMethod("logout"));
    EXPECT_FALSE(bridge.hasMethod("set_sid"));
    bridge.call("set_sid");          // never reaches the host
    bridge.call("logout");
    ASSERT_EQ(f->calls().size(), 1u);
    EXPECT_EQ(f->calls()[0].name, "logout");
}

}  // namespace
