// The one style sheet: it loads from the resources with every colour role filled in, the
// roles it draws by reach real widgets, and the list of colour pairs names only real roles.
#include "components/app_style.h"
#include "components/palette_roles.h"
#include "ui_fixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>

using namespace polarune::app;

namespace {

TEST(StyleSheetTest, LoadsWithEveryRoleFilledIn) {
  const QString sheet = appStyleSheet();
  ASSERT_FALSE(sheet.isEmpty());
  EXPECT_FALSE(sheet.contains('@')) << sheet.toStdString();
  EXPECT_TRUE(sheet.contains(palette::kPrimary.name()));
}

TEST(StyleSheetTest, ColourPairsNameRoles) {
  for (const palette::ColourPair& pair : palette::kColourPairs) {
    SCOPED_TRACE(pair.where);
    EXPECT_TRUE(palette::roleColour(pair.foreground)) << pair.foreground;
    EXPECT_TRUE(qstrcmp(pair.background, "window") == 0 || palette::roleColour(pair.background))
        << pair.background;
    EXPECT_TRUE(!*pair.over || palette::roleColour(pair.over)) << pair.over;
  }
}

// The sheet the test program installed at start-up colours widgets by their role, and a
// changed role takes effect at once.
TEST(StyleSheetTest, WidgetsTakeTheirRolesColours) {
  QPushButton button("OK");
  setStyleRole(&button, "primary");
  button.ensurePolished();
  EXPECT_EQ(button.palette().color(QPalette::ButtonText), palette::kOnPrimary);
  button.resize(80, 30);
  EXPECT_EQ(button.grab().toImage().pixelColor(3, 15), palette::kPrimary);
  setStyleRole(&button, "segmentOff");
  EXPECT_EQ(button.grab().toImage().pixelColor(3, 15), palette::kNeutralStrong);

  const std::pair<const char*, QColor> labels[] = {{"secondary", palette::kSecondaryText},
                                                   {"error", palette::kError},
                                                   {"statusCell", palette::kOnStatusBar}};
  for (const auto& [role, colour] : labels) {
    QLabel label("x");
    setStyleRole(&label, role);
    label.ensurePolished();
    EXPECT_EQ(label.palette().color(QPalette::WindowText), colour) << role;
  }
}

// A button is measured without focus; its focus ring must not eat into the label, or a
// tight English label ("Add rule") is clipped as soon as the button gets the keyboard: with
// and without focus, the style asks the same room around the same label.
TEST(StyleSheetTest, TheFocusRingLeavesTheLabelItsRoom) {
  for (const char* role : {"primary", "primaryCompact", "secondary", "actionLink"}) {
    SCOPED_TRACE(role);
    QPushButton button("Add rule");
    setStyleRole(&button, role);
    button.ensurePolished();
    auto needed = [&button](bool focus) {
      QStyleOptionButton option;
      option.initFrom(&button);
      option.text = button.text();
      option.state.setFlag(QStyle::State_HasFocus, focus);
      const QSize label = button.fontMetrics().size(Qt::TextShowMnemonic, button.text());
      return button.style()->sizeFromContents(QStyle::CT_PushButton, &option, label, &button);
    };
    EXPECT_EQ(needed(true), needed(false));
  }
}

}  // namespace

std::string familiesOf(const QWidget* widget) {
  return widget->font().families().join(',').toStdString();
}

// Drawing a shown widget anew by a changed role keeps the font it had: the family list it
// inherited (the chosen font, then the Chinese faces) and a font of its own. Qt's style sheet
// gives an unpolished widget back the font it had when first polished, which left the home
// page's tab titles in the desktop's default font once their density changed.
TEST(StyleSheetTest, ARoleChangeKeepsTheFont) {
  QWidget parent;
  QFont families = parent.font();
  families.setFamilies({"DejaVu Sans", "WenQuanYi Micro Hei"});
  parent.setFont(families);
  auto* inheriting = new QLabel("x", &parent);
  auto* own = new QLabel("y", &parent);
  auto* pill = new QPushButton("z", &parent);
  QFont bold = own->font();
  bold.setBold(true);
  own->setFont(bold);
  parent.show();

  for (const char* role : {"secondary", "error"}) {
    setStyleRole(inheriting, role);
    setStyleRole(own, role);
    EXPECT_EQ(familiesOf(inheriting), "DejaVu Sans,WenQuanYi Micro Hei") << role;
    EXPECT_EQ(familiesOf(own), "DejaVu Sans,WenQuanYi Micro Hei") << role;
    EXPECT_TRUE(own->font().bold()) << role;
    EXPECT_FALSE(inheriting->font().bold()) << role;
  }
  // A role whose rules size the text gets that size, in the same families.
  setStyleRole(pill, "pill");
  EXPECT_EQ(pill->font().pixelSize(), 16);
  EXPECT_EQ(familiesOf(pill), "DejaVu Sans,WenQuanYi Micro Hei");
}
