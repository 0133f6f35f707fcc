// SPDX-License-Identifier: MIT
// The form bound to its record: show_record then snapshot gives every record
// back, each value lands in the field of its name, what the form cannot show
// is reported, only the user's edits signal form_edited, and the model's
// facts, which read a text box again only when it changed, follow every edit.
#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>

#include <memory>
#include <random>

#include "form_records.h"
#include "instrument_GUI/choice_lists.h"
#include "instrument_GUI/form_binding.h"
#include "instrument_GUI/line_edit_clickable.h"
#include "instrument_GUI/control_styles.h"
#include "instrument_GUI/main_window.h"
#include "instrument_GUI/value_text_box.h"
#include "own_home.h"

namespace {

using form_records::with;

// fromLatin1 gets a bare pointer here, so it reads up to the terminating null: the name behind
// value_name() must end with one. Where a length is at hand, as in the loops over record_fields,
// it is passed along instead.
QString name_of(tavimor::record_value value) { return QString::fromLatin1(tavimor::value_name(value).data()); }

// What the user does to the form.
using form_action = void (*)(TavimorMainW&);

// Finds a widget by both its object name and its class. A miss ends the whole test program through
// qFatal instead of returning null, so callers can use the result in the same expression without a
// check.
template <class T>
T* child(TavimorMainW& window, const char* name) {
    T* found = window.findChild<T*>(QLatin1String(name));
    if (found == nullptr) qFatal("no field %s", name);
    return found;
}

} // namespace

// Lets a form_action travel through a data column. The rows wrap their lambdas in form_action(...)
// because the type streamed into a row must be the column's own type, and a lambda converts to a
// function pointer only while it captures nothing.
Q_DECLARE_METATYPE(form_action)

class test_form_binding : public QObject {
    Q_OBJECT

    std::unique_ptr<TavimorMainW> window;

