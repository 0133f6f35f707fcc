/*
 * Holds the facts of the input form as constant tables and turns a colour role into a style sheet.
 * The text arrays become entry_list views through with_other or without_other, and form_fields
 * joins those views, the Other places and the widgets to the record values they show.
 * form_fields_consistent runs in the compiler and compares that table with the record's own field
 * table and with other_lists, so a missing or doubled row, or an Other list out of order, stops
 * the build. At run time style_color_add picks a role's colours and falls back to yellow for an
 * unknown name.
 */
#include "instrument_GUI/choice_lists.h"

#include <iterator>

namespace {

// QT_TRANSLATE_NOOP leaves the plain English literal in the array and only marks it for the
// translation tools, so the code that shows an entry has to translate it. Rewording an entry
// therefore changes the value that goes into a record as well as the text on screen. The
// placeholder stays at index 0 and "Other..." stays last: with 26 entries here, Other is index 25,
// and a new type belongs before it.
constexpr const char* instrument_types[] = {
    QT_TRANSLATE_NOOP("MainWindow", "-- select a type --"),
    QT_TRANSLATE_NOOP("MainWindow", "FTIR spectrometer"),
    QT_TRANSLATE_NOOP("MainWindow", "grating spectrometer"),
    QT_TRANSLATE_NOOP("MainWindow", "AOTF spectrometer"),
    QT_TRANSLATE_NOOP("MainWindow", "CRDS spectrometer"),
    QT_TRANSLATE_NOOP("MainWindow", "laser diode spectrometer"),
    QT_TRANSLATE_NOOP("MainWindow", "SWIFT spectrometer"),
    QT_TRANSLATE_NOOP("MainWindow", "µSPOC spectrometer"),
    QT_TRANSLATE_NOOP("MainWindow", "narrow-band filters spectrometer"),
    QT_TRANSLATE_NOOP("MainWindow", "grating imaging spectrometer"),
    QT_TRANSLATE_NOOP("MainWindow", "grating hyperspectral imaging system"),
    QT_TRANSLATE_NOOP("MainWindow", "ImSPOC imaging spectrometer"),
    QT_TRANSLATE_NOOP("MainWindow", "narrow-band filters imager"),
    QT_TRANSLATE_NOOP("MainWindow", "spectro-gonio radiometer"),
    QT_TRANSLATE_NOOP("MainWindow", "Raman spectrometer"),
    QT_TRANSLATE_NOOP("MainWindow", "Raman micro-spectrometer"),
    QT_TRANSLATE_NOOP("MainWindow", "FTIR micro-spectrometer"),
    QT_TRANSLATE_NOOP("MainWindow", "spectrofluorometer"),
    QT_TRANSLATE_NOOP("MainWindow", "ellipsometer"),
    QT_TRANSLATE_NOOP("MainWindow", "X-ray absorption spectrometer"),
    QT_TRANSLATE_NOOP("MainWindow", "gamma-ray spectrometer"),
    QT_TRANSLATE_NOOP("MainWindow", "Mossbauer spectrometer"),
    QT_TRANSLATE_NOOP("MainWindow", "vector network analyzer"),
    QT_TRANSLATE_NOOP("MainWindow", "radiative transfer simulation"),
    QT_TRANSLATE_NOOP("MainWindow", "quantum mechanical simulation"),
    QT_TRANSLATE_NOOP("MainWindow", "Other..."),
};

// There is no "Other..." here, so the list is wrapped by without_other and its 21 entries get an
// other_index of -1. Allowing a free-text technique takes more than a new last entry: the wrapper,
// the form_fields row with its Other place, and other_lists have to change together.
constexpr const char* techniques[] = {
    QT_TRANSLATE_NOOP("MainWindow", "-- select a technique --"),
    QT_TRANSLATE_NOOP("MainWindow", "transmission"),
    QT_TRANSLATE_NOOP("MainWindow", "reflection-absorption"),
    QT_TRANSLATE_NOOP("MainWindow", "ATReflection"),
    QT_TRANSLATE_NOOP("MainWindow", "specular reflection"),
    QT_TRANSLATE_NOOP("MainWindow", "ellipsometry"),
    QT_TRANSLATE_NOOP("MainWindow", "bidirectional reflection"),
    QT_TRANSLATE_NOOP("MainWindow", "biconical reflection"),
    QT_TRANSLATE_NOOP("MainWindow", "confocal reflection"),
    QT_TRANSLATE_NOOP("MainWindow", "diffuse reflection"),
    QT_TRANSLATE_NOOP("MainWindow", "directional-hemispheric reflection"),
    QT_TRANSLATE_NOOP("MainWindow", "hemispheric-directional reflection"),
    QT_TRANSLATE_NOOP("MainWindow", "scattering"),
    QT_TRANSLATE_NOOP("MainWindow", "thermal emission"),
    QT_TRANSLATE_NOOP("MainWindow", "Raman scattering"),
    QT_TRANSLATE_NOOP("MainWindow", "fluorescence emission"),
    QT_TRANSLATE_NOOP("MainWindow", "gamma emission"),
    QT_TRANSLATE_NOOP("MainWindow", "Mossbauer absorption"),
    QT_TRANSLATE_NOOP("MainWindow", "permittivity"),
    QT_TRANSLATE_NOOP("MainWindow", "time-domain"),
    QT_TRANSLATE_NOOP("MainWindow", "dual polarisation interferometry"),
};

// Seven entries and no free-text choice, so this list too gets an other_index of -1 and its
// form_fields row names no Other place.
constexpr const char* microscopy_imagings[] = {
    QT_TRANSLATE_NOOP("MainWindow", "-- select a microscopy imaging type --"),
    QT_TRANSLATE_NOOP("MainWindow", "macroscopic"),
    QT_TRANSLATE_NOOP("MainWindow", "microscopy"),
    QT_TRANSLATE_NOOP("MainWindow", "linear scan"),
    QT_TRANSLATE_NOOP("MainWindow", "linear micro-scan"),
    QT_TRANSLATE_NOOP("MainWindow", "imaging"),
    QT_TRANSLATE_NOOP("MainWindow", "micro-imaging"),
};

// The 18 entries put "Other..." at index 17. Some entries differ only in their last words, such as
// the IR microscope in transmission, in reflection and in ATR, so an entry is told apart by its
// full text.
constexpr const char* optical_accessories[] = {
    QT_TRANSLATE_NOOP("MainWindow", "-- select an optical_accessory --"),
    QT_TRANSLATE_NOOP("MainWindow", "Ge ATR crystal"),
    QT_TRANSLATE_NOOP("MainWindow", "KRS-5 crystal"),
    QT_TRANSLATE_NOOP("MainWindow", "ZnSe ATR crystal"),
    QT_TRANSLATE_NOOP("MainWindow", "Si ATR crystal"),
    QT_TRANSLATE_NOOP("MainWindow", "biconical diffuse reflectance"),
    QT_TRANSLATE_NOOP("MainWindow", "diffuse reflectance (DRIFTS)"),
    QT_TRANSLATE_NOOP("MainWindow", "multipass cell"),
    QT_TRANSLATE_NOOP("MainWindow", "integrating sphere"),
    QT_TRANSLATE_NOOP("MainWindow", "absolute specular reflectance"),
    QT_TRANSLATE_NOOP("MainWindow", "blue filter"),
    QT_TRANSLATE_NOOP("MainWindow", "red filter"),
    QT_TRANSLATE_NOOP("MainWindow", "linear polarizer"),
    QT_TRANSLATE_NOOP("MainWindow", "Vis confocal microscope in reflection"),
    QT_TRANSLATE_NOOP("MainWindow", "IR microscope in transmission"),
    QT_TRANSLATE_NOOP("MainWindow", "IR microscope in reflection"),
    QT_TRANSLATE_NOOP("MainWindow", "IR microscope in ATR"),
    QT_TRANSLATE_NOOP("MainWindow", "Other..."),
};

// "no" is an ordinary choice and differs from the placeholder at index 0: one says that there is
// no source, the other that nothing has been picked yet. Of the 21 entries, "no" is index 19 and
// "Other..." is index 20.
constexpr const char* sources[] = {
    QT_TRANSLATE_NOOP("MainWindow", "-- select a source --"),
    QT_TRANSLATE_NOOP("MainWindow", "Tungsten/Halogen lamp"),
    QT_TRANSLATE_NOOP("MainWindow", "Globar-IR"),
    QT_TRANSLATE_NOOP("MainWindow", "Hydrogen arc lamp"),
    QT_TRANSLATE_NOOP("MainWindow", "Deuterium arc lamp"),
    QT_TRANSLATE_NOOP("MainWindow", "Hg lamp"),
    QT_TRANSLATE_NOOP("MainWindow", "Xe arc lamp"),
    QT_TRANSLATE_NOOP("MainWindow", "He-Ne laser"),
    QT_TRANSLATE_NOOP("MainWindow", "laser diode"),
    QT_TRANSLATE_NOOP("MainWindow", "Ar+/Kr+ laser"),
    QT_TRANSLATE_NOOP("MainWindow", "Ar+ laser"),
    QT_TRANSLATE_NOOP("MainWindow", "frequency-doubled Ar+ laser"),
    QT_TRANSLATE_NOOP("MainWindow", "Nd:YAG laser"),
    QT_TRANSLATE_NOOP("MainWindow", "frequency-doubled Nd:YAG laser"),
    QT_TRANSLATE_NOOP("MainWindow", "pulsed laser"),
    QT_TRANSLATE_NOOP("MainWindow", "synchrotron - bending magnet"),
    QT_TRANSLATE_NOOP("MainWindow", "synchrotron - undulator"),
    QT_TRANSLATE_NOOP("MainWindow", "synchrotron - wiggler"),
    QT_TRANSLATE_NOOP("MainWindow", "Sun"),
    QT_TRANSLATE_NOOP("MainWindow", "no"),
    QT_TRANSLATE_NOOP("MainWindow", "Other..."),
};

// Named bands, a frequency, a wavenumber range and single wavelengths stand side by side, with any
// unit inside the text, so an entry cannot be read as a plain number. "Other..." is index 22 of 23
// entries.
constexpr const char* source_wavelengths[] = {
    QT_TRANSLATE_NOOP("MainWindow", "-- select the source wavelength --"),
    QT_TRANSLATE_NOOP("MainWindow", "gamma"),
    QT_TRANSLATE_NOOP("MainWindow", "hard X"),
    QT_TRANSLATE_NOOP("MainWindow", "soft X"),
    QT_TRANSLATE_NOOP("MainWindow", "EUV"),
    QT_TRANSLATE_NOOP("MainWindow", "VUV-UV"),
    QT_TRANSLATE_NOOP("MainWindow", "Vis-NIR"),
    QT_TRANSLATE_NOOP("MainWindow", "UV-NIR"),
    QT_TRANSLATE_NOOP("MainWindow", "MIR"),
    QT_TRANSLATE_NOOP("MainWindow", "FIR"),
    QT_TRANSLATE_NOOP("MainWindow", "MIR-FIR"),
    QT_TRANSLATE_NOOP("MainWindow", "submm"),
    QT_TRANSLATE_NOOP("MainWindow", "mm"),
    QT_TRANSLATE_NOOP("MainWindow", "90GHz"),
    QT_TRANSLATE_NOOP("MainWindow", "6050-6900 cm-1"),
    QT_TRANSLATE_NOOP("MainWindow", "244 nm"),
    QT_TRANSLATE_NOOP("MainWindow", "457.9 nm"),
    QT_TRANSLATE_NOOP("MainWindow", "488 nm"),
    QT_TRANSLATE_NOOP("MainWindow", "514.5 nm"),
    QT_TRANSLATE_NOOP("MainWindow", "532 nm"),
    QT_TRANSLATE_NOOP("MainWindow", "632.8 nm"),
    QT_TRANSLATE_NOOP("MainWindow", "647.1 nm"),
    QT_TRANSLATE_NOOP("MainWindow", "Other..."),
};

// Gratings with the same line density are separate entries when the wavelength after it differs:
// 1200 l/mm appears with 250nm and with 1200nm. Shortening such a text to its line density would
// make two entries alike. "Other..." is index 26 of 27 entries.
constexpr const char* spectral_analyzers[] = {
    QT_TRANSLATE_NOOP("MainWindow", "-- select a spectral analyzer --"),
    QT_TRANSLATE_NOOP("MainWindow", "Quartz beamsplitter"),
    QT_TRANSLATE_NOOP("MainWindow", "CaF2 beamsplitter"),
    QT_TRANSLATE_NOOP("MainWindow", "KBr/Ge beamsplitter"),
    QT_TRANSLATE_NOOP("MainWindow", "Si beamsplitter"),
    QT_TRANSLATE_NOOP("MainWindow", "Mylar 20µm beamsplitter"),
    QT_TRANSLATE_NOOP("MainWindow", "diffraction grating 1200 l/mm - 250nm"),
    QT_TRANSLATE_NOOP("MainWindow", "diffraction grating 600 l/mm - 400nm"),
    QT_TRANSLATE_NOOP("MainWindow", "diffraction grating 300 l/mm - 1000nm"),
    QT_TRANSLATE_NOOP("MainWindow", "diffraction grating 150 l/mm - 4000nm"),
    QT_TRANSLATE_NOOP("MainWindow", "diffraction grating 3600 l/mm"),
    QT_TRANSLATE_NOOP("MainWindow", "diffraction grating 1800 l/mm"),
    QT_TRANSLATE_NOOP("MainWindow", "diffraction grating 1200 l/mm - 1200nm"),
    QT_TRANSLATE_NOOP("MainWindow", "diffraction grating 600 l/mm - 550nm"),
    QT_TRANSLATE_NOOP("MainWindow", "diffraction grating 150 l/mm"),
    QT_TRANSLATE_NOOP("MainWindow", "Ge AOTF 1.5-3 µm"),
    QT_TRANSLATE_NOOP("MainWindow", "2-crystal monochromator Si[111]"),
    QT_TRANSLATE_NOOP("MainWindow", "2-crystal monochromator Si[220]"),
    QT_TRANSLATE_NOOP("MainWindow", "2-crystal monochromator Si[311]"),
    QT_TRANSLATE_NOOP("MainWindow", "crystal analyser Ge [110]"),
    QT_TRANSLATE_NOOP("MainWindow", "crystal analyser Ge [111]"),
    QT_TRANSLATE_NOOP("MainWindow", "crystal analyser Ge [331]"),
    QT_TRANSLATE_NOOP("MainWindow", "crystal analyser Si [111]"),
    QT_TRANSLATE_NOOP("MainWindow", "X-ray polychromator"),
    QT_TRANSLATE_NOOP("MainWindow", "narrow-band filters"),
    QT_TRANSLATE_NOOP("MainWindow", "no"),
    QT_TRANSLATE_NOOP("MainWindow", "Other..."),
};

// The cooling is part of the entry's identity, so InSb cooled by liquid nitrogen and InSb with a
// cryocooler are two values. "Other..." is index 19 of 20 entries.
constexpr const char* detectors[] = {
    QT_TRANSLATE_NOOP("MainWindow", "-- select a detector --"),
    QT_TRANSLATE_NOOP("MainWindow", "Si"),
    QT_TRANSLATE_NOOP("MainWindow", "Si drift"),
    QT_TRANSLATE_NOOP("MainWindow", "Ge array"),
    QT_TRANSLATE_NOOP("MainWindow", "InSb (liq. N2 cooled)"),
    QT_TRANSLATE_NOOP("MainWindow", "InSb (cryocooler)"),
    QT_TRANSLATE_NOOP("MainWindow", "InGaAs"),
    QT_TRANSLATE_NOOP("MainWindow", "PbS"),
    QT_TRANSLATE_NOOP("MainWindow", "PbSe"),
    QT_TRANSLATE_NOOP("MainWindow", "MCT (liq. N2 cooled)"),
    QT_TRANSLATE_NOOP("MainWindow", "DTGS-KBr"),
    QT_TRANSLATE_NOOP("MainWindow", "DTGS-PE"),
    QT_TRANSLATE_NOOP("MainWindow", "Ge bolometer (He cooled)"),
    QT_TRANSLATE_NOOP("MainWindow", "Si bolometer (He cooled)"),
    QT_TRANSLATE_NOOP("MainWindow", "MCT array (liq. N2 cooled)"),
    QT_TRANSLATE_NOOP("MainWindow", "CCD"),
    QT_TRANSLATE_NOOP("MainWindow", "CCD (liq. N2 cooled)"),
    QT_TRANSLATE_NOOP("MainWindow", "LSO:Tb scintillator"),
    QT_TRANSLATE_NOOP("MainWindow", "no"),
    QT_TRANSLATE_NOOP("MainWindow", "Other..."),
};

// A list that ends in "Other...": that last entry is its Other index.
template <std::size_t N>
constexpr entry_list with_other(const char* const (&entries)[N]) {
    // N is deduced from the array reference, so the count follows the array when entries are
    // added; a plain pointer parameter would lose it. For the 18 optical accessories this gives
    // count 18 and other_index 17. The text of the last entry is not looked at here;
    // form_fields_consistent compares it with "Other...". The result points into the array, which
    // must outlive it.
    return {entries, static_cast<int>(N), static_cast<int>(N) - 1};
}

template <std::size_t N>
constexpr entry_list without_other(const char* const (&entries)[N]) {
    // -1 matches no entry, so it has to be tested before it is used as an index. The techniques,
    // for example, give count 21 and other_index -1.
    return {entries, static_cast<int>(N), -1};
}

// The grid is a pointer to a member of the form class, not to a grid, so the place can be a
// constant before a window exists; applying it to a form yields that form's grid. The placeholder
// says "on the left", which holds as long as the Other field sits to the right of its list.
constexpr other_field_place instrument_type_other{
    &Ui_MainWindow::gridLayout_13,
    QT_TRANSLATE_NOOP("MainWindow", "write your instrument type here if it is not listed on the left")};
constexpr other_field_place optical_accessory_other{
    &Ui_MainWindow::gridLayout_14,
    QT_TRANSLATE_NOOP("MainWindow", "write your optical accessory here if it is not listed on the left")};
constexpr other_field_place source_other{
    &Ui_MainWindow::gridLayout_15,
    QT_TRANSLATE_NOOP("MainWindow", "write your source here if it is not listed on the left")};
constexpr other_field_place source_wavelength_other{
    &Ui_MainWindow::gridLayout_16,
    QT_TRANSLATE_NOOP("MainWindow", "write your source wavelength here if it is not listed on the left")};

// The four analyzer places share one text, so it needs a single translation and their wording
// cannot drift apart.
constexpr const char* analyzer_placeholder =
    QT_TRANSLATE_NOOP("MainWindow", "write your spectral analyzer here if it is not listed on the left");
// The position carries the pairing: form_fields gives element 0 to spectral_analyzer_1, which
// leads to gridLayout_17, and element 3 to spectral_analyzer_4 with gridLayout_20. The
// compile-time check looks at whether a row has an Other place, not at which grid it names, so
// keep this order in step with the lists.
constexpr other_field_place spectral_analyzer_other[] = {
    {&Ui_MainWindow::gridLayout_17, analyzer_placeholder},
    {&Ui_MainWindow::gridLayout_18, analyzer_placeholder},
    {&Ui_MainWindow::gridLayout_19, analyzer_placeholder},
    {&Ui_MainWindow::gridLayout_20, analyzer_placeholder},
};

constexpr const char* detector_placeholder =
    QT_TRANSLATE_NOOP("MainWindow", "write your detector here if it is not listed on the left");
// Indexed like the analyzer places: element 0 belongs to detector_1, element 1 to detector_2 and
// element 2 to detector_3.
constexpr other_field_place detector_other[] = {
    {&Ui_MainWindow::gridLayout_21, detector_placeholder},
    {&Ui_MainWindow::gridLayout_22, detector_placeholder},
    {&Ui_MainWindow::gridLayout_23, detector_placeholder},
};

} // namespace

