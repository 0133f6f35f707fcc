// SPDX-License-Identifier: MIT
// Generate's checks and questions as plain functions of a snapshot, without
// widgets: which check fails first and whom it blames, which questions are
// asked and in what order.
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

#include "form_records.h"
#include "form_texts.h"
#include "instrument_GUI/choice_lists.h"
#include "instrument_GUI/form_checks.h"
#include "instrument_core/checks.h"
#include "instrument_core/record.h"
#include "instrument_core/record_json.h"

namespace {

using namespace form_texts;

// Reads up to a terminating null, since no length is passed on, so value_name() must point at a
// null-terminated name.
QString name_of(tavimor::record_value value) { return QString::fromLatin1(tavimor::value_name(value).data()); }

// The snapshot of a form that passes every check and asks nothing, changed
// by `typed` (the fields' texts, which also reach the record) and `stored`
// (the record alone, where the form strips). A list named in `at_other`
// shows "Other...", with its typed value as the Other field's text.
form_snapshot snapshot_of(const record_values& typed, const record_values& stored = {},
                          const QStringList& at_other = {}) {
    // The smallest set of values that passes every check and raises no question; members not named
    // here stay empty. The years are 1789 because a year box cannot be empty, and they ask nothing
    // while no author is given.
    record_values values = {
        {"name", "Vertex 70v"},           {"instrument_type", "FTIR spectrometer"},
        {"technique", "transmission"},    {"technique_name", "FTIR transmission"},
        {"lab_current_acronym", "LAB"},   {"microscopy_imaging", "macroscopic"},
        {"source", "Globar-IR"},          {"source_wavelength", "MIR"},
        {"spectral_analyzer_1", "KBr/Ge beamsplitter"}, {"detector_1", "DTGS-KBr"},
        {"pub_year_1", "1789"},           {"pub_year_2", "1789"}, {"pub_year_3", "1789"}};
    for (auto it = typed.cbegin(); it != typed.cend(); ++it) values[it.key()] = it.value();
    form_snapshot form;
    form.typed = form_records::with({}, values);
    // The record starts as a copy of the typed texts and differs only where stored says so. A test
    // that types blanks into a stripped field must therefore also give the stripped value in
    // stored.
    form.record = form_records::with(form.typed, stored);
    for (const form_field& field : form_fields) {
        if (field.entries() == nullptr) continue;
        const QString name = name_of(field.value);
        // at_other is looked at first, since an empty value alone cannot tell "Other..." with
        // nothing typed from the placeholder. {"source", ""} gives placeholder, and the same with
        // "source" in at_other gives other. Any other text counts as an entry without being looked
        // up in the list.
        form.lists[tavimor::value_index(field.value)] = at_other.contains(name) ? list_choice::other
                                                        : (form.typed.*field.value).empty() ? list_choice::placeholder
                                                                                            : list_choice::entry;
    }
    return form;
}

// What `tavimor-cli validate --json` answers for the record: ok, and the key
// it blames ("" when ok).
QPair<bool, QString> cli_validate(const tavimor::InstrumentRecord& record) {
    QProcess cli;
    cli.start(TAVIMOR_CLI, {"validate", "--json", "-"});
    cli.write(QByteArray::fromStdString(tavimor::record_to_json(record)));
    // The CLI reads the record from its standard input, named by "-". Closing the channel tells it
    // that the input has ended; otherwise it could wait for more until the timeout below.
    cli.closeWriteChannel();
    // Only a timeout, a failed start or a crash ends the test program. The exit code is not looked
    // at, because a record that fails validation is a normal answer here.
    if (!cli.waitForFinished(10000) || cli.exitStatus() != QProcess::NormalExit)
        qFatal("tavimor-cli validate did not finish: %s", cli.readAllStandardError().constData());
    const QJsonObject answer = QJsonDocument::fromJson(cli.readAllStandardOutput()).object();
    // ok must be the number 1, as toInt() gives 0 for a JSON true. Output that is not JSON gives
    // an empty object, so the answer is {false, ""}, which matches no expected pair: a row expects
    // either true with no key or false with one.
    return {answer.value("ok").toInt() == 1, answer.value("key").toString()};
}

} // namespace

