// SPDX-License-Identifier: MIT
#include "instrument_GUI/field_help.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>
#include <QWhatsThis>

#include "instrument_GUI/field_names.h"
#include "instrument_GUI/form_access.h"
#include "instrument_GUI/form_binding.h"
#include "instrument_GUI/line_edit_clickable.h"
#include "instrument_core/template_help.h"
#include "instrument_core/validation.h"

namespace {

// Composes a help text for each field once, stores it as the What's This text of the field's
// widgets and shows it on request. add_field_help does the set-up and adds two menu actions, which
// find the record value behind the focused widget through value_of_widget. F1 shows the stored
// text in a message box through show_field_help, Shift+F1 in a What's This popup. Tooltips and
// accessible names must be set before the set-up, since later changes do not reach the stored
// texts.
constexpr const char* help_box_name = "field_help";

// The tooltip a field's help starts with, as plain text: its own, else that
// of the label that names it.
QString tooltip_of(const bound_field& field) {
    QString tip = field.widget->toolTip();
    if (tip.isEmpty())
        for (const QLabel* label : field.widget->window()->findChildren<QLabel*>())
            if (label->buddy() == field.widget) tip = label->toolTip();
    // simplified() turns line breaks and runs of spaces into single spaces, so a tooltip stays one
    // paragraph of the help.
    return plain_text(tip).simplified();
}

} // namespace

// Empty parts are left out with their headings. Name "N", no tooltip, comment "C" and example "E"
// give "N", "In the document: C" and "Example: E", with a blank line between them. `value` must
// not be null, as it selects a member of the sample record.
QString field_help(tavimor::record_value value, const QString& name, const QString& tooltip) {
    QStringList paragraphs;
    paragraphs << name;
    if (!tooltip.isEmpty()) paragraphs << tooltip;
    const std::string& comment = tavimor::template_comment(value);
    if (!comment.empty())
        paragraphs << QCoreApplication::translate("MainWindow", "In the document: %1").arg(QString::fromStdString(comment));
    // The sample record is built on the first call and shared by the later ones.
    static const tavimor::InstrumentRecord example = tavimor::sample_record();
    const std::string& shown = example.*value;
    if (!shown.empty())
        paragraphs << QCoreApplication::translate("MainWindow", "Example: %1").arg(QString::fromStdString(shown));
    return paragraphs.join(QStringLiteral("\n\n"));
}

tavimor::record_value value_of_widget(const form_binding& binding, const QWidget* widget) {
    if (widget == nullptr) return nullptr;
    for (const bound_field& field : binding.fields()) {
        // isAncestorOf is false for the widget itself, hence the separate comparison; it is needed
        // for a focus that sits in an inner part of a field. An Other field counts as its list's
        // value.
        for (const QWidget* own : {static_cast<const QWidget*>(field.widget), static_cast<const QWidget*>(field.other)})
            if (own != nullptr && (own == widget || own->isAncestorOf(widget))) return field.value;
    }
    return nullptr;
}

void add_field_help(QMainWindow* window, QMenu* help, const form_binding& binding) {
    for (const bound_field& field : binding.fields()) {
        const QString text = field_help(field.value, field.widget->accessibleName(), tooltip_of(field));
        field.widget->setWhatsThis(text);
        if (field.other != nullptr) field.other->setWhatsThis(text);
    }
    QAction* on_field = help->addAction(QCoreApplication::translate("MainWindow", "&Help on this field"));
    on_field->setObjectName(QStringLiteral("field_help_action"));
    on_field->setShortcut(QKeySequence(Qt::Key_F1));
    on_field->setShortcutContext(Qt::WindowShortcut);
    on_field->setStatusTip(QCoreApplication::translate(
        "MainWindow", "Show what belongs in the field with the keyboard, with an example"));
    // With the window as context the connection ends when the window goes. The binding is captured
    // by reference, so it must live as long as the action can be triggered.
    QObject::connect(on_field, &QAction::triggered, window, [window, &binding] { show_field_help(window, binding); });

    QAction* whats_this = help->addAction(QCoreApplication::translate("MainWindow", "What's &This?"));
    whats_this->setObjectName(QStringLiteral("whats_this_action"));
    whats_this->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F1));
    whats_this->setStatusTip(
        QCoreApplication::translate("MainWindow", "Show the help on the field with the keyboard, or on the next one clicked"));
    QObject::connect(whats_this, &QAction::triggered, window, [window, &binding] {
        QWidget* focused = QApplication::focusWidget();
        const tavimor::record_value value = value_of_widget(binding, focused);
        // The null test comes first: a value was found only if a widget has the focus, so
        // isAncestorOf never gets a null pointer. Without a field in this window the next click
        // chooses what to explain.
        if (value == nullptr || !window->isAncestorOf(focused)) return QWhatsThis::enterWhatsThisMode();
        // A focus inside a part of the Other field is raised to the Other field itself, which
        // holds the help text.
        QWidget* field = binding.field(value).other != nullptr && binding.field(value).other->isAncestorOf(focused)
                             ? static_cast<QWidget*>(binding.field(value).other)
                             : focused;
        // The popup opens at the field's lower left corner, so it does not start on top of what
        // was typed.
        QWhatsThis::showText(field->mapToGlobal(QPoint(0, field->height())), field->whatsThis(), field);
    });
}

void show_field_help(QMainWindow* window, const form_binding& binding) {
    const tavimor::record_value value = value_of_widget(binding, QApplication::focusWidget());
    const QString text =
        value != nullptr ? binding.field(value).widget->whatsThis()
                         : QCoreApplication::translate(
                               "MainWindow", "Put the cursor in a field and press F1 to read what belongs there.");
    // One help box at a time: F1 again replaces its text.
    auto* box = window->findChild<QMessageBox*>(QLatin1String(help_box_name));
    // A closed box deletes itself, so the search by name finds only one that still exists;
    // otherwise a new one is made as the window's child.
    if (box == nullptr) {
        box = new QMessageBox(window);
        box->setObjectName(QLatin1String(help_box_name));
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setIcon(QMessageBox::Information);
        // Plain text keeps angle brackets in a comment or an example visible instead of reading
        // them as markup.
        box->setTextFormat(Qt::PlainText);
    }
    box->setWindowTitle(value != nullptr ? QCoreApplication::translate("MainWindow", "Help: %1")
                                               .arg(binding.field(value).widget->accessibleName())
                                         : QCoreApplication::translate("MainWindow", "Help"));
    box->setText(text);
    // show() returns at once, unlike exec(), so no nested event loop runs while the help is open.
    box->show();
}
