// The automatic switching page opened from the advanced settings: rules added, edited,
// reordered and deleted with its buttons and kept in the preference store under "rules/",
// input refused where it was typed with the reason, and a hand-edited broken entry shown as
// broken while the others stay usable.
#include "screens/rules_page.h"
#include "common/storage_manager.h"
#include "rules/rule_service.h"
#include "rules/rule_settings.h"
#include "screens/advanced_setting.h"
#include "settings_fixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <nlohmann/json.hpp>

namespace polarune::app {
namespace {

using rules::RuleService;

// Drives the rules page through its widgets, looked up by object name, and checks the outcome in
// the preference store instead of in the page. Row widgets carry the row's index at the end of
// their name, such as ruleUpButton1, so after a move or a deletion the same name stands for
// another rule.
class RulesPageTest : public SettingsScreensTest {
 protected:
  void SetUp() override {
    SettingsScreensTest::SetUp();
    // The rule service is a single instance that outlives a test, while the base SetUp has just
    // put a new preference store in place. Reloading has to follow it, so that the service holds
    // this store's rules and not those of the test before.
    RuleService::instance().reload();
  }

  // A missing page is recorded as a failure but still returned as null, so callers assert on the
  // result before they use it.
  RulesPage* openFromAdvancedSettings() {
    auto* settings = new AdvancedSetting(window.get());
    settings->resize(window->size());
    // The settings widget is made before the window is shown: a child added to a window already on
    // screen stays hidden until it is shown itself, and press() insists on a visible button.
    showWindow();
    press(child<QPushButton>(settings, "rulesTile"));
    auto* page = window->findChild<RulesPage*>("rulesPage");
    EXPECT_NE(page, nullptr);
    return page;
  }
  // Deleting the selection comes before typing because typing an empty text sends no keys; without
  // it, type(edit, "") would leave the old content standing.
  static void type(QLineEdit* edit, const QString& text) {
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
  }
  // The stored rules' names in order, "!" before a broken one's.
  static std::vector<std::string> storedNames() {
    std::vector<std::string> names;
    // Reads the stored text afresh, so a change that reached the page but not the store is
    // noticed. A missing key counts as an empty list, and the parser's complaints are dropped
    // because broken entries are marked in the result.
    const auto text = StorageManager::sharedPreferences()->getString(rules::RuleSettings::kListKey);
    for (const rules::Rule& r : rules::RuleSettings::parseList(text.value_or(""), [](auto&) {})) {
      names.push_back((r.broken() ? "!" : "") + r.name);
    }
    return names;
  }
  // Presses save without checking the outcome. After a refusal the editor is still open, so the
  // caller reads notice() and presses cancel before adding the next rule.
  static void addProgramRule(RulesPage* page, const QString& name, const QString& programs,
                             int modeIndex) {
    press(child<QPushButton>(page, "addRuleButton"));
    type(child<QLineEdit>(page, "ruleNameField"), name);
    child<QComboBox>(page, "ruleKindBox")->setCurrentIndex(0);
    type(child<QLineEdit>(page, "ruleProgramsField"), programs);
    child<QComboBox>(page, "ruleModeBox")->setCurrentIndex(modeIndex);
    press(child<QPushButton>(page, "ruleSaveButton"));
  }
  static QString notice(RulesPage* page) {
    auto* label = child<QLabel>(page, "ruleEditorNotice");
    // isVisibleTo(page) asks whether the label is hidden within the page, whatever the state of
    // the window. A hidden label counts as no notice, even if it still holds an earlier text.
    return label->isVisibleTo(page) ? label->text() : QString();
  }
};

TEST_F(RulesPageTest, ButtonsAddReorderEditAndDeleteAndTheFileHoldsThem) {
  RulesPage* page = openFromAdvancedSettings();
  ASSERT_NE(page, nullptr);
  // The programs field is split at the comma and the blank after it is dropped, giving "steam" and
  // "blender" as two entries. Mode index 2 is stored as the word "expert".
  addProgramRule(page, "Game", "steam, blender", 2);
  EXPECT_EQ(notice(page), "");
  EXPECT_EQ(storedNames(), (std::vector<std::string>{"Game"}));
  const auto stored = nlohmann::json::parse(
      *StorageManager::sharedPreferences()->getString(rules::RuleSettings::kListKey));
  EXPECT_EQ(stored[0]["when"]["programs"], (nlohmann::json{"steam", "blender"}));
  EXPECT_EQ(stored[0]["mode"], "expert");

  // A time rule: a time that is not a clock time is refused where it was typed.
  press(child<QPushButton>(page, "addRuleButton"));
  type(child<QLineEdit>(page, "ruleNameField"), "Night");
  // Kind index 2 brings up the from and to fields; addProgramRule uses index 0 for programs.
  child<QComboBox>(page, "ruleKindBox")->setCurrentIndex(2);
  type(child<QLineEdit>(page, "ruleFromField"), "25:00");
  press(child<QPushButton>(page, "ruleSaveButton"));
  EXPECT_TRUE(notice(page).contains("25:00")) << notice(page).toStdString();
  EXPECT_TRUE(child<QLineEdit>(page, "ruleFromField")->hasFocus());
  EXPECT_EQ(storedNames(), (std::vector<std::string>{"Game"}));
  // The refused editor kept the name and the kind, so correcting the times is enough for "Night"
  // to be saved.
  type(child<QLineEdit>(page, "ruleFromField"), "22:00");
  type(child<QLineEdit>(page, "ruleToField"), "7:00");
  press(child<QPushButton>(page, "ruleSaveButton"));
  EXPECT_EQ(storedNames(), (std::vector<std::string>{"Game", "Night"}));

  // No name, no program, a second rule of the same name: refused, nothing stored.
  addProgramRule(page, "", "x", 0);
  EXPECT_FALSE(notice(page).isEmpty());
  press(child<QPushButton>(page, "ruleCancelButton"));
  // A comma between blanks yields no program name once split and trimmed, so this counts as a rule
  // without a program.
  addProgramRule(page, "Empty", " , ", 0);
  EXPECT_FALSE(notice(page).isEmpty());
  press(child<QPushButton>(page, "ruleCancelButton"));
  addProgramRule(page, "Game", "x", 0);
  EXPECT_TRUE(notice(page).contains("Game"));
  press(child<QPushButton>(page, "ruleCancelButton"));
  EXPECT_EQ(storedNames(), (std::vector<std::string>{"Game", "Night"}));

  press(child<QPushButton>(page, "ruleUpButton1"));
  EXPECT_EQ(storedNames(), (std::vector<std::string>{"Night", "Game"}));
  // The first row cannot go up and the last cannot go down; with two rules these are rows 0 and 1.
  EXPECT_FALSE(child<QPushButton>(page, "ruleUpButton0")->isEnabled());
  EXPECT_FALSE(child<QPushButton>(page, "ruleDownButton1")->isEnabled());

  // Edited in place: the name changes, the place stays; switched off.
  press(child<QPushButton>(page, "ruleEditButton1"));
  EXPECT_EQ(child<QLineEdit>(page, "ruleNameField")->text(), "Game");
  type(child<QLineEdit>(page, "ruleNameField"), "Games");
  press(child<QPushButton>(page, "ruleSaveButton"));
  EXPECT_EQ(storedNames(), (std::vector<std::string>{"Night", "Games"}));
  // Row 1 is "Games" since the move above. The switch takes effect without the editor or its save
  // button.
  QTest::mouseClick(child<ToggleSwitch>(page, "ruleSwitch1"), Qt::LeftButton);
  EXPECT_FALSE(RuleService::instance().settings().rules[1].enabled);

  press(child<QPushButton>(page, "ruleDeleteButton0"));
  EXPECT_EQ(storedNames(), (std::vector<std::string>{"Games"}));
  // With "Night" gone, "Games" is entry 0 of the stored array. Its switched-off state must have
  // been saved and must survive the deletion of its neighbour.
  EXPECT_FALSE(nlohmann::json::parse(*StorageManager::sharedPreferences()->getString(
      rules::RuleSettings::kListKey))[0]["enabled"]
                   .get<bool>());
}

TEST_F(RulesPageTest, SettleTimeOutOfRangeIsRefusedAndBrokenEntriesShowAsBroken) {
  StorageManager::sharedPreferences()->setString(
      rules::RuleSettings::kListKey,
      R"([{"name": "Old", "mode": "expert", "when": {"battery": 20}},
          {"name": "Quiet", "mode": "document", "when": {"profile": "power-saver"}}])");
  // The list was written straight to the store behind the service's back, and SetUp had already
  // loaded an empty one, so the service has to read again before the page opens.
  RuleService::instance().reload();
  RulesPage* page = openFromAdvancedSettings();
  ASSERT_NE(page, nullptr);
  // The status names the condition that made the entry unusable. That row offers no edit button,
  // while the good rule in row 1 keeps its own.
  EXPECT_TRUE(child<QLabel>(page, "ruleStatus0")->text().contains("battery"));
  EXPECT_EQ(page->findChild<QPushButton*>("ruleEditButton0"), nullptr);
  EXPECT_NE(page->findChild<QPushButton*>("ruleEditButton1"), nullptr);

