// SPDX-License-Identifier: MIT
// The questions the form asks: every button of every question answers by
// its own key (a mnemonic, none shared within the question), and each
// question belongs to the window of the form that asks it.
#include <QAbstractButton>
#include <QKeySequence>
#include <QMessageBox>
#include <QSet>
#include <QTest>
#include <QWindow>

#include <memory>

#include "instrument_GUI/main_window.h"
#include "instrument_GUI/message_boxes.h"
#include "own_home.h"

class test_questions : public QObject {
    Q_OBJECT

private slots:
    void every_button_has_its_key() {
        TavimorMainW window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        for (const form_question_box& row : form_question_boxes) {
            const QString which = QString::number(int(row.kind));
            QCOMPARE(int(&row - form_question_boxes.data()), int(row.kind));
            const std::unique_ptr<QMessageBox> box(
                make_question(&window, row.kind, QStringLiteral("question %1?").arg(which), row.buttons[0].answer));
            QCOMPARE(box->parentWidget(), &window);
            QCOMPARE(box->windowModality(), Qt::WindowModal);
            QSet<QString> keys;
            const QList<QAbstractButton*> buttons = box->buttons();
            QVERIFY2(buttons.size() >= 2, qPrintable(which));
            for (QAbstractButton* button : buttons) {
                const QString key = QKeySequence::mnemonic(button->text()).toString();
                QVERIFY2(!key.isEmpty(), qPrintable(which + ": " + button->text()));
                QVERIFY2(!keys.contains(key), qPrintable(which + ": " + key + " twice"));
                keys << key;
            }
            // The key answers: in a question, the mnemonic's letter presses its button.
            box->show();
            QApplication::setActiveWindow(box.get());
            QVERIFY(QTest::qWaitForWindowActive(box.get()));
            QAbstractButton* last = buttons.last();
            QTest::keyClick(box.get(), Qt::Key(QKeySequence::mnemonic(last->text())[0] & ~Qt::KeyboardModifierMask));
            QTRY_COMPARE(box->clickedButton(), last);
        }
    }

    // Asked over a window that is not in front, a question still opens as
    // that window's own, on top of it and blocking it alone.
    void question_belongs_to_its_window() {
        TavimorMainW asking;
        TavimorMainW other;
        asking.show();
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&asking));
        QVERIFY(QTest::qWaitForWindowExposed(&other));
        QApplication::setActiveWindow(&other);
        QWindow* over = nullptr;
        QWidget* parent = nullptr;
        QTimer::singleShot(20, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr) return;
            over = box->windowHandle()->transientParent();
            parent = box->parentWidget();
            box->button(QMessageBox::Cancel)->click();
        });
        QCOMPARE(ask(asking.centralWidget(), form_question_kind::unsaved_changes, QStringLiteral("Save?"),
                     QMessageBox::Save),
                 QMessageBox::Cancel);
        QCOMPARE(parent, &asking);
        QCOMPARE(over, asking.windowHandle());
    }
};

TAVIMOR_GUI_TEST_MAIN(test_questions)

#include "test_questions.moc"
