// SPDX-License-Identifier: MIT
// Records the form can hold exactly, shared by the form's tests: values as
// the form writes them (name and acronyms stripped, every year a number).
#pragma once

#include <QMap>
#include <QMetaType>
#include <QString>
#include <QStringList>

#include <string>
#include <utility>
#include <vector>

#include "instrument_core/record.h"
#include "tests/core/records.h"

// Record values by name.
using record_values = QMap<QString, QString>;
Q_DECLARE_METATYPE(record_values)
Q_DECLARE_METATYPE(tavimor::InstrumentRecord)

namespace form_records {

// The record with the named values replaced.
inline tavimor::InstrumentRecord with(tavimor::InstrumentRecord record, const record_values& values) {
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const tavimor::record_field* field = tavimor::find_record_field(it.key().toStdString());
        if (field == nullptr) qFatal("no record value %s", qPrintable(it.key()));
        record.*(field->member) = it.value().toStdString();
    }
    return record;
}

// Every list at one of its own entries, every group filled, the year bounds.
inline tavimor::InstrumentRecord entries_record() {
    tavimor::InstrumentRecord r;
    r.lab_current_acronym = "IPAG";
    r.lab_current_comment = "since 2010\nsecond line";
    r.lab_previous_1_acronym = "OLD-1";
    r.lab_previous_1_comment = "2001-2009";
    r.lab_previous_2_acronym = "LPG";
    r.lab_previous_2_comment = " before that\t";
    r.instrument_type = "\xc2\xb5SPOC spectrometer";
    r.name = "Spectrom\xc3\xa8tre <A&B>";
    r.technique = "Raman scattering";
    r.technique_name = "Raman micro-spectroscopy ";
    r.microscopy_imaging = "micro-imaging";
    r.optical_accessory = "diffuse reflectance (DRIFTS)";
    r.source = "Ar+/Kr+ laser";
    r.source_wavelength = "6050-6900 cm-1";
    r.source_power = " 5 mW";
    r.spectral_analyzer_1 = "Mylar 20\xc2\xb5m beamsplitter";
    r.spectral_analyzer_2 = "Ge AOTF 1.5-3 \xc2\xb5m";
    r.spectral_analyzer_3 = "crystal analyser Si [111]";
    r.spectral_analyzer_4 = "no";
    r.detector_1 = "InSb (liq. N2 cooled)";
    r.detector_2 = "LSO:Tb scintillator";
    r.detector_3 = "no";
    r.documentation_name_1 = "Manual";
    r.documentation_file_1 = "manual.pdf";
    r.documentation_name_2 = "Guide";
    r.documentation_file_2 = "guide.pdf";
    r.documentation_name_3 = "Sheet";
    r.documentation_file_3 = "sheet.pdf";
    r.link_name_1 = "Site";
    r.link_url_1 = "http://example.org/a?b=c&d";
    r.link_name_2 = "Wiki";
    r.link_url_2 = "https://example.org/wiki";
    r.link_name_3 = "Data";
    r.link_url_3 = "https://example.org/data";
    r.pub_name_1 = "M\xc3\xbcller";
    r.pub_year_1 = "1789";
    r.pub_name_2 = "Smith";
    r.pub_year_2 = "3000";
    r.pub_name_3 = "Doe";
    r.pub_year_3 = "2020";
    r.comments = "line 1\nline 2";
    return r;
}

// Every list with an Other field at a value of its own, including texts
// that look like entries but are not (case, blanks, the placeholder,
// "Other..." itself); optional groups partly given.
inline tavimor::InstrumentRecord other_record() {
    tavimor::InstrumentRecord r;
    r.lab_current_acronym = "LAB";
    r.instrument_type = "  my own type ";
    r.name = "Home-made";
    r.technique = "transmission";
    r.technique_name = "t";
    r.optical_accessory = "Other...";
    r.source = "globar-ir";
    r.source_wavelength = " 633 nm";
    r.spectral_analyzer_1 = "-- select a spectral analyzer --";
    r.spectral_analyzer_2 = "my grating";
    r.spectral_analyzer_3 = "Quartz beamsplitter ";
    r.spectral_analyzer_4 = "prism";
    r.detector_1 = "eye";
    r.detector_2 = "photographic plate";
    r.detector_3 = "Si\nsecond line";
    r.link_name_2 = "Site";
    r.link_url_2 = "http://example.org";
    r.pub_name_3 = "Smith";
    r.pub_year_1 = "1789";
    r.pub_year_2 = "2000";
    r.pub_year_3 = "1999";
    return r;
}

// The five mandatory values; optional lists at their placeholder, years at the lowest.
inline tavimor::InstrumentRecord mandatory_record() {
    return with(test_records::minimal_record(), {{"pub_year_1", "1789"}, {"pub_year_2", "1789"}, {"pub_year_3", "1789"}});
}

// The records above by name.
inline std::vector<std::pair<const char*, tavimor::InstrumentRecord>> all() {
    return {{"entries", entries_record()}, {"other values", other_record()}, {"mandatory only", mandatory_record()}};
}

// The record's values that differ from `expected`, as "name: actual != expected".
inline QStringList differences(const tavimor::InstrumentRecord& actual, const tavimor::InstrumentRecord& expected) {
    QStringList found;
    for (const auto& field : tavimor::record_fields) {
        const std::string& a = actual.*field.member;
        const std::string& e = expected.*field.member;
        if (a != e)
            found << QString::fromStdString(std::string(field.name) + ": \"" + a + "\" != \"" + e + "\"");
    }
    return found;
}

}  // namespace form_records
