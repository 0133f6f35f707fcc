<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" sourcelanguage="en">
<context>
    <name>MainWindow</name>
    <message>
        <source>MainWindow</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>KORVEL Tavimor</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Instrument template&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>1 Description</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Instrument Information</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Specific name and model of the instrument&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Name **</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Type of used instrument&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Type **</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Instrumental technique&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Technique **</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Name describing the combination of instrument, technique and spectral range used. Will be used as the title of your instrument&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Technique name **</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>combination of instrument, technique and spectral range</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Additional information on the instrument and techniques (special configuration, use of cryogenic/thermal/vacuum cell ...) or simulation model&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Comments</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>any dditional information on the instrument, techniques or simulation model</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>2 Location</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Instrument location</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Current laboratory</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;span style=&quot; font-size:10pt;&quot;&gt;Acronym of the laboratory where the instrument is located&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>acronym **</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Acronym of the laboratory where the instrument was located&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Additional information: years, where it was before ...&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>comment</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Previous laboratory 1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>acronym    </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Previous laboratory 2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>3 Technical description</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Techniques description</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Tell if the instrumental technique use a microscope, a micro-imager, an imager or not&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Microscopy imaging *</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Type of additional optical accessory installed in the instrument&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Optical accessory</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Light source type of the instrument&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Source *</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;General spectral range, precise wavelength (laser), or wavelength range (laser diode) of the source&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Source wavelength *</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Power of the source with the unit: W, W/cm2, ...&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Source power</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>with units W, W/cm2, ...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>4 Analyzers</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Spectral analyzers</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Type of spectral analyzer of the instrument&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Analyzer 1 *</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Analyzer 2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Analyzer 3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Analyzer 4</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>5 Detectors</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Detectors</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Detector type of the instrument&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Detector 1 *</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Detector 2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Detector 3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>6 Docs</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Documentations</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Documentations describing the instrument and its associated techniques and performances</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Documentation 1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Name of the documentation&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;File name of the documentation (pdf file) &lt;/p&gt;&lt;p&gt;This image file should be zipped with the xml file&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>filename</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Documentation 2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Documentation 3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>7 Publications</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Publications</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>List of publication(s) describing instrument, technique and/or the cells used, or the simulation model used</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Publication 1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;First author name of the publication&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>first author</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Year of the publication&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>year</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Publication 2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Publication 3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>8 Links</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Links</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Link(s) to web page(s) describing the instrument, technique and/or the cells used, or the simulation model used</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Link 1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Name of the web page&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;URL address&lt;/p&gt;&lt;p&gt;Please, avoid non-perennial commercial URL&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>URL</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Link 2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Link 3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>**: This information is mandatory