// A constexpr variable at namespace scope is normally private to its source file; the extern
// declarations in the header give these the external linkage that other files need. They are
// constexpr so that form_fields_consistent can read them while compiling.
constexpr entry_list instrument_type_entries = with_other(instrument_types);
constexpr entry_list technique_entries = without_other(techniques);
constexpr entry_list microscopy_imaging_entries = without_other(microscopy_imagings);
constexpr entry_list optical_accessory_entries = with_other(optical_accessories);
constexpr entry_list source_entries = with_other(sources);
constexpr entry_list source_wavelength_entries = with_other(source_wavelengths);
// Four rows of form_fields point at this one object, so a new analyzer entry appears in the four
// lists at once. The same holds for the detector entries and their three rows.
constexpr entry_list spectral_analyzer_entries = with_other(spectral_analyzers);
constexpr entry_list detector_entries = with_other(detectors);

namespace {
using record = tavimor::InstrumentRecord;
using ui = Ui_MainWindow;
} // namespace

// Each row gives the record value, the widget, the role at start and, for a list, its entries and
// Other place; pointers left out are null. The widget's member type selects the field_widget
// constructor, so &ui::pub_year_1, a QSpinBox member, becomes a spin_box field without naming the
// kind. Row order matters twice: it is the focus order, and the rows with an Other place must
// follow other_lists. A new row also needs form_field_count raised.
constexpr form_field form_fields[form_field_count] = {
    {&record::name, &ui::name, "red"},
    {&record::instrument_type, &ui::instrument_type, "red", &instrument_type_entries, &instrument_type_other},
    {&record::technique, &ui::technique, "red", &technique_entries},
    {&record::technique_name, &ui::technique_name, "red"},
    {&record::comments, &ui::comments, "green"},
    {&record::lab_current_acronym, &ui::lab_current_acronym, "red"},
    {&record::lab_current_comment, &ui::lab_current_comment, "green"},
    {&record::lab_previous_1_acronym, &ui::lab_previous_1_acronym, "green"},
    {&record::lab_previous_1_comment, &ui::lab_previous_1_comment, "green"},
    {&record::lab_previous_2_acronym, &ui::lab_previous_2_acronym, "green"},
    {&record::lab_previous_2_comment, &ui::lab_previous_2_comment, "green"},
    {&record::microscopy_imaging, &ui::microscopy_imaging, "yellow", &microscopy_imaging_entries},
    {&record::optical_accessory, &ui::optical_accessory, "green", &optical_accessory_entries,
     &optical_accessory_other},
    {&record::source, &ui::source, "yellow", &source_entries, &source_other},
    {&record::source_wavelength, &ui::source_wavelength, "yellow", &source_wavelength_entries,
     &source_wavelength_other},
    {&record::source_power, &ui::source_power, "green"},
    {&record::spectral_analyzer_1, &ui::spectral_analyzer_1, "yellow", &spectral_analyzer_entries,
     &spectral_analyzer_other[0]},
    {&record::spectral_analyzer_2, &ui::spectral_analyzer_2, "green", &spectral_analyzer_entries,
     &spectral_analyzer_other[1]},
    {&record::spectral_analyzer_3, &ui::spectral_analyzer_3, "green", &spectral_analyzer_entries,
     &spectral_analyzer_other[2]},
    {&record::spectral_analyzer_4, &ui::spectral_analyzer_4, "green", &spectral_analyzer_entries,
     &spectral_analyzer_other[3]},
    {&record::detector_1, &ui::detector_1, "yellow", &detector_entries, &detector_other[0]},
    {&record::detector_2, &ui::detector_2, "green", &detector_entries, &detector_other[1]},
    {&record::detector_3, &ui::detector_3, "green", &detector_entries, &detector_other[2]},
    {&record::documentation_name_1, &ui::documentation_name_1, "green"},
    {&record::documentation_file_1, &ui::documentation_file_1, "green"},
    {&record::documentation_name_2, &ui::documentation_name_2, "green"},
    {&record::documentation_file_2, &ui::documentation_file_2, "green"},
    {&record::documentation_name_3, &ui::documentation_name_3, "green"},
    {&record::documentation_file_3, &ui::documentation_file_3, "green"},
    {&record::pub_name_1, &ui::pub_name_1, "green"},
    {&record::pub_year_1, &ui::pub_year_1, "green"},
    {&record::pub_name_2, &ui::pub_name_2, "green"},
    {&record::pub_year_2, &ui::pub_year_2, "green"},
    {&record::pub_name_3, &ui::pub_name_3, "green"},
    {&record::pub_year_3, &ui::pub_year_3, "green"},
    {&record::link_name_1, &ui::link_name_1, "green"},
    {&record::link_url_1, &ui::link_url_1, "green"},
    {&record::link_name_2, &ui::link_name_2, "green"},
    {&record::link_url_2, &ui::link_url_2, "green"},
    {&record::link_name_3, &ui::link_name_3, "green"},
    {&record::link_url_3, &ui::link_url_3, "green"},
};

