/*
 * Shows an upload and a download entry, which post to the server through Request and report with a
 * notice. Every notice first passes pageOpen, since an answer can arrive after the page was left.
 * The two requests differ in ownership: upload names the page as owner, while download names none
 * and follows the page through a QPointer. The floating back button is a free function, so other
 * sub-pages can use it too.
 */
#include "screens/sync_config_page.h"

#include "common/global.h"
#include "common/log_util.h"
#include "common/my_localizations.h"
#include "common/request.h"
#include "components/app_style.h"
#include "components/dialogs.h"
#include "components/palette_roles.h"
#include "components/pop_route.h"

#include <polarune/bounded_json.h>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace polarune::app {

namespace {

// Climbs the parent chain to the nearest PopRoute. The search starts at the parent, so the page
// itself is not considered; a null page or one without such an ancestor gives null.
PopRoute* routeOf(const QWidget* page) {
  for (QWidget* w = page ? page->parentWidget() : nullptr; w; w = w->parentWidget()) {
    if (auto* r = qobject_cast<PopRoute*>(w)) {
      return r;
    }
  }
  return nullptr;
}

// Whether the page is still shown: not deleted and its route not popped.
bool pageOpen(const QWidget* page) {
  if (!page) {
    return false;
  }
  PopRoute* route = routeOf(page);
  // A page with no PopRoute above it counts as open for as long as it exists. Otherwise its route
  // must still be in the list, as a popped route's widgets can still be there.
  return !route || PopRoute::routes(route).contains(route);
}

QPushButton* entry(QWidget* parent, const char* name, const QString& title,
                   const QString& subtitle) {
  auto* row = new QPushButton(parent);
  row->setObjectName(name);
  row->setFlat(true);
  row->setCursor(Qt::PointingHandCursor);
  row->setMinimumHeight(60);
  setStyleRole(row, "row");
  auto* v = new QVBoxLayout(row);
  v->setContentsMargins(72, 8, 16, 8);
  v->setSpacing(2);
  auto* t = new QLabel(title, row);
  QFont f = t->font();
  f.setPointSizeF(f.pointSizeF() * 1.15);
  t->setFont(f);
  auto* s = new QLabel(subtitle, row);
  setStyleRole(s, "secondary");
  for (QLabel* l : {t, s}) {
    // Clicks and hovering over the texts reach the button beneath, so the whole row acts as one
    // target.
    l->setAttribute(Qt::WA_TransparentForMouseEvents);
    v->addWidget(l);
  }
  // A screen reader gets the entry as its title, with the note below it.
  row->setAccessibleName(title);
  row->setAccessibleDescription(subtitle);
  return row;
}

QIcon returnIcon() {
  QPixmap pm(40, 40);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(palette::kOnPrimary, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawLine(10, 20, 30, 20);
  p.drawLine(10, 20, 18, 12);
  p.drawLine(10, 20, 18, 28);
  return QIcon(pm);
}

}  // namespace

QWidget* addSubPageBackButton(QWidget* page) {
  auto* back = new QPushButton(page);
  back->setObjectName("backButton");
  back->setIcon(returnIcon());
  back->setIconSize(QSize(24, 24));
  back->setFixedSize(48, 48);
  back->setCursor(Qt::PointingHandCursor);
  setStyleRole(back, "fab");
  back->setAccessibleName(app::tr("返回"));
  QObject::connect(back, &QPushButton::clicked, page, [page] {
    // Guards against a click that comes when the route is already popped but the page still
    // exists; without the check pop would be called a second time.
    if (pageOpen(page)) {
      PopRoute::pop(page);
    }
  });
  // Floats over the list, bottom right, clear of the entries.
  struct Follow : QObject {
    QWidget* button;
    explicit Follow(QWidget* b) : QObject(b), button(b) {}
    bool eventFilter(QObject* watched, QEvent* e) override {
      if (e->type() == QEvent::Resize || e->type() == QEvent::Show) {
        auto* p = static_cast<QWidget*>(watched);
        // Leaves 24 pixels to the right and bottom edges: on a page of 400 by 600 the 48-pixel
        // button goes to x = 328, y = 528. Raising it keeps it above widgets added to the page
        // after it.
        button->move(p->width() - button->width() - 24, p->height() - button->height() - 24);
        button->raise();
      }
      // The event is only observed; returning true would keep the page from handling its own
      // resize and show events.
      return false;
    }
  };
  page->installEventFilter(new Follow(back));
  return back;
}

SyncConfigPage::SyncConfigPage(QWidget* parent) : QWidget(parent) {
  setObjectName("syncConfigPage");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 8, 0, 0);
  layout->setSpacing(0);
  QPushButton* up = entry(this, "uploadTile", app::tr("上传配置"), app::tr("注意：会覆盖云端配置"));
  connect(up, &QPushButton::clicked, this, [this] { upload(); });
  layout->addWidget(up);
  QPushButton* down =
      entry(this, "downloadTile", app::tr("下载配置"), app::tr("注意：下载配置会覆盖已有设置"));
  connect(down, &QPushButton::clicked, this, [this] { download(); });
  layout->addWidget(down);
  layout->addStretch(1);
  addSubPageBackButton(this);
}

// The settings are turned to JSON at the moment of the click. The callbacks use a plain `this`,
// with the page passed as the request's owner; dropping the owner would call for a QPointer, as in
// download.
void SyncConfigPage::upload() {
  Request::instance().post(
      this, "/m/api/upload_config", Global::instance().config.toJson(),
      [this](const std::optional<Request::Json>&) {
        if (pageOpen(this)) {
          alter(this, app::tr("上传成功"));
        }
      },
      [this](const std::string& message) {
        if (pageOpen(this)) {
          alter(this, QString::fromStdString(message));
        }
      });
}

void SyncConfigPage::download() {
  // Becomes null when the page is deleted. pageOpen answers false for null, so the callbacks below
  // then skip the notice and never touch the page.
  QPointer<SyncConfigPage> self(this);
  // No owner: the downloaded settings are applied even when the page was closed meanwhile.
  Request::instance().post(
      nullptr, "/m/api/download_config", Request::Json::object(),
      [self](const std::optional<Request::Json>& data) {
        // The data is the settings record as JSON text. Anything else changes nothing.
        if (!data || !data->is_string()) {
          LogUtil::info("download_config: the answer holds no settings text");
          return;
        }
        // The answer's data is a JSON string that holds JSON itself, so it is parsed once more
        // here. Text that parses to an array or a number, for example, is turned away below before
        // Config::fromJson sees it.
        const Request::Json object =
            polarune::json::parseBounded<Request::Json>(data->get<std::string>());
        if (!object.is_object()) {
          LogUtil::info("download_config: the settings text is not a settings object");
          return;
        }
        // Replaced even when the page was closed meanwhile; stored before the notice so that
        // "同步成功" is only shown for settings that survive a restart.
        Global::instance().replaceConfigFromDownload(Config::fromJson(object), [self](bool) {
          if (pageOpen(self)) {
            alter(self, app::tr("同步成功"));
          }
        });
      },
      [self](const std::string& message) {
        if (pageOpen(self)) {
          alter(self, QString::fromStdString(message));
        }
      });
}

}  // namespace polarune::app
