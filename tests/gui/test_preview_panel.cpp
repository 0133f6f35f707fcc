// SPDX-License-Identifier: MIT
// The preview beside the form: the very bytes Generate would write after
// every edit, Open and New; the element of the focused field in view and
// highlighted, whatever the values hold; what stops Generate said above it; its place kept; a value too
// long to lay out shown cut, with a note.
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QComboBox>
#include <QDockWidget>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>

#include <functional>
#include <memory>

#include "form_records.h"
#include "form_window.h"
#include "instrument_GUI/main_window.h"
#include "instrument_GUI/preview_panel.h"
#include "instrument_core/filler.h"
#include "instrument_core/record.h"
#include "instrument_core/template.h"
#include "own_home.h"

namespace {

using form_records::with;
using form_step = std::function<void(TavimorMainW&)>;

// TAVIMOR_SOURCE_DIR must expand to a quoted literal, because it is joined to the next literal at
// compile time. The path then leads into the source tree whatever folder the test is started from.
QString example(const char* name) { return QStringLiteral(TAVIMOR_SOURCE_DIR "/examples/") + name; }

// What the text view holds, character for character (paragraph breaks as line feeds).
QString view_text(const QPlainTextEdit* view) {
    // toPlainText would turn non-breaking spaces into ordinary ones and hide a difference from the
    // bytes to be written. The raw text keeps them, so only the separator between blocks needs
    // replacing.
    return view->document()->toRawText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
}

// Types `text` at the caret of a line or text field, as a paste would.
void type_into(TavimorMainW& window, const char* name, const QString& text) {
    // The name must exist in the window, as a null result would be used on the next line. The two
    // casts exclude each other; a widget of another kind takes the focus and gets no text.
    auto* field = window.findChild<QWidget*>(name);
    field->setFocus();
    if (auto* line = qobject_cast<QLineEdit*>(field)) line->insert(text);
    if (auto* box = qobject_cast<QTextEdit*>(field)) box->insertPlainText(text);
}

} // namespace

Q_DECLARE_METATYPE(form_step)

class test_preview_panel : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    // Declared after the folder, so it is destroyed first if cleanup has not already released
    // both.
    std::unique_ptr<TavimorMainW> window;

    preview_panel* preview() { return named<preview_panel>(*window, QStringLiteral("preview_panel")); }

    // The document Generate would write for the form as it is now.
    QString generated() {
        // The reference runs the filler itself on a snapshot taken at this moment and asks the
        // panel for nothing, so a preview left behind by an edit differs from it.
        return QString::fromStdString(
            tavimor::xml_parse_and_fill(tavimor::instrument_template, window->snapshot().record));
    }

