// SPDX-FileCopyrightText: The Tavimor developers
// SPDX-License-Identifier: MIT
//
// The entries of the form's choice lists, placeholder first. Each text is
// also the entry's value in the record, whatever language the form is shown
// in; only the form translates them.
#pragma once

// Marks a text for the form's translation source (context "MainWindow");
// the core uses the text as written. Same definition as Qt's.
#ifndef QT_TRANSLATE_NOOP
#define QT_TRANSLATE_NOOP(scope, x) x
#endif

#include <cstddef>

namespace tavimor {

// The entries of one choice list, placeholder first.
struct entry_list {
    // Points at the first element of one of the arrays below and owns nothing. Those arrays have
    // static storage, so the pointer stays valid for the whole run and an entry_list can be copied
    // freely.
    const char* const* entries;
    // Includes the placeholder and, where there is one, "Other...", so valid indices run from 0 to
    // count - 1. The arrays have no null terminator; a loop must stop by this count.
    int count;
    // Index of "Other...", or -1 for a list without it.
    int other_index;
};

namespace lists {

// 26 entries, so "Other..." has index 25. New types belong before it, since with_other takes the
// last entry for Other without reading its text. The "µ" in one entry is not ASCII, so the file's
// encoding must be kept when it is edited.
inline constexpr const char* instrument_types[] = {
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

// 21 entries, ending in a real technique, which is why this list goes through without_other. The
// placeholder at index 0 is ordinary non-empty text: abs_mandatory, which only tests for empty,
// would accept it as a technique if it stood in a record.
inline constexpr const char* techniques[] = {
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

// Seven entries with no "Other...": the last one, "micro-imaging" at index 6, is a normal choice
// and must not be taken for free entry.
inline constexpr const char* microscopy_imagings[] = {
    QT_TRANSLATE_NOOP("MainWindow", "-- select a microscopy imaging type --"),
    QT_TRANSLATE_NOOP("MainWindow", "macroscopic"),
    QT_TRANSLATE_NOOP("MainWindow", "microscopy"),
    QT_TRANSLATE_NOOP("MainWindow", "linear scan"),
    QT_TRANSLATE_NOOP("MainWindow", "linear micro-scan"),
    QT_TRANSLATE_NOOP("MainWindow", "imaging"),
    QT_TRANSLATE_NOOP("MainWindow", "micro-imaging"),
};

// 18 entries, "Other..." at index 17. The underscore in the placeholder is part of the text that a
// translation is looked up by, so changing it here alone would lose the translation.
inline constexpr const char* optical_accessories[] = {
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

// 21 entries. "no" at index 19 is a value like the others and differs from the placeholder at
// index 0, where nothing has been chosen yet; "Other..." follows it at index 20.
inline constexpr const char* sources[] = {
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

// 23 entries, "Other..." at index 22. Band names, a frequency, a wavenumber range and single laser
// lines share the list, so an entry is plain text and cannot be parsed as a number with one fixed
// unit.
inline constexpr const char* source_wavelengths[] = {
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

// 27 entries, with "no" at index 25 and "Other..." at index 26. Some differ only in their last
// part, such as the two 1200 l/mm gratings ending in 250nm and 1200nm, so entries must be compared
// as whole texts. Comparison by bytes also heeds case: the sample record's "CaF2 Beamsplitter" is
// not equal to "CaF2 beamsplitter" here.
inline constexpr const char* spectral_analyzers[] = {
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

// 20 entries, with "no" at index 18 and "Other..." at index 19. The cooling in brackets belongs to
// the value and tells otherwise equal detectors apart, as with the two InSb entries. A record may
// also hold a text that is not listed, as the sample's "DTGS" shows.
inline constexpr const char* detectors[] = {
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
    // N comes from the array's type, so count and index follow by themselves when an entry is
    // added: 26 instrument types give count 26 and Other index 25. Nothing checks that the last
    // text really is "Other...", so an entry placed after it would silently take over its role.
    return {entries, static_cast<int>(N), static_cast<int>(N) - 1};
}

// Takes the array by reference, as with_other does, because an array passed as a plain pointer
// would lose its length N. Which of the two functions fits a list is chosen by hand below.
template <std::size_t N>
constexpr entry_list without_other(const char* const (&entries)[N]) {
    // -1 can never equal a valid index, so comparing a selected index with other_index is simply
    // false for such a list. It must not be used as a subscript.
    return {entries, static_cast<int>(N), -1};
}

}  // namespace lists

// Computed at compile time, which works because the array has static storage and its address is a
// constant. Being inline, the constant is one object shared by all sources that include this
// header.
inline constexpr entry_list instrument_type_entries = lists::with_other(lists::instrument_types);
// Should "Other..." ever be added to techniques, this must change to with_other as well; otherwise
// other_index stays -1 and the new entry would look like an ordinary technique.
inline constexpr entry_list technique_entries = lists::without_other(lists::techniques);
// Gives count 7 and other_index -1.
inline constexpr entry_list microscopy_imaging_entries = lists::without_other(lists::microscopy_imagings);
// Gives count 18 and other_index 17; the index is the last entry's position, not a count of real
// accessories.
inline constexpr entry_list optical_accessory_entries = lists::with_other(lists::optical_accessories);
// Gives count 21 and other_index 20, so "no" at 19 stays outside the Other case.
inline constexpr entry_list source_entries = lists::with_other(lists::sources);
// Gives count 23 and other_index 22. Reordering the wavelengths is harmless to this line as long
// as "Other..." remains last.
inline constexpr entry_list source_wavelength_entries = lists::with_other(lists::source_wavelengths);
// Shared by the four spectral analyzer lists.
inline constexpr entry_list spectral_analyzer_entries = lists::with_other(lists::spectral_analyzers);
// Shared by the three detector lists.
inline constexpr entry_list detector_entries = lists::with_other(lists::detectors);

}  // namespace tavimor
