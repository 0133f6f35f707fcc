// SPDX-FileCopyrightText: The Tavimor developers
// SPDX-License-Identifier: MIT
//
// Values of any length: every single-line field of the form, Other fields
// included, keeps a long paste whole, as the text boxes do, and its record
// value holds it whole.
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>

#include <memory>
#include <string>

#include "instrument_GUI/form_binding.h"
#include "instrument_GUI/line_edit_clickable.h"
#include "instrument_GUI/line_window.h"
#include "instrument_GUI/main_window.h"
#include "own_home.h"

class test_field_lengths : public QObject {
    Q_OBJECT

    std::unique_ptr<TavimorMainW> window;

private slots:
    void init() {
        window = std::make_unique<TavimorMainW>();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
    void cleanup() { window.reset(); }

    // A single-line field keeps a paste of any length whole, as a text box
    // does, and takes typing after it; its value reaches the record whole.
    void long_paste_kept_whole_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("length");
        const TavimorMainW probe;
        for (const bound_field& bound : probe.model().binding().fields()) {
            const int value = int(tavimor::value_index(bound.value));
            QStringList names;
            if (bound.line != nullptr) names << bound.line->objectName();
            if (bound.other != nullptr) names << bound.other->objectName();
            for (const QString& name : names)
                for (const int length : {40'000, 1'000'000})
                    QTest::newRow(qPrintable(name + " " + QString::number(length))) << name << value << length;
        }
    }
    void long_paste_kept_whole() {
        QFETCH(QString, field);
        QFETCH(int, value);
        QFETCH(int, length);
        auto* line = window->findChild<QLineEdit*>(field);
        QVERIFY(line != nullptr);
        // Digits in turn, so a cut anywhere shows in the text.
        QString pasted(length, Qt::Uninitialized);
        for (int i = 0; i < length; ++i) pasted[i] = QChar('0' + i % 10);
        QApplication::clipboard()->setText(pasted);
        line->setFocus();
        line->paste();
        // Typing after the paste: past Qt's default limit, and past the
        // length from which the field shows the value a piece at a time.
        QTest::keyClick(line, Qt::Key_End);
        QTest::keyClick(line, 'z');
        pasted += 'z';
        QCOMPARE(line_value(line).size(), pasted.size());
        QVERIFY(line_value(line) == pasted);
        const std::string kept = window->snapshot().record.*tavimor::record_fields[std::size_t(value)].member;
        QCOMPARE(kept.size(), std::size_t(pasted.size()));
        QVERIFY(kept == pasted.toStdString());
    }
};

TAVIMOR_GUI_TEST_MAIN(test_field_lengths)
#include "test_field_lengths.moc"
