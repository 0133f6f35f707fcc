#include "instrument_GUI/tab_markers.h"

#include <QEvent>
#include <QMouseEvent>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>

#include "instrument_GUI/form_access.h"

namespace {

// The status-bar text: the tab's label, then what it lacks.
constexpr const char* tab_message = QT_TRANSLATE_NOOP("MainWindow", "%1: %2");
constexpr const char* gap_separator = QT_TRANSLATE_NOOP("MainWindow", "; ");

} // namespace

tab_markers::tab_markers(QTabWidget* tabs, QStatusBar* status)
    : QObject(tabs), tabs_(tabs), status_(status),
      marker_(tabs->style()->standardIcon(QStyle::SP_MessageBoxWarning, nullptr, tabs)),
      gaps_(std::size_t(tabs->count())) {
    QTabBar* bar = tabs->tabBar();
    bar->setMouseTracking(true);
    bar->installEventFilter(this);
    connect(tabs, &QTabWidget::currentChanged, this, &tab_markers::update_status);
}

void tab_markers::show_gaps(const std::vector<QStringList>& gaps_by_tab) {
    for (int index = 0; index < tabs_->count(); ++index) {
        const QStringList gaps = std::size_t(index) < gaps_by_tab.size() ? gaps_by_tab[index] : QStringList();
        // Setting an icon lays the tab bar out again: only when it changes.
        if (gaps.isEmpty() != gaps_[index].isEmpty()) tabs_->setTabIcon(index, gaps.isEmpty() ? QIcon() : marker_);
        gaps_[index] = gaps;
    }
    update_status();
}

QString tab_markers::message(int index) const {
    if (index < 0 || std::size_t(index) >= gaps_.size() || gaps_[index].isEmpty()) return {};
    return tr_mw(tab_message).arg(tabs_->tabText(index), gaps_[index].join(tr_mw(gap_separator)));
}

bool tab_markers::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseMove:
        hovered_ = tabs_->tabBar()->tabAt(static_cast<QMouseEvent*>(event)->pos());
        update_status();
        break;
    case QEvent::Leave:
        hovered_ = -1;
        update_status();
        break;
    case QEvent::FocusIn:
    case QEvent::FocusOut: update_status(); break;
    default: break;
    }
    return QObject::eventFilter(watched, event);
}

void tab_markers::update_status() {
    const int pointed = hovered_ >= 0 ? hovered_ : tabs_->tabBar()->hasFocus() ? tabs_->currentIndex() : -1;
    const QString text = message(pointed);
    if (!text.isEmpty()) {
        if (status_->currentMessage() != text) status_->showMessage(text);
        shown_ = text;
    } else if (!shown_.isEmpty()) {
        // Another message (a menu entry's tip) that replaced ours stays.
        if (status_->currentMessage() == shown_) status_->clearMessage();
        shown_.clear();
    }
}
