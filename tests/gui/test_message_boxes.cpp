// SPDX-License-Identifier: MIT
// The form's boxes: every button of every question answers by its own key
// (a mnemonic, none shared within the question), each question belongs to
// the window of the form that asks it, and a screen reader hears a box's
// text without the invisible characters that only help it wrap.
#include <QAbstractButton>
#include <QAccessible>
#include <QDir>
#include <QLabel>
#include <QKeySequence>
#include <QMessageBox>
#include <QSet>
#include <QTest>
#include <QWindow>

#include <memory>

#include "instrument_GUI/generate_and_save.h"
#include "instrument_GUI/main_window.h"
#include "instrument_GUI/message_boxes.h"
#include "own_home.h"

class test_message_boxes : public QObject {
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

    // The saved file's path wraps at its separators, by break opportunities
    // a screen reader must not read out; bidirectional marks are dropped too.
    void texts_heard_without_invisible_characters_data() {
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("heard");
        QTest::newRow("a saved path") << "The XML was saved!\n" + wrappable_path("/tmp/out_dir/INSTRU_X.xml")
                                      << "The XML was saved!\n" + QDir::toNativeSeparators("/tmp/out_dir/INSTRU_X.xml");
        QTest::newRow("bidirectional marks") << QString::fromUtf8("a\u200Fb\u202Ec\u2066d\u2069") << "abcd";
        QTest::newRow("plain text stays") << QString::fromUtf8("Vertex 70v · Ge") << QString::fromUtf8("Vertex 70v · Ge");
    }
    void texts_heard_without_invisible_characters() {
        QFETCH(QString, shown);
        QFETCH(QString, heard);
        QWidget window;
        show_info(&window, shown);
        auto* box = window.findChild<QMessageBox*>();
        QVERIFY(box != nullptr);
        auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        QCOMPARE(label->text(), shown);
        QCOMPARE(QAccessible::queryAccessibleInterface(label)->text(QAccessible::Name), heard);
        box->close();
    }
};

TAVIMOR_GUI_TEST_MAIN(test_message_boxes)

#include "test_message_boxes.moc"