    void add_record_rows() {
        QTest::addColumn<tavimor::InstrumentRecord>("record");
        for (const auto& [name, record] : form_records::all()) QTest::newRow(name) << record;
    }

private slots:
    // Qt Test runs this before every data row, not once per test function, so each row starts with
    // a newly built window and nothing an earlier row typed can reach it.
    void init() {
        window = std::make_unique<TavimorMainW>();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
    void cleanup() { window.reset(); }

    void round_trip_data() { add_record_rows(); }
    // Both halves of the snapshot are compared with the same record. So a record added to
    // form_records::all() must hold only values that the fields show unchanged and that lose
    // nothing when the form strips blanks; other values belong in findings().
    void round_trip() {
        QFETCH(tavimor::InstrumentRecord, record);
        QVERIFY(window->show_record(record).empty());
        const form_snapshot form = window->snapshot();
        QCOMPARE(form_records::differences(form.record, record), QStringList());
        QCOMPARE(form_records::differences(form.typed, record), QStringList());
    }

    // Each value is shown by the widget that carries its name: a list by the
    // entry whose value it is, or by "Other..." and its Other field.
    void each_value_in_the_field_of_its_name_data() { add_record_rows(); }
    void each_value_in_the_field_of_its_name() {
        QFETCH(tavimor::InstrumentRecord, record);
        window->show_record(record);
        // The widget is looked up as a plain QWidget and then tried against four unrelated
        // classes, so at most one cast succeeds. A field of another class leaves shown empty,
        // which fails the comparison as soon as the record has a value for it.
        for (const auto& value : tavimor::record_fields) {
            const QString name = QString::fromLatin1(value.name.data(), int(value.name.size()));
            const QString expected = QString::fromStdString(record.*value.member);
            QWidget* field = window->findChild<QWidget*>(name);
            QVERIFY2(field != nullptr, qPrintable(name));
            QString shown;
            if (auto* line = qobject_cast<QLineEdit*>(field)) shown = line->text();
            if (auto* text = qobject_cast<QTextEdit*>(field)) shown = text->toPlainText();
            if (auto* year = qobject_cast<QSpinBox*>(field)) shown = QString::number(year->value());
            if (auto* list = qobject_cast<QComboBox*>(field)) {
                auto* other = window->findChild<QLineEdit*>(name + "_other");
                // The last entry stands for "Other..." only in a list that has an Other field. In
                // a list without one, the last entry is an ordinary choice and is read from its
                // item data.
                const bool at_other = other != nullptr && list->currentIndex() == list->count() - 1;
                // Index 0 is the placeholder and reads as an empty value. Any other entry is
                // compared by its data, not by its label, so a label may differ from the value
                // that the record stores.
                shown = at_other ? other->text() : list->currentIndex() == 0 ? QString() : list->currentData().toString();
                // Text left in the Other field while the list shows an entry would be a second
                // value for the same member, so it must be empty here.
                if (other != nullptr && !at_other) QVERIFY2(other->text().isEmpty(), qPrintable(name));
            }
            QVERIFY2(shown == expected, qPrintable(name + ": " + shown + " != " + expected));
        }
    }

    // The tab a value's row names is the page that holds its field (and its
    // Other field): it is the tab shown when a check blames the value.
    void each_row_names_the_tab_of_its_field() {
        auto* tabs = window->findChild<QTabWidget*>(QStringLiteral("tabWidget"));
        QVERIFY(tabs != nullptr);
        for (const auto& row : tavimor::record_fields) {
            const QString name = QString::fromLatin1(row.name.data(), int(row.name.size()));
            // The row's tab is used directly as a page index, so its numbering has to follow the
            // order of the pages in tabWidget. An index past the last page gives null, which the
            // next check reports under the value's name.
            QWidget* page = tabs->widget(int(row.tab));
            QVERIFY2(page != nullptr, qPrintable(name));
            QWidget* field = window->findChild<QWidget*>(name);
            QVERIFY2(field != nullptr && page->isAncestorOf(field), qPrintable(name));
            if (auto* other = window->findChild<QWidget*>(name + "_other"))
                QVERIFY2(page->isAncestorOf(other), qPrintable(name + "_other"));
        }
    }

    // A record shown over another replaces every field, Other fields
    // included, and leaves them in the colours of their lists.
    void show_record_replaces_the_form() {
        window->show_record(form_records::other_record());
        // Colours are compared as whole style sheet strings, so the field must carry exactly the
        // text field_colors() returns for this kind and colour; an equivalent sheet written
        // differently would not match.
        const QString gray = field_colors(field_kind::line_edit, "gray");
        for (const auto& value : other_lists)
            QVERIFY2(child<QLineEdit>(*window, qPrintable(name_of(value) + "_other"))->styleSheet() != gray,
                     qPrintable(name_of(value)));
        // Text typed into a gray Other field stays until its list changes; a record shown clears it.
        child<QComboBox>(*window, "source")->setCurrentIndex(0);
        window->source_other->setText("typed while gray");

        const tavimor::InstrumentRecord mandatory = form_records::mandatory_record();
        QVERIFY(window->show_record(mandatory).empty());
        // Compares every value of the record, so anything left over from other_record(), or the
        // text typed into source_other just above, shows up as a difference.
        QCOMPARE(form_records::differences(window->snapshot().record, mandatory), QStringList());
        for (const auto& value : other_lists) {
            auto* other = child<QLineEdit>(*window, qPrintable(name_of(value) + "_other"));
            QCOMPARE(other->styleSheet(), gray);
            QCOMPARE(other->text(), QString());
        }
        // The technique decides the source power's colour as when the user chooses it.
        window->show_record(form_records::entries_record());
        QCOMPARE(child<QLineEdit>(*window, "source_power")->styleSheet(), field_colors(field_kind::line_edit, "yellow"));
    }

    // Each row changes some values of the mandatory record. The second column lists the findings
    // show_record must return, and the third overlays the record with what snapshot() must give in
    // place of the values that could not be shown.
    void findings_data() {
        QTest::addColumn<record_values>("values");
        QTest::addColumn<QStringList>("findings");  // "value: reason"
        QTest::addColumn<record_values>("shown");    // what the snapshot gives for them instead
        using reason = show_finding::reason;
        // findings() builds its strings in the same form, with the reason as a number, so the two
        // formats must change together.
        const auto finding = [](const char* value, reason why) {
            return QString("%1: %2").arg(value).arg(int(why));
        };
        QTest::newRow("technique not an entry") << record_values{{"technique", "Raman"}}
                                                << QStringList{finding("technique", reason::not_an_entry)}
                                                << record_values{{"technique", ""}};
        // Entries match with case: "macroscopic" is a value of the list and "Macroscopic" is not,
        // so the list stays without a choice and reads back as empty.
        QTest::newRow("microscopy in other case")
            << record_values{{"microscopy_imaging", "Macroscopic"}}
            << QStringList{finding("microscopy_imaging", reason::not_an_entry)}
            << record_values{{"microscopy_imaging", ""}};
        QTest::newRow("microscopy placeholder text")
            << record_values{{"microscopy_imaging", "-- select a microscopy imaging type --"}}
            << QStringList{finding("microscopy_imaging", reason::not_an_entry)}
            << record_values{{"microscopy_imaging", ""}};
        // An empty year is no finding, although the box cannot show it: it falls back to its
        // lowest year, and the snapshot gives 1789.
        QTest::newRow("empty year") << record_values{{"pub_year_1", ""}} << QStringList{}
                                    << record_values{{"pub_year_1", "1789"}};
        // 1788 and 3001 lie one step outside the range 1789 to 3000. " 2000", "02000", "+2000" and
        // "2000.0" could be read as the number 2000, but the box would give back other text, so
        // they are refused as well. 99999999999 does not fit a 32-bit int.
        for (const char* year : {"abc", "1788", "3001", " 2000", "02000", "+2000", "2000.0", "-1", "99999999999"}) {
            QTest::newRow(qPrintable(QString("year \"%1\"").arg(year)))
                << record_values{{"pub_year_2", year}} << QStringList{finding("pub_year_2", reason::not_a_year)}
                << record_values{{"pub_year_2", "1789"}};
        }
        QTest::newRow("text box line ends") << record_values{{"comments", "a\r\nb"}}
                                            << QStringList{finding("comments", reason::changed_by_field)}
                                            << record_values{{"comments", "a\nb"}};
        // The bytes C2 A0 are a no-break space in UTF-8. A text box gives it back as an ordinary
        // space, so the stored value would change without a finding to say so.
        QTest::newRow("no-break space in a text box")
            << record_values{{"lab_current_comment", "5\xc2\xa0K"}}
            << QStringList{finding("lab_current_comment", reason::changed_by_field)}
            << record_values{{"lab_current_comment", "5 K"}};
        // The values are given in another order than the findings, which have to follow the
        // record: the laboratory comment, then the technique, then the year. The lone "\r" comes
        // back as "\n".
        QTest::newRow("several, in record order")
            << record_values{{"pub_year_3", "x"}, {"technique", "t"}, {"lab_previous_1_comment", "\r"}}
            << QStringList{finding("lab_previous_1_comment", reason::changed_by_field),
                           finding("technique", reason::not_an_entry), finding("pub_year_3", reason::not_a_year)}
            << record_values{{"pub_year_3", "1789"}, {"technique", ""}, {"lab_previous_1_comment", "\n"}};
    }
    void findings() {
        QFETCH(record_values, values);
        QFETCH(QStringList, findings);
        QFETCH(record_values, shown);
        const tavimor::InstrumentRecord record = with(form_records::mandatory_record(), values);
        QStringList reported;
        for (const show_finding& finding : window->show_record(record))
            reported << QString("%1: %2").arg(name_of(finding.value)).arg(int(finding.why));
        QCOMPARE(reported, findings);
        // The rest of the record is shown all the same.
        QCOMPARE(form_records::differences(window->snapshot().record, with(record, shown)), QStringList());
    }

    void finding_descriptions_data() {
        QTest::addColumn<record_values>("values");
        QTest::addColumn<QString>("description");
        QTest::newRow("not an entry")
            << record_values{{"technique", "Raman"}}
            << "Technique (1 Description): \"Raman\" is not an entry of the list; the list shows no choice.";
        QTest::newRow("not a year") << record_values{{"pub_year_3", "3001"}}
                                    << "Publication 3 year (7 Publications): \"3001\" is not a year from 1789 to 3000; "
                                       "the field shows 1789.";
        // The value itself holds "%1". If the description were put together with chained arg()
        // calls, a later argument would replace that text; it has to come through literally, both
        // in the quoted value and in what the field shows.
        QTest::newRow("changed by the field")
            << record_values{{"comments", "%1\r"}}
            << "Comments (1 Description): \"%1\r\" cannot be shown as it is; the field shows \"%1\n\".";
    }
    void finding_descriptions() {
        QFETCH(record_values, values);
        QFETCH(QString, description);
        const std::vector<show_finding> found = window->show_record(with(form_records::mandatory_record(), values));
        // QCOMPARE returns from the function when it fails, so front() below is not reached with
        // an empty vector. It also wants both sides of one type, hence the std::size_t.
        QCOMPARE(found.size(), std::size_t(1));
        QCOMPARE(found.front().description, description);
    }

    void form_edited_data() {
        QTest::addColumn<form_action>("action");
        QTest::addColumn<bool>("edited");
        QTest::newRow("typing a name") << form_action([](TavimorMainW& w) {
            QTest::keyClicks(child<QLineEdit>(w, "name"), "V");
        }) << true;
        QTest::newRow("typing a comment") << form_action([](TavimorMainW& w) {
            QTest::keyClicks(child<QTextEdit>(w, "comments"), "c");
        }) << true;
        QTest::newRow("choosing in a list") << form_action([](TavimorMainW& w) {
            QTest::keyClick(child<QComboBox>(w, "microscopy_imaging"), Qt::Key_Down);
        }) << true;
        QTest::newRow("typing in an Other field") << form_action([](TavimorMainW& w) {
            QTest::keyClicks(w.detector_3_other, "x");
        }) << true;
        QTest::newRow("stepping a year") << form_action([](TavimorMainW& w) {
            // Up rather than Down, because a box at its lowest year can still step up, while a
            // step down would change nothing and signal nothing.
            QTest::keyClick(child<QSpinBox>(w, "pub_year_2"), Qt::Key_Up);
        }) << true;
        QTest::newRow("showing a record") << form_action([](TavimorMainW& w) {
            w.show_record(form_records::other_record());
        }) << false;
        QTest::newRow("reading the form") << form_action([](TavimorMainW& w) { w.snapshot(); }) << false;
    }
    void form_edited() {
        QFETCH(form_action, action);
        QFETCH(bool, edited);
        // The spy is attached after init() has built the window and before the action runs, so
        // signals from setting up the form are not counted.
        QSignalSpy spy(window.get(), &TavimorMainW::form_edited);
        action(*window);
        // Only whether a signal came is compared, not how many: one action may press several keys
        // or touch more than one field.
        QCOMPARE(!spy.isEmpty(), edited);
        // An edit after show_record is one again.
        spy.clear();
        QTest::keyClicks(child<QLineEdit>(*window, "link_url_3"), "u");
        QVERIFY(!spy.isEmpty());
    }

    // The model reads a text box again only when its edit count moved: each
    // way of changing one must move it, and facts that someone still holds
    // stay as they were.
    void facts_follow_text_boxes_data() {
        QTest::addColumn<form_action>("action");
        QTest::newRow("typing a comment") << form_action([](TavimorMainW& w) {
            QTest::keyClicks(child<QTextEdit>(w, "comments"), "ab");
        });
        // The flush between typing and undo makes the model take in "ab" first. Without it the
        // model would see only the final text, equal to the one it already holds, and an undo that
        // failed to move the edit count would go unnoticed.
        QTest::newRow("typing, then undo") << form_action([](TavimorMainW& w) {
            auto* comments = child<QTextEdit>(w, "comments");
            QTest::keyClicks(comments, "ab");
            w.model().flush();
            comments->undo();
        });
        QTest::newRow("setPlainText") << form_action([](TavimorMainW& w) {
            child<QTextEdit>(w, "technique_name")->setPlainText("Raman\nline two");
        });
        QTest::newRow("cleared") << form_action([](TavimorMainW& w) { child<QTextEdit>(w, "comments")->clear(); });
        QTest::newRow("pasted at the start") << form_action([](TavimorMainW& w) {
            auto* comments = child<QTextEdit>(w, "comments");
            comments->moveCursor(QTextCursor::Start);
            comments->insertPlainText("pasted ");
        });
        QTest::newRow("a record shown") << form_action([](TavimorMainW& w) {
            w.show_record(form_records::other_record());
        });
        QTest::newRow("a record whose comment the box shows otherwise") << form_action([](TavimorMainW& w) {
            // The literal is split before "c" because c is a hexadecimal digit: written in one
            // piece, it would become part of the \xa0 escape. The box turns CR LF into one line
            // end and the no-break space into a space, and the facts must hold that text, not the
            // record's.
            w.show_record(with(form_records::other_record(), {{"comments", "a\r\nb\xc2\xa0" "c"}}));
        });
        QTest::newRow("typing into a value of one long line") << form_action([](TavimorMainW& w) {
            const QString line(int(value_text_box::large_value_bytes) * 2, 'c');
            w.show_record(with(form_records::other_record(), {{"comments", line}}));
            // The flushes keep three changes apart: the record shown, the text typed at the end,
            // and the edit in the middle. Each has to be taken into a value the model already
            // holds.
            w.model().flush();
            auto* comments = child<QTextEdit>(w, "comments");
            comments->moveCursor(QTextCursor::End);
            QTest::keyClicks(comments, "ab");
            w.model().flush();
            QTextCursor middle(comments->document());
            middle.setPosition(100000);
            comments->setTextCursor(middle);
            QTest::keyClick(comments, Qt::Key_X);
            QTest::keyClick(comments, Qt::Key_Return);
            QTest::keyClick(comments, Qt::Key_Y);
            w.model().flush();
            // Position 100000 counts places in the document, where each joint between pieces takes
            // one place that the value does not have. The division counts the joints before it.
            // Supposing pieces of 2000 units, 100000 / 2001 gives 49, so the typed text would land
            // at 99951 in the value. "ab" is appended afterwards, so it does not shift that place.
            const std::string expected = (QString(line).insert(100000 - 100000 / (2 * value_text_box::piece_units + 1), "x\ny") + "ab").toStdString();
            // A failure here returns from the lambda only. Qt Test has recorded it by then, so the
            // row fails even though facts_follow_text_boxes() goes on.
            QCOMPARE(w.model().facts()->form.typed.comments, expected);
        });
        QTest::newRow("another field typed") << form_action([](TavimorMainW& w) {
            QTest::keyClicks(child<QLineEdit>(w, "name"), "N");
        });
    }
    void facts_follow_text_boxes() {
        QFETCH(form_action, action);
        QVERIFY(window->show_record(form_records::entries_record()).empty());
        std::shared_ptr<const form_facts> held = window->model().facts();
        // A copy, not a reference: comparing held facts with themselves could not show that the
        // model had changed them in place.
        const tavimor::InstrumentRecord held_record = held->form.typed;
        // Once while the facts before are held, as a dialog may hold them, once with no one holding them.
        for (bool holding : {true, false}) {
            if (!holding) held.reset();
            action(*window);
            window->model().flush();
            const form_snapshot read = window->snapshot();
            // This reference shares no ownership, so it is good only while the model keeps these
            // facts. Nothing that edits the form or flushes the model may come between here and
            // the comparisons.
            const form_snapshot& facts = window->model().facts()->form;
            QCOMPARE(form_records::differences(facts.typed, read.typed), QStringList());
            QCOMPARE(form_records::differences(facts.record, read.record), QStringList());
            QVERIFY(facts.lists == read.lists);
            if (holding) QCOMPARE(form_records::differences(held->form.typed, held_record), QStringList());
        }
    }

    // A text box is read paragraph by paragraph, as toPlainText() gives it.
    void plain_text_read_data() {
        QTest::addColumn<form_action>("action");
        QTest::addColumn<QString>("html");  // pasted after the action, when not empty
        const form_action none = [](TavimorMainW&) {};
        QTest::newRow("empty") << none << QString();
        // CR LF must count as one line end, and the final "\n" leaves an empty last paragraph that
        // still has to be read. The last character of the third line takes four bytes in UTF-8 and
        // two units in a QString, so lengths in bytes, units and characters all differ.
        QTest::newRow("lines, CR LF, a last line end, beyond ASCII") << form_action([](TavimorMainW& w) {
            child<QTextEdit>(w, "comments")->setPlainText(QString::fromUtf8("a\r\nb\n\nµ \xf0\x9f\x94\xac\n"));
        }) << QString();
        // Shift+Return puts a line separator inside the paragraph instead of starting a new one.
        // toPlainText() gives it as "\n", so reading by paragraph has to convert it too.
        QTest::newRow("a line break typed with Shift") << form_action([](TavimorMainW& w) {
            auto* comments = child<QTextEdit>(w, "comments");
            QTest::keyClicks(comments, "one");
            QTest::keyClick(comments, Qt::Key_Return, Qt::ShiftModifier);
            QTest::keyClicks(comments, "two");
        }) << QString();
        QTest::newRow("pasted no-break spaces and breaks") << none << "a&nbsp;b<br>c<p>d</p>";
        QTest::newRow("a pasted list") << none << "<ul><li>one</li><li>two</li></ul>";
        // A table brings frames into the document, and toPlainText() gives their boundaries as
        // line ends as well, so joining the cells' texts alone would not be enough.
        QTest::newRow("a pasted table") << none << "x<table><tr><td>a</td><td>b</td></tr></table>y";
    }
    void plain_text_read() {
        QFETCH(form_action, action);
        QFETCH(QString, html);
        auto* comments = child<QTextEdit>(*window, "comments");
        comments->clear();
        action(*window);
        if (!html.isEmpty()) comments->insertHtml(html);
        window->model().flush();
        const std::string plain = comments->toPlainText().toStdString();
        QCOMPARE(window->model().facts()->form.typed.comments, plain);
        QCOMPARE(window->snapshot().record.comments, plain);
    }

    // A text box's small changes are patched into the model's value: a
    // long run of edits of every kind, at places of every kind (beside
    // characters of two and four bytes, at the ends, across lines), with
    // the model brought up to date after some of them, must leave the model
    // holding what the box shows.
    void patched_text_boxes() {
        auto* box = child<QTextEdit>(*window, "comments");
        const QString pieces[] = {"a", "\xc3\xa9", "\xf0\x9f\x94\xac", "\n", "two\nlines", "\xc2\xa0", " "};
        // A fixed seed makes every run perform the same edits, so a failing step can be repeated.
        // Adding or removing a call of any() changes all the steps after it.
        std::mt19937 random(34);
        const auto any = [&random](int count) { return int(random() % unsigned(count)); };
        box->setPlainText(QString::fromUtf8("start \xf0\x9f\x94\xac\nmiddle \xc3\xa9\nend"));
        for (int step = 0; step < 400; ++step) {
            QTextCursor cursor(box->document());
            cursor.movePosition(QTextCursor::End);
            const int length = cursor.position();
            cursor.setPosition(0);
            // Stepping by characters keeps the cursor from landing between the two units of a
            // surrogate pair, which setPosition(any(...)) could do. The count may exceed the
            // number of characters; the cursor then stops at the end.
            cursor.movePosition(QTextCursor::NextCharacter, QTextCursor::MoveAnchor, any(length + 1));
            switch (any(8)) {
            case 0:
            case 1: cursor.insertText(QString::fromUtf8(pieces[any(int(std::size(pieces)))].toUtf8())); break;
            case 2:
                cursor.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor, any(4) + 1);
                cursor.removeSelectedText();
                break;
            case 3:
                // Selects none, one or two characters, so the same call is sometimes a pure
                // insertion and sometimes a replacement that removes and adds text in one change.
                cursor.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor, any(3));
                cursor.insertText(QStringLiteral("x\ny"));
                break;
            case 4:
                // Keys act at the box's own cursor, not at the local one, so the place has to be
                // handed over first.
                box->setTextCursor(cursor);
                QTest::keyClick(box, any(2) == 0 ? Qt::Key_Backspace : Qt::Key_Delete);
                break;
            case 5:
                box->setTextCursor(cursor);
                QTest::keyClick(box, Qt::Key_Return, any(2) == 0 ? Qt::ShiftModifier : Qt::NoModifier);
                break;
            case 6: box->undo(); break;
            case 7: cursor.insertHtml(QStringLiteral("b&nbsp;<i>c</i>")); break;
            }
            // The model is checked in about one step of three, so a flush often has to take in
            // several changes at once, each made at places that the earlier ones had shifted.
            if (any(3) != 0) continue;
            window->model().flush();
            QCOMPARE(window->model().facts()->form.typed.comments, box->toPlainText().toStdString());
            QCOMPARE(window->model().facts()->form.record.comments, box->toPlainText().toStdString());
        }
    }

    // The same for a box showing long lines in pieces, whose changes are
    // logged in places of the value, joints left out: edits at and across
    // the joints by keys, selections and the clipboard, and by the form's
    // own writing back (as its undo does).
    void patched_text_boxes_with_joints() {
        auto* box = child<value_text_box>(*window, "comments");
        const int piece = 2 * value_text_box::piece_units;
        QString value;
        // The lines are four pieces long plus 0, 700 and 1400 units, so the first is an exact
        // multiple of a piece and the others need not end at a joint. The last "\n" leaves an
        // empty line at the end.
        for (int line = 0; line < 3; ++line) value += QString(piece * 4 + line * 700, QChar('a' + line)) + '\n';
        window->show_record(with(form_records::other_record(), {{"comments", value}}));
        // Without joints the steps below would only repeat patched_text_boxes(), so the test stops
        // if the value was too short to be split.
        QVERIFY(box->has_joints());
        box->setFocus();
        std::mt19937 random(30);
        const auto any = [&random](int count) { return int(random() % unsigned(count)); };
        const Qt::Key keys[] = {Qt::Key_Backspace, Qt::Key_Delete, Qt::Key_Return, Qt::Key_X};
        const QString pieces[] = {"p", "\xc3\xa9", "\xf0\x9f\x94\xac", "\n", "two words\nlines"};
        for (int step = 0; step < 300; ++step) {
            // Beside a joint more often than not.
            const int blocks = box->document()->blockCount();
            const QTextBlock block = box->document()->findBlockByNumber(any(blocks));
            // Picks a place up to two units from the start or the end of a block. A block's length
            // counts its separator, hence the - 1, and max() keeps a short block from giving a
            // place before its start. Counting from the start can still run past a short last
            // block, which the min() below limits.
            const int at = block.position() + (any(2) == 0 ? any(3) : std::max(0, block.length() - 1 - any(3)));
            QTextCursor cursor(box->document());
            cursor.setPosition(std::min(at, box->document()->characterCount() - 1));
            switch (any(7)) {
            case 0:
            case 1:
                box->setTextCursor(cursor);
            {
                // With Ctrl, Backspace and Delete take a word.
                const Qt::Key key = keys[any(int(std::size(keys)))];
                const bool word = key == Qt::Key_Backspace || key == Qt::Key_Delete;
                QTest::keyClick(box, key, word && any(3) == 0 ? Qt::ControlModifier : Qt::NoModifier);
            }
                break;
            case 2:
                // Up to piece + 19 characters, so a selection can reach over a whole piece and the
                // joints on both sides of it.
                cursor.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor, any(piece + 20));
                box->setTextCursor(cursor);
                QTest::keyClick(box, any(2) == 0 ? Qt::Key_Delete : Qt::Key_Y);
                break;
            case 3:
                cursor.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor, any(piece + 20));
                box->setTextCursor(cursor);
                box->cut();
                box->moveCursor(any(2) == 0 ? QTextCursor::End : QTextCursor::Start);
                box->paste();
                break;
            case 4: cursor.insertText(QString::fromUtf8(pieces[any(int(std::size(pieces)))].toUtf8())); break;
            case 5: {
                // replace_value() takes places of the value, not of the document. from may equal
                // value_units(), which appends, and the length is cut to what follows: with 10
                // units and from at 8, at most 2 are replaced.
                const int from = any(box->value_units() + 1);
                box->replace_value(from, std::min(any(piece), box->value_units() - from), "back");
                break;
            }
            case 6:
                box->setTextCursor(cursor);
                QTest::keyClicks(box, "ab");
                break;
            }
            if (any(3) != 0) continue;
            window->model().flush();
            std::string shown;
            // read_value() is the reference here because the document also holds a character at
            // each joint, which toPlainText() would include.
            box->read_value(shown);
            QCOMPARE(window->model().facts()->form.typed.comments, shown);
            QCOMPARE(window->model().facts()->form.record.comments, shown);
            // Units are those of a QString, not bytes: a character of four UTF-8 bytes counts as
            // 2, and "\xc3\xa9" as 1.
            QCOMPARE(box->value_units(), int(QString::fromStdString(shown).size()));
        }
    }
};

TAVIMOR_GUI_TEST_MAIN(test_form_binding)
#include "test_form_binding.moc"