*: This information is recommended</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Press this button to generate the XML of the instrument&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Generate the XML file with this information</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>-- select a type --</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>FTIR spectrometer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>grating spectrometer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>AOTF spectrometer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CRDS spectrometer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>laser diode spectrometer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SWIFT spectrometer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>µSPOC spectrometer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>narrow-band filters spectrometer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>grating imaging spectrometer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>grating hyperspectral imaging system</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ImSPOC imaging spectrometer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>narrow-band filters imager</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>spectro-gonio radiometer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Raman spectrometer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Raman micro-spectrometer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>FTIR micro-spectrometer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>spectrofluorometer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ellipsometer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>X-ray absorption spectrometer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>gamma-ray spectrometer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Mossbauer spectrometer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>vector network analyzer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>radiative transfer simulation</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>quantum mechanical simulation</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Other...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>-- select a technique --</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>transmission</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>reflection-absorption</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ATReflection</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>specular reflection</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ellipsometry</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>bidirectional reflection</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>biconical reflection</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>confocal reflection</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>diffuse reflection</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>directional-hemispheric reflection</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>hemispheric-directional reflection</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>scattering</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>thermal emission</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Raman scattering</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>fluorescence emission</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>gamma emission</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Mossbauer absorption</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>permittivity</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>time-domain</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>dual polarisation interferometry</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>-- select a microscopy imaging type --</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>macroscopic</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>microscopy</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>linear scan</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>linear micro-scan</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>imaging</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>micro-imaging</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>-- select an optical_accessory --</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ge ATR crystal</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>KRS-5 crystal</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ZnSe ATR crystal</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Si ATR crystal</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>biconical diffuse reflectance</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>diffuse reflectance (DRIFTS)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>multipass cell</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>integrating sphere</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>absolute specular reflectance</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>blue filter</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>red filter</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>linear polarizer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Vis confocal microscope in reflection</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>IR microscope in transmission</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>IR microscope in reflection</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>IR microscope in ATR</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>-- select a source --</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tungsten/Halogen lamp</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Globar-IR</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hydrogen arc lamp</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Deuterium arc lamp</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hg lamp</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Xe arc lamp</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>He-Ne laser</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>laser diode</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ar+/Kr+ laser</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ar+ laser</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>frequency-doubled Ar+ laser</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Nd:YAG laser</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>frequency-doubled Nd:YAG laser</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>pulsed laser</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>synchrotron - bending magnet</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>synchrotron - undulator</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>synchrotron - wiggler</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sun</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>-- select the source wavelength --</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>gamma</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>hard X</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>soft X</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>EUV</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>VUV-UV</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Vis-NIR</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>UV-NIR</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>MIR</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>FIR</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>MIR-FIR</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>submm</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>mm</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>90GHz</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>6050-6900 cm-1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>244 nm</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>457.9 nm</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>488 nm</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>514.5 nm</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>532 nm</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>632.8 nm</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>647.1 nm</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>-- select a spectral analyzer --</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Quartz beamsplitter</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CaF2 beamsplitter</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>KBr/Ge beamsplitter</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Si beamsplitter</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Mylar 20µm beamsplitter</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>diffraction grating 1200 l/mm - 250nm</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>diffraction grating 600 l/mm - 400nm</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>diffraction grating 300 l/mm - 1000nm</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>diffraction grating 150 l/mm - 4000nm</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>diffraction grating 3600 l/mm</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>diffraction grating 1800 l/mm</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>diffraction grating 1200 l/mm - 1200nm</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>diffraction grating 600 l/mm - 550nm</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>diffraction grating 150 l/mm</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ge AOTF 1.5-3 µm</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>2-crystal monochromator Si[111]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>2-crystal monochromator Si[220]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>2-crystal monochromator Si[311]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>crystal analyser Ge [110]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>crystal analyser Ge [111]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>crystal analyser Ge [331]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>crystal analyser Si [111]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>X-ray polychromator</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>narrow-band filters</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>-- select a detector --</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Si</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Si drift</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ge array</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>InSb (liq. N2 cooled)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>InSb (cryocooler)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>InGaAs</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>PbS</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>PbSe</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>MCT (liq. N2 cooled)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>DTGS-KBr</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>DTGS-PE</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ge bolometer (He cooled)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Si bolometer (He cooled)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>MCT array (liq. N2 cooled)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CCD</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CCD (liq. N2 cooled)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>LSO:Tb scintillator</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>write your instrument type here if it is not listed on the left</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>write your optical accessory here if it is not listed on the left</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>write your source here if it is not listed on the left</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>write your source wavelength here if it is not listed on the left</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>write your spectral analyzer here if it is not listed on the left</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>write your detector here if it is not listed on the left</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Source power *</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> is mandatory! Please, fill this field.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The previous laboratory acronym is mandatory if its comment is filled in!
Please, fill in the acronym of the laboratory or empty its comment.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Documentation name and filename are mandatory together!
Please, fill in or empty both fields.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Link name and URL are mandatory together!
Please, fill in or empty both fields.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Instrument name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Instrument type</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Instrument technique</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Technique name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Current laboratory acronym</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Are you sure to leave microscopy imaging empty?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Are you sure to leave source empty?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Are you sure to leave source wavelength empty?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Are you sure to leave source power empty?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Are you sure to leave no information about spectral analyzers?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Are you sure to leave no information about detectors?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Message</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Text Files (*.xml)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The XML could not be saved!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The XML was saved!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tavimor: instrument</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Licence: GNU General Public License, version 3 or later</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Repository: https://git.example.org/tavimor</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Author: A. Author (author@example.org)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Scientific adviser: B. Adviser, Example Institute of Planetology (adviser@example.org)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>For any questions and bug reports, please, mail at tavimor-bugs@example.org</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>In case of a bug, please report it and specify your operating system, provide a detailed description of the problem with screenshots and the files used and produced, if possible. Your contribution matters to make it better!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>KORVEL Instrument XML template v</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;About</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>About The App</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Info</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Out of memory.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Internal error.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The XML could not be generated!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 (%2): &quot;%3&quot; is not an entry of the list; the list shows no choice.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 (%2): &quot;%3&quot; is not a year from %4 to %5; the field shows %4.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 (%2): &quot;%3&quot; cannot be shown as it is; the field shows &quot;%4&quot;.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Previous laboratory 1 acronym</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Previous laboratory 1 comment</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Previous laboratory 2 acronym</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Previous laboratory 2 comment</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Source</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Source wavelength</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Analyzer 1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Detector 1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Documentation 1 name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Documentation 1 filename</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Documentation 2 name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Documentation 2 filename</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Documentation 3 name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Documentation 3 filename</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Link 1 name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Link 1 URL</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Link 2 name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Link 2 URL</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Link 3 name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Link 3 URL</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Are you sure the year of publication %1 is %2?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is empty</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is empty while %2 is filled</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is &quot;Other...&quot; with an empty Other field</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 already exists.
Do you want to replace it?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>; </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;New</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Start again from an empty form</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Open...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Save draft</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save the form as it is, complete or not, to finish it later</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save draft &amp;as...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save the form as a draft under a new name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Quit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close the window</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the file is larger than %1 MiB, the most a document may be</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Warning</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 was opened, but the form cannot hold all of it:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>... and %1 more (Show Details...)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Generate writes what the form shows.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the file is empty</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>neither an instrument document (XML) nor a draft (JSON)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>modified</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file could not be opened!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save Draft</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The draft could not be saved!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Draft saved: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ready to generate</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Checks</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show or hide what Generate would stop at or ask about</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Preview</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show or hide the document Generate would write</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;View</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Generate stops: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>(and %1 more in the checks list)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No document: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Preview of the document</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>mandatory</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>recommended</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>optional</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1, other value</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save the changes to %1 as a draft before starting a new form?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save the changes to %1 as a draft before opening %2?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save the changes to %1 as a draft before closing?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>not a valid draft: line %1, column %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: no field of the form holds it; left out</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Generate...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Check the form and save it as an XML file, as the button below does</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Recovery</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Recover the input from %1 that was not saved?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open &amp;Recent</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open one of the last documents and drafts opened or saved</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Clear list</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Recovery copies cannot be written to %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the lock of this form&apos;s copy is held by another</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>its lock file cannot be created</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The input from %1 that was not saved, moved here from %2 on %3 because it cannot be read whole: %4</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file is kept in %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The input from %1 that was not saved cannot be read: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Nothing in it can be recovered.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The input from %1 that was not saved cannot be read whole: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Recover what can be read (%1 of %2 values)?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>... and %1 more: tavimor-cli read %2 lists them all</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>a named pipe, not a regular file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>a device, not a regular file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>a folder, not a regular file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>a socket, not a regular file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>not a regular file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the file would be %1 bytes, larger than %2 MiB, the most the form and tavimor-cli open again</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>[… %1 more bytes not shown here; Generate writes the whole value]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Values longer than %1 KiB are shown in part, each cut where a bracketed note says so; Generate writes them whole.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The recovered input</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 (%2): &quot;%3&quot; is written &quot;%4&quot;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The document could not be read back, so the form stays modified: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Written differently; the form stays modified: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 was changed by another program since this form opened or saved it.
Replace it with the form&apos;s draft?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Replace</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save &amp;as...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Reload</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show the file as it is now, in place of the form&apos;s values</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Keep mine</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Keep the form&apos;s values; Save draft asks before replacing the file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 was removed by another program.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 was changed by another program.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Written differently: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>choice of %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>change of %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>typing in %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>opening %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>recovery</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>new form</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Undo</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Undo the form&apos;s last change</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Redo</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Redo the change undone last</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Undo %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Redo %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>previous laboratory %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>documentation %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>link %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>stops Generate</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>asks before Generate</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>In the document: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Example: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Help on this field</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show what belongs in the field with the keyboard, with an example</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>What&apos;s &amp;This?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show the help on the field with the keyboard, or on the next one clicked</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Put the cursor in a field and press F1 to read what belongs there.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Help: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Help</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Into the preview</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show the preview and move the keyboard into it</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Wrap lines</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Wrap the preview&apos;s long lines at its width</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>identifier to verify</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>element of the field you are in</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Export import package...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Check the form and save the XML with its documentation PDF files as one zip for the import</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Yes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;No</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Discard</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Recover</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Do &amp;Not Recover</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>PDF files (*.pdf)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Where is documentation %1&apos;s file %2?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The import package will hold:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Total</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The database may refuse these values:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Export import package</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Choose file...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Choose the PDF file (%1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Choose documentation %1&apos;s PDF file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The import package could not be made!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Zip files (*.zip)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The import package could not be saved!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The import package was saved!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Documentation %1 (%2): not a plain file name: %3.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Documentation %1 (%2): file not found in %3.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Documentation %1 (%2): could not be read: %3.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Documentation %1 (%2): not a PDF file (it does not begin with %PDF-).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Documentation %1 (%2): %3, larger than a zip file holds (4 GiB less one byte).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Documentation %1 (%2): documentation %3 names this file name, or one differing only in case, for a different file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Warning: %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it holds a folder separator</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it names a folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it holds a colon, which names a drive</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it holds a control or bidirectional character</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it holds bytes that are not UTF-8</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it is longer than 255 bytes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Current laboratory comment</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Microscopy imaging</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Publication 1 first author</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Publication 1 year</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Publication 2 first author</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Publication 2 year</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Publication 3 first author</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Publication 3 year</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is &quot;Other...&quot; with an empty Other field: the document will hold NULL</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is &quot;Other...&quot; with an empty Other field: the document leaves it out</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is set but its first author is empty: the document leaves the publication out</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 holds blanks alone: the document still names the publication</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>note</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the database may refuse this</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save under another name?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>JSON, but no draft: none of its keys is a value of the form</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>JSON, but no draft: %1 of its %2 keys are no value of the form</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save changes as a new draft before starting a new form?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save changes as a new draft before opening %1?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save changes as a new draft before closing?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 was not written by Tavimor; replace it with a draft?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the form is empty, and a workbook holds no empty record</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the workbook holds no record row</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Instrument documents, drafts and workbooks (*.xml *.json *.xlsx);;All files (*)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Row %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Choose a Row</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 holds %2 records. Which one should the form show?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Drafts (*.tavimor.json *.json);;Workbook (*.xlsx)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open an instrument document (.xml), a draft (.json) or a workbook (.xlsx)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Written differently; the form stays modified: one value; click here to see it</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Written differently; the form stays modified: %1 values; click here to list them</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Written differently: one value; click here to see it</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Written differently: %1 values; click here to list them</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot open folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>not a valid file name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>is a folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>already exists; use --force to replace it</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>read-only; not replaced</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot create a file in the folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot write</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>could not be made; not written</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot sync folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No space left on device</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Disk quota exceeded</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Permission denied</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Read-only file system</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Input/output error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No such file or directory</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File name too long</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File too large</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>written and in place, but its folder could not be synced (%1), so it may not survive a power cut</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Status &amp;details</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>List what the status bar&apos;s message counts</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
