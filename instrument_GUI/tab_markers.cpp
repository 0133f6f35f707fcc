// SPDX-License-Identifier: MIT
#include "instrument_GUI/tab_markers.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>

#include "instrument_GUI/form_access.h"

namespace {

// The status-bar text: the tab's label, then what it lacks.
constexpr const char* tab_message = QT_TRANSLATE_NOOP("MainWindow", "%1: %2");
constexpr const char* gap_separator = QT_TRANSLATE_NOOP("MainWindow", "; ");

// The marker: an amber warning triangle with an exclamation mark, drawn
// here in the sizes a tab label takes at 100 % and 200 %. Asking the style
// for its warning icon instead costs a search of the desktop's icon theme
// that delays the window's first showing by some 10 ms.
QIcon warning_marker(bool drawn = true) {
    QIcon icon;
    for (const int size : {16, 32}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        if (!drawn) {
            icon.addPixmap(pixmap);
            continue;
        }
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(size / 16.0, size / 16.0);
        QPainterPath triangle;
        triangle.moveTo(8, 1);
        triangle.lineTo(15.2, 14.5);
        triangle.lineTo(0.8, 14.5);
        triangle.closeSubpath();
        painter.setPen(QPen(QColor(150, 95, 0), 0.8));
        painter.setBrush(QColor(245, 175, 30));
        painter.drawPath(triangle);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::black);
        painter.drawRoundedRect(QRectF(7.1, 5, 1.8, 5.3), 0.8, 0.8);
        painter.drawEllipse(QRectF(7.05, 11.2, 1.9, 1.9));
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

// The style under any proxies a platform theme puts around it (qt5ct
// wraps the style it is set to in one of its own). A proxy's base style
// sizes and lays out a tab through its direct proxy only, so a metric
// changed by a proxy further out would size the tab but not place its label.
QString innermost_style_name(QStyle* style) {
    while (auto* proxy = qobject_cast<QProxyStyle*>(style)) {
        if (proxy->baseStyle() == nullptr) break;
        style = proxy->baseStyle();
    }
    return style->objectName();
}

// The tab bar's style: the application's, with half its room on each side of
// a tab's label, which the marker's room makes up for. All eight labels with
// their markers then fit the window's default width without scroll arrows.
// It wraps the real style itself, so the one metric it halves both sizes the
// tab and places the label in it.
class marked_tab_style : public QProxyStyle {
public:
    explicit marked_tab_style(QWidget* bar) : QProxyStyle(QStyleFactory::create(innermost_style_name(bar->style()))) {
        setParent(bar);
    }

    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
        const int value = QProxyStyle::pixelMetric(metric, option, widget);
        return metric == PM_TabBarTabHSpace ? value / 2 : value;
    }
};

} // namespace

tab_markers::tab_markers(QTabWidget* tabs, QStatusBar* status)
    : QObject(tabs), tabs_(tabs), status_(status),
      marker_(warning_marker()), blank_(warning_marker(false)),
      gaps_(std::size_t(tabs->count())) {
    // A tab without a marker keeps its room, so labels do not shift as markers come and go.
    for (int index = 0; index < tabs->count(); ++index) tabs->setTabIcon(index, blank_);
    QTabBar* bar = tabs->tabBar();
    bar->setStyle(new marked_tab_style(bar));
    bar->setMouseTracking(true);
    bar->installEventFilter(this);
    connect(tabs, &QTabWidget::currentChanged, this, &tab_markers::update_status);
}

void tab_markers::show_gaps(const std::vector<QStringList>& gaps_by_tab) {
    for (int index = 0; index < tabs_->count(); ++index) {
        const QStringList gaps = std::size_t(index) < gaps_by_tab.size() ? gaps_by_tab[index] : QStringList();
        // Setting an icon lays the tab bar out again: only when it changes.
        if (gaps.isEmpty() != gaps_[index].isEmpty()) tabs_->setTabIcon(index, gaps.isEmpty() ? blank_ : marker_);
        // The reason is the tab's tooltip, which screen readers also give as its description.
        if (gaps != gaps_[index]) tabs_->setTabToolTip(index, gaps.join(tr_mw(gap_separator)));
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
