/*
 * Gives fields the names and needs that can be spoken to a user, taking them from the labels on
 * the form, and makes lists readable for screen readers. field_labels maps each record value to
 * its label and, where several fields share a heading, to a group label; field_name cleans both
 * texts and joins them. Separately, name_lists_for_screen_readers installs a factory through which
 * Qt obtains a named_list for a suitable combo box.
 */
#include "instrument_GUI/field_names.h"

#include <QAccessibleWidget>
#include <QComboBox>
#include <QLabel>
#include <QTextDocumentFragment>

#include <cstring>

#include "instrument_GUI/form_access.h"
#include "ui_mw.h"

namespace {
using record = tavimor::InstrumentRecord;
using ui = Ui_MainWindow;
} // namespace

// The third column is the heading of a group and stays null for a field whose own label is enough.
// The acronym and comment of one laboratory share a heading, which tells them apart from the same
// fields of the other laboratories.
constexpr field_label field_labels[form_field_count] = {
    {&record::name, &ui::label_name},
    {&record::instrument_type, &ui::label_instrument_type},
    {&record::technique, &ui::label_technique},
    {&record::technique_name, &ui::label_technique_name},
    {&record::comments, &ui::label_comments},
    {&record::lab_current_acronym, &ui::label_lab_current_acronym, &ui::label_lab_current},
    {&record::lab_current_comment, &ui::label_lab_current_comment, &ui::label_lab_current},
    {&record::lab_previous_1_acronym, &ui::label_lab_previous_1_acronym, &ui::label_lab_previous_1},
    {&record::lab_previous_1_comment, &ui::label_lab_previous_1_comment, &ui::label_lab_previous_1},
    {&record::lab_previous_2_acronym, &ui::label_lab_previous_2_acronym, &ui::label_lab_previous_2},
    {&record::lab_previous_2_comment, &ui::label_lab_previous_2_comment, &ui::label_lab_previous_2},
    {&record::microscopy_imaging, &ui::label_microscopy_imaging},
    {&record::optical_accessory, &ui::label_optical_accessory},
    {&record::source, &ui::label_source},
    {&record::source_wavelength, &ui::label_source_wavelength},
    {&record::source_power, &ui::label_source_power},
    {&record::spectral_analyzer_1, &ui::label_spectral_analyzer_1},
    {&record::spectral_analyzer_2, &ui::label_spectral_analyzer_2},
    {&record::spectral_analyzer_3, &ui::label_spectral_analyzer_3},
    {&record::spectral_analyzer_4, &ui::label_spectral_analyzer_4},
    {&record::detector_1, &ui::label_detector_1},
    {&record::detector_2, &ui::label_detector_2},
    {&record::detector_3, &ui::label_detector_3},
    {&record::documentation_name_1, &ui::label_documentation_name_1, &ui::label_documentation_1},
    {&record::documentation_file_1, &ui::label_documentation_file_1, &ui::label_documentation_1},
    {&record::documentation_name_2, &ui::label_documentation_name_2, &ui::label_documentation_2},
    {&record::documentation_file_2, &ui::label_documentation_file_2, &ui::label_documentation_2},
    {&record::documentation_name_3, &ui::label_documentation_name_3, &ui::label_documentation_3},
    {&record::documentation_file_3, &ui::label_documentation_file_3, &ui::label_documentation_3},
    {&record::pub_name_1, &ui::label_pub_name_1, &ui::label_publication_1},
    {&record::pub_year_1, &ui::label_pub_year_1, &ui::label_publication_1},
    {&record::pub_name_2, &ui::label_pub_name_2, &ui::label_publication_2},
    {&record::pub_year_2, &ui::label_pub_year_2, &ui::label_publication_2},
    {&record::pub_name_3, &ui::label_pub_name_3, &ui::label_publication_3},
    {&record::pub_year_3, &ui::label_pub_year_3, &ui::label_publication_3},
    {&record::link_name_1, &ui::label_link_name_1, &ui::label_link_1},
    {&record::link_url_1, &ui::label_link_url_1, &ui::label_link_1},
    {&record::link_name_2, &ui::label_link_name_2, &ui::label_link_2},
    {&record::link_url_2, &ui::label_link_url_2, &ui::label_link_2},
    {&record::link_name_3, &ui::label_link_name_3, &ui::label_link_3},
    {&record::link_url_3, &ui::label_link_url_3, &ui::label_link_3},
};

