// The home window at the size the program opens it (840 x 720), logged in, in both
// languages with the shipped tables: every tab title shows whole without scroll arrows (Qt's
// tab rectangle holds the text, inside the bar), and on every page the buttons, choices and
// one-line labels that are shown hold their texts.
#include "home_fixture.h"

#include "common/events.h"
#include "common/my_localizations.h"
#include "models/user.h"
#include "screens/my_home_page.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QToolButton>

#include <string>
#include <vector>

namespace polarune::app {
namespace {

class WindowFitTest : public HomeTest {
 protected:
  void TearDown() override {
    MyLocalizations::instance().clear();
    HomeTest::TearDown();
  }

  static QString describe(const QWidget* w, const QString& text) {
    return QString("%1 \"%2\": \"%3\" (%4 px wide)")
        .arg(w->metaObject()->className(), w->objectName(), text)
        .arg(w->width());
  }

  // The shown texts of `scope` that do not fit their widgets.
  static std::vector<std::string> clipped(QWidget* scope) {
    std::vector<std::string> out;
    for (QWidget* w : scope->findChildren<QWidget*>()) {
      if (!w->isVisible() || w->width() == 0) continue;
      const QFontMetrics fm(w->font());
      QString text;
      int room = 0;
      if (auto* combo = qobject_cast<QComboBox*>(w)) {
        text = combo->currentText();
        // The arrow and the frame take their part of the box.
        room = combo->width() - combo->style()->pixelMetric(QStyle::PM_ScrollBarExtent) - 8;
      } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        if (qobject_cast<QToolButton*>(w) || button->text().isEmpty()) continue;
        text = button->text();
        room = button->width();
        if (!button->icon().isNull()) room -= button->iconSize().width();
        if (!qobject_cast<QPushButton*>(w)) room -= 20;  // a check box's or radio's mark
      } else if (auto* label = qobject_cast<QLabel*>(w)) {
        if (label->wordWrap() || label->text().isEmpty() || label->textFormat() == Qt::RichText ||
            label->text().contains('\n')) {
          continue;
        }
        text = label->text();
        room = label->contentsRect().width();
      } else {
        continue;
      }
      if (fm.horizontalAdvance(text) > room) out.push_back(describe(w, text).toStdString());
    }
    return out;
  }
};

TEST_F(WindowFitTest, EveryTextFitsAtTheWindowSizeAfterLoginInBothLanguages) {
  bool loaded = false;
  MyLocalizations::instance().init(POLARUNE_APP_SOURCE_DIR, [&](bool ok) { loaded = ok; });
  ASSERT_TRUE(loaded);
  global.blueConnectName = "Cooler-A";
  global.scanResultList = {"Cooler-A", "Cooler-B"};
  global.fan.version = 3;
  auto* page = show(new MyHomePage);
  for (const char* lang : {"zh", "en"}) {
    SCOPED_TRACE(lang);
    global.config.langCode = lang;
    eventBus.fire(LangChangeEvent{});
    global.user = User{};
    global.user->userName = "alice";
    global.user->token = "t";
    eventBus.fire(LoginOrLogoutEvent{});
    pump();
    ASSERT_EQ(window->width(), 840);

    QTabBar* bar = page->tabBar();
    QFont tabFont = bar->font();
    tabFont.setPixelSize(16);  // the tabs' type size in the style sheet
    const QFontMetrics fm(tabFont);
    for (int i = 0; i < bar->count(); ++i) {
      const QRect r = bar->tabRect(i);
      EXPECT_GE(r.width(), fm.horizontalAdvance(bar->tabText(i)))
          << "tab title cut: " << bar->tabText(i).toStdString();
      EXPECT_TRUE(bar->rect().contains(r))
          << "tab out of sight: " << bar->tabText(i).toStdString() << " at " << r.x() << "+"
          << r.width() << " in a bar " << bar->width() << " wide";
    }
    for (QToolButton* arrow : bar->findChildren<QToolButton*>()) {
      EXPECT_FALSE(arrow->isVisible()) << "the tabs scroll";
    }

    for (int tab = 0; tab < MyHomePage::kTabCount; ++tab) {
      SCOPED_TRACE(bar->tabText(tab).toStdString());
      bar->setCurrentIndex(tab);
      pump();
      EXPECT_EQ(clipped(page->page(tab)), std::vector<std::string>{});
    }
    EXPECT_EQ(clipped(page->findChild<QWidget*>("loginArea")), std::vector<std::string>{});
    bar->setCurrentIndex(0);
  }
}

}  // namespace
}  // namespace polarune::app