// Each row describes a form as changes to the passing one that snapshot_of() builds, so it states
// just what it is about. Rows share no state and can be added or moved freely.
class test_form_checks : public QObject {
    Q_OBJECT

private slots:
    // typed holds the fields' texts and stored what stripping makes of them. A row that passes has
    // both message and blamed empty, which checks() reads as a result that is true.
    void checks_data() {
        QTest::addColumn<record_values>("typed");
        QTest::addColumn<record_values>("stored");
        QTest::addColumn<QStringList>("at_other");
        QTest::addColumn<QString>("message");  // empty: every check passes
        QTest::addColumn<QString>("blamed");
        const QStringList none;
        QTest::newRow("valid") << record_values{} << record_values{} << none << "" << "";
        QTest::newRow("name empty") << record_values{{"name", ""}} << record_values{} << none
                                    << "Instrument name" + mandatory << "name";
        // The name is tested as the record stores it, so blanks that are stripped to nothing count
        // as missing.
        QTest::newRow("name of blanks, stripped") << record_values{{"name", " \t "}} << record_values{{"name", ""}}
                                                  << none << "Instrument name" + mandatory << "name";
        QTest::newRow("type placeholder") << record_values{{"instrument_type", ""}} << record_values{} << none
                                          << "Instrument type" + mandatory << "instrument_type";
        // Moving the list to "Other..." does not satisfy the check while the Other field is empty:
        // the answer is the same as for the placeholder.
        QTest::newRow("type Other left empty") << record_values{{"instrument_type", ""}} << record_values{}
                                               << QStringList{"instrument_type"} << "Instrument type" + mandatory
                                               << "instrument_type";
        // The instrument type is not stripped, so two blanks reach the record as they are and
        // count as a value. The technique name below behaves alike with a lone line break.
        QTest::newRow("type Other of blanks passes") << record_values{{"instrument_type", "  "}} << record_values{}
                                                     << QStringList{"instrument_type"} << "" << "";
        QTest::newRow("technique placeholder") << record_values{{"technique", ""}} << record_values{} << none
                                               << "Instrument technique" + mandatory << "technique";
        QTest::newRow("technique name empty") << record_values{{"technique_name", ""}} << record_values{} << none
                                              << "Technique name" + mandatory << "technique_name";
        QTest::newRow("technique name of blanks passes") << record_values{{"technique_name", "\n"}}
                                                         << record_values{} << none << "" << "";
        QTest::newRow("lab acronym empty") << record_values{{"lab_current_acronym", ""}} << record_values{} << none
                                           << "Current laboratory acronym" + mandatory << "lab_current_acronym";
        // Tested as the record gets it, stripped, like the name.
        QTest::newRow("lab acronym of blanks") << record_values{{"lab_current_acronym", " \t "}}
                                               << record_values{{"lab_current_acronym", ""}} << none
                                               << "Current laboratory acronym" + mandatory << "lab_current_acronym";
        // The field blamed is the empty half of the pair, the one the user has to fill in, not the
        // one that holds text.
        QTest::newRow("previous lab 1 comment alone") << record_values{{"lab_previous_1_comment", "until 2001"}}
                                                      << record_values{} << none << previous_lab_message
                                                      << "lab_previous_1_acronym";
        // Unlike the mandatory acronym, this one is judged by the typed text: the blank counts as
        // filled beside the comment, although the record gets an empty acronym.
        QTest::newRow("previous lab 2 acronym of blanks passes")
            << record_values{{"lab_previous_2_comment", "x"}, {"lab_previous_2_acronym", " "}}
            << record_values{{"lab_previous_2_acronym", ""}} << none << "" << "";
        // The laboratory pair works one way: a comment needs an acronym, but an acronym needs no
        // comment. Documentations and links need both halves, whichever of them is given.
        QTest::newRow("previous lab acronym alone passes") << record_values{{"lab_previous_1_acronym", "OLD"}}
                                                           << record_values{} << none << "" << "";
        QTest::newRow("doc 1 file alone") << record_values{{"documentation_file_1", "m.pdf"}} << record_values{}
                                          << none << documentation_message << "documentation_name_1";
        QTest::newRow("doc 2 name alone") << record_values{{"documentation_name_2", "Manual"}} << record_values{}
                                          << none << documentation_message << "documentation_file_2";
        QTest::newRow("doc 3 complete") << record_values{{"documentation_name_3", "G"}, {"documentation_file_3", "g"}}
                                        << record_values{} << none << "" << "";
        QTest::newRow("link 1 name alone") << record_values{{"link_name_1", "Site"}} << record_values{} << none
                                           << link_message << "link_url_1";
        QTest::newRow("link 3 URL alone") << record_values{{"link_url_3", "http://example.org"}} << record_values{}
                                          << none << link_message << "link_name_3";
        QTest::newRow("publication without year is not checked")
            << record_values{{"pub_name_1", "Smith"}, {"pub_year_1", ""}} << record_values{} << none << "" << "";
        QTest::newRow("mandatory before pairs") << record_values{{"name", ""}, {"link_name_1", "Site"}}
                                                << record_values{} << none << "Instrument name" + mandatory << "name";
        // Both values are missing, and the type is blamed because its check comes first; the order
        // in which the row names them plays no part.
        QTest::newRow("mandatory values in order")
            << record_values{{"technique_name", ""}, {"instrument_type", ""}} << record_values{} << none
            << "Instrument type" + mandatory << "instrument_type";
        QTest::newRow("laboratories before documentations")
            << record_values{{"documentation_name_1", "M"}, {"lab_previous_2_comment", "x"}} << record_values{}
            << none << previous_lab_message << "lab_previous_2_acronym";
        QTest::newRow("documentations before links")
            << record_values{{"link_name_1", "S"}, {"documentation_file_3", "g"}} << record_values{} << none
            << documentation_message << "documentation_name_3";
    }
    void checks() {
        QFETCH(record_values, typed);
        QFETCH(record_values, stored);
        QFETCH(QStringList, at_other);
        QFETCH(QString, message);
        QFETCH(QString, blamed);
        // Covers what a caller reads from the result: its truth, its text, and the member to show.
        const form_check_result result = check_form(snapshot_of(typed, stored, at_other));
        QCOMPARE(bool(result), message.isEmpty());
        QCOMPARE(result.description(), message);
        // A passing result carries a null member, which has no name to look up, so it is compared
        // as an empty string.
        QCOMPARE(result.field ? name_of(result.field) : QString(), blamed);
    }

