// SPDX-License-Identifier: MIT
// The form layout as the user meets it: pages, fields, texts, tooltips,
// sizes, grid cells and the keyboard focus chain.
#include <QClipboard>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <QTranslator>
#include <QVBoxLayout>

#include <memory>

#include "instrument_core/record.h"
#include "own_home.h"
#include "ui_mw.h"
#include "translation_marker.h"

namespace {

// The 43 widgets of the Tab order, first to last.
const QStringList focus_chain = {
    "tabWidget", "name", "instrument_type", "technique", "technique_name", "comments",
    "lab_current_acronym", "lab_current_comment", "lab_previous_1_acronym",
    "lab_previous_1_comment", "lab_previous_2_acronym", "lab_previous_2_comment",
    "microscopy_imaging", "optical_accessory", "source", "source_wavelength", "source_power",
    "spectral_analyzer_1", "spectral_analyzer_2", "spectral_analyzer_3", "spectral_analyzer_4",
    "detector_1", "detector_2", "detector_3", "documentation_name_1", "documentation_file_1",
    "documentation_name_2", "documentation_file_2", "documentation_name_3",
    "documentation_file_3", "pub_name_1", "pub_year_1", "pub_name_2", "pub_year_2",
    "pub_name_3", "pub_year_3", "link_name_1", "link_url_1", "link_name_2", "link_url_2",
    "link_name_3", "link_url_3", "fill_btn"};

// Builds the rich text that the labels and tooltips of this form hold, one p element for each
// paragraph. The paragraphs go in unescaped, so a caller can pass inner markup, as the current
// acronym label's tooltip does with its span. The tests compare whole strings, so even a blank
// more or less here fails them.
QString rich(const QStringList& paragraphs) {
    QString body;
    for (const QString& p : paragraphs) body += "<p>" + p + "</p>";
    return "<html><head/><body>" + body + "</body></html>";
}

}  // namespace

// Qt Test runs the private slots as tests. A slot ending in _data fills the table for the slot of
// the same name without the suffix, which then runs once per row, with init() before and cleanup()
// after it. The 8 rows of tab_pages_data() thus build 8 windows. The _data slots run before
// init(), when no window exists, so they name widgets by string and never touch the form.
class test_form_layout : public QObject {
    Q_OBJECT

    std::unique_ptr<QMainWindow> window;
    // Holds plain pointers to widgets that the window owns. It is declared after the window, so it
    // is also destroyed before it.
    std::unique_ptr<Ui_MainWindow> ui;

    // Searches the whole widget tree below the window, so widgets on pages not showing are found
    // too. A wrong name or a wrong type both give null, with the name in the log to tell which
    // table row is at fault.
    template <typename T = QWidget>
    T* child(const QString& name) {
        T* found = window->findChild<T*>(name);
        if (!found) qWarning("no child %s", qPrintable(name));
        return found;
    }

private slots:
    // A new form for each test and each row, so text pasted, a page chosen or a focus set in one
    // run can't reach the next.
    void init() {
        window = std::make_unique<QMainWindow>();
        ui = std::make_unique<Ui_MainWindow>();
        ui->setupUi(window.get());
    }
    // The pointers go first, then the window, which deletes its child widgets with it.
    void cleanup() {
        ui.reset();
        window.reset();
    }

