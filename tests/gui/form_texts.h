// SPDX-License-Identifier: MIT
// The form's own texts that Generate's tests expect, written out once.
#pragma once

#include <QString>
#include <QStringList>

namespace form_texts {

// Follows the label of a mandatory field left empty.
inline const QString mandatory = " is mandatory! Please, fill this field.";
inline const QString previous_lab_message =
    "The previous laboratory acronym is mandatory if its comment is filled in!\n"
    "Please, fill in the acronym of the laboratory or empty its comment.";
inline const QString documentation_message =
    "Documentation name and filename are mandatory together!\nPlease, fill in or empty both fields.";
inline const QString link_message = "Link name and URL are mandatory together!\nPlease, fill in or empty both fields.";

// The questions, in the order they are asked: six about empty recommended
// values, then one per publication left at the lowest year.
inline const QStringList questions = {
    "Are you sure to leave microscopy imaging empty?",
    "Are you sure to leave source empty?",
    "Are you sure to leave source wavelength empty?",
    "Are you sure to leave source power empty?",
    "Are you sure to leave no information about spectral analyzers?",
    "Are you sure to leave no information about detectors?",
    "Are you sure the year of publication 1 is 1789?",
    "Are you sure the year of publication 2 is 1789?",
    "Are you sure the year of publication 3 is 1789?",
};

}  // namespace form_texts
