// SPDX-License-Identifier: MIT
// The form for every user: text typed into a gray Other field is kept, every
// field is named for screen readers, the keyboard focus shows, the texts
// stay readable under a light and a dark palette, and the keyboard reaches
// Generate, every page and every list entry.
#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPalette>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QSpinBox>
#include <QStyle>
#include <QStyleFactory>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

#include "form_window.h"
#include "instrument_GUI/choice_lists.h"
#include "instrument_GUI/generate_and_save.h"
#include "instrument_GUI/line_edit_clickable.h"
#include "instrument_GUI/main_window.h"
#include "own_home.h"

namespace {

// WCAG relative luminance and contrast ratio.
double luminance(QColor c) {
    // Turns a channel from 0 to 255 into linear light from 0 to 1. Very dark values take the
    // straight part of the curve: 10 / 255 is 0.0392 and is divided by 12.92, while 11 / 255 is
    // 0.0431 and goes through the power.
    const auto channel = [](double v) {
        v /= 255.0;
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    // The weights add up to 1, so white gives 1 and black 0.
    return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
}
// The brighter colour goes on top whatever the order of the arguments, so the result is at least
// 1. Equal colours give 1, and black with white gives 1.05 / 0.05 = 21.
double contrast_ratio(QColor a, QColor b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The most frequent colour of `area` in `image` (a field's background), and
// the colour in it that stands out most from that one (its text's core).
std::pair<QColor, QColor> background_and_ink(const QImage& image, const QRect& area) {
    // The alpha byte is forced to full, so pixels of one colour are counted together whatever
    // alpha they carry. The area must lie inside the image and hold at least one pixel, as the
    // largest count is read without a check for an empty map.
    std::map<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) ++counts[image.pixel(x, y) | 0xff000000u];
    // When two colours are equally frequent the one with the lower RGB value wins, since the map
    // is sorted and max_element() keeps the first.
    const QColor background(std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) {
                                return a.second < b.second;
                            })->first);
    // Starts at the background, whose contrast with itself is 1. If the area has a single colour,
    // for example because no text was drawn, ink stays equal to background and the 4.5 check in
    // contrast() fails.
    QColor ink = background;
    // Smoothed glyph edges are blends of text and background and so contrast less than the solid
    // core, which is why the strongest contrast is taken and not the second most frequent colour.
    for (const auto& [rgb, count] : counts)
        if (contrast_ratio(QColor(rgb), background) > contrast_ratio(ink, background)) ink = QColor(rgb);
    return {background, ink};
}

// Fusion with dark window and base colours, as a dark desktop sets them.
QPalette dark_palette() {
    // Each setColor() without a group sets the active, inactive and disabled colour alike. Taken
    // by themselves, 230 gray on the base of 30 gray gives about 13.4:1 and the placeholder's 160
    // gray about 6.4:1, both above the 4.5 asked for.
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(45, 45, 48));
    dark.setColor(QPalette::WindowText, QColor(230, 230, 230));
    dark.setColor(QPalette::Base, QColor(30, 30, 30));
    dark.setColor(QPalette::AlternateBase, QColor(45, 45, 48));
    dark.setColor(QPalette::Text, QColor(230, 230, 230));
    dark.setColor(QPalette::Button, QColor(55, 55, 58));
    dark.setColor(QPalette::ButtonText, QColor(230, 230, 230));
    dark.setColor(QPalette::Highlight, QColor(60, 110, 180));
    dark.setColor(QPalette::HighlightedText, QColor(255, 255, 255));
    dark.setColor(QPalette::PlaceholderText, QColor(160, 160, 160));
    dark.setColor(QPalette::ToolTipBase, QColor(45, 45, 48));
    dark.setColor(QPalette::ToolTipText, QColor(230, 230, 230));
    return dark;
}

} // namespace

class test_form_reach : public QObject {
    Q_OBJECT

    std::unique_ptr<TavimorMainW> window;

    // Searches the window of the moment. Widgets found before the window is rebuilt are gone
    // afterwards, so ask again after open_window().
    template <class T = QWidget>
    T* field(const QString& name) {
        return named<T>(*window, name);
    }

    // Opens the page that holds the widget, because a field on a hidden page cannot take the
    // focus. QVERIFY returns from this helper only, so on a failure the test is marked as failed
    // but its next lines still run.
    void show_page_of(QWidget* widget) {
        auto* tabs = field<QTabWidget>(QStringLiteral("tabWidget"));
        QVERIFY(show_tab(*window, tab_of(*tabs, widget)));
    }

