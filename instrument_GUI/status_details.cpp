// SPDX-FileCopyrightText: The Tavimor developers
// SPDX-License-Identifier: MIT
#include "instrument_GUI/status_details.h"

#include <QEvent>
#include <QFontMetrics>
#include <QMouseEvent>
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
        connect(bar, &QStatusBar::messageChanged, this, [this](const QString& text) {
            if (text != shown_) forget();
        });
    }

    void show(const QString& text, const QStringList& details) {
        shown_ = text;
        details_ = details.join(QLatin1Char('\n'));
        bar_->showMessage(text);
        bar_->setToolTip(details_);
        bar_->setCursor(Qt::PointingHandCursor);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == bar_ && event->type() == QEvent::MouseButtonRelease && !details_.isEmpty() &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            show_info(bar_->window(), details_);
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void forget() {
        if (shown_.isEmpty()) return;
        shown_.clear();
        details_.clear();
        bar_->setToolTip(QString());
        bar_->unsetCursor();
    }

    QStatusBar* bar_;
    QString shown_;
    QString details_;
};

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
    auto* watch = bar->findChild<status_details_watch*>(QStringLiteral("status_details_watch"),
                                                        Qt::FindDirectChildrenOnly);
    if (watch == nullptr) watch = new status_details_watch(bar);
    const bool fits = bar->fontMetrics().horizontalAdvance(whole) <= status_message_room(bar);
    watch->show(fits ? whole : summary, details);
}