    // The form and tavimor-cli validate give the same answer for the same
    // values: both walk the core's checks under one blank rule.
    void form_and_cli_agree_data() {
        QTest::addColumn<record_values>("typed");
        QTest::addColumn<QStringList>("at_other");
        // The key is the one the CLI uses, which can differ from the member's name:
        // instrument_type is "type" here.
        QTest::addColumn<QString>("key");  // empty: every check passes
        const QStringList none;
        QTest::newRow("technique name of a line break") << record_values{{"technique_name", "\n"}} << none << "";
        QTest::newRow("type Other of blanks") << record_values{{"instrument_type", "  "}}
                                              << QStringList{"instrument_type"} << "";
        QTest::newRow("type empty") << record_values{{"instrument_type", ""}} << none << "type";
        // U+3000 is the ideographic space. Together with the no-break space of the next row it
        // checks that both sides treat blanks beyond ASCII as blanks, as QString::trimmed() does.
        QTest::newRow("name of blanks") << record_values{{"name", " \t\u3000"}} << none << "name";
        QTest::newRow("name of a no-break space") << record_values{{"name", "\u00a0"}} << none << "name";
        QTest::newRow("current acronym of blanks") << record_values{{"lab_current_acronym", "\r\n"}} << none
                                                   << "lab_current_acronym";
        // Passes because the pair is judged by the unstripped acronym, where one blank is text. A
        // side that stripped before checking would blame lab_previous_1_acronym.
        QTest::newRow("previous acronym of blanks with a comment")
            << record_values{{"lab_previous_1_acronym", " "}, {"lab_previous_1_comment", "x"}} << none << "";
        QTest::newRow("previous comment alone") << record_values{{"lab_previous_2_comment", "x"}} << none
                                                << "lab_previous_2_acronym";
        // The same rule seen from the other half: a URL of one blank counts as given, so the
        // link's name is what is missing.
        QTest::newRow("link URL of blanks alone") << record_values{{"link_url_1", " "}} << none << "link_name_1";
    }
    void form_and_cli_agree() {
        QFETCH(record_values, typed);
        QFETCH(QStringList, at_other);
        QFETCH(QString, key);
        // The record as the form makes it: the stripped values trimmed.
        record_values stored;
        // Builds stored from the core's own list of stripped values, so a change to that list
        // reaches this test by itself. The field found is used without a check, so each key in
        // typed must name a member of the record.
        for (auto it = typed.cbegin(); it != typed.cend(); ++it)
            if (tavimor::is_stripped(tavimor::find_record_field(it.key().toStdString())->member))
                stored[it.key()] = it.value().trimmed();
        const form_snapshot form = snapshot_of(typed, stored, at_other);
        const form_check_result in_form = check_form(form);
        // field_key() turns the blamed member into the CLI's key, so one expected key serves for
        // both answers.
        const QString form_key =
            in_form ? QString() : QString::fromLatin1(tavimor::field_key(in_form.field).data());
        QCOMPARE(form_key, key);
        // A year box always holds a year; the record the CLI is given has none
        // where no author is named, as the document writes none there.
        tavimor::InstrumentRecord given = form.typed;
        // In these pairs the first member is the author and the second the year. snapshot_of()
        // fills in 1789 for all three publications, so the years without an author are cleared
        // here.
        for (const tavimor::value_pair& pair : tavimor::publication_pairs)
            if ((given.*pair.first).empty()) (given.*pair.second).clear();
        QCOMPARE(cli_validate(given), qMakePair(key.isEmpty(), key));
    }