namespace {

// Every record value has exactly one field. The lists that carry an Other
// field appear in form_fields in the order of other_lists, each with an
// "Other..." entry as its last; only the year fields are spin boxes.
constexpr bool form_fields_consistent() {
    // The outer loop runs over the record's values rather than over the form, so a value that was
    // added to the record but has no row is found as well.
    for (const auto& value : tavimor::record_fields) {
        int fields = 0;
        for (const form_field& field : form_fields) {
            if (field.value != value.member) continue;
            ++fields;
            // Comparing two conditions for equality tests both directions: a year value without a
            // spin box fails, and so does a spin box on a value that is not a year.
            if ((field.widget.kind == field_kind::spin_box) != tavimor::is_year_value(field.value)) return false;
            // Likewise, a combo box needs entries, and entries need a combo box. A row for a line
            // edit that names an entry_list fails here.
            if ((field.widget.kind == field_kind::combo_box) != (field.list != nullptr)) return false;
        }
        // Zero means that the value has no field; two or more means that a row was copied without
        // changing its value.
        if (fields != 1) return false;
    }
    // The second pass moves through other_lists in step with the rows that have an Other place, so
    // it compares order as well as membership.
    std::size_t next = 0;
    for (const form_field& field : form_fields) {
        if (field.other == nullptr) continue;
        // The null test comes first because the rest reads through the pointer. A list from
        // without_other fails on the index comparison, as -1 differs from count - 1, so the next
        // line does not read entries[-1].
        if (field.list == nullptr || field.list->other_index != field.list->count - 1) return false;
        if (!same_text(field.list->entries[field.list->other_index], "Other...")) return false;
        // The bound is tested before the element is read: with eleven entries in other_lists, a
        // twelfth row with an Other place returns false instead of reading past the end.
        if (next >= std::size(other_lists) || field.value != other_lists[next]) return false;
        ++next;
    }
    // Reaching the end of the rows is not enough. If other_lists names a list whose row has no
    // Other place, next stops short of 11 and the check fails.
    return next == std::size(other_lists);
}
static_assert(form_fields_consistent(), "form fields, record values and Other lists disagree");
// style_color_add takes its fallback by position, as color_roles[1]. Reordering the roles without
// this check would silently change the colours of unknown names.
static_assert(same_text(color_roles[1].name, "yellow"), "yellow is the fallback role");

} // namespace