    void initial_state() {
        QCOMPARE(window->objectName(), QString("MainWindow"));
        QCOMPARE(window->windowTitle(), QString("MainWindow"));
        // The window is not shown here, so this is the size the form itself sets, before any
        // window manager or screen can change it.
        QCOMPARE(window->size(), QSize(985, 732));
        // A minimum of 0 by 0 and a maximum of QWIDGETSIZE_MAX are Qt's values for a widget
        // without limits: the user may resize the window freely.
        QCOMPARE(window->minimumSize(), QSize(0, 0));
        QCOMPARE(window->maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
        // QMainWindow::menuBar() makes an empty bar when none is set, so a check for null would
        // prove nothing. Comparing the pointers shows that the form's own bar is in place.
        QCOMPARE(window->menuBar(), ui->menubar);
        QVERIFY(ui->menubar->actions().isEmpty());
        QCOMPARE(window->centralWidget(), ui->centralwidget);
        QCOMPARE(ui->tabWidget->currentIndex(), 0);
        QCOMPARE(ui->header->text(), QString("KORVEL Tavimor"));
        QCOMPARE(ui->XML_type_label->text(), rich({"Instrument template"}));
        QCOMPARE(ui->fill_btn->text(), QString("Generate the XML file with this information"));

        const auto lists = window->findChildren<QComboBox*>();
        // The counts here fit the focus chain: 13 lists, 5 text boxes, 20 line edits, 3 year
        // boxes, the tab widget and the button make its 43 names. A field added to the form
        // changes a count here and the chain above.
        QCOMPARE(lists.size(), 13);
        for (QComboBox* list : lists) {
            // The bare form brings no entries. An editable list would also hold a line edit of its
            // own and upset the count of 20 below.
            QCOMPARE(list->count(), 0);
            QVERIFY(!list->isEditable());
        }
        QCOMPARE(window->findChildren<QTextEdit*>().size(), 5);
        for (QTextEdit* edit : window->findChildren<QTextEdit*>())
            QVERIFY(edit->toPlainText().isEmpty());
        int line_edits = 0;
        for (QLineEdit* edit : window->findChildren<QLineEdit*>()) {
            // A spin box holds an inner line edit. Those of the 3 year boxes are left out: they
            // would raise the count to 23, and they show a year, so the check for empty text would
            // fail.
            if (qobject_cast<QAbstractSpinBox*>(edit->parentWidget())) continue;
            ++line_edits;
            QVERIFY(edit->text().isEmpty());
            QVERIFY(edit->placeholderText().isEmpty());
            QVERIFY(edit->validator() == nullptr);
        }
        QCOMPARE(line_edits, 20);
        for (QWidget* w : window->findChildren<QWidget*>()) QVERIFY(w->styleSheet().isEmpty());
    }

    // Header, type line, tabs, legend and button, top to bottom outside the pages.
    void central_layout() {
        // The order of this list is the order on screen, as the layout places its items from top
        // to bottom.
        const QList<QWidget*> expected = {ui->header, ui->XML_type_label, ui->tabWidget, ui->legend,
                                          ui->fill_btn};
        // The count includes spacers, so equality leaves no room for one. It also has to come
        // before the loop, where itemAt() gives null for an index past the end.
        QCOMPARE(ui->verticalLayout->count(), expected.size());
        for (int i = 0; i < expected.size(); ++i) {
            QCOMPARE(ui->verticalLayout->itemAt(i)->widget(), expected[i]);
            // With no stretch factors, the size policies and size limits of the widgets alone
            // decide who gets the spare height.
            QCOMPARE(ui->verticalLayout->stretch(i), 0);
        }
        QCOMPARE(ui->legend->text(),
                 QString("**: This information is mandatory\n*: This information is recommended"));
        QCOMPARE(ui->header->alignment(), Qt::Alignment(Qt::AlignCenter));
        QCOMPARE(ui->XML_type_label->alignment(), Qt::Alignment(Qt::AlignCenter));
        QCOMPARE(ui->header->sizePolicy().horizontalPolicy(), QSizePolicy::Preferred);
        QCOMPARE(ui->header->sizePolicy().verticalPolicy(), QSizePolicy::Preferred);
    }

    // The numbers in the object names don't follow the page order: index 3 is tab_7 and index 5 is
    // tab_4. Look a page up by its index or its full name, never by the number in the name.
    void tab_pages_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << 0 << "tab" << "verticalLayout_6" << "1 Description";
        QTest::newRow("1") << 1 << "tab_2" << "verticalLayout_2" << "2 Location";
        QTest::newRow("2") << 2 << "tab_3" << "verticalLayout_7" << "3 Technical description";
        QTest::newRow("3") << 3 << "tab_7" << "verticalLayout_8" << "4 Analyzers";
        QTest::newRow("4") << 4 << "tab_8" << "verticalLayout_9" << "5 Detectors";
        QTest::newRow("5") << 5 << "tab_4" << "verticalLayout_3" << "6 Docs";
        QTest::newRow("6") << 6 << "tab_5" << "verticalLayout_4" << "7 Publications";
        QTest::newRow("7") << 7 << "tab_6" << "verticalLayout_5" << "8 Links";
    }
    void tab_pages() {
        QFETCH(int, index);
        QFETCH(QString, page);
        QFETCH(QString, layout);
        QFETCH(QString, text);
        // Checked in every row, so a ninth page can't slip in without a row, and widget(index)
        // below has a page to return.
        QCOMPARE(ui->tabWidget->count(), 8);
        QCOMPARE(ui->tabWidget->tabText(index), text);
        QWidget* widget = ui->tabWidget->widget(index);
        QCOMPARE(widget->objectName(), page);
        QVERIFY(widget->layout() != nullptr);
        QCOMPARE(widget->layout()->objectName(), layout);
        // Every page ends with a vertical spacer that keeps its items at the top.
        QLayoutItem* last = widget->layout()->itemAt(widget->layout()->count() - 1);
        // spacerItem() is null for a widget or a nested layout, so this check must come before the
        // two policy checks that use its result.
        QVERIFY(last->spacerItem() != nullptr);
        QCOMPARE(last->sizeHint(), QSize(20, 40));
        // Expanding takes up the height left over on the page. With a fixed spacer the fields
        // would drift apart as the window grows.
        QCOMPARE(last->spacerItem()->sizePolicy().verticalPolicy(), QSizePolicy::Expanding);
        QCOMPARE(last->spacerItem()->sizePolicy().horizontalPolicy(), QSizePolicy::Minimum);
    }