namespace {
// Every record value has its label.
constexpr bool every_value_labelled() {
    // The comparison adds 0 or 1 per row, so a sum of 0 reveals a missing label and 2 a doubled
    // one; either stops the build.
    for (const auto& value : tavimor::record_fields) {
        int labels = 0;
        for (const field_label& entry : field_labels) labels += entry.value == value.member;
        if (labels != 1) return false;
    }
    return true;
}
static_assert(every_value_labelled(), "field labels and record values disagree");

// What each colour role asks of the user.
struct role_need {
    const char* role;
    const char* need;
};
// Both green and gray mean optional. The order matters for row 1, which need_of_role uses as its
// fallback.
constexpr role_need role_needs[] = {
    {"red", QT_TRANSLATE_NOOP("MainWindow", "mandatory")},
    {"yellow", QT_TRANSLATE_NOOP("MainWindow", "recommended")},
    {"green", QT_TRANSLATE_NOOP("MainWindow", "optional")},
    {"gray", QT_TRANSLATE_NOOP("MainWindow", "optional")},
};
} // namespace

// Searches in table order. The compile-time check ensures a match for each value in record_fields;
// the first row is returned otherwise, so the reference is always valid.
const field_label& label_of(tavimor::record_value value) {
    for (const field_label& entry : field_labels)
        if (entry.value == value) return entry;
    return field_labels[0];
}

// Turns label text into a plain name. "Source power **" loses both stars in the loop, which leaves
// a trailing space for trimmed() to remove, giving "Source power". Markup goes first, because a
// star inside closing tags would not be at the end of the text.
QString name_from_label(const QString& text) {
    QString name = Qt::mightBeRichText(text) ? QTextDocumentFragment::fromHtml(text).toPlainText() : text;
    name = name.simplified();
    while (name.endsWith(QLatin1Char('*'))) name.chop(1);
    return name.trimmed();
}

// Reads the labels as they are now, so the name follows a changed or translated label. A group
// label "Laboratory" and an own label "Acronym *" would give "Laboratory Acronym".
QString field_name(const Ui_MainWindow& form, tavimor::record_value value) {
    const field_label& entry = label_of(value);
    const QString own = name_from_label((form.*entry.label)->text());
    if (entry.group == nullptr) return own;
    return name_from_label((form.*entry.group)->text()) + QLatin1Char(' ') + own;
}

QString other_field_name(const Ui_MainWindow& form, tavimor::record_value value) {
    // The name is inserted after translation, so a translation can place %1 where its grammar
    // needs it.
    return QCoreApplication::translate("MainWindow", "%1, other value").arg(field_name(form, value));
}

// An unknown role reads as recommended, in line with the yellow fallback of style_color_add.
QString need_of_role(const char* role) {
    for (const role_need& entry : role_needs)
        if (same_text(entry.role, role)) return tr_mw(entry.need);
    return tr_mw(role_needs[1].need);
}

namespace {

// A list as screen readers see it: named by its label; its shown entry is
// its value and its text (read-only), which screen readers speak after the name.
class named_list : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit named_list(QComboBox* list) : QAccessibleWidget(list, QAccessible::ComboBox) {}

    QString text(QAccessible::Text kind) const override {
        switch (kind) {
        // Without an accessible name the shown entry serves as the name, so the list is not left
        // nameless.
        case QAccessible::Name: return list()->accessibleName().isEmpty() ? shown() : list()->accessibleName();
        case QAccessible::Value: return shown();
        default: return QAccessibleWidget::text(kind);
        }
    }
    // The cast matters: with two base classes, the text interface can lie at a different address
    // from the object, and a void pointer cannot correct that later.
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    // The shown entry as a read-only text without selection or caret.
    void selection(int, int* start, int* end) const override { *start = *end = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    // end is exclusive, as mid takes a length: 0 to 3 of "CCD (liq. N2 cooled)" gives "CCD".
    QString text(int start, int end) const override { return shown().mid(start, end - start); }
    int characterCount() const override { return shown().size(); }
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int* start, int* end) const override {
        *start = *end = offset;
        return {};
    }

private:
    // The cast is valid because the constructor accepts nothing but a QComboBox.
    const QComboBox* list() const { return static_cast<const QComboBox*>(widget()); }
    QString shown() const { return list()->currentText(); }
};

QAccessibleInterface* named_list_factory(const QString& class_name, QObject* object) {
    // Returning null declines the object, so Qt can go on to another factory or its own interface.
    if (class_name != QLatin1String("QComboBox") || !object->isWidgetType()) return nullptr;
    auto* list = qobject_cast<QComboBox*>(object);
    // Editable lists keep Qt's handling, since named_list offers read-only text; lists without an
    // object name are left alone too.
    if (list == nullptr || list->isEditable() || list->objectName().isEmpty()) return nullptr;
    return new named_list(list);
}

} // namespace

void name_lists_for_screen_readers() {
    // The flag lives as long as the program, so later calls return without installing the factory
    // again.
    static bool installed = false;
    if (installed) return;
    installed = true;
    QAccessible::installFactory(named_list_factory);
}
