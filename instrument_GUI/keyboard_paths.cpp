// SPDX-License-Identifier: MIT
#include "instrument_GUI/keyboard_paths.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QPointer>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>

namespace {

// The keys of the next and of the previous page. Shift+Tab arrives as
// Backtab from some window systems, so both are bound.
const QList<QKeySequence> next_page_keys = {QKeySequence(Qt::CTRL | Qt::Key_Tab)};
const QList<QKeySequence> previous_page_keys = {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab),
                                                QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab)};

class keyboard_paths : public QObject {
public:
    explicit keyboard_paths(QTabWidget* tabs) : QObject(tabs), tabs_(tabs) {
        add_page_action(next_page_keys, 1);
        add_page_action(previous_page_keys, -1);
        for (QWidget* page : pages()) {
            for (QComboBox* list : page->findChildren<QComboBox*>()) list->installEventFilter(this);
            for (QSpinBox* year : page->findChildren<QSpinBox*>()) year->installEventFilter(this);
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (auto* list = qobject_cast<QComboBox*>(watched); list && event->type() == QEvent::KeyPress)
            return list_key(list, static_cast<QKeyEvent*>(event));
        if (auto* year = qobject_cast<QSpinBox*>(watched); year && event->type() == QEvent::FocusIn &&
                                                            static_cast<QFocusEvent*>(event)->reason() ==
                                                                Qt::MouseFocusReason) {
            // After the press that focused it, which places the caret.
            QTimer::singleShot(0, year, &QSpinBox::selectAll);
        }
        return false;
    }

private:
    QList<QWidget*> pages() const {
        QList<QWidget*> all;
        for (int i = 0; i < tabs_->count(); ++i) all << tabs_->widget(i);
        return all;
    }

    void add_page_action(const QList<QKeySequence>& keys, int step) {
        auto* action = new QAction(tabs_);
        action->setShortcuts(keys);
        action->setShortcutContext(Qt::WindowShortcut);
        tabs_->addAction(action);
        connect(action, &QAction::triggered, this, [this, step] {
            const int count = tabs_->count();
            tabs_->setCurrentIndex((tabs_->currentIndex() + step + count) % count);
            tabs_->tabBar()->setFocus(Qt::TabFocusReason);
        });
    }

    // A blank continues an entry's name being typed; any other key goes on
    // to the list, which searches its entries itself.
    bool list_key(QComboBox* list, QKeyEvent* key) {
        const bool plain = (key->modifiers() & ~Qt::ShiftModifier) == Qt::NoModifier;
        const bool typing = typing_ == list && typed_.isValid() &&
                            typed_.elapsed() < QApplication::keyboardInputInterval();
        if (key->key() == Qt::Key_Space && plain && typing && !list->isEditable()) {
            search(list, QStringLiteral(" "));
            typed_.restart();
            return true;
        }
        if (plain && !key->text().isEmpty() && key->text().front().isPrint() && key->key() != Qt::Key_Space) {
            typing_ = list;
            typed_.restart();
        } else {
            typing_.clear();
        }
        return false;
    }

    // Continues the list's type-ahead with `text`, as the list does with a
    // letter: its view keeps the letters typed so far.
    static void search(QComboBox* list, const QString& text) {
        QAbstractItemView* view = list->view();
        view->setCurrentIndex(list->model()->index(list->currentIndex(), list->modelColumn(), list->rootModelIndex()));
        view->keyboardSearch(text);
        const int row = view->currentIndex().row();
        if (row >= 0 && row != list->currentIndex()) list->setCurrentIndex(row);
    }

    QTabWidget* tabs_;
    QPointer<QComboBox> typing_;
    QElapsedTimer typed_;
};

} // namespace

void add_keyboard_paths(QTabWidget* tabs) { new keyboard_paths(tabs); }