    void focus_order() {
        // Walk Qt's focus chain and keep the named widgets in the order met.
        QStringList met;
        // The chain is a ring, so any widget in it could be the start. The tab widget is taken
        // because it is first in focus_chain, which lets the two lists be compared without turning
        // one of them.
        QWidget* w = ui->tabWidget;
        // The test of the loop comes last because w starts as the tab widget: tested first, the
        // loop would end before its first step.
        do {
            // The ring also holds labels, pages and inner widgets of Qt, which are passed over
            // here.
            if (focus_chain.contains(w->objectName()) && !met.contains(w->objectName()))
                met << w->objectName();
            w = w->nextInFocusChain();
        } while (w != ui->tabWidget);
        // One comparison finds both faults: a missing widget makes the list shorter, and a wrong
        // order gives a difference at the first name out of place.
        QCOMPARE(met, focus_chain);
    }

    // Unlike focus_order(), which reads the chain, these rows press the key. The page column is
    // the index of the tab that holds the start field.
    void tab_key_data() {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::newRow("name to type") << 0 << "name" << "instrument_type";
        QTest::newRow("type to technique") << 0 << "instrument_type" << "technique";
        QTest::newRow("acronym to comment") << 1 << "lab_current_acronym" << "lab_current_comment";
        QTest::newRow("accessory to source") << 2 << "optical_accessory" << "source";
        QTest::newRow("wavelength to power") << 2 << "source_wavelength" << "source_power";
        QTest::newRow("author to year") << 6 << "pub_name_1" << "pub_year_1";
        QTest::newRow("year to next author") << 6 << "pub_year_1" << "pub_name_2";
        QTest::newRow("last URL to button") << 7 << "link_url_3" << "fill_btn";
        // A text box passes Tab on instead of typing a tab character.
        QTest::newRow("technique name to comments") << 0 << "technique_name" << "comments";
        QTest::newRow("current comment to previous acronym") << 1 << "lab_current_comment"
                                                             << "lab_previous_1_acronym";
        // In the chain microscopy_imaging comes next, but it and the fields after it are on other
        // pages. Tab passes over hidden widgets, so from page 1 it lands on the button, the next
        // one visible.
        QTest::newRow("last comment to button") << 1 << "lab_previous_2_comment" << "fill_btn";
    }
    void tab_key() {
        QFETCH(int, page);
        QFETCH(QString, from);
        QFETCH(QString, to);
        // A widget gets the keyboard focus only in an active window, so the form has to be shown
        // and active before any setFocus().
        window->show();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        // The page comes before the focus: a field on a hidden page can't take it.
        ui->tabWidget->setCurrentIndex(page);
        QWidget* start = child(from);
        start->setFocus(Qt::TabFocusReason);
        // The focus may arrive only after events are handled, so this check is repeated until it
        // holds or times out. Without the wait the key could go to another widget.
        QTRY_VERIFY(start->hasFocus());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* target = child(to);
        QTRY_VERIFY(target->hasFocus());
        // The focus moving on is not enough: the box must not have taken the tab character as text
        // as well.
        if (auto* text_box = qobject_cast<QTextEdit*>(start)) QVERIFY(text_box->toPlainText().isEmpty());
    }

