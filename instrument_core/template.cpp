// SPDX-License-Identifier: MIT
#include "instrument_core/template.h"

namespace tavimor {
namespace {

// The namespace constants are spliced into the text as literals so that the
// template and the filler cannot drift apart; the static_asserts below tie the
// literals to the header's constants.
#define TAVIMOR_IMPORT_NAMESPACE "http://korvel.example.org/schema/import"
// Adjacent string literals are joined at compile time, which is why this is a macro: a
// std::string_view constant could not stand between two pieces of the raw string. Its value must
// stay a bare quoted literal, since parentheses around it would break that joining. In
// xsi:schemaLocation it follows the namespace and one blank, the pair of namespace and location
// that XML Schema expects there; without the blank the two would read as one URI. The version in
// this name is separate from the kvdm_version attribute, which is written directly in the text and
// does not change with it.
#define TAVIMOR_IMPORT_SCHEMA_URI "http://korvel.example.org/schema/import-0.9.xsd"

// The text begins right after the opening parenthesis because an XML declaration is allowed only
// at the very start: a line break before it would make the document malformed. Everything up to
// the closing delimiter is kept as typed, tabs, indentation and final line feed included. Macro
// names are not expanded inside it, so the raw string is closed and reopened around each one. The
// notes are XML comments and must not contain two hyphens in a row. Tag names repeat at different
// depths (name, uid, comments), so an element is identified by its path: laboratory/comments is
// not instrument/comments.
constexpr std::string_view text =
R"TPL(<?xml version='1.0' encoding='UTF-8'?><!-- GENERAL NOTES for the data type: Instrument. There are no specific notes for this data type.
 Most tags are optional: the unnecessary ones may be removed. A tag marked "multiple" may be copied together with its whole block. A block marked "OPTION" may be removed entirely.
 Marks: **ABS MANDATORY**: the value must be provided, KORVEL does not work properly without it. **MANDATORY**: the value is very important for searching the data; when it is not available or irrelevant, write "NULL" and add a comment that keeps track of the missing value; remove that comment when the value is added. **MANDATORY only for**: the condition is written beside the mark.
 "LINK to existing UID": refers to another table of KORVEL; rebuild its identifier with the rule given in the comment, or look it up in the database beforehand. "UID to CREATE": an identifier to build with the rule given in its comment, from alphanumeric characters and "_" (identifiers may also use "-").
 Enum, OpenEnum: the value holds one single item of the list given in braces.
 A value containing a special character (such as &, > or <) is written as a CDATA section: <![CDATA[value]]>.
 Data format in square brackets: [Float] in decimal or scientific notation, [Integer]; ascii text when not given. Free text is limited to 256 characters, except where the element is marked [Blob].
 import_mode: "first import" for a first import, "correction" for corrected data.
 A file named in a "filename" tag must be zipped together with the XML file for import. -->
<import type='instrument' kvdm_version='0.9.0' xmlns=')TPL" TAVIMOR_IMPORT_NAMESPACE R"TPL(' xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' xsi:schemaLocation=')TPL" TAVIMOR_IMPORT_NAMESPACE " " TAVIMOR_IMPORT_SCHEMA_URI R"TPL('>
 <instrument>
  <!-- multiple -->
  <import_mode>first import</import_mode>
  <!-- **ABS MANDATORY** Mode of import of the 'instrument' data. Enum: {first import, ignore, draft, no change, correction} -->
  <uid>INSTRU_</uid>
  <!-- **ABS MANDATORY to CREATE** Unique identifier code given to the instrument+technique set: It should be in fully in UPPERCASE of the style ‘INSTRU_InstrumentName_Technique_LabAcronym’ where ‘InstrumentName’ is the instrument name, ‘Technique’ is a short but unambiguous version of the technique name, and ‘LabAcronym’ is the acronym of the laboratory where it is situated -->
  <!-- INSTRUMENT LOCATION -->
  <manager_databases>
   <!-- **ABS MANDATORY at least one** -->
   <database_uid>DB_</database_uid>
   <!-- multiple -->
   <!-- LINK to the existing UID of the database which manages this instrument information [‘DB_DatabaseAcronym’] -->
  </manager_databases>
  <laboratories>
   <!-- **ABS MANDATORY at least one** -->
   <laboratory current='true'>
    <!-- multiple -->
    <!-- FlagEnum {yes, no} or {true, false} -->
    <uid>LAB_</uid>
    <!-- **ABS MANDATORY** LINK to the UID of the laboratory where the instrument is (or was) located [‘LAB_LabAcronym’] -->
    <comments><![CDATA[]]></comments>
    <!-- Additional information: years, where it was before ... [Blob] -->
   </laboratory>
  </laboratories>
  <!-- INSTRUMENT DESCRIPTION -->
  <type></type>
  <!-- **ABS MANDATORY** Type of used instrument. FreeList: {FTIR spectrometer, grating spectrometer, AOTF spectrometer, CRDS spectrometer, laser diode spectrometer, SWIFT spectrometer, µSPOC spectrometer, narrow-band filters spectrometer, grating imaging spectrometer, grating hyperspectral imaging system, ImSPOC imaging spectrometer, narrow-band filters imager, spectro-gonio radiometer, Raman spectrometer, Raman micro-spectrometer, FTIR micro-spectrometer, spectrofluorometer, ellipsometer, X-ray absorption spectrometer, gamma-ray spectrometer, Mossbauer spectrometer, vector network analyzer, radiative transfer simulation, quantum mechanical simulation, …} -->
  <name></name>
  <!-- **ABS MANDATORY** Specific name and model of the instrument -->
  <technique></technique>
  <!-- **ABS MANDATORY** Instrumental technique. OpenEnum: {transmission, reflection-absorption, ATReflection, specular reflection, ellipsometry, bidirectional reflection, biconical reflection, confocal reflection, diffuse reflection, directional-hemispheric reflection, hemispheric-directional reflection, scattering, thermal emission, Raman scattering, fluorescence emission, gamma emission, Mossbauer absorption, permittivity, time-domain, dual polarisation interferometry} -->
  <technique_name></technique_name>
  <!-- **ABS MANDATORY** Name describing the combination of instrument, technique and spectral range used -->
	<!-- INSTRUMENT TECHNIQUES DESCRIPTION -->
  <microscopy_imaging></microscopy_imaging>
  <!-- **MANDATORY** Tell if the instrumental technique use a microscope, a micro-imager, an imager or not. Enum: {macroscopic, microscopy, linear scan, linear micro-scan, imaging, micro-imaging} -->
  <optical_accessory></optical_accessory>
  <!-- Type of additional optical accessory installed in the instrument. Free list: {Ge ATR crystal, KRS-5 crystal, ZnSe ATR crystal, Si ATR crystal, biconical diffuse reflectance, diffuse reflectance (DRIFTS), multipass cell, integrating sphere, absolute specular reflectance, blue filter, red filter, linear polarizer, Vis confocal microscope in reflection, IR microscope in transmission, IR microscope in reflection, IR microscope in ATR, …} -->
  <source></source>
  <!-- **MANDATORY** Light source type of the instrument. Free list: {Tungsten/Halogen lamp, Globar-IR, Hydrogen arc lamp, Deuterium arc lamp, Hg lamp, Xe arc lamp, He-Ne laser, laser diode, Ar+/Kr+ laser, Ar+ laser, frequency-doubled Ar+ laser, Nd:YAG laser, frequency-doubled Nd:YAG laser, pulsed laser, synchrotron - bending magnet, synchrotron - undulator, synchrotron - wiggler, Sun, no, ,…} -->
  <source_wavelength></source_wavelength>
  <!-- **MANDATORY** General spectral range, precise wavelength (laser), or wavelength range (laser diode) of the source. Free list: {gamma, hard X, soft X, EUV, VUV-UV, Vis-NIR, UV-NIR, MIR, FIR, MIR-FIR, submm, mm, 90GHz, 6050-6900 cm-1, 244 nm, 457.9 nm, 488 nm, 514.5 nm, 532 nm, 632.8 nm, 647.1 nm,…} -->
  <source_power></source_power>
  <!-- **MANDATORY only for Raman and fluorescence techniques** Power of the source [give the unit: W, W/cm2, ...] -->
  <spectral_analyzers>
   <!-- **MANDATORY at least one** -->
   <spectral_analyzer></spectral_analyzer>
   <!-- multiple -->
   <!-- **MANDATORY** Type of spectral analyzer of the instrument. Free list: {Quartz beamsplitter, CaF2 beamsplitter, KBr/Ge beamsplitter, Si beamsplitter, Mylar 20µm beamsplitter, diffraction grating 1200 l/mm - 250nm, diffraction grating 600 l/mm - 400nm, diffraction grating 300 l/mm - 1000nm, diffraction grating 150 l/mm - 4000nm, diffraction grating 3600 l/mm, diffraction grating 1800 l/mm, diffraction grating 1200 l/mm - 1200nm, diffraction grating 600 l/mm - 550nm, diffraction grating 150 l/mm, Ge AOTF 1.5-3 µm, 2-crystal monochromator Si[111], 2-crystal monochromator Si[220], 2-crystal monochromator Si[311], crystal analyser Ge [110], crystal analyser Ge [111], crystal analyser Ge [331], crystal analyser Si [111], X-ray polychromator, narrow-band filters, no, …} -->
  </spectral_analyzers>
  <detectors>
   <!-- **MANDATORY at least one** -->
   <detector></detector>
   <!-- multiple -->
   <!-- **MANDATORY** Detector type of the instrument: Free list: {Si, Si drift, Ge array, InSb (liq. N2 cooled), InSb (cryocooler), InGaAs, PbS, PbSe, MCT (liq. N2 cooled), DTGS-KBr, DTGS-PE, Ge bolometer (He cooled), Si bolometer (He cooled), MCT array (liq. N2 cooled), CCD, CCD (liq. N2 cooled), LSO:Tb scintillator, other, no, …} -->
  </detectors>
  <comments><![CDATA[]]></comments>
  <!-- Additional information on the instrument and techniques (special configuration, use of cryogenic/thermal/vacuum cell ...) or simulation model [Blob] -->
  <!-- INSTRUMENT: REFERENCES -->
  <documentations>
   <!-- **OPTION** -->
   <!-- Documentations describing the instrument and its associated techniques and performances, i.e. all parameters described in this 'instrument' part -->
   <documentation>
    <!-- multiple -->
    <name><![CDATA[]]></name>
    <!-- Name of the documentation -->
    <filename><![CDATA[]]></filename>
    <!-- File name of the documentation (pdf file). This image file should be zipped with the xml file -->
   </documentation>
  </documentations>
  <links>
   <!-- **OPTION** -->
   <!-- Link(s) to web page(s) describing the instrument, technique and/or the cells used, or the simulation model used -->
   <link>
    <!-- multiple -->
    <name><![CDATA[]]></name>
    <!-- Name of the web page(s) -->
    <url><![CDATA[]]></url>
    <!-- URL address (avoid non-perennial commercial URL) -->
   </link>
  </links>
  <publications>
   <!-- **OPTION** -->
   <!-- List of publication(s) describing instrument, technique and/or the cells used, or the simulation model used -->
   <publication_uid></publication_uid>
   <!-- multiple -->
   <!-- LINK to the existing UID of the publication [‘‘PUBLI_FirstAuthorName_Year(Letter)’] -->
  </publications>
 </instrument>	</import>
)TPL";

// The comparison is of characters, not of addresses, and runs at compile time: if one character
// changes in the macro or in import_namespace alone, the build stops here. This matters because an
// element's namespace is part of its name in XML: if xmlns in the text differed from the constant,
// a namespace-aware search with import_namespace would find no element, although the document
// would still be well formed. Both checks have to stay above the #undef lines, after which the
// macro names no longer stand for anything.
static_assert(std::string_view(TAVIMOR_IMPORT_NAMESPACE) == import_namespace);
// The schema URI repeats the namespace in full and adds "-0.9.xsd" to it, but is a literal of its
// own. A change to the shared part is therefore made in four places: both macros and both
// constants. Each assertion compares only its own pair, so changing the namespace macro together
// with import_namespace passes both checks while this URI keeps its former text. For a new schema
// file alone, the URI macro and import_schema_uri change together, and the template text picks up
// the new value from the macro.
static_assert(std::string_view(TAVIMOR_IMPORT_SCHEMA_URI) == import_schema_uri);

#undef TAVIMOR_IMPORT_NAMESPACE
#undef TAVIMOR_IMPORT_SCHEMA_URI

}  // namespace

// Only a pointer and a length are copied; the characters stay in the string literal, which lives
// as long as the program, so the view does not dangle. The initializer is a constant expression,
// so the value is in place before any run-time initialization, including that of other source
// files. A const at namespace scope is private to its file unless first declared extern, which the
// included header has to do for others to link to it. The text holds characters beyond ASCII, such
// as µ, so literals must be encoded as UTF-8 to match its XML declaration.
const std::string_view instrument_template = text;

}  // namespace tavimor
