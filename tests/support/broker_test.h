#pragma once
// A test against the test runner's broker: skipped when the runner started
// none; `port` is the broker's port.

#include "tests/support/broker_client.h"

#include <gtest/gtest.h>

namespace ringlova::test {

class BrokerTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto p = TestBrokerPort();
        if (!p) GTEST_SKIP() << "no test broker (RINGLOVA_TEST_MQTT_PORT)";
        port = *p;
    }

    int port = 0;
};

}  // namespace ringlova::test
