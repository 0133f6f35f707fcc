// SPDX-License-Identifier: MIT
// Help on every field by keyboard: F1 in a field shows its tooltip, what
// the template says belongs in its element and the worked example's value,
// in a box named after the field; Shift+F1 shows the same beside it. An
// Other field has its list's help; a field the example leaves empty has no
// example line.
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QWhatsThis>

#include <memory>

#include "form_window.h"
#include "instrument_GUI/main_window.h"
#include "own_home.h"

class test_field_help : public QObject {
    Q_OBJECT

    std::unique_ptr<TavimorMainW> window;

    QMessageBox* help_box() const { return window->findChild<QMessageBox*>(QStringLiteral("field_help")); }

    // Puts the keyboard in the field named `object`, on its tab, as a user would.
    void focus(const QString& object) {
        QWidget* widget = named(*window, object);
        QVERIFY(widget != nullptr);
        auto* tabs = named<QTabWidget>(*window, QStringLiteral("tabWidget"));
        if (tab_of(*tabs, widget) >= 0) QVERIFY(show_tab(*window, tab_of(*tabs, widget)));
        widget->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(widget->hasFocus());
    }

private slots:
    void init() {
        window = std::make_unique<TavimorMainW>();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
    void cleanup() {
        QWhatsThis::hideText();
        window.reset();
    }

    void f1_shows_the_fields_help_data() {
        QTest::addColumn<QString>("object");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("paragraphs");
        QTest::newRow("text") << "name" << "Help: Name"
                              << QStringList{"Name", "Specific name and model of the instrument",
                                             "In the document: **ABS MANDATORY** Specific name and model of the instrument",
                                             "Example: full Brucker Vertex 70v"};
        QTest::newRow("grouped, its own tooltip") << "lab_current_acronym" << "Help: Current laboratory acronym"
            << QStringList{"Current laboratory acronym", "Acronym of the laboratory where the instrument was located",
                           "In the document: **ABS MANDATORY** LINK to the UID of the laboratory where the instrument "
                           "is (or was) located [‘LAB_LabAcronym’]",
                           "Example: FULL"};
        QTest::newRow("an Other field, its list's help") << "source_other" << "Help: Source" << QStringList();
        QTest::newRow("year box") << "pub_year_2" << "Help: Publication 2 year"
            << QStringList{"Publication 2 year", "Year of the publication",
                           "In the document: LINK to the existing UID of the publication "
                           "[‘‘PUBLI_FirstAuthorName_Year(Letter)’]",
                           "Example: 2000"};
        QTest::newRow("no example") << "detector_3" << "Help: Detector 3" << QStringList();
        QTest::newRow("text box") << "comments" << "Help: Comments" << QStringList();
    }
    void f1_shows_the_fields_help() {
        QFETCH(QString, object);
        QFETCH(QString, title);
        QFETCH(QStringList, paragraphs);
        focus(object);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
        QMessageBox* box = help_box();
        QVERIFY(box != nullptr && box->isVisible());
        QCOMPARE(box->windowTitle(), title);
        const QStringList shown = box->text().split(QStringLiteral("\n\n"));
        if (!paragraphs.isEmpty()) QCOMPARE(shown, paragraphs);
        if (object == QLatin1String("source_other"))
            QVERIFY2(shown.contains("Example: Tungsten/Halogen lamp") &&
                         shown.filter("In the document: **MANDATORY** Light source type").size() == 1,
                     qPrintable(box->text()));
        if (object == QLatin1String("detector_3")) QCOMPARE(shown.filter("Example:"), QStringList());
        if (object == QLatin1String("comments"))
            QVERIFY2(shown.filter("In the document: Additional information on the instrument").size() == 1,
                     qPrintable(box->text()));
        // Esc closes it and the field keeps the keyboard.
        QTest::keyClick(box, Qt::Key_Escape);
        QTRY_VERIFY(help_box() == nullptr);
        QCOMPARE(window->focusWidget(), named<QWidget>(*window, object));
    }

    // Shift+F1 shows the same help beside the field; outside any field F1 says how to get it.
    void shift_f1_and_outside_a_field() {
        focus(QStringLiteral("technique"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1, Qt::ShiftModifier);
        QWidget* popup = nullptr;
        QTRY_VERIFY((popup = [] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (top->inherits("QWhatsThat") && top->isVisible()) return top;
            return static_cast<QWidget*>(nullptr);
        }()) != nullptr);
        QVERIFY(named<QWidget>(*window, QStringLiteral("technique"))->whatsThis().startsWith("Technique\n\n"));
        QWhatsThis::hideText();

        focus(QStringLiteral("fill_btn"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
        QVERIFY(help_box() != nullptr);
        QCOMPARE(help_box()->text(), QStringLiteral("Put the cursor in a field and press F1 to read what belongs there."));
        help_box()->close();
    }
};

TAVIMOR_GUI_TEST_MAIN(test_field_help)

#include "test_field_help.moc"
