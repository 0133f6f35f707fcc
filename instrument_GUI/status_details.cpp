// SPDX-FileCopyrightText: The Tavimor developers
// SPDX-License-Identifier: MIT
#include "instrument_GUI/status_details.h"

#include <QAction>
#include <QEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QStatusTipEvent>
#include <QStatusBar>

#include <algorithm>

#include "instrument_GUI/message_boxes.h"

namespace {

// Follows one status bar: keeps the details of the message it showed and
// forgets them once the bar shows anything else.
class status_details_watch final : public QObject {
public:
    explicit status_details_watch(QStatusBar* bar) : QObject(bar), bar_(bar) {
        setObjectName(QStringLiteral("status_details_watch"));
        bar->installEventFilter(this);
        bar->window()->installEventFilter(this);
        connect(bar, &QStatusBar::messageChanged, this, [this](const QString& text) {
            if (text != shown_ && !showing_tip_) forget();
        });
    }

    void show(const QString& text, const QStringList& details) {
        shown_ = text;
        details_ = details.join(QLatin1Char('\n'));
        bar_->showMessage(text);
        bar_->setToolTip(details_);
        bar_->setCursor(Qt::PointingHandCursor);
        if (action_ != nullptr) action_->setEnabled(!details_.isEmpty());
    }

    void attach(QAction* action) {
        action_ = action;
        action->setEnabled(!details_.isEmpty());
        connect(action, &QAction::triggered, this, [this] { show_details(); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == bar_ && event->type() == QEvent::MouseButtonRelease && !details_.isEmpty() &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            show_details();
            return true;
        }
        // A menu entry's tip, shown while the pointer or the keyboard is on
        // it, stands in for the message only that long: the message and its
        // details come back once the tip is gone, so the menu entry below
        // still finds them.
        if (watched == bar_->window() && event->type() == QEvent::StatusTip && !shown_.isEmpty()) {
            const QString tip = static_cast<QStatusTipEvent*>(event)->tip();
            showing_tip_ = true;
            bar_->showMessage(tip.isEmpty() ? shown_ : tip);
            showing_tip_ = false;
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void show_details() {
        if (!details_.isEmpty()) show_info(bar_->window(), details_);
    }

    void forget() {
        if (shown_.isEmpty()) return;
        shown_.clear();
        details_.clear();
        bar_->setToolTip(QString());
        bar_->unsetCursor();
        if (action_ != nullptr) action_->setEnabled(false);
    }

    QStatusBar* bar_;
    QString shown_;
    QString details_;
    QAction* action_ = nullptr;
    bool showing_tip_ = false;
};

// The bar's watch, made on first use.
status_details_watch* watch_of(QStatusBar* bar) {
    auto* watch = bar->findChild<status_details_watch*>(QStringLiteral("status_details_watch"),
                                                        Qt::FindDirectChildrenOnly);
    return watch != nullptr ? watch : new status_details_watch(bar);
}

}  // namespace

int status_message_room(const QStatusBar* bar) {
    const QRect inside = bar->contentsRect();
    int right = inside.right();
    for (const QWidget* child : bar->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (child->isVisibleTo(bar) && !child->isWindow()) right = std::min(right, child->geometry().left());
    // The bar draws its message inset by a few pixels on either side.
    constexpr int margins = 8;
    return std::max(0, right - inside.left() - margins);
}

void show_status_details(QStatusBar* bar, const QString& whole, const QString& summary, const QStringList& details) {
    const bool fits = bar->fontMetrics().horizontalAdvance(whole) <= status_message_room(bar);
    watch_of(bar)->show(fits ? whole : summary, details);
}

void attach_status_details_action(QStatusBar* bar, QAction* action) { watch_of(bar)->attach(action); }