    // Tab moves on from every text box, but a tab character pasted into one is kept.
    void text_boxes_keep_pasted_tabs() {
        const QList<QTextEdit*> boxes = window->findChildren<QTextEdit*>();
        QCOMPARE(boxes.size(), 5);
        // Set once for all the boxes, as pasting leaves the clipboard as it is.
        QApplication::clipboard()->setText(QStringLiteral("FTIR\ttransmission"));
        for (QTextEdit* box : boxes) {
            // This property governs the Tab key only. Pasted text takes another way in, so the
            // same box can pass the key on and still keep the character.
            QVERIFY2(box->tabChangesFocus(), qPrintable(box->objectName()));
            box->paste();
            QCOMPARE(box->toPlainText(), QStringLiteral("FTIR\ttransmission"));
        }
    }

    void year_boxes_data() {
        QTest::addColumn<QString>("box");
        // The row takes the object name as its own name, so a failure in the log names the box.
        for (const char* name : {"pub_year_1", "pub_year_2", "pub_year_3"}) QTest::newRow(name) << name;
    }
    void year_boxes() {
        QFETCH(QString, box);
        auto* spin = child<QSpinBox>(box);
        QVERIFY(spin);
        QCOMPARE(spin->minimum(), 1789);
        QCOMPARE(spin->maximum(), 3000);
        // A box nobody has touched stands at its minimum, so a value of 1789 can't be told from a
        // year never entered.
        QCOMPARE(spin->value(), 1789);
        // The core's years, which the workbook's year columns and the
        // form's checks take, are the boxes' own.
        QCOMPARE(spin->minimum(), tavimor::first_year);
        // The limits are checked against plain numbers above and against the core's constants
        // here. A change of the range therefore has to be made in the form, in the core and in
        // this test together.
        QCOMPARE(spin->maximum(), tavimor::last_year);
        // A special value text would be shown in place of the minimum, and a prefix or suffix
        // would stand beside each year, so all three must be empty for the box to show the bare
        // number.
        QVERIFY(spin->prefix().isEmpty() && spin->suffix().isEmpty() && spin->specialValueText().isEmpty());
    }

