#include "components/applied_mark.h"

#include "control/applied_watch.h"

namespace polarune::app {

namespace {

struct Look {
  const char* glyph;
  const char* color;
};

Look lookOf(Applied state) {
  switch (state) {
    case Applied::None:
      return {"", "#9E9E9E"};
    case Applied::Pending:
      return {"…", "#9E9E9E"};
    case Applied::Written:
      return {"✓", "#9E9E9E"};
    case Applied::Confirmed:
      return {"✔", "#43A047"};
    case Applied::Mismatch:
      return {"≠", "#FB8C00"};
    case Applied::Failed:
      return {"✕", "#E53935"};
    case Applied::TimedOut:
      return {"?", "#FB8C00"};
    case Applied::NotFollowing:
      return {"⚠", "#E53935"};
  }
  return {"", "#9E9E9E"};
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
  const Look look = lookOf(record.state);
  setText(QString::fromUtf8(look.glyph));
  setStyleSheet(QStringLiteral("color:%1;font-weight:bold;").arg(look.color));
  setToolTip(record.state == Applied::None ? QString()
                                           : QString::fromStdString(appliedDescription(record)));
  setProperty("appliedState", QString::fromLatin1(appliedName(record.state)));
  setAccessibleDescription(toolTip());
}

}  // namespace polarune::app