    // Every input field of the form with its Other fields.
    QList<QWidget*> all_fields() {
        // Built from the form_fields table rather than from a list of names here, so a new entry
        // is covered by itself. An Other field follows directly after its list.
        QList<QWidget*> fields;
        for (const form_field& entry : form_fields) {
            const std::string_view name = tavimor::value_name(entry.value);
            // A string_view need not end in a zero byte, so its length is passed along.
            const QString object = QString::fromLatin1(name.data(), int(name.size()));
            fields << field(object);
            if (entry.other != nullptr) fields << field(object + QLatin1String(other_suffix));
        }
        return fields;
    }

    // Waits until the window is active; before that setFocus() would not give a widget the
    // keyboard. contrast() calls this again after changing the palette.
    void open_window() {
        window = std::make_unique<TavimorMainW>();
        window->show();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
    }

private slots:
    void init() { open_window(); }
    // Closes message boxes that a test leaves open, as saved_path_wraps() does, before the window
    // they belong to is destroyed. Runs after failed rows too.
    void cleanup() {
        for (QWidget* box : QApplication::topLevelWidgets())
            if (qobject_cast<QMessageBox*>(box) && box->isVisible()) box->close();
        window.reset();
    }

    // Typed, pasted or otherwise entered into a gray Other field, however it
    // got the keyboard, the text switches the list to "Other..." and is written.
    void other_field_keeps_typed_text_data() {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("way");
        QTest::newRow("Tab from the list, typed") << "source" << "tab";
        QTest::newRow("Shift+Tab from the next field, typed") << "detector_1" << "backtab";
        QTest::newRow("focused by a program, pasted") << "instrument_type" << "paste";
    }
    void other_field_keeps_typed_text() {
        QFETCH(QString, list);
        QFETCH(QString, way);
        auto* box = field<QComboBox>(list);
        auto* other = field<QLineEditClickable>(list + QLatin1String(other_suffix));
        show_page_of(box);
        // Entry 1 is an ordinary entry, so the Other field is gray when the text arrives. Starting
        // on "Other..." would not show that typing switches the list.
        box->setCurrentIndex(1);
        if (way == QLatin1String("tab")) {
            box->setFocus(Qt::TabFocusReason);
            QTest::keyClick(box, Qt::Key_Tab);
        } else if (way == QLatin1String("backtab")) {
            // Goes to whatever comes after the Other field in the focus chain and steps back from
            // there. Qt reports Shift+Tab as Key_Backtab, so that is the key to send.
            QWidget* next = other->nextInFocusChain();
            next->setFocus(Qt::TabFocusReason);
            QTest::keyClick(next, Qt::Key_Backtab, Qt::ShiftModifier);
        } else {
            // This reason stands for focus that came from neither Tab nor the mouse.
            other->setFocus(Qt::OtherFocusReason);
        }
        QTRY_VERIFY(other->hasFocus());
        if (way == QLatin1String("paste")) {
            QApplication::clipboard()->setText(QStringLiteral("my own value"));
            // Sends the platform's paste keys instead of calling paste(), so the text takes the
            // same way in as a user's.
            QTest::keySequence(other, QKeySequence::Paste);
        } else {
            QTest::keyClicks(other, QStringLiteral("my own value"));
        }
        QCOMPARE(other->text(), QStringLiteral("my own value"));
        // "Other..." is the last entry of the list, hence count() - 1.
        QCOMPARE(box->currentIndex(), box->count() - 1);
        const form_snapshot form = window->snapshot();
        // The record field has the name of the list, not that of the Other field. Reading it
        // through the member pointer shows that the typed text is stored there in place of the
        // list entry.
        const tavimor::record_field* value = tavimor::find_record_field(list.toStdString());
        QCOMPARE(QString::fromStdString(form.record.*(value->member)), QStringLiteral("my own value"));
        // A change of the list away from "Other..." still clears it.
        box->setCurrentIndex(1);
        QCOMPARE(other->text(), QString());
    }