    void tooltips_data() {
        QTest::addColumn<QString>("widget");
        QTest::addColumn<QString>("tip");
        const QString was = rich({"Acronym of the laboratory where the instrument was located"});
        // The blank at the end of the first paragraph belongs to the expected text, as the
        // comparison is exact. The label and the field of a file name share this string, so their
        // tooltips can't differ.
        const QString file = rich({"File name of the documentation (pdf file) ",
                                   "This image file should be zipped with the xml file"});
        const QString url = rich({"URL address", "Please, avoid non-perennial commercial URL"});
        QTest::newRow("current acronym label") << "label_lab_current_acronym"
            << rich({"<span style=\" font-size:10pt;\">Acronym of the laboratory where the instrument is "
                     "located</span>"});
        QTest::newRow("current acronym field") << "lab_current_acronym" << was;
        QTest::newRow("previous acronym label") << "label_lab_previous_1_acronym" << was;
        QTest::newRow("previous acronym field") << "lab_previous_2_acronym" << was;
        QTest::newRow("name") << "name" << rich({"Specific name and model of the instrument"});
        QTest::newRow("technique name hint") << "label_technique_name_hint"
            << rich({"Name describing the combination of instrument, technique and spectral range used. "
                     "Will be used as the title of your instrument"});
        QTest::newRow("lab comment") << "lab_previous_1_comment"
                                     << rich({"Additional information: years, where it was before ..."});
        QTest::newRow("microscopy") << "microscopy_imaging"
            << rich({"Tell if the instrumental technique use a microscope, a micro-imager, an imager or not"});
        QTest::newRow("source power label") << "label_source_power"
                                            << rich({"Power of the source with the unit: W, W/cm2, ..."});
        QTest::newRow("analyzer 4") << "spectral_analyzer_4"
                                    << rich({"Type of spectral analyzer of the instrument"});
        QTest::newRow("detector 1 label") << "label_detector_1" << rich({"Detector type of the instrument"});
        QTest::newRow("file label") << "label_documentation_file_2" << file;
        QTest::newRow("file field") << "documentation_file_3" << file;
        QTest::newRow("year") << "pub_year_2" << rich({"Year of the publication"});
        QTest::newRow("link name") << "link_name_1" << rich({"Name of the web page"});
        QTest::newRow("url label") << "label_link_url_3" << url;
        QTest::newRow("url field") << "link_url_1" << url;
        QTest::newRow("button") << "fill_btn"
                                << rich({"Press this button to generate the XML of the instrument"});
        // Headings, block headings, introductions and the legend carry none.
        for (const char* bare : {"header", "XML_type_label", "tabWidget", "tab_3", "legend",
                                 "label_instrument_information", "label_lab_current",
                                 "label_documentations_intro", "label_publication_2", "label_link_3"})
            QTest::newRow(bare) << bare << QString();
    }
    void tooltips() {
        QFETCH(QString, widget);
        QFETCH(QString, tip);
        QWidget* w = child(widget);
        QVERIFY(w);
        // A null QString equals an empty one, so the rows with QString() pass for a widget without
        // a tooltip.
        QCOMPARE(w->toolTip(), tip);
    }

    void point_sizes_data() {
        QTest::addColumn<QString>("widget");
        QTest::addColumn<int>("points");
        QTest::newRow("header") << "header" << 18;
        QTest::newRow("type line") << "XML_type_label" << 10;
        QTest::newRow("tabs") << "tabWidget" << 10;
        QTest::newRow("legend") << "legend" << 8;
        QTest::newRow("button") << "fill_btn" << 10;
        QTest::newRow("page heading") << "label_spectral_analyzers" << 11;
        QTest::newRow("hint line") << "label_comments_hint" << 8;
        QTest::newRow("units line") << "label_source_power_hint" << 8;
        QTest::newRow("lab grid label") << "label_lab_previous_2_comment" << 9;
        QTest::newRow("intro line") << "label_links_intro" << 9;
        QTest::newRow("year label") << "label_pub_year_3" << 9;
        // This row and the two below expect a size that comes from a parent widget. They fail when
        // a change to the parent's font no longer reaches the fields or gives them another size.
        QTest::newRow("inherited label") << "label_name" << 10;
        QTest::newRow("inherited block heading") << "label_documentation_1" << 10;
        QTest::newRow("inherited field") << "link_url_2" << 10;
    }
    void point_sizes() {
        QFETCH(QString, widget);
        QFETCH(int, points);
        QWidget* w = child(widget);
        QVERIFY(w);
        // font() gives the font in effect, with inherited parts filled in. A font set in pixels
        // has a point size of -1 and would fail here as well.
        QCOMPARE(w->font().pointSize(), points);
    }

