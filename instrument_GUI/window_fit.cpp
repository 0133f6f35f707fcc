// SPDX-License-Identifier: MIT
#include "instrument_GUI/window_fit.h"

#include <algorithm>

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QScreen>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QWidget>

namespace {

// Sends a wheel turn over a list or spin box that has not the focus on to
// the scrolling page: an ignored event travels up to the parent widgets.
class wheel_to_page : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Wheel) return false;
        if (static_cast<QWidget*>(watched)->hasFocus()) return false;
        event->ignore();
        return true;
    }
};

// Lists and spin boxes take the focus by Tab or click, no longer by the wheel
// alone, so that turning the wheel over them scrolls the page.
template <class Control>
void send_wheel_to_page(QWidget* page, QObject* filter) {
    for (Control* control : page->findChildren<Control*>()) {
        control->setFocusPolicy(Qt::StrongFocus);
        control->installEventFilter(filter);
    }
}

// Scrolls `area` so that `field` shows whole, with some room around it when
// there is; a field taller than the page's visible part shows its caret.
void scroll_to_field(QScrollArea* area, QWidget* field) {
    const QRect box(field->mapTo(area->widget(), QPoint(0, 0)), field->size());
    const QSize seen = area->viewport()->size();
    const int room = seen.height() - box.height();
    if (room < 0) {
        area->ensureWidgetVisible(field);
        return;
    }
    const int margin = qMin(50, room / 2);
    area->ensureVisible(box.center().x(), box.center().y(), qMin(box.width(), seen.width()) / 2,
                        box.height() / 2 + margin);
}

} // namespace

void make_pages_scroll(QTabWidget* tabs) {
    auto* filter = new wheel_to_page(tabs);
    const int current = tabs->currentIndex();
    for (int index = 0; index < tabs->count(); ++index) {
        QWidget* page = tabs->widget(index);
        const QString text = tabs->tabText(index);
        // Created inside the window, so that moving the page into it keeps the
        // fields' place in the focus chain; the area itself takes no focus.
        auto* area = new QScrollArea(tabs);
        area->setObjectName(page->objectName() + QLatin1String("_scroll"));
        area->setFocusPolicy(Qt::NoFocus);
        area->setFrameShape(QFrame::NoFrame);
        tabs->removeTab(index);
        area->setWidgetResizable(true);
        area->setWidget(page);
        // The tab widget's own pane shows through, as it did without the scroll area.
        area->viewport()->setAutoFillBackground(false);
        page->setAutoFillBackground(false);
        tabs->insertTab(index, area, text);
        send_wheel_to_page<QComboBox>(page, filter);
        send_wheel_to_page<QAbstractSpinBox>(page, filter);
        // Tab, a click on a label or a check of Generate may focus a field out of view.
        QObject::connect(qApp, &QApplication::focusChanged, area, [area, page](QWidget*, QWidget* now) {
            if (now != nullptr && page->isAncestorOf(now)) scroll_to_field(area, now);
        });
    }
    tabs->setCurrentIndex(current);
    // The tab bar's scroll arrows, shown when the window is narrower than the
    // tabs, are for the mouse; the keyboard switches tabs with the arrow keys.
    for (QToolButton* arrow : tabs->tabBar()->findChildren<QToolButton*>()) arrow->setFocusPolicy(Qt::NoFocus);
}

window_fit fit_in_area(QSize wanted, QMargins frame, const QRect& available) {
    const QSize room = available.size().shrunkBy(frame);
    if (wanted.width() <= room.width() && wanted.height() <= room.height()) return {wanted, std::nullopt};
    const QSize size = wanted.boundedTo(room);
    const QSize outer = size.grownBy(frame);
    const QPoint corner = available.topLeft() + QPoint((available.width() - outer.width()) / 2,
                                                       (available.height() - outer.height()) / 2);
    return {size, corner};
}

void fit_to_screen(QWidget* window) {
    const QScreen* screen = window->screen();
    if (screen == nullptr) return;
    const window_fit fit = fit_in_area(window->size(), frame_allowance, screen->availableGeometry());
    window->resize(fit.size);
    if (fit.frame_position) window->move(*fit.frame_position);
}

int panel_width(int wanted, int now, int beside, int available) {
    const int room = available - frame_allowance.left() - frame_allowance.right() - beside;
    return std::max(now, std::min(wanted, room));
}
