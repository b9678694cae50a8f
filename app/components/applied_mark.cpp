#include "components/applied_mark.h"

#include "components/app_style.h"
#include "components/widget_texts.h"
#include "control/applied_watch.h"

namespace polarune::app {

namespace {

// The colour of each state comes from the style sheet, by the "appliedState" property.
const char* glyphOf(Applied state) {
  switch (state) {
    case Applied::None:
      return "";
    case Applied::Pending:
      return "…";
    case Applied::Written:
      return "✓";
    case Applied::Confirmed:
      return "✔";
    case Applied::Mismatch:
      return "≠";
    case Applied::Failed:
      return "✕";
    case Applied::TimedOut:
      return "?";
    case Applied::NotFollowing:
      return "⚠";
  }
  return "";
}

}  // namespace

AppliedMark::AppliedMark(int mode, QWidget* parent) : QLabel(parent), mode_(mode) {
  setObjectName("appliedMark");
  setAlignment(Qt::AlignCenter);
  // Room for the widest glyph, so a row does not shift when the state changes.
  setFixedWidth(fontMetrics().horizontalAdvance(QStringLiteral("≠")) * 2);
  subscription_ = AppliedWatch::instance().changed.listen([this](const AppliedChange& c) {
    if (c.mode == mode_) refresh();
  });
  refresh();
}

void AppliedMark::refresh() {
  const AppliedWatch& watch = AppliedWatch::instance();
  const AppliedRecord& record = mode_ == kAutomatic ? watch.automatic() : watch.block(mode_);
  setText(QString::fromUtf8(glyphOf(record.state)));
  const QString description = QString::fromStdString(appliedDescription(record));
  setToolTipIfNew(this, record.state == Applied::None ? QString() : description);
  const QString state = QString::fromLatin1(appliedName(record.state));
  if (property("appliedState").toString() != state) {
    setProperty("appliedState", state);
    // The style sheet picks the colour by this property, read when the mark is polished:
    // at its first showing, or now when it is shown already.
    if (testAttribute(Qt::WA_WState_Polished)) repolish(this);
  }
  // Also a blank mark says where things stand.
  setAccessibleNameIfNew(this, description);
  setAccessibleDescriptionIfNew(this, toolTip());
}

}  // namespace polarune::app