    void size_limits_data() {
        QTest::addColumn<QString>("widget");
        QTest::addColumn<QSize>("minimum");
        QTest::addColumn<QSize>("maximum");
        // Marks a direction without a limit: QSize(big, 60) caps the height at 60 and leaves the
        // width free, while a minimum of QSize(300, 0) holds the width only.
        const int big = QWIDGETSIZE_MAX;
        QTest::newRow("technique name") << "technique_name" << QSize(0, 0) << QSize(big, 60);
        QTest::newRow("comments") << "comments" << QSize(0, 0) << QSize(big, 110);
        for (const char* lab : {"lab_current_comment", "lab_previous_1_comment", "lab_previous_2_comment"})
            QTest::newRow(lab) << lab << QSize(0, 0) << QSize(big, 50);
        for (const char* list : {"optical_accessory", "source", "source_wavelength"})
            QTest::newRow(list) << list << QSize(300, 0) << QSize(big, big);
        // This row and the next stand for the lists without limits, so that the minimum width of
        // 300 is not spread to them by mistake.
        QTest::newRow("technique list") << "technique" << QSize(0, 0) << QSize(big, big);
        QTest::newRow("analyzer list") << "spectral_analyzer_1" << QSize(0, 0) << QSize(big, big);
    }
    void size_limits() {
        QFETCH(QString, widget);
        QFETCH(QSize, minimum);
        QFETCH(QSize, maximum);
        QWidget* w = child(widget);
        QVERIFY(w);
        QCOMPARE(w->minimumSize(), minimum);
        QCOMPARE(w->maximumSize(), maximum);
    }

    void technique_name_settings() {
        QCOMPARE(ui->technique_name->frameShadow(), QFrame::Sunken);
        // With AdjustIgnored the box doesn't resize itself to its text: a long name scrolls inside
        // the maximum height of 60.
        QCOMPARE(ui->technique_name->sizeAdjustPolicy(), QAbstractScrollArea::AdjustIgnored);
        QCOMPARE(ui->technique_name->tabStopDistance(), 80.0);
    }

    // An empty cell name means the cell is left free (for an Other field).
    void grid_cells_data() {
        QTest::addColumn<QString>("grid");
        QTest::addColumn<QString>("page");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("cell");
        QTest::newRow("type") << "gridLayout_13" << "tab" << 0 << 0 << "instrument_type";
        // A free cell is tested beside a filled one in the same kind of grid: the list sits at
        // column 0 and column 1 must stay empty.
        QTest::newRow("type free") << "gridLayout_13" << "tab" << 0 << 1 << "";
        QTest::newRow("accessory") << "gridLayout_14" << "tab_3" << 0 << 0 << "optical_accessory";
        QTest::newRow("wavelength free") << "gridLayout_16" << "tab_3" << 0 << 1 << "";
        QTest::newRow("analyzer 3") << "gridLayout_19" << "tab_7" << 0 << 0 << "spectral_analyzer_3";
        QTest::newRow("analyzer 4 free") << "gridLayout_20" << "tab_7" << 0 << 1 << "";
        QTest::newRow("detector 2") << "gridLayout_22" << "tab_8" << 0 << 0 << "detector_2";
        QTest::newRow("detector 3 free") << "gridLayout_23" << "tab_8" << 0 << 1 << "";
        // In the laboratory grids the labels are in column 0 and the fields beside them in column
        // 1, so the row tells acronym from comment: the acronym is in row 0, the comment in row 1.
        QTest::newRow("current acronym label") << "gridLayout_4" << "tab_2" << 0 << 0
                                               << "label_lab_current_acronym";
        QTest::newRow("current acronym") << "gridLayout_4" << "tab_2" << 0 << 1 << "lab_current_acronym";
        QTest::newRow("previous comment") << "gridLayout_6" << "tab_2" << 1 << 1 << "lab_previous_2_comment";
        // From here on the fields sit in row 1, with a name in column 0 and its file, year or URL
        // in column 1. The labels are above them in row 0, as the year label's row shows.
        QTest::newRow("doc name") << "gridLayout" << "tab_4" << 1 << 0 << "documentation_name_1";
        QTest::newRow("doc file") << "gridLayout_3" << "tab_4" << 1 << 1 << "documentation_file_3";
        QTest::newRow("year label") << "gridLayout_8" << "tab_5" << 0 << 1 << "label_pub_year_2";
        QTest::newRow("year") << "gridLayout_9" << "tab_5" << 1 << 1 << "pub_year_3";
        QTest::newRow("link url") << "gridLayout_11" << "tab_6" << 1 << 1 << "link_url_2";
        QTest::newRow("link name") << "gridLayout_12" << "tab_6" << 1 << 0 << "link_name_3";
    }
    void grid_cells() {
        QFETCH(QString, grid);
        QFETCH(QString, page);
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(QString, cell);
        auto* layout = window->findChild<QGridLayout*>(grid);
        QVERIFY(layout);
        QCOMPARE(layout->parentWidget(), child(page));
        // The grid is nested in the page's layout, which is therefore its parent object, while
        // parentWidget() goes on up to the page itself. The two checks together fix its place.
        QCOMPARE(layout->parent(), child(page)->layout());
        QLayoutItem* item = layout->itemAtPosition(row, column);
        // itemAtPosition() gives null for a cell that nothing covers. The return is needed, as the
        // checks below use the item.
        if (cell.isEmpty()) {
            QVERIFY(item == nullptr);
            return;
        }
        QVERIFY(item && item->widget());
        QCOMPARE(item->widget()->objectName(), cell);
        QCOMPARE(item->widget()->parentWidget(), child(page));
        // A widget that spans two cells is found at both of them, so finding it is not enough. Its
        // span is read too and must be one row by one column.
        int index = layout->indexOf(item->widget()), r, c, rows, columns;
        layout->getItemPosition(index, &r, &c, &rows, &columns);
        // Columns are the width and rows the height, put in one QSize so that a single comparison
        // shows both on failure.
        QCOMPARE(QSize(columns, rows), QSize(1, 1));
    }

