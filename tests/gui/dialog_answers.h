// SPDX-License-Identifier: MIT
// Answers the modal dialogs a slot opens while it runs, as a user would:
// a file dialog gets a path typed and Return, or is cancelled; a question gets
// one of its buttons. Boxes that do not block (information, error, warning)
// are left open for the test to read. What each dialog showed is noted as
// "<title>: <text>" (a file dialog: "<title>: <suggested name>").
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <utility>

class dialog_answers : public QObject {
public:
    // One answer: a path for a file dialog (empty: cancel), or a button for a question.
    struct answer {
        QString path;
        QMessageBox::StandardButton button = QMessageBox::NoButton;
    };

    static answer file(QString path) { return {std::move(path)}; }
    static answer cancel_file() { return {}; }
    static answer button(QMessageBox::StandardButton which) { return {{}, which}; }

    QStringList seen;
    QStringList faults;

    explicit dialog_answers(QList<answer> answers) : answers(std::move(answers)) {
        connect(&timer, &QTimer::timeout, this, &dialog_answers::poll);
        timer.start(5);
    }
    ~dialog_answers() override {
        if (!answers.isEmpty()) qWarning("%d answers left unused", int(answers.size()));
    }

    // What was seen, followed by any fault.
    QStringList report() const { return seen + faults; }

private:
    void poll() {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || !modal->isVisible() || modal->property("answered").toBool()) return;
        if (auto* dialog = qobject_cast<QFileDialog*>(modal)) return answer_file(dialog);
        auto* box = qobject_cast<QMessageBox*>(modal);
        // A box with one button does not block its caller: the test reads it.
        if (box == nullptr || box->buttons().size() < 2) return;
        box->setProperty("answered", true);
        seen << box->windowTitle() + ": " + box->text();
        const answer given = next(box);
        QAbstractButton* pressed = box->button(given.button);
        if (pressed == nullptr) {
            faults << "no button " + QString::number(given.button) + " in " + box->text();
            return box->reject();
        }
        pressed->click();
    }

    void answer_file(QFileDialog* dialog) {
        dialog->setProperty("answered", true);
        auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
        seen << dialog->windowTitle() + ": " + (edit ? edit->text() : QString());
        const answer given = next(dialog);
        if (edit == nullptr || given.path.isEmpty()) return dialog->reject();
        edit->setText(given.path);
        // Pressed after this poll returns, so a question the key opens finds the timer free.
        QTimer::singleShot(0, edit, [edit] { QTest::keyClick(edit, Qt::Key_Return); });
    }

    answer next(QWidget* modal) {
        if (!answers.isEmpty()) return answers.takeFirst();
        faults << "no answer left for " + modal->windowTitle();
        return {};
    }

    QList<answer> answers;
    QTimer timer;
};