    // Each field's accessible name is its label without markers, after its
    // group's label where needed; names are distinct and the label is the buddy.
    void accessible_names_data() {
        QTest::addColumn<QString>("object");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("description");
        QTest::newRow("mandatory text") << "name" << "Name" << "mandatory";
        QTest::newRow("mandatory list") << "technique" << "Technique" << "mandatory";
        // The label beside this field says only "acronym", which three laboratories share, so the
        // group's label goes in front. For a year the group is the publication with its number.
        QTest::newRow("grouped acronym") << "lab_current_acronym" << "Current laboratory acronym" << "mandatory";
        QTest::newRow("recommended list") << "source" << "Source" << "recommended";
        // An Other field is named after its list with ", other value" added, and is expected to be
        // recommended just as the list is.
        QTest::newRow("its Other field") << "source_other" << "Source, other value" << "recommended";
        QTest::newRow("optional text box") << "comments" << "Comments" << "optional";
        QTest::newRow("year box") << "pub_year_2" << "Publication 2 year" << "optional";
        QTest::newRow("link") << "link_url_3" << "Link 3 URL" << "optional";
        QTest::newRow("source power, optional") << "source_power" << "Source power" << "optional";
    }
    void accessible_names() {
        QFETCH(QString, object);
        QFETCH(QString, name);
        QFETCH(QString, description);
        QWidget* widget = field(object);
        // Asks the accessibility interface, which is what a screen reader reads, and not the
        // widget's own property, which may be empty while Qt derives a name from elsewhere.
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
        QVERIFY(face != nullptr);
        QCOMPARE(face->text(QAccessible::Name), name);
        QCOMPARE(face->text(QAccessible::Description), description);
        // Fields without a label of this name skip the check instead of failing.
        if (auto* label = window->findChild<QLabel*>(QStringLiteral("label_") + object))
            QCOMPARE(label->buddy(), widget);
    }

