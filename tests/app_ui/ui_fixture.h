#pragma once

#include "common/global.h"
#include "common/my_localizations.h"
#include "components/dialogs.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

// Every test starts from a fresh process state: default records, built-in table rows, no
// translation tables (texts show their Chinese keys) and dialogs answered at once.
class UiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    polarune::app::Global::instance().reset();
    polarune::app::MyLocalizations::instance().clear();
    polarune::app::DialogSeam::setPresetReply(polarune::app::DialogSeam::Reply::Confirm);
    polarune::app::DialogSeam::clearShown();
  }
  void TearDown() override {
    polarune::app::DialogSeam::setPresetReply(std::nullopt);
    polarune::app::Global::instance().reset();
    polarune::app::MyLocalizations::instance().clear();
  }

  // Handles what is posted, and what that posts in turn: an event posted while posted events
  // are handled (a layout request passed up to a parent) waits for the next round.
  static void settle() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  }

  // English texts for the keys a test needs, chosen by the settings' language code.
  static void useEnglish(std::map<std::string, std::string> table) {
    polarune::app::MyLocalizations::instance().setTable("en", std::move(table));
    polarune::app::Global::instance().config.langCode = "en";
  }
};
