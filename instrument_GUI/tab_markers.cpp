// SPDX-License-Identifier: MIT
#include "instrument_GUI/tab_markers.h"

#include <QEvent>
#include <QMouseEvent>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>

#include "instrument_GUI/check_signs.h"
#include "instrument_GUI/form_access.h"

namespace {

// The status-bar text: the tab's label, then what it lacks.
constexpr const char* tab_message = QT_TRANSLATE_NOOP("MainWindow", "%1: %2");
constexpr const char* gap_separator = QT_TRANSLATE_NOOP("MainWindow", "; ");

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

void tab_mark::add(check_kind kind, const QString& line) {
    if (!sign || kind_text(kind).rank < kind_text(*sign).rank) sign = kind;
    lines << line;
}

tab_markers::tab_markers(QTabWidget* tabs, QStatusBar* status)
    : QObject(tabs), tabs_(tabs), status_(status), blank_(blank_sign()), marks_(std::size_t(tabs->count())) {
    for (const check_kind_text& kind : check_kind_texts) signs_.push_back(check_sign(kind.kind));
    // A tab without a marker keeps its room, so labels do not shift as markers come and go.
    for (int index = 0; index < tabs->count(); ++index) tabs->setTabIcon(index, blank_);
    QTabBar* bar = tabs->tabBar();
    bar->setStyle(new marked_tab_style(bar));
    bar->setMouseTracking(true);
    bar->installEventFilter(this);
    connect(tabs, &QTabWidget::currentChanged, this, &tab_markers::update_status);
}

void tab_markers::show_marks(const std::vector<tab_mark>& marks) {
    for (int index = 0; index < tabs_->count(); ++index) {
        const tab_mark mark = std::size_t(index) < marks.size() ? marks[index] : tab_mark();
        tab_mark& shown = marks_[std::size_t(index)];
        // Setting an icon lays the tab bar out again: only when it changes.
        if (mark.sign != shown.sign)
            tabs_->setTabIcon(index, mark.sign ? signs_[std::size_t(*mark.sign)] : blank_);
        // The reason is the tab's tooltip, which screen readers also give as its description.
        if (mark.lines != shown.lines) tabs_->setTabToolTip(index, mark.lines.join(tr_mw(gap_separator)));
        shown = mark;
    }
    update_status();
}

std::optional<check_kind> tab_markers::sign(int index) const {
    if (index < 0 || std::size_t(index) >= marks_.size()) return std::nullopt;
    return marks_[std::size_t(index)].sign;
}

QString tab_markers::message(int index) const {
    if (index < 0 || std::size_t(index) >= marks_.size() || marks_[std::size_t(index)].lines.isEmpty()) return {};
    return tr_mw(tab_message).arg(tabs_->tabText(index), marks_[std::size_t(index)].lines.join(tr_mw(gap_separator)));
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