    void every_field_named_once() {
        QSet<QString> names;
        const QList<QWidget*> fields = all_fields();
        // The count includes the Other fields. It guards the loop, which would pass on a short or
        // empty list, and has to be raised when a field is added.
        QCOMPARE(fields.size(), 52);
        for (QWidget* widget : fields) {
            const QString name = QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name);
            QVERIFY2(!name.isEmpty(), qPrintable(widget->objectName()));
            // The name is the failure message, so a clash shows which name is used twice.
            QVERIFY2(!names.contains(name), qPrintable(name));
            names << name;
        }
    }

    // Screen readers get plain text: no name or description of any widget
    // holds markup, a rich tooltip becomes the description as plain text
    // (the fields keep theirs), and a label that names a field is named as
    // the field, which is how screen readers speak the field.
    void plain_text_for_screen_readers() {
        for (QWidget* widget : window->findChildren<QWidget*>()) {
            QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
            if (face == nullptr) continue;
            for (const QAccessible::Text kind : {QAccessible::Name, QAccessible::Description})
                QVERIFY2(!Qt::mightBeRichText(face->text(kind)),
                         qPrintable(widget->objectName() + ": " + face->text(kind)));
        }
        QCOMPARE(QAccessible::queryAccessibleInterface(field(QStringLiteral("fill_btn")))->text(QAccessible::Description),
                 QStringLiteral("Press this button to generate the XML of the instrument"));
        QCOMPARE(QAccessible::queryAccessibleInterface(field(QStringLiteral("name")))->text(QAccessible::Description),
                 QStringLiteral("mandatory"));
        for (QLabel* label : window->findChildren<QLabel*>()) {
            if (label->buddy() == nullptr) continue;
            QAccessibleInterface* face = QAccessible::queryAccessibleInterface(label);
            QCOMPARE(face->text(QAccessible::Name),
                     QAccessible::queryAccessibleInterface(label->buddy())->text(QAccessible::Name));
        }
        QCOMPARE(QAccessible::queryAccessibleInterface(field(QStringLiteral("label_lab_current_acronym")))
                     ->text(QAccessible::Name),
                 QStringLiteral("Current laboratory acronym"));
    }

    // The description follows the source power's role with the technique.
    void source_power_description_follows_technique() {
        auto* technique = field<QComboBox>(QStringLiteral("technique"));
        // Looks the entry up by its data and not by its shown text. findData() gives -1 when there
        // is no match, which would leave the list without a selection.
        technique->setCurrentIndex(technique->findData(QStringLiteral("Raman scattering")));
        QCOMPARE(field(QStringLiteral("source_power"))->accessibleDescription(), QStringLiteral("recommended"));
        // Going back to another technique shows that the description is updated both ways and does
        // not stay at "recommended".
        technique->setCurrentIndex(1);
        QCOMPARE(field(QStringLiteral("source_power"))->accessibleDescription(), QStringLiteral("optional"));
    }

    // Each kind of field, and the Generate button, looks different with the
    // keyboard focus: its frame takes the focus colour.
    void focus_visible_data() {
        QTest::addColumn<QString>("object");
        QTest::newRow("list") << "technique";
        QTest::newRow("Other field") << "instrument_type_other";
        QTest::newRow("text") << "name";
        QTest::newRow("text box") << "comments";
        QTest::newRow("year box") << "pub_year_1";
        QTest::newRow("Generate") << "fill_btn";
    }
    void focus_visible() {
        QFETCH(QString, object);
        QWidget* widget = field(object);
        show_page_of(widget);
        // Parks the focus on the tab bar first, since the field may already have it when its page
        // opens. The first picture has to show the field without focus.
        field<QTabWidget>(QStringLiteral("tabWidget"))->tabBar()->setFocus();
        QTRY_VERIFY(!widget->hasFocus());
        const QImage before = widget->grab().toImage();
        widget->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(widget->hasFocus());
        const QImage after = widget->grab().toImage();
        // The edge colour alone would also pass if the frame had that colour all the time, so the
        // two pictures must differ as well.
        QVERIFY(before != after);
        // The middle of the left edge is frame.
        const QColor edge = after.pixelColor(1, after.height() / 2);
        // An exact match. The column at x = 1 is taken at half height to stay away from the
        // corners.
        QCOMPARE(edge, QColor(0, 84, 160));
    }

    // Tab or a click selects a year box's whole year: typing replaces it.
    void year_selected_on_focus_data() {
        QTest::addColumn<bool>("click");
        QTest::newRow("Tab") << false;
        QTest::newRow("click") << true;
    }
    void year_selected_on_focus() {
        QFETCH(bool, click);
        auto* year = field<QSpinBox>(QStringLiteral("pub_year_2"));
        show_page_of(year);
        if (click) {
            // Clicks 12 pixels from the left edge, where the digits are, and not on the arrows at
            // the right.
            QTest::mouseClick(year, Qt::LeftButton, {}, QPoint(12, year->height() / 2));
        } else {
            QWidget* before = field(QStringLiteral("pub_name_2"));
            before->setFocus(Qt::TabFocusReason);
            QTest::keyClick(before, Qt::Key_Tab);
        }
        QTRY_VERIFY(year->hasFocus());
        // Lets events that are still waiting after the focus change run before the first digit is
        // typed.
        QTest::qWait(10);
        QTest::keyClicks(year, QStringLiteral("2015"));
        // With nothing selected the digits would go in beside 1789. A "2" in front would make
        // 21789, which is above a maximum of 3000 and refused, so 2015 is reached only if the
        // first digit replaced the whole year.
        QCOMPARE(year->value(), 2015);
    }

    // Text, placeholder and selection contrast at least 4.5:1 with the
    // field's background, under the light palette and a dark one.
    void contrast_data() {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("object");
        QTest::addColumn<QString>("what");
        // Gives twelve rows, six objects under two palettes. Most words in the last column only
        // describe the row; contrast() changes its steps just for "placeholder" and "selection".
        for (const bool dark : {false, true}) {
            const char* palette = dark ? "dark" : "light";
            QTest::addRow("%s, text", palette) << dark << "name" << "text";
            QTest::addRow("%s, list", palette) << dark << "technique" << "list";
            QTest::addRow("%s, text box", palette) << dark << "comments" << "text";
            QTest::addRow("%s, year", palette) << dark << "pub_year_1" << "year";
            QTest::addRow("%s, gray placeholder", palette) << dark << "source_other" << "placeholder";
            QTest::addRow("%s, selection", palette) << dark << "technique_name" << "selection";
        }
    }
    void contrast() {
        QFETCH(bool, dark);
        QFETCH(QString, object);
        QFETCH(QString, what);
        // Palette and style are shared by the whole application, so both are kept here to be put
        // back before the verdict.
        const QPalette light = QApplication::palette();
        const QString style = QApplication::style()->objectName();
        if (dark) {
            // The old window goes first, so that the new one is built with the dark palette
            // already in place. setStyle() takes over the created style, which is why nobody
            // deletes it here.
            window.reset();
            QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
            QApplication::setPalette(dark_palette());
            open_window();
        }
        QWidget* widget = field(object);
        show_page_of(widget);
        // A placeholder is drawn only while the field is empty, so for that row no text is put in.
        if (auto* line = qobject_cast<QLineEdit*>(widget); line && what != QLatin1String("placeholder")) {
            line->setText(QStringLiteral("Vertex 70v"));
            if (what == QLatin1String("selection")) {
                line->setFocus();
                line->selectAll();
            }
        }
        if (auto* text = qobject_cast<QTextEdit*>(widget)) text->setPlainText(QStringLiteral("Vertex 70v"));
        if (auto* list = qobject_cast<QComboBox*>(widget)) list->setCurrentIndex(1);
        // Gives pending paint and layout events time to finish before the picture is taken.
        QTest::qWait(20);
        const QImage shot = widget->grab().toImage();
        // scripts/screenshots.sh keeps a picture of the whole form under the dark palette.
        if (dark && object == QLatin1String("name") && qEnvironmentVariableIsSet("TAVIMOR_SHOTS_DIR")) {
            window->resize(985, 700);  // its width on a desktop; the offscreen screen is smaller
            QTest::qWait(50);
            window->grab().save(qEnvironmentVariable("TAVIMOR_SHOTS_DIR") + QLatin1String("/dark_palette.png"));
        }
        // Inside the frame and padding, left of a list's arrow.
        const QRect inside(6, 6, widget->width() * 2 / 3 - 6, widget->height() - 12);
        const auto [background, ink] = background_and_ink(shot, inside);
        // Must come before QVERIFY2, which leaves the function on failure; the rows after it would
        // then run in the dark palette.
        if (dark) {
            window.reset();
            QApplication::setPalette(light);
            QApplication::setStyle(style);
            open_window();
        }
        const double ratio = contrast_ratio(background, ink);
        // The message names both colours and the ratio, so a failure can be judged without the
        // picture.
        QVERIFY2(ratio >= 4.5, qPrintable(QStringLiteral("%1 on %2: %3")
                                             .arg(ink.name(), background.name())
                                             .arg(ratio)));
    }

    // Enter on the focused Generate button, Ctrl+G and Ctrl+Return each
    // run Generate: on the empty form it names the first mandatory field.
    void generate_keys_data() {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QKeySequence>("keys");
        QTest::newRow("Enter on the button") << "fill_btn" << QKeySequence(Qt::Key_Return);
        // The focus is put in different kinds of field because each handles keys in its own way
        // and might use them up before Generate sees them.
        QTest::newRow("Ctrl+G in a list") << "technique" << QKeySequence(Qt::CTRL | Qt::Key_G);
        QTest::newRow("Ctrl+Return in a text") << "name" << QKeySequence(Qt::CTRL | Qt::Key_Return);
        QTest::newRow("Ctrl+Return in a text box") << "comments" << QKeySequence(Qt::CTRL | Qt::Key_Return);
    }
    void generate_keys() {
        QFETCH(QString, from);
        QFETCH(QKeySequence, keys);
        QWidget* widget = field(from);
        show_page_of(widget);
        widget->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(widget->hasFocus());
        QTest::keySequence(widget, keys);
        // Looks for a visible box anew at each call, so QTRY_VERIFY can repeat it until the box
        // opens. A box that exists but is hidden does not count.
        const auto box_shown = [this] {
            const QList<QMessageBox*> boxes = window->findChildren<QMessageBox*>();
            return std::any_of(boxes.begin(), boxes.end(), [](QMessageBox* box) { return box->isVisible(); });
        };
        QTRY_VERIFY(box_shown());
        const QStringList boxes = take_boxes(window.get());
        // Compares the whole list, so a second box in it would fail too, for example if one key
        // press ran Generate twice.
        QCOMPARE(boxes, QStringList{"Error!: Instrument name is mandatory! Please, fill this field."});
        // Ctrl+Return must not leave a line break behind in the text box.
        if (auto* text = qobject_cast<QTextEdit*>(widget)) QCOMPARE(text->toPlainText(), QString());
    }

    // "The XML was saved!" wraps a long path within the screen and shows all of it.
    void saved_path_wraps() {
        QString path;
        for (int i = 0; i < 10; ++i) path += QStringLiteral("/measurement_campaign_2024");
        path += QStringLiteral("/INSTRU_VERTEX_70V_TRANSMISSION_LAB.xml");
        window->dialog_ok(QStringLiteral("The XML was saved!\n") + wrappable_path(path));
        QMessageBox* box = window->findChild<QMessageBox*>();
        QTRY_VERIFY(box != nullptr && box->isVisible());
        auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        QVERIFY(label != nullptr);
        // The path as the system writes it: "\\" between folders on Windows.
        QCOMPARE(QString(label->text()).remove(QChar(0x200B)),
                 QStringLiteral("The XML was saved!\n") + QDir::toNativeSeparators(path));
        QVERIFY(box->width() <= box->screen()->availableGeometry().width());
        QVERIFY(label->heightForWidth(label->width()) <= label->height());
        QVERIFY(label->height() >= 3 * label->fontMetrics().lineSpacing());
    }

    // Ctrl+Tab and Ctrl+Shift+Tab change page from every kind of field.
    void page_keys_data() {
        // The last column is the page expected afterwards. The pages run from 0 to 7 and wrap
        // round: next from 7 gives 0, and previous from 0 gives 7.
        QTest::addColumn<QString>("from");
        QTest::addColumn<bool>("back");
        QTest::addColumn<int>("page");
        QTest::newRow("text, next") << "name" << false << 1;
        QTest::newRow("list, next") << "technique" << false << 1;
        QTest::newRow("Other field, previous") << "instrument_type_other" << true << 7;
        QTest::newRow("text box, next") << "comments" << false << 1;
        QTest::newRow("list, previous") << "source" << true << 1;
        QTest::newRow("year box, next") << "pub_year_3" << false << 7;
        QTest::newRow("year box, previous") << "pub_year_1" << true << 5;
        QTest::newRow("last page, next") << "link_url_3" << false << 0;
        // The button is on no page, so the first page is still open when the key is pressed, and
        // going back leads to 7.
        QTest::newRow("Generate, previous") << "fill_btn" << true << 7;
    }
    void page_keys() {
        QFETCH(QString, from);
        QFETCH(bool, back);
        QFETCH(int, page);
        QWidget* widget = field(from);
        auto* tabs = field<QTabWidget>(QStringLiteral("tabWidget"));
        show_page_of(widget);
        widget->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(widget->hasFocus());
        // With Shift held, the Tab key arrives as Key_Backtab, so the two directions differ in the
        // key as well as in the modifiers.
        if (back)
            QTest::keyClick(widget, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
        else
            QTest::keyClick(widget, Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(tabs->currentIndex(), page);
        // The field that had the focus is now on a hidden page, or the button was left behind.
        // With the focus on the tab bar the user can go on changing pages by key.
        QVERIFY(tabs->tabBar()->hasFocus());
    }

    // Typing an entry's first letters, blanks included, selects it in the
    // closed list; a blank with no typing before it opens the popup as ever.
    void type_ahead_with_blanks_data() {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("entry");
        QTest::newRow("after a slash entry") << "source" << "Ar+ l" << "Ar+ laser";
        QTest::newRow("two words") << "technique" << "specular r" << "specular reflection";
        QTest::newRow("blank among several") << "source" << "Hg l" << "Hg lamp";
        QTest::newRow("no blank") << "source" << "Glo" << "Globar-IR";
    }
    void type_ahead_with_blanks() {
        QFETCH(QString, list);
        QFETCH(QString, typed);
        QFETCH(QString, entry);
        auto* box = field<QComboBox>(list);
        show_page_of(box);
        box->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(box->hasFocus());
        // The keys follow each other without a wait, so they fall within the keyboard input
        // interval and count as one search text. Converting to Latin-1 is enough for the letters,
        // blanks and plus signs in the table.
        for (const QChar c : typed) QTest::keyClick(box, c.toLatin1());
        QCOMPARE(box->currentText(), entry);
        // A blank taken as a command would have opened the popup; that it stayed closed shows that
        // the blank was taken as part of the search text.
        QVERIFY(!box->view()->isVisible());
        // Waits a little longer than the interval, so that the typed text is forgotten and the
        // next blank counts as the first key.
        QTest::qWait(QApplication::keyboardInputInterval() + 50);
        QTest::keyClick(box, Qt::Key_Space);
        QTRY_VERIFY(box->view()->isVisible());
        // Closes the popup, so it is not still open when cleanup() destroys the window.
        box->hidePopup();
    }
};

TAVIMOR_GUI_TEST_MAIN(test_form_reach)
#include "test_form_reach.moc"
