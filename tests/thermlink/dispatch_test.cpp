// Channel "local": the dispatcher's name table, the constant replies, and "connect" before any
// scan. No test in this binary lets a scan complete, so the scan list stays as the library
// loaded it: 20 all-zero records.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ble_test_world.h"
#include "bridge_client.h"
#include "wchble_sim.h"

namespace thermlink {
namespace {

using polarune::engine::MethodReply;
using polarune::engine::Value;
using polarune::engine::ValueList;
using polarune::engine::ValueMap;
using test::BridgeClient;

class Dispatch : public ::testing::Test {
 protected:
  // The radio is off, so "scan" never starts an enumeration here.
  void SetUp() override { test::UseWorld({}, /*radio=*/false); }
};

TEST_F(Dispatch, EveryMethodNameIsAnsweredAndNothingElse) {
  BridgeClient bridge;
  const std::vector<std::pair<std::string, Value>> answered = {
      {"getPlatformVersion", {}},
      {"cpuTemper", {}},
      {"serialNumber", {}},
      {"getString", {}},
      {"setString", {}},
      {"getConnectedBleName", {}},
      {"getVersion", {}},
      {"getBuildVersion", {}},
      {"cmd", ValueMap{{"hex", "00"}}},
      {"disconnect", {}},
      {"connect", test::NameArgument("nobody")},
      {"scan", {}},
  };
  for (const auto& [method, arguments] : answered) {
    EXPECT_EQ(bridge.call(method, arguments).kind, MethodReply::Kind::Success) << method;
  }
  const std::vector<std::string> unknown = {"",
                                            "getversion",
                                            "GetVersion",
                                            "getVersio",
                                            "getVersionX",
                                            "Scan",
                                            "scan ",
                                            "cm",
                                            "cmdx",
                                            "disConnect",
                                            "connected",
                                            "scanResult",
                                            "bleReceive",
                                            "getConnectedBleNam"};
  for (const std::string& method : unknown) {
    EXPECT_EQ(bridge.call(method).kind, MethodReply::Kind::NotImplemented) << method;
  }
  // Same bytes up to an embedded NUL is still another name.
  EXPECT_EQ(bridge.call(std::string("getVersion\0", 11)).kind, MethodReply::Kind::NotImplemented);
}

TEST_F(Dispatch, ConstantRepliesIgnoreTheirArguments) {
  BridgeClient bridge;
  const std::vector<Value> argumentForms = {
      Value(), Value("text"), ValueMap{{"key", "KConfig"}, {"value", "{}"}}, ValueList{Value(1)}};
  for (const Value& arguments : argumentForms) {
    EXPECT_EQ(bridge.call("setString", arguments).value, Value(true));
    EXPECT_EQ(bridge.call("getString", arguments).value, Value(""));
    EXPECT_EQ(bridge.call("getVersion", arguments).value, Value("1.0.0"));
    EXPECT_EQ(bridge.call("getBuildVersion", arguments).value, Value("21091508"));
  }
  const Value platform = bridge.call("getPlatformVersion").value;
  ASSERT_TRUE(platform.is<std::string>());
  EXPECT_EQ(platform.get<std::string>()->rfind("Linux ", 0), 0u);
  EXPECT_TRUE(bridge.call("serialNumber").value.is<std::string>());
}

TEST_F(Dispatch, FailuresAnswerFalse) {
  BridgeClient bridge;
  EXPECT_EQ(bridge.call("scan").value, Value(false));                          // radio off
  EXPECT_EQ(bridge.call("cmd", ValueMap{{"hex", "0a"}}).value, Value(false));  // nothing open
  EXPECT_EQ(bridge.call("cmd", ValueMap{{"hex", "0g"}}).value, Value(false));  // not hex
}

// Before the first scan the list holds 20 all-zero records, whose names are all "": a connect
// for "" opens the first of them, which names the device with the empty identifier.
TEST_F(Dispatch, ConnectWithoutANameBeforeAnyScanOpensTheEmptyRecord) {
  const std::vector<std::pair<const char*, Value>> forms = {
      {"no arguments", Value()},
      {"a text instead of a map", Value("Cooler-A")},
      {"a map without a name", ValueMap{{"id", "x"}}},
      {"an empty name", test::NameArgument("")},
  };
  for (const auto& [form, arguments] : forms) {
    test::UseWorld({test::SimCooler("", "")});
    BridgeClient bridge;
    EXPECT_EQ(bridge.call("connect", arguments).value, Value("")) << form;
    bridge.settle();
    EXPECT_EQ(bridge.countLines("scannum length 20"), 1u) << form;
    EXPECT_EQ(bridge.calls("connected"), std::vector<Value>{test::NameArgument("")}) << form;
    EXPECT_EQ(polarune::wchble::sim::openHandleCount(), 1) << form;
  }
}

}  // namespace
}  // namespace thermlink
