// SPDX-License-Identifier: MIT
#include "instrument_GUI/field_names.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QTextDocumentFragment>

#include <cstring>

#include "instrument_GUI/form_access.h"
#include "ui_mw.h"

// Turns the form's label texts into the names and descriptions that screen readers and messages
// use. A value is looked up in form_fields, whose entry points to its label and perhaps a group
// label; their shown texts are stripped of markers and joined. Apart from that, an
// application-wide event filter keeps plain descriptions in step with rich tooltips, and an
// accessibility factory gives lists their own interface. Both are installed once, guarded by
// statics. The lookup falls back to the first entry, so a value without a row takes that field's
// name.
const form_field& label_of(tavimor::record_value value) {
    for (const form_field& entry : form_fields)
        if (entry.value == value) return entry;
    return form_fields[0];
}

QString plain_text(const QString& text) {
    return Qt::mightBeRichText(text) ? QTextDocumentFragment::fromHtml(text).toPlainText() : text;
}

// Blanks are collapsed before the markers are cut, so that a trailing blank cannot hide them:
// "acronym ** " becomes "acronym **", then "acronym " after two cuts, and "acronym" after the
// final trim.
QString name_from_label(const QString& text) {
    QString name = plain_text(text);
    name = name.simplified();
    while (name.endsWith(QLatin1Char('*'))) name.chop(1);
    return name.trimmed();
}

QString field_name(const Ui_MainWindow& form, tavimor::record_value value) {
    const form_field& entry = label_of(value);
    const QString own = name_from_label((form.*entry.label)->text());
    if (entry.group == nullptr) return own;
    return name_from_label((form.*entry.group)->text()) + QLatin1Char(' ') + own;
}

QString other_field_name(const Ui_MainWindow& form, tavimor::record_value value) {
    return QCoreApplication::translate("MainWindow", "%1, other value").arg(field_name(form, value));
}

// A role found in no row of color_roles is described as recommended.
QString need_of_role(const char* role) {
    for (const role_colors& entry : color_roles)
        if (same_text(entry.name, role)) return tr_mw(entry.need);
    return tr_mw(colors_of(tavimor::color_role::recommended).need);
}

// Copies the names as the labels read now; after a change of the label texts it has to run again.
void name_labels_as_fields(const Ui_MainWindow& form) {
    for (const form_field& entry : form_fields) (form.*entry.label)->setAccessibleName(field_name(form, entry.value));
}

namespace {

// The description describe_tooltips_plainly gave a widget, so that it
// follows the tooltip while nobody else set one.
constexpr const char* plain_tooltip_property = "tavimor_plain_tooltip";

void describe_plainly(QWidget* widget) {
    const QString own = widget->accessibleDescription();
    // A description that differs from the one remembered in the property was set by someone else
    // and is left alone. An empty one counts as free to fill.
    if (!own.isEmpty() && own != widget->property(plain_tooltip_property).toString()) return;
    const QString tip = widget->toolTip();
    // A tooltip without markup gives an empty description, which also clears one left from an
    // earlier rich tooltip.
    const QString plain = Qt::mightBeRichText(tip) ? plain_text(tip).simplified() : QString();
    widget->setAccessibleDescription(plain);
    widget->setProperty(plain_tooltip_property, plain);
}

class plain_tooltips : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Qt sends this event after the new tooltip is stored, so toolTip() already returns it.
        // The widget test makes the cast below valid.
        if (event->type() == QEvent::ToolTipChange && watched->isWidgetType())
            describe_plainly(static_cast<QWidget*>(watched));
        // The event is only observed; the widget still gets it.
        return false;
    }
};

// A list as screen readers see it: named by its label; its shown entry is
// its value and its text (read-only), which screen readers speak after the name.
class named_list : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit named_list(QComboBox* list) : QAccessibleWidget(list, QAccessible::ComboBox) {}

    QString text(QAccessible::Text kind) const override {
        switch (kind) {
        case QAccessible::Name: return list()->accessibleName().isEmpty() ? shown() : list()->accessibleName();
        case QAccessible::Value: return shown();
        default: return QAccessibleWidget::text(kind);
        }
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        // The cast moves the pointer to the second base class. A plain `this` returned as void*
        // would be read as the wrong interface.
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
    // `end` is exclusive: 1 to 3 of "Paris" gives "ar".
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
    const QComboBox* list() const { return static_cast<const QComboBox*>(widget()); }
    QString shown() const { return list()->currentText(); }
};

QAccessibleInterface* named_list_factory(const QString& class_name, QObject* object) {
    if (class_name != QLatin1String("QComboBox") || !object->isWidgetType()) return nullptr;
    auto* list = qobject_cast<QComboBox*>(object);
    // Editable lists and lists without an object name keep Qt's own interface, since nullptr lets
    // other factories answer.
    if (list == nullptr || list->isEditable() || list->objectName().isEmpty()) return nullptr;
    return new named_list(list);
}

} // namespace

void describe_tooltips_plainly() {
    static plain_tooltips* filter = nullptr;
    // Without an application object nothing is installed and `filter` stays null, so a later call
    // can still do it.
    if (filter != nullptr || QCoreApplication::instance() == nullptr) return;
    filter = new plain_tooltips(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(filter);
    // Tooltips set before the filter existed send no more events, so existing widgets are
    // described here.
    for (QWidget* widget : QApplication::allWidgets()) describe_plainly(widget);
}

void name_lists_for_screen_readers() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    QAccessible::installFactory(named_list_factory);
}
