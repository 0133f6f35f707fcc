// SPDX-License-Identifier: MIT
// Every text the form asks to translate under "MainWindow" is in the
// committed translation source, so a text given through a table without its
// lupdate mark shows up here by name.
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QTest>
#include <QTranslator>
#include <QXmlStreamReader>

#include <memory>

#include "instrument_GUI/main_window.h"

namespace {

// Notes every text asked for under "MainWindow" and translates nothing.
class recording_translator : public QTranslator {
public:
    // A null result makes Qt try the next installed translator and finally fall back to the source
    // text, so recording leaves the window's wording as it was.
    QString translate(const char* context, const char* source, const char*, int) const override {
        if (qstrcmp(context, "MainWindow") == 0 && *source != '\0') asked.insert(QString::fromUtf8(source));
        return QString();
    }
    // A QTranslator with no file loaded counts as empty, and installTranslator() then returns
    // false and sends no LanguageChange event.
    bool isEmpty() const override { return false; }

    mutable QSet<QString> asked;
};

// The source texts of the "MainWindow" context of a .ts file.
QSet<QString> translation_sources(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) qFatal("cannot read %s", qPrintable(path));
    QSet<QString> sources;
    QXmlStreamReader xml(&file);
    QString context;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        // The context name precedes its messages and holds until the next name element.
        // readElementText() leaves the reader on the end tag, still called "name", so the test for
        // "source" below cannot match in the same pass.
        if (xml.name() == QLatin1String("name")) context = xml.readElementText();
        if (xml.name() == QLatin1String("source") && context == QLatin1String("MainWindow"))
            sources.insert(xml.readElementText());
    }
    // Malformed XML also ends the loop, so without this check a partly read file would pass for a
    // complete one.
    if (xml.hasError()) qFatal("%s: %s", qPrintable(path), qPrintable(xml.errorString()));
    return sources;
}

// What the user does to bring a set of texts on screen.
using form_action = void (*)(TavimorMainW&);

} // namespace

// QTest::addColumn and QFETCH need the pointer type known to the meta-type system, and the macro
// has to stand outside any namespace.
Q_DECLARE_METATYPE(form_action)

class test_translation_source : public QObject {
    Q_OBJECT

    QSet<QString> sources;

private slots:
    void initTestCase() {
        sources = translation_sources(QStringLiteral(TAVIMOR_SOURCE_DIR "/translations/tavimor.ts"));
        QVERIFY(!sources.isEmpty());
    }

    void texts_shown_are_in_the_source_data() {
        QTest::addColumn<form_action>("action");
        // Does nothing, because building and showing the window already asks for these texts.
        QTest::newRow("form, lists, Other fields") << form_action([](TavimorMainW&) {});
        QTest::newRow("source power recommended") << form_action([](TavimorMainW& window) {
            auto* technique = window.findChild<QComboBox*>(QStringLiteral("technique"));
            for (int i = 0; i < technique->count(); ++i) technique->setCurrentIndex(i);
        });
        QTest::newRow("about box") << form_action([](TavimorMainW& window) {
            // Finds the action by position, the first entry of the last menu, so reordering the
            // menus changes what this row triggers.
            window.menuBar()->actions().last()->menu()->actions().first()->trigger();
        });
        QTest::newRow("file that cannot be opened, modified") << form_action([](TavimorMainW& window) {
            window.open_path(QStringLiteral(TAVIMOR_SOURCE_DIR "/examples/no such file.json"));
            window.open_path(QStringLiteral(TAVIMOR_SOURCE_DIR "/README.md"));
            window.findChild<QLineEdit*>(QStringLiteral("name"))->setText(QStringLiteral("typed"));
        });
        QTest::newRow("first check fails") << form_action([](TavimorMainW& window) { window.fill_xml_function(); });
        QTest::newRow("message boxes") << form_action([](TavimorMainW& window) {
            window.dialog_ok(QString());
            window.dialog_critical(QString());
        });
    }

    void texts_shown_are_in_the_source() {
        QFETCH(form_action, action);
        recording_translator recorder;
        // Installed before the window exists, so that texts asked for in its constructor are
        // recorded too. The inner block destroys the window before the recorder is removed.
        QCoreApplication::installTranslator(&recorder);
        {
            TavimorMainW window;
            window.show();
            action(window);
        }
        QCoreApplication::removeTranslator(&recorder);

        QVERIFY(!recorder.asked.isEmpty());
        QStringList missing;
        for (const QString& text : recorder.asked)
            if (!sources.contains(text)) missing << text;
        // QSet has no fixed order; sorting keeps the failure message the same between runs. With
        // Open and Save missing, the list reads "Open", "Save".
        missing.sort();
        QVERIFY2(missing.isEmpty(), qPrintable("not in translations/tavimor.ts: \"" +
                                               missing.join(QStringLiteral("\", \"")) + '"'));
    }
};

QTEST_MAIN(test_translation_source)
#include "test_translation_source.moc"