private slots:
    void init() {
        QVERIFY(open_window_in_temp_folder(dir, window));
        // The banner's isVisible is true only when its ancestors are visible too, so the dock has
        // to be shown before a test can check it.
        named<QDockWidget>(*window, QStringLiteral("preview_dock"))->show();
    }
    void cleanup() { close_window_in_temp_folder(dir, window); }

    // One sequence of steps, checked after each one.
    void shows_what_generate_writes() {
        // All steps act on one window and build on each other: the deletion, for example, edits
        // the name that the worked example loaded. Moving a step changes what the later ones test.
        const std::pair<const char*, form_step> steps[] = {
            {"start", [](TavimorMainW&) {}},
            {"type a name", [](TavimorMainW& w) {
                 // The angle brackets and the ampersand are markup characters, and each key makes
                 // an edit of its own. They have to reach the view as plain characters, never read
                 // as formatting.
                 auto* name = w.findChild<QLineEdit*>("name");
                 name->setFocus();
                 QTest::keyClicks(name, "Vertex <70v> & co");
             }},
            {"pick a technique",
             [](TavimorMainW& w) { w.findChild<QComboBox*>("technique")->setCurrentIndex(3); }},
            {"an Other value", [](TavimorMainW& w) {
                 // The Other entry is reached as the last one, counted at run time, so a longer
                 // list does not break the step.
                 w.findChild<QComboBox*>("source")->setCurrentIndex(w.findChild<QComboBox*>("source")->count() - 1);
                 type_into(w, "source_other", "Xe lamp \xc2\xb5");
             }},
            {"open the worked example", [](TavimorMainW& w) { QVERIFY(w.open_path(example("worked_example.xml"))); }},
            {"lines in a comment", [](TavimorMainW& w) { type_into(w, "comments", "\nsecond line\n\xf0\x9f\x94\xac"); }},
            {"delete from the middle", [](TavimorMainW& w) {
                 // Delete takes the character after the caret and Backspace the one before it, so
                 // text on both sides of the edit stays. With the caret at 3, "Vertex" would lose
                 // "t", then "r", and become "Veex".
                 auto* name = w.findChild<QLineEdit*>("name");
                 name->setFocus();
                 name->setCursorPosition(3);
                 QTest::keyClick(name, Qt::Key_Delete);
                 QTest::keyClick(name, Qt::Key_Backspace);
             }},
            {"characters of two and four bytes in the name", [](TavimorMainW& w) {
                 // Bytes and QString positions drift apart here. The inserted text is 10 bytes but
                 // 5 UTF-16 units: one of 2 bytes in one unit, then two of 4 bytes in two units
                 // each. Backspace removes the last character with both its units, leaving 3 units
                 // and 6 bytes.
                 auto* name = w.findChild<QLineEdit*>("name");
                 name->setFocus();
                 name->setCursorPosition(2);
                 name->insert(QString::fromUtf8("\xc3\xa9\xf0\x9f\x94\xac\xf0\x9f\x94\xac"));
                 QTest::keyClick(name, Qt::Key_Backspace);
             }},
            {"a publication", [](TavimorMainW& w) {
                 type_into(w, "pub_name_2", "Smith");
                 w.findChild<QSpinBox*>("pub_year_2")->setValue(2001);
             }},
            {"open a draft", [](TavimorMainW& w) { QVERIFY(w.open_path(example("minimal.json"))); }},
            {"new", [](TavimorMainW& w) { QVERIFY(w.new_form()); }},
        };
        for (const auto& [name, step] : steps) {
            step(*window);
            // A QVERIFY that fails inside a step returns from that lambda only, so the failure has
            // to be asked for here to end the test.
            if (QTest::currentTestFailed()) return;
            // Lets work that was put off to the event loop finish before the texts are compared.
            QCoreApplication::processEvents();
            // Two comparisons tell two faults apart: the panel's text against the reference, then
            // the view's document against the panel's text. The step's name is the message, as one
            // function runs them all.
            QVERIFY2(preview()->shown_text() == generated(), name);
            QVERIFY2(view_text(preview()->view()) == preview()->shown_text(), name);
        }
    }

    // While a check fails the document is still shown, with the failure above it.
    void says_what_stops_generate() {
        QLabel* banner = preview()->banner();
        QCoreApplication::processEvents();
        QVERIFY(banner->isVisible());
        // On the empty form five checks fail: the first is given in words and the other four are
        // only counted.
        QCOMPARE(banner->text(), QString("Generate stops: Instrument name is mandatory! Please, fill this field. "
                                         "(and 4 more in the checks list)"));
        QCOMPARE(preview()->shown_text(), generated());
        // A URL without its link name breaks one check only, so the count in brackets is absent.
        // No events are processed before the comparison, so the banner must be right as soon as
        // show_record returns.
        window->show_record(with(form_records::mandatory_record(), {{"link_url_2", "http://x"}}));
        QCOMPARE(banner->text(), QString("Generate stops: Link name and URL are mandatory together!\n"
                                         "Please, fill in or empty both fields."));
        window->show_record(form_records::mandatory_record());
        QVERIFY(!banner->isVisible());
    }

    // A field that takes the focus brings its element into view, highlighted.
    void focus_scrolls_to_the_element_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("element");  // how the highlighted text starts
        QTest::newRow("name") << "name" << "<name><![CDATA[Spectrom";
        QTest::newRow("type, an entry of its list") << "instrument_type" << "<type>";
        QTest::newRow("instrument comments, after the laboratories' own") << "comments" << "<comments>line 1";
        QTest::newRow("current laboratory") << "lab_current_acronym" << "<uid>LAB_IPAG";
        QTest::newRow("second previous laboratory comment") << "lab_previous_2_comment" << "<comments> before";
        QTest::newRow("an Other field") << "source_other" << "<source>";
        QTest::newRow("third analyzer") << "spectral_analyzer_3" << "<spectral_analyzer>crystal analyser Si";
        QTest::newRow("second detector") << "detector_2" << "<detector>LSO:Tb";
        QTest::newRow("documentation 3 file") << "documentation_file_3" << "<filename>sheet.pdf";
        QTest::newRow("link 2 URL") << "link_url_2" << "<url><![CDATA[https://example.org/wiki";
        QTest::newRow("publication 3 year") << "pub_year_3" << "<publication_uid>PUBLI_Doe_2020";
    }
    void focus_scrolls_to_the_element() {
        QFETCH(QString, field);
        QFETCH(QString, element);
        window->show_record(form_records::entries_record());
        QPlainTextEdit* view = preview()->view();
        view->verticalScrollBar()->setValue(field == "name" ? view->verticalScrollBar()->maximum() : 0);
        named<QWidget>(*window, field)->setFocus();
        QVERIFY(preview()->highlight_start() >= 0);
        const QString marked =
            preview()->shown_text().mid(preview()->highlight_start(), preview()->highlight_end() - preview()->highlight_start());
        QVERIFY2(marked.startsWith(element), qPrintable(marked));
        // After the mark of the instrument identifier the database may refuse ("&").
        QCOMPARE(view->extraSelections().size(), 1 + int(preview()->refused_marks().size()));
        QCOMPARE(view->extraSelections().last().cursor.selectedText(),
                 QString(marked).replace(QLatin1Char('\n'), QChar::ParagraphSeparator));
        QTextCursor start(view->document());
        start.setPosition(preview()->highlight_start());
        QVERIFY(view->viewport()->rect().contains(view->cursorRect(start).topLeft()));
    }

    // The element highlighted is the one the value was written into,
    // whatever markup or tag names the values hold, and where the preview
    // cuts a long value; a value left out is marked, empty, where its element
    // would be appended.
    void focus_marks_the_element_written_data() {
        QTest::addColumn<QString>("field");  // given `value` in the record
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("focused");
        QTest::addColumn<QString>("marked");  // the whole highlighted text
        const QString comment = "see <name> below";
        QTest::newRow("name, after a laboratory comment naming it")
            << "lab_current_comment" << comment << "name" << "<name>Vertex 70v</name>";
        QTest::newRow("the laboratory comment naming the name")
            << "lab_current_comment" << comment << "lab_current_comment"
            << "<comments><![CDATA[see <name> below]]></comments>";
        QTest::newRow("a name holding <name> and ]]>")
            << "name" << "a <name> ]]> b" << "name" << "<name><![CDATA[a <name> ]]]]><![CDATA[> b]]></name>";
        QTest::newRow("after a name holding the next element's tags")
            << "name" << "<technique_name>x</technique_name>" << "technique_name"
            << "<technique_name>Vertex 70v MIR transmission</technique_name>";
        const int limit = int(preview_panel::shown_value_limit);
        const QString note = QCoreApplication::translate(
            "MainWindow", "[\u2026 %1 more bytes not shown here; Generate writes the whole value]");
        QTest::newRow("a value cut for the preview")
            << "lab_current_comment" << QString(limit + 10, 'c') << "lab_current_comment"
            << "<comments>" + QString(limit, 'c') + note.arg(QLocale().toString(10)) + "</comments>";
        QTest::newRow("after a value cut for the preview")
            << "lab_current_comment" << QString(limit + 10, 'c') << "name" << "<name>Vertex 70v</name>";
        QTest::newRow("a detector left out") << "detector_1" << "LSO:Tb" << "detector_2" << "";
    }
    void focus_marks_the_element_written() {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, focused);
        QFETCH(QString, marked);
        window->show_record(with(form_records::mandatory_record(), {{field, value}}));
        const tavimor::record_field* given = tavimor::find_record_field(field.toStdString());
        QCOMPARE(QString::fromStdString(window->snapshot().record.*given->member), value);
        QTRY_VERIFY(preview()->shown_text() == view_text(preview()->view()));
        named<QWidget>(*window, focused)->setFocus();
        const int start = preview()->highlight_start();
        QVERIFY(start >= 0);
        QCOMPARE(preview()->shown_text().mid(start, preview()->highlight_end() - start), marked);
        // The focused element's mark comes after those of what the database may refuse.
        QCOMPARE(preview()->view()->extraSelections().size(), 1 + int(preview()->refused_marks().size()));
        QCOMPARE(preview()->view()->extraSelections().last().cursor.selectedText(), marked);
        if (marked.isEmpty()) QVERIFY(preview()->shown_text().mid(start).trimmed().startsWith("</detectors>"));
    }

    // Each element that holds a value the database may refuse is underlined,
    // the instrument's identifier included, and the marks follow the edits.
    void marks_what_the_database_may_refuse_data() {
        QTest::addColumn<record_values>("values");
        QTest::addColumn<QStringList>("marked");
        const QString long_text(300, QLatin1Char('x'));
        QTest::newRow("nothing refused") << record_values{} << QStringList{};
        QTest::newRow("a long technique name")
            << record_values{{"technique_name", long_text}}
            << QStringList{"<technique_name>" + long_text + "</technique_name>"};
        QTest::newRow("an ampersand in the name, in the instrument's identifier")
            << record_values{{"name", "A&B"}}
            << QStringList{"<uid>INSTRU_A&amp;B_TRANSMISSION_GEOLAB<!-- %%% TO VERIFY --></uid>"};
        QTest::newRow("a previous laboratory and a publication")
            << record_values{{"lab_previous_1_acronym", "R D"}, {"pub_name_1", "Smith"}, {"pub_name_2", "van der kolm"}}
            << QStringList{"<uid>LAB_R D<!-- %%% TO VERIFY --></uid>",
                           "<publication_uid>PUBLI_van der kolm_1789<!-- %%% TO VERIFY --></publication_uid>"};
    }
    void marks_what_the_database_may_refuse() {
        QFETCH(record_values, values);
        QFETCH(QStringList, marked);
        window->show_record(with(form_records::mandatory_record(), values));
        QTRY_VERIFY(preview()->shown_text() == view_text(preview()->view()));
        QStringList seen;
        for (const auto& [begin, end] : preview()->refused_marks()) seen << preview()->shown_text().mid(begin, end - begin);
        QCOMPARE(seen, marked);
        QVERIFY(preview()->legend()->text().contains("the database may refuse this"));
        named<QTextEdit>(*window, QStringLiteral("technique_name"))->setPlainText("short");
        QTRY_VERIFY(preview()->shown_text().contains("<technique_name>short</technique_name>"));
        QCOMPARE(int(preview()->refused_marks().size()), marked.size() - (values.contains("technique_name") ? 1 : 0));
    }

    // Typing elsewhere keeps the reader's place, selection and copy work,
    // identifiers and their review comments are marked, the font is monospaced.
    void reading_the_preview() {
        QVERIFY(window->open_path(example("worked_example.xml")));
        QPlainTextEdit* view = preview()->view();
        QVERIFY(view->isReadOnly());
        // One width for every character of the document the font draws itself
        // (a font need not say it is fixed-pitch to be one).
        const QFontMetrics metrics(view->font());
        const int width = metrics.horizontalAdvance(QLatin1Char('M'));
        QVERIFY(width > 0);
        for (const QChar c : view->toPlainText())
            if (c.isPrint() && metrics.inFont(c))
                QVERIFY2(metrics.horizontalAdvance(c) == width, qPrintable(QString("width of ") + c));
        QCOMPARE(view->accessibleName(), QString("Preview of the document"));
        view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum() / 2);
        const int place = view->verticalScrollBar()->value();
        QVERIFY(place > 0);
        auto* technique_name = named<QTextEdit>(*window, QStringLiteral("technique_name"));
        technique_name->moveCursor(QTextCursor::End);
        technique_name->insertPlainText(QStringLiteral(" at 10 K"));
        QCoreApplication::processEvents();
        QCOMPARE(preview()->shown_text(), generated());
        QCOMPARE(view->verticalScrollBar()->value(), place);

        view->setFocus();
        view->selectAll();
        QCOMPARE(view->textCursor().selectedText().size(), preview()->shown_text().size());
        view->copy();
        QCOMPARE(QApplication::clipboard()->text(), view_text(view));

        const QString identifier = "INSTRU_VERTEX_70V_TRANSMISSION_GEOLAB";
        const QTextBlock block = view->document()->findBlock(preview()->shown_text().indexOf(identifier));
        const int at = block.text().indexOf(identifier);
        const int comment = block.text().indexOf("<!-- %%% TO VERIFY -->");
        QVERIFY(at > 0 && comment > at);
        QTextCharFormat identifier_look, comment_look, tag_look;
        for (const QTextLayout::FormatRange& range : block.layout()->formats()) {
            if (range.start == at) identifier_look = range.format;
            if (range.start == comment) comment_look = range.format;
            if (range.start == block.text().indexOf("<uid>")) tag_look = range.format;
        }
        QVERIFY(identifier_look.fontWeight() == QFont::Bold && identifier_look.hasProperty(QTextFormat::BackgroundBrush));
        QVERIFY(comment_look.hasProperty(QTextFormat::BackgroundBrush));
        QVERIFY(tag_look.foreground().color() != identifier_look.foreground().color());
        QVERIFY(!tag_look.hasProperty(QTextFormat::BackgroundBrush));

        // F9 hides the preview and brings it back with the keyboard left in
        // the field being typed in; Shift+F9, from hidden or shown, and a
        // click go into it; Tab reaches it from the checks list.
        auto* dock = named<QDockWidget>(*window, QStringLiteral("preview_dock"));
        auto* name = named<QWidget>(*window, QStringLiteral("name"));
        QVERIFY(show_tab(*window, 0));
        QTest::keyClick(window.get(), Qt::Key_F9);
        QVERIFY(!dock->isVisible());
        name->setFocus();
        QTest::keyClick(name, Qt::Key_F9);
        QVERIFY(dock->isVisible());
        QCOMPARE(QApplication::focusWidget(), name);
        const QString before = named<QLineEdit>(*window, QStringLiteral("name"))->text();
        QTest::keyClicks(name, "V");
        QCOMPARE(named<QLineEdit>(*window, QStringLiteral("name"))->text(), before + "V");
        for (const bool hidden_first : {false, true}) {
            if (hidden_first) QTest::keyClick(name, Qt::Key_F9);
            QCOMPARE(dock->isVisible(), !hidden_first);
            name->setFocus();
            QTest::keyClick(name, Qt::Key_F9, Qt::ShiftModifier);
            QVERIFY(dock->isVisible());
            QCOMPARE(QApplication::focusWidget(), view);
        }
        name->setFocus();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
        QCOMPARE(QApplication::focusWidget(), view);
        named<QDockWidget>(*window, QStringLiteral("checks_dock"))->show();
        named<QWidget>(*window, QStringLiteral("checks_list"))->setFocus(Qt::TabFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), view);
    }

    // One line below the text names the two highlights beside samples of
    // their colours: the identifier's (the highlighter's background) and
    // the focused field's (the mark's).
    void legend_names_the_highlights() {
        QLabel* legend = preview()->legend();
        QVERIFY(legend->isVisible());
        const QString text = legend->text();
        QVERIFY2(text.contains("identifier to verify") && text.contains("element of the field you are in"),
                 qPrintable(text));
        auto* name = named<QLineEdit>(*window, QStringLiteral("name"));
        name->setFocus();
        QTRY_VERIFY(!preview()->view()->extraSelections().isEmpty());
        const QColor focused = preview()->view()->extraSelections().first().format.background().color();
        QVERIFY2(text.contains(focused.name()), qPrintable(text));
        const QTextBlock block = preview()->view()->document()->findBlock(preview()->shown_text().indexOf("INSTRU_"));
        QColor identifier;
        for (const QTextLayout::FormatRange& range : block.layout()->formats())
            if (range.format.hasProperty(QTextFormat::BackgroundBrush)) identifier = range.format.background().color();
        QVERIFY(identifier.isValid());
        QVERIFY2(text.contains(identifier.name()), qPrintable(text));
        // Never wider than the panel: it wraps rather than widen the dock.
        QVERIFY(legend->wordWrap());
    }

    // Edits recolour only the lines they change, unless a line's colours
    // depend on them: every line on screen then has the colours a view that
    // shows the same document from the start gives it.
    void colours_after_edits_are_those_of_a_fresh_view_data() {
        QTest::addColumn<form_step>("edit");
        const auto typed = [](const char* field, QString text) {
            return form_step([field, text](TavimorMainW& w) { type_into(w, field, text); });
        };
        // The comments focused, so that the view shows their element.
        const auto comments_of = [](TavimorMainW& w) {
            auto* box = w.findChild<QTextEdit*>("comments");
            box->setFocus();
            return box;
        };
        const auto set_comments = [comments_of](QString text) {
            return form_step([text, comments_of](TavimorMainW& w) { comments_of(w)->setPlainText(text); });
        };
        QTest::newRow("a keystroke in the name") << typed("name", "x");
        QTest::newRow("typed and taken back") << form_step([](TavimorMainW& w) {
            type_into(w, "name", "x");
            QCoreApplication::processEvents();
            w.findChild<QLineEdit*>("name")->backspace();
        });
        QTest::newRow("comments of several lines") << set_comments("one\ntwo\nthree");
        QTest::newRow("comments that need a CDATA section") << set_comments("a < b\nand <c>\nend");
        QTest::newRow("a CDATA section taken away again") << form_step([comments_of](TavimorMainW& w) {
            comments_of(w)->setPlainText("a < b\nand <c>");
            QCoreApplication::processEvents();
            comments_of(w)->setPlainText("plain");
        });
        QTest::newRow("an ampersand in the comments") << typed("comments", "&");
        // The line between the two that change is inside the section then.
        QTest::newRow("a CDATA section around an unchanged line") << form_step([comments_of](TavimorMainW& w) {
            comments_of(w)->setPlainText("one\ntwo\nthree");
            QCoreApplication::processEvents();
            comments_of(w)->setPlainText("one <\ntwo\nthree");
        });
    }
    void colours_after_edits_are_those_of_a_fresh_view() {
        QFETCH(form_step, edit);
        QVERIFY(window->open_path(example("sample_record.json")));
        QTRY_COMPARE(preview()->shown_text(), generated());
        QCoreApplication::processEvents();
        edit(*window);
        QTRY_COMPARE(preview()->shown_text(), generated());
        QPlainTextEdit* view = preview()->view();
        view->viewport()->repaint();

        TavimorMainW fresh;
        fresh.resize(window->size());
        named<QDockWidget>(fresh, QStringLiteral("preview_dock"))->show();
        fresh.show();
        QVERIFY(QTest::qWaitForWindowExposed(&fresh));
        QVERIFY(fresh.show_record(window->snapshot().typed).empty());
        auto* fresh_preview = named<preview_panel>(fresh, QStringLiteral("preview_panel"));
        QTRY_COMPARE(fresh_preview->shown_text(), preview()->shown_text());
        QPlainTextEdit* fresh_view = fresh_preview->view();
        // Its lines on screen and far around them are coloured.
        fresh_view->verticalScrollBar()->setValue(view->verticalScrollBar()->value());
        fresh_view->viewport()->repaint();

        const int first = view->cursorForPosition(QPoint(0, 0)).blockNumber();
        const int last = view->cursorForPosition(QPoint(0, view->viewport()->height())).blockNumber();
        QVERIFY(last > first);
        for (int line = first; line <= last; ++line) {
            const QTextBlock shown = view->document()->findBlockByNumber(line);
            const QTextBlock anew = fresh_view->document()->findBlockByNumber(line);
            QVERIFY2(shown.layout()->formats() == anew.layout()->formats(),
                     qPrintable(QString("line %1: %2").arg(line + 1).arg(shown.text())));
        }
    }

    // Lines are coloured as they come on screen, from the state the lines
    // above them end in (here inside a CDATA section of thousands of lines
    // never shown), and lose their colours once far off screen.
    void colours_follow_the_view() {
        QString value = QStringLiteral("<");
        for (int i = 0; i < 3000; ++i) value += QStringLiteral("\nline %1").arg(i);
        window->show_record(with(form_records::mandatory_record(), {{"comments", value}}));
        QTRY_VERIFY(preview()->shown_text().contains("line 2999"));
        QPlainTextEdit* view = preview()->view();
        QTextDocument* document = view->document();
        const QTextBlock open = document->findBlock(preview()->shown_text().indexOf("<![CDATA["));
        const QTextBlock close = document->findBlock(preview()->shown_text().indexOf("]]>"));
        QVERIFY(close.blockNumber() - open.blockNumber() > 2900);
        const auto look_at = [](const QTextBlock& block, int at) {
            for (const QTextLayout::FormatRange& range : block.layout()->formats())
                if (range.start <= at && at < range.start + range.length) return range.format;
            return QTextCharFormat();
        };
        const auto scroll_to = [&](const QTextBlock& block) {
            QTextCursor cursor(block);
            view->setTextCursor(cursor);
            view->centerCursor();
            QCoreApplication::processEvents();
            QVERIFY(view->cursorRect(cursor).intersects(view->viewport()->rect()));
        };
        scroll_to(open);
        const QTextCharFormat cdata = look_at(open, open.text().indexOf("<![CDATA["));
        QVERIFY(cdata.hasProperty(QTextFormat::ForegroundBrush));
        const QTextCharFormat tag = look_at(open, open.text().indexOf("<comments"));
        QVERIFY(tag.hasProperty(QTextFormat::ForegroundBrush) && tag != cdata);
        scroll_to(close);
        QCOMPARE(look_at(close, 0), cdata);
        QCOMPARE(look_at(close.previous(), 0), cdata);
        QCOMPARE(look_at(close, close.text().indexOf("</comments>")), tag);
        QVERIFY(open.layout()->formats().isEmpty());
        scroll_to(open);
        QCOMPARE(look_at(open, open.text().indexOf("<![CDATA[")), cdata);
    }

    // View > Wrap lines wraps the preview's long lines, and the choice is
    // kept for the next window.
    void wrap_lines_is_remembered() {
        auto* wrap = window->findChild<QAction*>(QStringLiteral("wrap_lines_action"));
        QVERIFY(wrap != nullptr && wrap->isCheckable());
        QVERIFY(!wrap->isChecked());
        QCOMPARE(preview()->view()->lineWrapMode(), QPlainTextEdit::NoWrap);
        wrap->trigger();
        QCOMPARE(preview()->view()->lineWrapMode(), QPlainTextEdit::WidgetWidth);
        window.reset();
        window = std::make_unique<TavimorMainW>();
        QVERIFY(window->findChild<QAction*>(QStringLiteral("wrap_lines_action"))->isChecked());
        QCOMPARE(preview()->view()->lineWrapMode(), QPlainTextEdit::WidgetWidth);
        window->findChild<QAction*>(QStringLiteral("wrap_lines_action"))->trigger();
        QCOMPARE(preview()->view()->lineWrapMode(), QPlainTextEdit::NoWrap);
    }

    // The width the preview asks for shows the longest comment line whole.
    void wide_enough_for_the_longest_comment_line() {
        const QFontMetrics metrics = preview()->view()->fontMetrics();
        int longest = 0;
        for (const QString& line : preview()->shown_text().split('\n'))
            if (line.contains("<!--") || line.startsWith(" Marks:")) longest = std::max(longest, metrics.horizontalAdvance(line));
        QVERIFY(longest > 1000);
        QVERIFY(preview()->wanted_width() >= longest);
        QVERIFY(preview()->wanted_width() < longest + 100);
    }

    // A value longer than the limit is shown cut at a character's start, with
    // a note where it is cut and above the text; one at the limit is shown
    // whole. A form that large follows the edits, beside and inside the value.
    void shows_long_values_cut_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QByteArray>("value");
        // Bytes of the value shown, then with "zz" typed at its end; -1 for all.
        QTest::addColumn<int>("shown");
        QTest::addColumn<int>("shown_after");
        const int limit = int(preview_panel::shown_value_limit);
        QByteArray lines;
        while (lines.size() < (2 << 20)) lines += QByteArray(79, 'l') + '\n';
        QTest::newRow("at the limit") << "comments" << QByteArray(limit, 'c') << -1 << limit;
        QTest::newRow("one byte over") << "comments" << QByteArray(limit + 1, 'c') << limit << limit;
        QTest::newRow("a character across the limit")
            << "lab_current_comment" << QByteArray(limit - 1, 'c') + "\xc3\xa9" << limit - 1 << limit - 1;
        QTest::newRow("in a CDATA section") << "comments" << "<" + QByteArray(limit + 5, 'c') << limit << limit;
        QTest::newRow("2 MiB of lines") << "technique_name" << lines << limit << limit;
    }
    void shows_long_values_cut() {
        QFETCH(QString, field);
        QFETCH(QByteArray, value);
        QFETCH(int, shown);
        QFETCH(int, shown_after);
        auto* box = named<QTextEdit>(*window, field);
        // The document shown: the value's bytes past `shown` replaced by the note.
        const auto expected = [&](const QByteArray& typed, int shown) {
            const QByteArray document = generated().toUtf8();
            const int at = document.indexOf(typed);
            if (shown < 0 || at < 0) return QString::fromUtf8(document);
            const QString note = QCoreApplication::translate(
                "MainWindow", "[\u2026 %1 more bytes not shown here; Generate writes the whole value]");
            return QString::fromUtf8(document.left(at + shown)) +
                   note.arg(QLocale().toString(qulonglong(typed.size() - shown))) +
                   QString::fromUtf8(document.mid(at + typed.size()));
        };
        window->show_record(with(form_records::mandatory_record(), {{field, QString::fromUtf8(value)}}));
        QVERIFY(generated().toUtf8().contains(value));
        QTRY_COMPARE(preview()->shown_text(), expected(value, shown));
        QCOMPARE(view_text(preview()->view()), preview()->shown_text());
        QCOMPARE(preview()->banner()->text().contains("shown in part"), shown >= 0);

        type_into(*window, "name", "X");
        QTRY_COMPARE(preview()->shown_text(), expected(value, shown));
        QVERIFY(preview()->shown_text().contains("X"));
        box->setFocus();
        box->moveCursor(QTextCursor::End);
        QTest::keyClicks(box, "zz");
        QTRY_COMPARE(preview()->shown_text(), expected(value + "zz", shown_after));
        QCOMPARE(view_text(preview()->view()), preview()->shown_text());
    }
};

TAVIMOR_GUI_TEST_MAIN(test_preview_panel)
#include "test_preview_panel.moc"
