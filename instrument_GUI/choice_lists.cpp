#include "instrument_GUI/choice_lists.h"

#include <iterator>

namespace {

constexpr const char* instrument_types[] = {
    "-- select a type --",
    "FTIR spectrometer",
    "grating spectrometer",
    "AOTF spectrometer",
    "CRDS spectrometer",
    "laser diode spectrometer",
    "SWIFT spectrometer",
    "µSPOC spectrometer",
    "narrow-band filters spectrometer",
    "grating imaging spectrometer",
    "grating hyperspectral imaging system",
    "ImSPOC imaging spectrometer",
    "narrow-band filters imager",
    "spectro-gonio radiometer",
    "Raman spectrometer",
    "Raman micro-spectrometer",
    "FTIR micro-spectrometer",
    "spectrofluorometer",
    "ellipsometer",
    "X-ray absorption spectrometer",
    "gamma-ray spectrometer",
    "Mossbauer spectrometer",
    "vector network analyzer",
    "radiative transfer simulation",
    "quantum mechanical simulation",
    "Other...",
};

constexpr const char* techniques[] = {
    "-- select a technique --",
    "transmission",
    "reflection-absorption",
    "ATReflection",
    "specular reflection",
    "ellipsometry",
    "bidirectional reflection",
    "biconical reflection",
    "confocal reflection",
    "diffuse reflection",
    "directional-hemispheric reflection",
    "hemispheric-directional reflection",
    "scattering",
    "thermal emission",
    "Raman scattering",
    "fluorescence emission",
    "gamma emission",
    "Mossbauer absorption",
    "permittivity",
    "time-domain",
    "dual polarisation interferometry",
};

constexpr const char* microscopy_imagings[] = {
    "-- select a microscopy imaging type --",
    "macroscopic",
    "microscopy",
    "linear scan",
    "linear micro-scan",
    "imaging",
    "micro-imaging",
};

constexpr const char* optical_accessories[] = {
    "-- select an optical_accessory --",
    "Ge ATR crystal",
    "KRS-5 crystal",
    "ZnSe ATR crystal",
    "Si ATR crystal",
    "biconical diffuse reflectance",
    "diffuse reflectance (DRIFTS)",
    "multipass cell",
    "integrating sphere",
    "absolute specular reflectance",
    "blue filter",
    "red filter",
    "linear polarizer",
    "Vis confocal microscope in reflection",
    "IR microscope in transmission",
    "IR microscope in reflection",
    "IR microscope in ATR",
    "Other...",
};

constexpr const char* sources[] = {
    "-- select a source --",
    "Tungsten/Halogen lamp",
    "Globar-IR",
    "Hydrogen arc lamp",
    "Deuterium arc lamp",
    "Hg lamp",
    "Xe arc lamp",
    "He-Ne laser",
    "laser diode",
    "Ar+/Kr+ laser",
    "Ar+ laser",
    "frequency-doubled Ar+ laser",
    "Nd:YAG laser",
    "frequency-doubled Nd:YAG laser",
    "pulsed laser",
    "synchrotron - bending magnet",
    "synchrotron - undulator",
    "synchrotron - wiggler",
    "Sun",
    "no",
    "Other...",
};

constexpr const char* source_wavelengths[] = {
    "-- select the source wavelength --",
    "gamma",
    "hard X",
    "soft X",
    "EUV",
    "VUV-UV",
    "Vis-NIR",
    "UV-NIR",
    "MIR",
    "FIR",
    "MIR-FIR",
    "submm",
    "mm",
    "90GHz",
    "6050-6900 cm-1",
    "244 nm",
    "457.9 nm",
    "488 nm",
    "514.5 nm",
    "532 nm",
    "632.8 nm",
    "647.1 nm",
    "Other...",
};

constexpr const char* spectral_analyzers[] = {
    "-- select a spectral analyzer --",
    "Quartz beamsplitter",
    "CaF2 beamsplitter",
    "KBr/Ge beamsplitter",
    "Si beamsplitter",
    "Mylar 20µm beamsplitter",
    "diffraction grating 1200 l/mm - 250nm",
    "diffraction grating 600 l/mm - 400nm",
    "diffraction grating 300 l/mm - 1000nm",
    "diffraction grating 150 l/mm - 4000nm",
    "diffraction grating 3600 l/mm",
    "diffraction grating 1800 l/mm",
    "diffraction grating 1200 l/mm - 1200nm",
    "diffraction grating 600 l/mm - 550nm",
    "diffraction grating 150 l/mm",
    "Ge AOTF 1.5-3 µm",
    "2-crystal monochromator Si[111]",
    "2-crystal monochromator Si[220]",
    "2-crystal monochromator Si[311]",
    "crystal analyser Ge [110]",
    "crystal analyser Ge [111]",
    "crystal analyser Ge [331]",
    "crystal analyser Si [111]",
    "X-ray polychromator",
    "narrow-band filters",
    "no",
    "Other...",
};

constexpr const char* detectors[] = {
    "-- select a detector --",
    "Si",
    "Si drift",
    "Ge array",
    "InSb (liq. N2 cooled)",
    "InSb (cryocooler)",
    "InGaAs",
    "PbS",
    "PbSe",
    "MCT (liq. N2 cooled)",
    "DTGS-KBr",
    "DTGS-PE",
    "Ge bolometer (He cooled)",
    "Si bolometer (He cooled)",
    "MCT array (liq. N2 cooled)",
    "CCD",
    "CCD (liq. N2 cooled)",
    "LSO:Tb scintillator",
    "no",
    "Other...",
};

// A list that ends in "Other...": that last entry is its Other index.
template <std::size_t N>
constexpr entry_list with_other(const char* const (&entries)[N]) {
    return {entries, static_cast<int>(N), static_cast<int>(N) - 1};
}

template <std::size_t N>
constexpr entry_list without_other(const char* const (&entries)[N]) {
    return {entries, static_cast<int>(N), -1};
}

constexpr other_field_spec instrument_type_other{
    "tab", "gridLayout_13", "write your instrument type here if it is not listed on the left"};
constexpr other_field_spec optical_accessory_other{
    "tab_3", "gridLayout_14", "write your optical accessory here if it is not listed on the left"};
constexpr other_field_spec source_other{
    "tab_3", "gridLayout_15", "write your source here if it is not listed on the left"};
constexpr other_field_spec source_wavelength_other{
    "tab_3", "gridLayout_16", "write your source wavelength here if it is not listed on the left"};

constexpr const char* analyzer_placeholder =
    "write your spectral analyzer here if it is not listed on the left";
constexpr other_field_spec spectral_analyzer_other[] = {
    {"tab_7", "gridLayout_17", analyzer_placeholder},
    {"tab_7", "gridLayout_18", analyzer_placeholder},
    {"tab_7", "gridLayout_19", analyzer_placeholder},
    {"tab_7", "gridLayout_20", analyzer_placeholder},
};

constexpr const char* detector_placeholder = "write your detector here if it is not listed on the left";
constexpr other_field_spec detector_other[] = {
    {"tab_8", "gridLayout_21", detector_placeholder},
    {"tab_8", "gridLayout_22", detector_placeholder},
    {"tab_8", "gridLayout_23", detector_placeholder},
};

constexpr bool same_text(const char* a, const char* b) {
    while (*a != '\0' && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}

} // namespace

constexpr entry_list instrument_type_entries = with_other(instrument_types);
constexpr entry_list technique_entries = without_other(techniques);
constexpr entry_list microscopy_imaging_entries = without_other(microscopy_imagings);
constexpr entry_list optical_accessory_entries = with_other(optical_accessories);
constexpr entry_list source_entries = with_other(sources);
constexpr entry_list source_wavelength_entries = with_other(source_wavelengths);
constexpr entry_list spectral_analyzer_entries = with_other(spectral_analyzers);
constexpr entry_list detector_entries = with_other(detectors);

namespace {
constexpr field_kind line = field_kind::line_edit;
constexpr field_kind text = field_kind::text_edit;
constexpr field_kind combo = field_kind::combo_box;
constexpr field_kind spin = field_kind::spin_box;
} // namespace

constexpr field_spec form_fields[form_field_count] = {
    {"name", line, "red"},
    {"instrument_type", combo, "red", &instrument_type_entries, &instrument_type_other},
    {"technique", combo, "red", &technique_entries},
    {"technique_name", text, "red"},
    {"comments", text, "green"},
    {"lab_current_acronym", line, "red"},
    {"lab_current_comment", text, "green"},
    {"lab_previous_1_acronym", line, "green"},
    {"lab_previous_1_comment", text, "green"},
    {"lab_previous_2_acronym", line, "green"},
    {"lab_previous_2_comment", text, "green"},
    {"microscopy_imaging", combo, "yellow", &microscopy_imaging_entries},
    {"optical_accessory", combo, "green", &optical_accessory_entries, &optical_accessory_other},
    {"source", combo, "yellow", &source_entries, &source_other},
    {"source_wavelength", combo, "yellow", &source_wavelength_entries, &source_wavelength_other},
    {"source_power", line, "green"},
    {"spectral_analyzer_1", combo, "yellow", &spectral_analyzer_entries, &spectral_analyzer_other[0]},
    {"spectral_analyzer_2", combo, "green", &spectral_analyzer_entries, &spectral_analyzer_other[1]},
    {"spectral_analyzer_3", combo, "green", &spectral_analyzer_entries, &spectral_analyzer_other[2]},
    {"spectral_analyzer_4", combo, "green", &spectral_analyzer_entries, &spectral_analyzer_other[3]},
    {"detector_1", combo, "yellow", &detector_entries, &detector_other[0]},
    {"detector_2", combo, "green", &detector_entries, &detector_other[1]},
    {"detector_3", combo, "green", &detector_entries, &detector_other[2]},
    {"documentation_name_1", line, "green"},
    {"documentation_file_1", line, "green"},
    {"documentation_name_2", line, "green"},
    {"documentation_file_2", line, "green"},
    {"documentation_name_3", line, "green"},
    {"documentation_file_3", line, "green"},
    {"pub_name_1", line, "green"},
    {"pub_year_1", spin, "green"},
    {"pub_name_2", line, "green"},
    {"pub_year_2", spin, "green"},
    {"pub_name_3", line, "green"},
    {"pub_year_3", spin, "green"},
    {"link_name_1", line, "green"},
    {"link_url_1", line, "green"},
    {"link_name_2", line, "green"},
    {"link_url_2", line, "green"},
    {"link_name_3", line, "green"},
    {"link_url_3", line, "green"},
};

namespace {

// The lists that carry an Other field appear in form_fields in the order of
// other_lists, each with an "Other..." entry as its last.
constexpr bool other_fields_consistent() {
    std::size_t next = 0;
    for (const field_spec& field : form_fields) {
        if (field.other == nullptr) continue;
        if (field.list == nullptr || field.list->other_index != field.list->count - 1) return false;
        if (!same_text(field.list->entries[field.list->other_index], "Other...")) return false;
        if (next >= std::size(other_lists) || !same_text(field.name, other_lists[next])) return false;
        ++next;
    }
    return next == std::size(other_lists);
}
static_assert(other_fields_consistent(), "Other fields and other_lists disagree");
static_assert(same_text(color_roles[1].name, "yellow"), "yellow is the fallback role");

} // namespace

QString style_color_add(const QString& selector, const QString& role) {
    // Names other than red, green and gray get the recommended colours.
    const color_role* chosen = &color_roles[1];
    for (const color_role& candidate : color_roles) {
        if (role == QLatin1String(candidate.name)) chosen = &candidate;
    }
    const auto triple = [](const rgb_color& c) {
        return QStringLiteral("%1,%2,%3").arg(c.red).arg(c.green).arg(c.blue);
    };
    return selector +
           QStringLiteral("{border-width: 2px; border-style: solid; border-color: rgb(%1); "
                          "background-color: rgb(%2); padding: 5px; font-size: 16px}")
               .arg(triple(chosen->border), triple(chosen->background));
}