    // Exactly the mandatory and recommended labels carry a marker.
    void markers() {
        QStringList marked;
        // One star at the end matches both markers, "*" and "**". The legend has stars too, but
        // ends in "recommended" and stays out.
        for (QLabel* label : window->findChildren<QLabel*>())
            if (label->text().endsWith('*')) marked << label->text();
        // Both lists are sorted because the search order follows the widget tree. Duplicates are
        // kept, so a marker on a second "acronym" label, such as that of a previous laboratory,
        // would fail the test.
        marked.sort();
        QStringList expected = {"Name **", "Type **", "Technique **", "Technique name **", "acronym **",
                                "Microscopy imaging *", "Source *", "Source wavelength *",
                                "Analyzer 1 *", "Detector 1 *"};
        expected.sort();
        QCOMPARE(marked, expected);
    }

    // Every visible text is asked from the translator under "MainWindow".
    void texts_translated() {
        marking_translator translator;
        // The translator has to be in place before setupUi(), which asks for the texts. The window
        // from init() was filled without it, so this test builds a form of its own.
        QCoreApplication::installTranslator(&translator);
        QMainWindow translated;
        Ui_MainWindow form;
        form.setupUi(&translated);
        // Removed before the first check, since a failed check leaves the function at once. The
        // marked texts stay, as a plain QMainWindow doesn't fetch them again when the language
        // changes.
        QCoreApplication::removeTranslator(&translator);
        QCOMPARE(translated.windowTitle(), QString("#MainWindow"));
        for (int i = 0; i < form.tabWidget->count(); ++i) QVERIFY(form.tabWidget->tabText(i).startsWith('#'));
        for (QWidget* w : translated.findChildren<QWidget*>()) {
            // Widgets without a tooltip are passed over, but a label has no such exception below:
            // an empty label text fails.
            if (!w->toolTip().isEmpty()) QVERIFY2(w->toolTip().startsWith('#'), qPrintable(w->objectName()));
            if (auto* label = qobject_cast<QLabel*>(w))
                QVERIFY2(label->text().startsWith('#'), qPrintable(w->objectName()));
        }
        QVERIFY(form.fill_btn->text().startsWith('#'));
    }
};

// The class has Q_OBJECT in a .cpp file, so the moc output is included at the end, after the full
// class definition it needs.
TAVIMOR_GUI_TEST_MAIN(test_form_layout)
#include "test_form_layout.moc"