  auto* settle = child<QLineEdit>(page, "settleField");
  // With nothing stored the field shows 5. Typing 700 brings up the notice and puts 5 back, and
  // the key stays absent: the refusal does not write the default either.
  EXPECT_EQ(settle->text(), "5");
  type(settle, "700");
  QTest::keyClick(settle, Qt::Key_Return);
  EXPECT_TRUE(child<QLabel>(page, "settleNotice")->isVisibleTo(page));
  EXPECT_EQ(settle->text(), "5");
  EXPECT_FALSE(StorageManager::sharedPreferences()->getString(rules::RuleSettings::kSettleKey));
  type(settle, "12");
  QTest::keyClick(settle, Qt::Key_Return);
  EXPECT_EQ(StorageManager::sharedPreferences()->getString(rules::RuleSettings::kSettleKey), "12");
  EXPECT_EQ(RuleService::instance().settings().settleSeconds, 12);

  // Moving the good rule above the broken one keeps the broken entry's text as it was.
  press(child<QPushButton>(page, "ruleUpButton1"));
  EXPECT_EQ(storedNames(), (std::vector<std::string>{"Quiet", "!Old"}));
  // storedNames() shows names and the broken mark alone, so the raw text is searched for the
  // condition that the parser could not use.
  EXPECT_NE(StorageManager::sharedPreferences()
                ->getString(rules::RuleSettings::kListKey)
                ->find("battery"),
            std::string::npos);
}

}  // namespace
}  // namespace polarune::app
