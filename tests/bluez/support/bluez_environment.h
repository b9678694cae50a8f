#pragma once
// The process-wide setting of a test binary that drives the BLE layer over BlueZ: one
// private bus that the layer's system-bus connection points at (the layer connects once,
// at WCHBLEInit), the real backends selected, and a short bound on connecting so the
// failure cases finish quickly.
#include <gtest/gtest.h>

#include <memory>

#include "private_bus.h"

namespace polarune::testing {

inline constexpr const char* kConnectTimeoutMs = "1500";

class BluezEnvironment : public ::testing::Environment {
 public:
  explicit BluezEnvironment(PrivateBus::Policy policy = PrivateBus::Policy::Open)
      : policy_(policy) {}
  void SetUp() override;
  void TearDown() override;

  // The bus of the environment registered in this binary.
  static const PrivateBus& bus();

 private:
  PrivateBus::Policy policy_;
};

// Sets the variables the layer reads and calls WCHBLEInit.
void initLayerOnBus(const std::string& systemBusAddress);

}  // namespace polarune::testing