    void questions_data() {
        QTest::addColumn<record_values>("typed");
        QTest::addColumn<QStringList>("at_other");
        // The strings join a question's text with the name of its field, in the same form as
        // questions() builds them, so both have to change together.
        QTest::addColumn<QStringList>("asked");  // "question -> field shown on No"
        // Each question with the field shown on No.
        const QString microscopy = form_texts::questions[0] + " -> microscopy_imaging";
        const QString source = form_texts::questions[1] + " -> source";
        const QString wavelength = form_texts::questions[2] + " -> source_wavelength";
        const QString power = form_texts::questions[3] + " -> source_power";
        const QString analyzers = form_texts::questions[4] + " -> spectral_analyzer_1";
        const QString detectors = form_texts::questions[5] + " -> detector_1";
        const QStringList none;
        QTest::newRow("nothing to ask") << record_values{} << none << none;
        // Five lists are left at their placeholders, and a Raman technique without a source power
        // adds the sixth question. The power is asked between the wavelength and the analyzers,
        // whatever order the row uses.
        QTest::newRow("all six in order")
            << record_values{{"microscopy_imaging", ""}, {"source", ""}, {"source_wavelength", ""},
                             {"technique", "Raman scattering"}, {"spectral_analyzer_1", ""}, {"detector_1", ""}}
            << none << QStringList{microscopy, source, wavelength, power, analyzers, detectors};
        QTest::newRow("fluorescence without power") << record_values{{"technique", "fluorescence emission"}}
                                                    << none << QStringList{power};
        // Only an empty power raises the question; a single blank is enough to count as given.
        QTest::newRow("power of blanks is given")
            << record_values{{"technique", "Raman scattering"}, {"source_power", " "}} << none << none;
        QTest::newRow("power given") << record_values{{"technique", "Raman scattering"}, {"source_power", "5 mW"}}
                                     << none << none;
        QTest::newRow("other technique without power") << record_values{{"technique", "thermal emission"}} << none
                                                       << none;
        // A list at "Other..." is a choice the user has made, even with nothing typed, so only the
        // placeholder raises the question.
        QTest::newRow("source Other left empty") << record_values{{"source", ""}} << QStringList{"source"} << none;
        QTest::newRow("wavelength placeholder") << record_values{{"source_wavelength", ""}} << none
                                                << QStringList{wavelength};
        // The analyzers are asked about as a group: one choice in any of them is enough, even the
        // entry "no" in the fourth while the first is at its placeholder.
        QTest::newRow("an analyzer other than the first")
            << record_values{{"spectral_analyzer_1", ""}, {"spectral_analyzer_4", "no"}} << none << none;
        // A list of the group that stands at "Other..." counts as a choice too, although its text
        // is empty.
        QTest::newRow("a detector at Other left empty")
            << record_values{{"detector_1", ""}} << QStringList{"detector_2"} << none;
        QTest::newRow("no detector") << record_values{{"detector_1", ""}} << none << QStringList{detectors};

        const QString year_1 = form_texts::questions[6] + " -> pub_year_1";
        const QString year_2 = form_texts::questions[7] + " -> pub_year_2";
        const QString year_3 = form_texts::questions[8] + " -> pub_year_3";
        // A year box cannot be empty, so 1789, its lowest value, is taken as a year nobody has set
        // once an author is named. The row with 1790 shows that one step above it is no longer
        // asked about.
        QTest::newRow("author at the lowest year") << record_values{{"pub_name_2", "Smith"}} << none
                                                   << QStringList{year_2};
        QTest::newRow("author of blanks is written, so asked") << record_values{{"pub_name_1", " "}} << none
                                                                << QStringList{year_1};
        QTest::newRow("author with a year") << record_values{{"pub_name_1", "Smith"}, {"pub_year_1", "1790"}}
                                            << none << none;
        QTest::newRow("lowest year without author") << record_values{{"pub_year_3", "1789"}} << none << none;
        // Three authors are named, but the second has a year of its own, so only the first and
        // third are asked about, after the detector question and in the order of the publications.
        QTest::newRow("years after the other questions, in order")
            << record_values{{"pub_name_3", "C"}, {"pub_name_1", "A"}, {"detector_1", ""}, {"pub_name_2", "B"},
                             {"pub_year_2", "2000"}}
            << none << QStringList{detectors, year_1, year_3};
    }
    void questions() {
        QFETCH(record_values, typed);
        QFETCH(QStringList, at_other);
        QFETCH(QStringList, asked);
        QStringList seen;
        // No stored values are passed, so the record equals the typed texts and blanks reach the
        // questions unstripped.
        for (const form_question& question : questions_for(snapshot_of(typed, {}, at_other)))
            seen << question.description() + " -> " + name_of(question.field);
        QCOMPARE(seen, asked);
    }