// The result is one rule for the given selector. "QLineEdit" with "red" gives border
// rgb(251,157,111) on background rgb(255,250,245), while an unlisted name such as "blue" gives
// border rgb(240,200,41). Focus and selection rules are left to the caller to append.
QString style_color_add(const QString& selector, const QString& role) {
    // Names other than red, green and gray get the recommended colours.
    const color_role* chosen = &color_roles[1];
    // The fallback is already chosen, so the loop only has to replace it on a match. The
    // comparison is case-sensitive: "Red" matches nothing and stays yellow.
    for (const color_role& candidate : color_roles) {
        if (role == QLatin1String(candidate.name)) chosen = &candidate;
    }
    // Returns the bare components, such as "86,231,200" for the green border, because the template
    // below already holds the rgb( ) around them.
    const auto triple = [](const rgb_color& c) {
        return QStringLiteral("%1,%2,%3").arg(c.red).arg(c.green).arg(c.blue);
    };
    // The selector is joined in front rather than passed through arg, so its text is never taken
    // for a placeholder. Both triples go into one arg call, which fills %1 and %2 in a single
    // pass.
    return selector +
           QStringLiteral("{border-width: 2px; border-style: solid; border-color: rgb(%1); "
                          "background-color: rgb(%2); padding: 5px; font-size: 16px}")
               .arg(triple(chosen->border), triple(chosen->background));
}
