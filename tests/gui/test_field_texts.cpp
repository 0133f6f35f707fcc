// SPDX-License-Identifier: MIT
// The core's labels and help texts of the fields (field_texts.h), which the
// spreadsheet template explains its columns with, are the form's own: each
// field's name as the form gives it and its tool tip, paragraph by paragraph.
#include <QMainWindow>
#include <QTest>
#include <QTextDocumentFragment>

#include "instrument_GUI/choice_lists.h"
#include "instrument_GUI/field_names.h"
#include "instrument_core/field_texts.h"
#include "ui_mw.h"

class test_field_texts : public QObject {
    Q_OBJECT

    // The paragraphs of a text, each trimmed, joined by line feeds.
    static QString paragraphs(const QString& text) {
        QStringList lines = text.split(QLatin1Char('\n'));
        for (QString& line : lines) line = line.trimmed();
        return lines.join(QLatin1Char('\n'));
    }

private slots:
    void labels_and_help_are_the_forms_data() {
        QTest::addColumn<int>("index");
        for (std::size_t i = 0; i < tavimor::field_texts.size(); ++i)
            QTest::newRow(tavimor::record_fields[i].name.data()) << int(i);
    }
    void labels_and_help_are_the_forms() {
        QFETCH(int, index);
        QMainWindow window;
        Ui_MainWindow ui;
        ui.setupUi(&window);
        const tavimor::field_text& text = tavimor::field_texts[std::size_t(index)];
        const form_field& field = label_of(text.value);
        QCOMPARE(field_name(ui, text.value), QString::fromUtf8(text.label));
        const QString tip = QTextDocumentFragment::fromHtml(field.widget.in(ui)->toolTip()).toPlainText();
        QCOMPARE(paragraphs(tip), QString::fromUtf8(text.help));
    }
};

QTEST_MAIN(test_field_texts)
#include "test_field_texts.moc"