    // What the tab markers show: every failing check (not only the first), in
    // the order Generate checks, then each list at "Other..." with an empty
    // Other field. Generate's own check blames the first of them.
    void gaps_data() {
        QTest::addColumn<record_values>("typed");
        QTest::addColumn<record_values>("stored");
        QTest::addColumn<QStringList>("at_other");
        QTest::addColumn<QStringList>("gaps");  // "field: description"
        const QStringList none;
        QTest::newRow("nothing missing") << record_values{} << record_values{} << none << none;
        // The microscopy type and the source are empty as well but give no gap: they are asked
        // about as questions, not required. The five gaps follow the order of the checks.
        QTest::newRow("empty form")
            << record_values{{"name", ""}, {"instrument_type", ""}, {"technique", ""}, {"technique_name", ""},
                             {"lab_current_acronym", ""}, {"microscopy_imaging", ""}, {"source", ""}}
            << record_values{} << none
            << QStringList{"name: Instrument name is empty", "instrument_type: Instrument type is empty",
                           "technique: Instrument technique is empty", "technique_name: Technique name is empty",
                           "lab_current_acronym: Current laboratory acronym is empty"};
        QTest::newRow("blanks stripped away")
            << record_values{{"name", " "}, {"lab_current_acronym", "\t"}}
            << record_values{{"name", ""}, {"lab_current_acronym", ""}} << none
            << QStringList{"name: Instrument name is empty",
                           "lab_current_acronym: Current laboratory acronym is empty"};
        // Takes one pair of each kind and, for the documentations, both directions: a name without
        // a file blames the file, and a file without a name blames the name. Each description
        // names the empty half first, then the filled one.
        QTest::newRow("every incomplete pair")
            << record_values{{"lab_previous_2_comment", "x"}, {"documentation_name_1", "M"},
                             {"documentation_file_3", "g"}, {"link_url_2", "http://example.org"}}
            << record_values{} << none
            << QStringList{"lab_previous_2_acronym: Previous laboratory 2 acronym is empty while Previous "
                           "laboratory 2 comment is filled",
                           "documentation_file_1: Documentation 1 filename is empty while Documentation 1 name is "
                           "filled",
                           "documentation_name_3: Documentation 3 name is empty while Documentation 3 filename is "
                           "filled",
                           "link_name_2: Link 2 name is empty while Link 2 URL is filled"};
        // An empty type at "Other..." fails the mandatory check and is also an empty Other field.
        // It must give one gap, with the text that tells the user which field to fill.
        QTest::newRow("type at Other, counted once")
            << record_values{{"instrument_type", ""}} << record_values{} << QStringList{"instrument_type"}
            << QStringList{"instrument_type: Instrument type is \"Other...\" with an empty Other field"};
        // An optional list at "Other..." with an empty field stops nothing: it is a note (form_notes).
        QTest::newRow("optional lists at Other")
            << record_values{{"detector_3", ""}, {"source", ""}, {"spectral_analyzer_2", " "}} << record_values{}
            << QStringList{"detector_3", "source", "spectral_analyzer_2"} << none;
        QTest::newRow("checks, and no Other field of an optional list")
            << record_values{{"optical_accessory", ""}, {"link_name_3", "S"}} << record_values{}
            << QStringList{"optical_accessory"}
            << QStringList{"link_url_3: Link 3 URL is empty while Link 3 name is filled"};
        // What Generate only asks about, here a source, a source power and a publication year,
        // must not be marked as missing.
        QTest::newRow("questions are no gaps")
            << record_values{{"source", ""}, {"technique", "Raman scattering"}, {"pub_name_1", "A"}}
            << record_values{} << none << none;
    }
    void gaps() {
        QFETCH(record_values, typed);
        QFETCH(record_values, stored);
        QFETCH(QStringList, at_other);
        QFETCH(QStringList, gaps);
        const form_snapshot form = snapshot_of(typed, stored, at_other);
        // Works on the same snapshot as check_form() below, so the two results can be set against
        // each other.
        const std::vector<form_gap> found = form_gaps(form);
        QStringList seen;
        for (const form_gap& gap : found) seen << name_of(gap.field) + ": " + gap.description();
        QCOMPARE(seen, gaps);
        // Generate blames the first gap; an optional list's empty Other field alone lets it pass.
        const form_check_result check = check_form(form);
        if (!check) {
            // at() throws when there are no gaps, so a check that fails without a gap to match it
            // ends in an error and not in a read past the end.
            QCOMPARE(name_of(found.at(0).field), name_of(check.field));
        } else {
            for (const form_gap& gap : found) QVERIFY(gap.what == form_gap::kind::other_empty);
        }
    }
};

// Runs with a QCoreApplication only, so no display is needed. The snapshots are plain data, and
// the QProcess used by cli_validate() needs no GUI application.
QTEST_GUILESS_MAIN(test_form_checks)
#include "test_form_checks.moc"
